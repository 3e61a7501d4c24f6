/*
 * Implements the labelled data controls. A TLabeledControl creates a TBoundLabel sub-control and
 * keeps it on the control's parent, visible and enabled along with it. It places the label beside
 * the control whenever the control's bounds or parent change or the label resizes itself.
 * TQvBtnDBEdit adds a TGSpeedButton placed square to the edit's right, whose click raises OnDialog
 * or else requests the F2 lookup. Each sub-control holds a callback into its owner, so the owner's
 * destructor clears it.
 */
#include "controls/QvxEdit.h"

#include "controls/F2Button.h"

namespace corvane::controls {

using component::Publisher;

namespace {

// The properties every labelled control publishes.
template <class C>
void publishLabel(Publisher<C>& p) {
    // EditLabel is published with no setter, exposing the label so its own properties can be set.
    p.str("Caption", &C::labelCaption, &C::setLabelCaption)
        .enumeration("LabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"}, &C::labelPosition,
                     &C::setLabelPosition)
        .integer("LabelSpacing", &C::labelSpacing, &C::setLabelSpacing)
        .object("EditLabel", &C::editLabelObject, nullptr);
}

// A sub-control follows its control's parent, visibility and enabled state.
void follow(ui::Control& attached, const ui::Control& control, ui::ControlChange change) {
    switch (change) {
        case ui::ControlChange::Parent:
            attached.setParent(control.parent());
            break;
        case ui::ControlChange::Visible:
            attached.setVisible(control.visible());
            break;
        case ui::ControlChange::Enabled:
            attached.setEnabled(control.enabled());
            break;
        default:
            break;
    }
}

}  // namespace

CORVANE_DEFINE_CLASS(TBoundLabel, "TBoundLabel", ui::Label)

void TBoundLabel::controlChanged(ui::ControlChange change) {
    ui::Label::controlChanged(change);
    // Only Bounds changes reach the owner, and only when a callback is set.
    if (change == ui::ControlChange::Bounds && onResized) onResized();
}

template <class Base>
TLabeledControl<Base>::TLabeledControl() {
    TBoundLabel& label = this->template create<TBoundLabel>();
    label.setName("EditLabel");
    label.setFocusControlObject(this);
    // The callback captures this, so the destructor clears it; otherwise a label that outlives the
    // control would call back into it.
    label.onResized = [this] { placeLabel(); };
    label_ = &label;
}

template <class Base>
TLabeledControl<Base>::~TLabeledControl() {
    if (TBoundLabel* label = label_.get()) label->onResized = nullptr;
}

template <class Base>
std::string TLabeledControl<Base>::labelCaption() const {
    return label_ ? label_->caption() : std::string();
}

template <class Base>
void TLabeledControl<Base>::setLabelCaption(const std::string& caption) {
    if (TBoundLabel* label = label_.get()) label->setCaption(caption);
}

template <class Base>
void TLabeledControl<Base>::setLabelPosition(TLabelPosition position) {
    position_ = position;
    placeLabel();
}

template <class Base>
void TLabeledControl<Base>::setLabelSpacing(int spacing) {
    // A negative spacing is ignored: the old value stays and the label is not moved.
    if (spacing < 0) return;
    spacing_ = spacing;
    placeLabel();
}

template <class Base>
void TLabeledControl<Base>::controlChanged(ui::ControlChange change) {
    Base::controlChanged(change);
    if (TBoundLabel* label = label_.get()) follow(*label, *this, change);
    // The label follows first, so it is already on the new parent when it is placed.
    if (change == ui::ControlChange::Parent || change == ui::ControlChange::Bounds) placeAttached();
}

template <class Base>
void TLabeledControl<Base>::placeAttached() {
    // TQvBtnDBEdit extends this to place its button as well.
    placeLabel();
}

