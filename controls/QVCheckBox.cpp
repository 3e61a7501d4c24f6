#include "controls/QVCheckBox.h"

namespace corvane {

CORVANE_DEFINE_CLASS(TQVCheckBox, "TQVCheckBox", ui::CheckBox)

}  // namespace corvane
