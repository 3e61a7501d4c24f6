#pragma once

// TDBLabel: a label that attaches itself to a control, sits beside it and
// (with AutoCaption) shows the display label of the control's field.

#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

enum class TPos { psTop, psLeft, psRight, psBottom };

class TDBLabel : public ui::Label {
    CORVANE_COMPONENT()
public:
    TDBLabel();

    // Refused (EInvalidOperation "不能同时有两个 DBLabel 指到同一个
    // Control.") when another data label on the same parent already serves
    // the control; otherwise the caption and place are refreshed.
    void setFocusControl(ui::Control* control);
    void setFocusControlObject(ui::Component* c);
    bool autoAlign() const { return autoAlign_; }
    void setAutoAlign(bool a);
    bool autoCaption() const { return autoCaption_; }
    void setAutoCaption(bool a) { autoCaption_ = a; }
    int gap() const { return gap_; }
    void setGap(int g);
    TPos pos() const { return pos_; }
    void setPos(TPos p);

    // Takes the caption (AutoCaption) and the place (AutoAlign) from the
    // control again, as the label's own notification does.
    void refresh();
    // Places the label beside its control.
    void align();
    // A window built in code may bind the control after attaching the
    // label: once the window is built the label looks again.
    void loaded() override;

protected:
    // A caption of another length (translated, say) keeps the label beside
    // its control.
    void controlChanged(ui::ControlChange change) override;

private:
    // The display label of the field the control shows through its
    // published DataSource and DataField; the caption stays without one.
    void takeCaption();

    bool autoAlign_ = true;
    bool autoCaption_ = true;
    int gap_ = 4;
    TPos pos_ = TPos::psLeft;
};

}  // namespace corvane::controls
