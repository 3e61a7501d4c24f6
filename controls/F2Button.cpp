/*
 * Implements the lookup request and the lookup button that sits beside an edit. Setting the served
 * control, AutoAlign or Gap re-runs align, which keeps the button square and to the right of the
 * control. A click runs the inherited handler first, then asks the control's form for the lookup
 * through RequestLookup.
 */
#include "controls/F2Button.h"

#include "controls/LibVCLs.h"
#include "platform/ui/Form.h"

namespace corvane::controls {

void RequestLookup(ui::Control& control) {
    if (control.canFocus() && !control.focused()) control.setFocus();
    // Focus may be refused, so the request is sent only when the control really has it.
    if (!control.focused()) return;
    ui::Form* form = control.parentForm();
    if (!form) return;
    // With an application the message is queued and this returns at once; without one it is
    // dispatched synchronously below.
    if (form->application()) return form->postMessage(WM_F2LOOKUP, 0, &control);
    ui::Message message{WM_F2LOOKUP, 0, 0, ui::ComponentRef<ui::Component>(&control)};
    form->dispatchMessage(message);
}

CORVANE_DEFINE_CLASS(TF2Button, "TF2Button", TGSpeedButton,
                     p.object("F2Control", &TF2Button::f2ControlObject, &TF2Button::setF2ControlObject)
                         .boolean("AutoAlign", &TF2Button::autoAlign, &TF2Button::setAutoAlign)
                         .integer("Gap", &TF2Button::gap, &TF2Button::setGap))

TF2Button::TF2Button() {
    setFlat(true);
    setGlyphIndex(glyphLookup);
}

void TF2Button::setF2Control(ui::Control* control) {
    // Setting the same control again skips the duplicate check and the realignment.
    if (control == f2Control()) return;
    RefuseSecondAttachment(*this, "TF2Button", "F2Control", control, "sTwoButtonsForOneEdit",
                           "不能同时有两个 F2Button 指到同一个 Edit.");
    f2Control_ = control;
    align();
}

void TF2Button::setF2ControlObject(ui::Component* c) {
    setF2Control(c && c->isA("TControl") ? static_cast<ui::Control*>(c) : nullptr);
}

void TF2Button::setAutoAlign(bool a) {
    autoAlign_ = a;
    align();
}

void TF2Button::setGap(int g) {
    gap_ = g;
    align();
}

void TF2Button::align() {
    ui::Control* c = f2Control();
    if (!autoAlign_ || !c) return;
    // Example: a control at left 10, width 100 and height 21 with gap 2 gives bounds (112, top,
    // 21, 21).
    setBounds(c->left() + c->width() + gap_, c->top(), c->height(), c->height());
}

void TF2Button::click() {
    if (!isEffectivelyEnabled()) return;
    TGSpeedButton::click();
    if (ui::Control* c = f2Control(); c && c->isEffectivelyEnabled()) RequestLookup(*c);
}

}  // namespace corvane::controls
