#include "controls/QvRadioButton.h"

namespace corvane {

CORVANE_DEFINE_CLASS(TQvRadioButton, "TQvRadioButton", ui::RadioButton)

}  // namespace corvane
