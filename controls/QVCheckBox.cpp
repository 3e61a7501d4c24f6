/*
 * Declares TQVCheckBox's class entry, adding no published properties to ui::CheckBox.
 */
#include "controls/QVCheckBox.h"

namespace corvane::controls {

CORVANE_DEFINE_CLASS(TQVCheckBox, "TQVCheckBox", ui::CheckBox)

}  // namespace corvane::controls
