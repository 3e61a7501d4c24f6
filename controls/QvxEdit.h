#pragma once

// The labelled entry boxes of the maintenance forms: a data edit, a data
// edit with a lookup button, a data combo box and a plain combo box, each
// with its caption label ("EditLabel") beside it. The label and the button
// are sub-components that follow the control's parent, place, visibility
// and enabled state.

#include <functional>
#include <string>

#include "controls/GSpdBtn.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// The caption label of a labelled control: sized to its caption, and
// placed again by its control whenever its size changes.
class TBoundLabel : public ui::Label {
    CORVANE_COMPONENT()
public:
    TBoundLabel() { setAutoSize(true); }
    std::function<void()> onResized;

protected:
    void controlChanged(ui::ControlChange change) override;
};

// The label a labelled control owns, and its placement:
//   lpAbove  left = control left,                 top = control top - label height - spacing
//   lpBelow  left = control left,                 top = control bottom + spacing
//   lpLeft   left = control left - label width - spacing,  vertically centred
//   lpRight  left = control right + spacing,      vertically centred
template <class Base>
class TLabeledControl : public Base {
public:
    TLabeledControl();
    ~TLabeledControl() override;

    ui::Label* editLabel() const { return label_.get(); }
    ui::Component* editLabelObject() const { return label_.get(); }
    // The label's text (the published "Caption").
    std::string labelCaption() const;
    void setLabelCaption(const std::string& caption);
    TLabelPosition labelPosition() const { return position_; }
    void setLabelPosition(TLabelPosition position);
    int labelSpacing() const { return spacing_; }
    // A negative spacing is refused: the spacing stays.
    void setLabelSpacing(int spacing);

protected:
    void controlChanged(ui::ControlChange change) override;
    // Places what is attached to the control (the label; a lookup edit adds
    // its button).
    virtual void placeAttached();

private:
    void placeLabel();

    ui::ComponentRef<TBoundLabel> label_;
    TLabelPosition position_ = TLabelPosition::lpLeft;
    int spacing_ = 4;
};

extern template class TLabeledControl<ui::DBEdit>;
extern template class TLabeledControl<ui::DBComboBox>;
extern template class TLabeledControl<ui::ComboBox>;

class TQvDBEdit : public TLabeledControl<ui::DBEdit> {
    CORVANE_COMPONENT()
};

using DialogEvent = ui::Event<void(ui::Component* sender)>;

// A labelled data edit with a lookup button ("F2Button", flat, glyph 8)
// ButtonSpacing pixels right of it, square and as high as the edit.
class TQvBtnDBEdit : public TQvDBEdit {
    CORVANE_COMPONENT()
public:
    TQvBtnDBEdit();
    ~TQvBtnDBEdit() override;

    TGSpeedButton* button() const { return button_.get(); }
    ui::Component* buttonObject() const { return button_.get(); }
    int buttonSpacing() const { return buttonSpacing_; }
    void setButtonSpacing(int spacing);
    int glyphIndex() const;
    void setGlyphIndex(int index);
    std::string buttonHint() const;
    void setButtonHint(const std::string& hint);

    // The button's click: OnDialog when set, and nothing else; otherwise
    // the edit's lookup (RequestLookup).
    void buttonClicked();

    // Called instead of the lookup when set.
    DialogEvent OnDialog;

protected:
    void controlChanged(ui::ControlChange change) override;
    void placeAttached() override;

private:
    ui::ComponentRef<TGSpeedButton> button_;
    int buttonSpacing_ = 2;
};

// The InfoPower-style data combo box with its label.
class TQvDBComboBox : public TLabeledControl<ui::DBComboBox> {
    CORVANE_COMPONENT()
};

class TQvComboBox : public TLabeledControl<ui::ComboBox> {
    CORVANE_COMPONENT()
};

}  // namespace corvane::controls
