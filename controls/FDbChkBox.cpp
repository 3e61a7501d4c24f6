/*
 * Binds the picture check box to a field. dataChanged shows the field's value through
 * checkStateOfField. A toggle starts editing and leaves a pending write on the data link, which
 * runs when the box is left or the record posts. The checked and unchecked value lists are copied
 * into the pending write, so changing them later does not alter a toggle already made.
 */
#include "controls/FDbChkBox.h"

namespace corvane::controls {

using db::Field;

CORVANE_DEFINE_CLASS(TFDbCheckBox, "TFDbCheckBox", TBitCheckBox,
                     p.object("DataSource", &TFDbCheckBox::dataSource, &TFDbCheckBox::setDataSource)
                         .str("DataField", &TFDbCheckBox::dataField, &TFDbCheckBox::setDataField)
                         .boolean("ReadOnly", &TFDbCheckBox::readOnly, &TFDbCheckBox::setReadOnly)
                         .str("ValueChecked", &TFDbCheckBox::valueChecked, &TFDbCheckBox::setValueChecked)
                         .str("ValueUnchecked", &TFDbCheckBox::valueUnchecked, &TFDbCheckBox::setValueUnchecked)
                         .boolean("AutoCaption", &TFDbCheckBox::autoCaption, &TFDbCheckBox::setAutoCaption))

void TFDbCheckBox::setValueChecked(const std::string& v) {
    valueChecked_ = v;
    dataChanged();
}

void TFDbCheckBox::setValueUnchecked(const std::string& v) {
    valueUnchecked_ = v;
    dataChanged();
}

void TFDbCheckBox::setAutoCaption(bool a) {
    autoCaption_ = a;
    if (Field* f = field(); a && f) setCaption(f->displayLabel());
}

void TFDbCheckBox::dataChanged() {
    // Unbound, or a toggle is waiting on a modified link: reloading the state from the field here
    // would undo it, so only the plain change notification runs.
    if (!bound() || dataLink()->modified()) return changed();
    setState(ui::checkStateOfField(field(), valueChecked_, valueUnchecked_));
}

bool TFDbCheckBox::toggle() {
    if (!bound()) return TBitCheckBox::toggle();
    // When the data set refuses editing, the box keeps its state and reports that no toggle
    // happened.
    if (!ui::startEditing(*this)) return false;
    const ui::CheckState next = ui::nextCheckState(state(), allowGrayed());
    dataLink()->setPendingWrite([next, checkedValues = valueChecked_, uncheckedValues = valueUnchecked_](Field& f) {
        ui::writeCheckState(f, next, checkedValues, uncheckedValues);
    });
    setState(next);
    return true;
}

void TFDbCheckBox::keyDown(int& key, unsigned shift) {
    // Only keys without modifiers are handled here, and the key goes on to the base class either
    // way.
    if (bound() && shift == 0) {
        if (key == ui::VK_BACK) ui::startEditing(*this);
        if (key == ui::VK_ESCAPE) dataLink()->reset();
    }
    TBitCheckBox::keyDown(key, shift);
}

void TFDbCheckBox::doExit() {
    if (bound()) dataLink()->updateRecord();
    TBitCheckBox::doExit();
}

}  // namespace corvane::controls
