#pragma once

// TQvRadioButton: the standard radio button (checking one unchecks the
// others of its parent; only the checked one is a tab stop), its caption
// always drawn in the control's own font and character set.

#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

class TQvRadioButton : public ui::RadioButton {
    CORVANE_COMPONENT()
};

}  // namespace corvane::controls
