#pragma once

// TFDbCheckBox: the data-aware picture check box, for flag fields that
// store "Y"/"N" (or the values it is given, several separated by ";").

#include <string>

#include "controls/BtChkBox.h"

namespace corvane::controls {

class TFDbCheckBox : public TBitCheckBox {
    CORVANE_COMPONENT()
public:
    TFDbCheckBox() = default;

    const std::string& valueChecked() const { return valueChecked_; }
    void setValueChecked(const std::string& v);
    const std::string& valueUnchecked() const { return valueUnchecked_; }
    void setValueUnchecked(const std::string& v);
    // Setting it while a field is bound takes the field's display label.
    bool autoCaption() const { return autoCaption_; }
    void setAutoCaption(bool a);

    // The field's value shown (checkStateOfField), unless a toggle waits to
    // be written.
    void dataChanged() override;
    // Backspace starts editing; Escape shows the field's value again.
    void keyDown(int& key, unsigned shift) override;
    // Leaving writes the toggled state to the field; when that fails the
    // focus stays and the error passes on.
    void doExit() override;

protected:
    // Edits the data set first (a refusal changes nothing); the new state
    // is written to the field when the record posts or the box is left.
    bool toggle() override;

private:
    bool bound() const { return dataLink() && dataLink()->dataSource(); }

    std::string valueChecked_ = "Y";
    std::string valueUnchecked_ = "N";
    bool autoCaption_ = true;
};

}  // namespace corvane::controls