template <class Base>
void TLabeledControl<Base>::placeLabel() {
    TBoundLabel* label = label_.get();
    if (!label) return;
    const int w = label->width(), h = label->height();
    // Example: a control at top 100 with height 21 and a label of height 13 gives a middle of 104,
    // since (21−13)/2 is 4.
    const int middle = this->top() + (this->height() - h) / 2;
    switch (position_) {
        case TLabelPosition::lpAbove:
            // Above: left-aligned with the control, its bottom edge spacing pixels over the
            // control's top; top 100, label height 13 and spacing 3 put the label at 84.
            label->setBounds(this->left(), this->top() - h - spacing_, w, h);
            break;
        case TLabelPosition::lpBelow:
            label->setBounds(this->left(), this->top() + this->height() + spacing_, w, h);
            break;
        case TLabelPosition::lpLeft:
            // Left: the label's right edge ends spacing pixels before the control, and the label
            // is centred vertically.
            label->setBounds(this->left() - w - spacing_, middle, w, h);
            break;
        case TLabelPosition::lpRight:
            label->setBounds(this->left() + this->width() + spacing_, middle, w, h);
            break;
    }
}

// Explicit instantiations: the template's members are defined only in this file, for these three
// bases.
template class TLabeledControl<ui::DBEdit>;
template class TLabeledControl<ui::DBComboBox>;
template class TLabeledControl<ui::ComboBox>;

CORVANE_DEFINE_CLASS(TQvDBEdit, "TQvDBEdit", ui::DBEdit, publishLabel(p))

CORVANE_DEFINE_CLASS(TQvBtnDBEdit, "TQvBtnDBEdit", TQvDBEdit,
                     p.integer("ButtonSpacing", &TQvBtnDBEdit::buttonSpacing, &TQvBtnDBEdit::setButtonSpacing)
                         .integer("GlyphIndex", &TQvBtnDBEdit::glyphIndex, &TQvBtnDBEdit::setGlyphIndex)
                         .str("ButtonHint", &TQvBtnDBEdit::buttonHint, &TQvBtnDBEdit::setButtonHint)
                         .object("F2Button", &TQvBtnDBEdit::buttonObject, nullptr)
                         .event("OnDialog", &TQvBtnDBEdit::OnDialog))

TQvBtnDBEdit::TQvBtnDBEdit() {
    TGSpeedButton& button = create<TGSpeedButton>();
    button.setName("F2Button");
    button.setFlat(true);
    button.setGlyphIndex(glyphLookup);
    // The button's click goes to buttonClicked; the destructor clears this handler because it
    // captures this.
    button.OnClick = [this](ui::Component*) { buttonClicked(); };
    button_ = &button;
}

TQvBtnDBEdit::~TQvBtnDBEdit() {
    if (TGSpeedButton* button = button_.get()) button->OnClick.clear();
}

void TQvBtnDBEdit::setButtonSpacing(int spacing) {
    buttonSpacing_ = spacing;
    placeAttached();
}

int TQvBtnDBEdit::glyphIndex() const { return button_ ? button_->glyphIndex() : 0; }

void TQvBtnDBEdit::setGlyphIndex(int index) {
    if (TGSpeedButton* button = button_.get()) button->setGlyphIndex(index);
}

std::string TQvBtnDBEdit::buttonHint() const { return button_ ? button_->hint() : std::string(); }

void TQvBtnDBEdit::setButtonHint(const std::string& hint) {
    if (TGSpeedButton* button = button_.get()) button->setHint(hint);
}

void TQvBtnDBEdit::buttonClicked() {
    // An OnDialog handler replaces the lookup request entirely.
    if (OnDialog) return OnDialog(this);
    RequestLookup(*this);
}

void TQvBtnDBEdit::controlChanged(ui::ControlChange change) {
    TQvDBEdit::controlChanged(change);
    // The button follows the edit's parent, visibility and enabled state, in addition to the label
    // that the base class handles.
    if (TGSpeedButton* button = button_.get()) follow(*button, *this, change);
}

void TQvBtnDBEdit::placeAttached() {
    TQvDBEdit::placeAttached();
    if (TGSpeedButton* button = button_.get())
        button->setBounds(left() + width() + buttonSpacing_, top(), height(), height());
}

// Combo boxes get only the label properties, without a button.
CORVANE_DEFINE_CLASS(TQvDBComboBox, "TQvDBComboBox", ui::DBComboBox, publishLabel(p))

CORVANE_DEFINE_CLASS(TQvComboBox, "TQvComboBox", ui::ComboBox, publishLabel(p))

}  // namespace corvane::controls
