#pragma once

// TQVCheckBox: the standard check box, its caption always drawn in the
// control's own font and character set (so a converted window shows it in
// the interface's code page).

#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

class TQVCheckBox : public ui::CheckBox {
    CORVANE_COMPONENT()
};

}  // namespace corvane::controls
