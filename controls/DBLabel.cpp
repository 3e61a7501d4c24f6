/*
 * Runs a label that attaches to a control, sits beside it and can take as caption the display
 * label of the field the control shows. Setting FocusControl, AutoAlign, Gap or Pos places it
 * again. Attaching and loading also re-read the caption, and text or font changes re-place it so
 * its new size stays beside the control.
 */
#include "controls/DBLabel.h"

#include <algorithm>

#include "controls/LibVCLs.h"

namespace corvane::controls {

using db::DataSet;
using db::DataSource;
using db::Field;

CORVANE_DEFINE_CLASS(TDBLabel, "TDBLabel", ui::Label,
                     p.object("FocusControl", &TDBLabel::focusControlObject, &TDBLabel::setFocusControlObject)
                         .boolean("AutoAlign", &TDBLabel::autoAlign, &TDBLabel::setAutoAlign)
                         .boolean("AutoCaption", &TDBLabel::autoCaption, &TDBLabel::setAutoCaption)
                         .integer("Gap", &TDBLabel::gap, &TDBLabel::setGap)
                         .enumeration("Pos", {"psTop", "psLeft", "psRight", "psBottom"}, &TDBLabel::pos,
                                      &TDBLabel::setPos))

TDBLabel::TDBLabel() {
    setAutoSize(true);
    setCaption("挂靠标签");
}

void TDBLabel::setFocusControl(ui::Control* control) {
    if (control == focusControl()) return;
    // The check comes before the base attach, so a refused control leaves the current one
    // attached.
    RefuseSecondAttachment(*this, "TDBLabel", "FocusControl", control, "sTwoLabelsForOneControl",
                           "不能同时有两个 DBLabel 指到同一个 Control.");
    ui::Label::setFocusControlObject(control);
    refresh();
}

void TDBLabel::setFocusControlObject(ui::Component* c) {
    setFocusControl(c && c->isA("TControl") ? static_cast<ui::Control*>(c) : nullptr);
}

void TDBLabel::setAutoAlign(bool a) {
    autoAlign_ = a;
    align();
}

void TDBLabel::setGap(int g) {
    gap_ = g;
    align();
}

void TDBLabel::setPos(TPos p) {
    pos_ = p;
    align();
}

void TDBLabel::controlChanged(ui::ControlChange change) {
    ui::Label::controlChanged(change);
    if (change == ui::ControlChange::Text || change == ui::ControlChange::Font) align();
}

void TDBLabel::refresh() {
    takeCaption();
    align();
}

void TDBLabel::loaded() {
    ui::Label::loaded();
    refresh();
}

void TDBLabel::takeCaption() {
    ui::Control* c = focusControl();
    // The control must publish DataField as a string. Its DataSource must be a TDataSource whose
    // data set has that field; otherwise the caption stays.
    if (!autoCaption_ || !c || c->propKind("DataField") != ui::TypeKind::String) return;
    ui::Component* source = c->objectProp("DataSource");
    DataSet* ds = source && source->isA("TDataSource") ? static_cast<DataSource*>(source)->dataSet() : nullptr;
    if (Field* field = ds ? ds->findField(c->prop("DataField").toString()) : nullptr) setCaption(field->displayLabel());
}

void TDBLabel::align() {
    ui::Control* c = focusControl();
    if (!autoAlign_ || !c) return;
    const int h = height(), w = width();
    // A label of equal height shares the control's top. Otherwise it is centred, not above 0: top
    // 10, height 21 and label height 13 give 14.
    auto besideTop = [&] { return h == c->height() ? c->top() : std::max(0, c->top() + (c->height() - h) / 2); };
    switch (pos_) {
        case TPos::psTop:
            setBounds(c->left(), std::max(0, c->top() - h - gap_), w, h);
            break;
        case TPos::psBottom:
            setBounds(c->left(), std::max(0, c->top() + c->height() + gap_), w, h);
            break;
        case TPos::psLeft:
            setBounds(c->left() - w - gap_, besideTop(), w, h);
            break;
        case TPos::psRight:
            setBounds(std::max(0, c->left() + c->width() + gap_), besideTop(), w, h);
            break;
    }
}

}  // namespace corvane::controls
