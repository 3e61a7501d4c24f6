#pragma once

// TF2Button: a flat lookup button that attaches itself to an edit control
// and asks the form for the edit's F2 lookup; and that request, which the
// lookup button of a labelled lookup edit makes too.

#include "controls/GSpdBtn.h"
#include "platform/ui/Application.h"

namespace corvane::controls {

// The user message a lookup button sends its form with the control it
// serves; the form answers it as it answers F2 on that control.
constexpr unsigned WM_F2LOOKUP = ui::WM_USER + 10;

// The lookup of control's field: the control takes the focus when it can,
// and when it has the focus its form receives WM_F2LOOKUP with it (posted;
// handled at once when the form has no application to queue it).
void RequestLookup(ui::Control& control);

class TF2Button : public TGSpeedButton {
    CORVANE_COMPONENT()
public:
    TF2Button();

    ui::Control* f2Control() const { return f2Control_.get(); }
    // Refused (EInvalidOperation "不能同时有两个 F2Button 指到同一个
    // Edit.") when another lookup button on the same parent serves the
    // control; otherwise the button aligns to it.
    void setF2Control(ui::Control* control);
    ui::Component* f2ControlObject() const { return f2Control_.get(); }
    void setF2ControlObject(ui::Component* c);
    bool autoAlign() const { return autoAlign_; }
    void setAutoAlign(bool a);
    int gap() const { return gap_; }
    void setGap(int g);
    // Square, as high as the control, Gap pixels right of it (when AutoAlign).
    void align();

    // OnClick first; then the lookup of an enabled control.
    void click() override;

private:
    ui::ComponentRef<ui::Control> f2Control_;
    bool autoAlign_ = true;
    int gap_ = 2;
};

}  // namespace corvane::controls
