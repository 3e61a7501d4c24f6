/*
 * Declares TQvRadioButton's class entry, adding no published properties to ui::RadioButton.
 */
#include "controls/QvRadioButton.h"

namespace corvane::controls {

CORVANE_DEFINE_CLASS(TQvRadioButton, "TQvRadioButton", ui::RadioButton)

}  // namespace corvane::controls
