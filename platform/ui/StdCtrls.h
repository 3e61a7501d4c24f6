#pragma once

// The standard controls: panel, labels (plain and data text), edits
// (plain, data-aware, masked), combo boxes, check boxes, radio buttons and
// groups, buttons and speed buttons.

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

namespace corvane::ui {

// How a text sits in its box.
enum class Alignment { taLeftJustify, taRightJustify, taCenter };

class Panel : public Control {
    CORVANE_COMPONENT()
public:
    Panel() { setBounds(0, 0, 185, 41); }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) {
        alignment_ = a;
        changed();
    }

private:
    Alignment alignment_ = Alignment::taCenter;
};

class Label : public Control {
    CORVANE_COMPONENT()
public:
    Label() { setBounds(0, 0, 36, 13); }
    bool isWindowed() const override { return false; }
    Component* focusControlObject() const { return focusControl_.get(); }
    void setFocusControlObject(Component* c) {
        focusControl_ = c && c->isA("TControl") ? static_cast<Control*>(c) : nullptr;
    }
    Control* focusControl() const { return focusControl_.get(); }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) {
        alignment_ = a;
        changed();
    }
    bool transparent() const { return transparent_; }
    void setTransparent(bool t) {
        transparent_ = t;
        changed();
    }
    // A sized label keeps the size of its caption in its font.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool a);

protected:
    void controlChanged(ControlChange change) override;

private:
    void fitCaption();
    ComponentRef<Control> focusControl_;
    Alignment alignment_ = Alignment::taLeftJustify;
    bool transparent_ = false;
    bool autoSize_ = false;
};

// Shows a field's text (read through the data source by the data layer).
class DBText : public Label {
    CORVANE_COMPONENT()
public:
    void dataChanged() override;
};

class Edit : public Control {
    CORVANE_COMPONENT()
public:
    Edit() {
        setTabStop(true);
        setColor(clWindow);
        setBounds(0, 0, 121, 21);
    }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) {
        maxLength_ = n;
        changed();
    }
    char passwordChar() const { return passwordChar_; }
    void setPasswordChar(char c) {
        passwordChar_ = c;
        changed();
    }
    // Text as a person types it: refused when read-only or disabled. A
    // data-aware edit puts its data set into editing first (an error passes
    // on) and writes the field when the focus leaves.
    virtual bool typeText(const std::string& text);
    virtual Alignment alignment() const { return Alignment::taLeftJustify; }
    void selectAll() {
        selStart_ = 0;
        selLength_ = static_cast<int>(text().size());
    }
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }

private:
    int maxLength_ = 0;
    char passwordChar_ = 0;
    int selStart_ = 0, selLength_ = 0;
};

// The field binding shared by the data-aware edits and combos: shows the
// field's text, keeps typed text pending and writes it on exit.
class DBEdit : public Edit {
    CORVANE_COMPONENT()
public:
    bool typeText(const std::string& text) override;
    void doEnter() override;
    void doExit() override;
    void dataChanged() override;
    // Read-only also when the field or the data set is.
    bool isReadOnly() const;
    // A number stands right-aligned, as in the grid.
    Alignment alignment() const override;
};

class MaskEdit : public Edit {
    CORVANE_COMPONENT()
public:
    const std::string& editMask() const { return editMask_; }
    void setEditMask(const std::string& m) {
        editMask_ = m;
        changed();
    }

private:
    std::string editMask_;
};

enum class ComboStyle { csDropDown, csSimple, csDropDownList };
class ComboBox : public Control {
    CORVANE_COMPONENT()
public:
    ComboBox() {
        setTabStop(true);
        setColor(clWindow);
        setBounds(0, 0, 145, 21);
    }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    // Items as lines joined by "\r\n" (the published "Items.Text").
    std::string itemsText() const;
    void setItemsText(const std::string& text);
    int itemIndex() const { return itemIndex_; }
    // Selects an item (its text becomes the combo's text); -1 for none.
    void setItemIndex(int index);
    ComboStyle style() const { return style_; }
    void setStyle(ComboStyle s) {
        style_ = s;
        changed();
    }
    // Picks what a person picks: fires OnChange and OnClick.
    virtual void pick(int index);

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    ComboStyle style_ = ComboStyle::csDropDown;
};

class DBComboBox : public ComboBox {
    CORVANE_COMPONENT()
public:
    // Writes the picked text to the field at once (editing first).
    void pick(int index);
    void dataChanged() override;
};

enum class CheckState { cbUnchecked, cbChecked, cbGrayed };
// The state after a toggle: unchecked -> grayed (when allowed) or checked,
// checked -> unchecked, grayed -> checked.
CheckState nextCheckState(CheckState state, bool allowGrayed);

// How a check box drawn from pictures paints itself: the background, the
// state's picture strip and which of its images, and the caption.
struct CheckBoxPaint {
    Color background = clBtnFace;
    const Picture* glyph = nullptr;  // none: no box is drawn
    int glyphImage = 0;              // the image of the strip to draw
    int glyphImages = 1;             // images in the strip
    Rect glyphRect;
    Rect captionRect;        // single line, vertically centred
    bool embossed = false;   // disabled: highlight offset by one, then grey
    bool focusRect = false;  // around the caption
};

class CheckBox : public Control {
    CORVANE_COMPONENT()
public:
    CheckBox() {
        setTabStop(true);
        setBounds(0, 0, 97, 17);
    }
    bool checked() const { return state_ == CheckState::cbChecked; }
    void setChecked(bool c) { setState(c ? CheckState::cbChecked : CheckState::cbUnchecked); }
    CheckState state() const { return state_; }
    void setState(CheckState s);
    bool allowGrayed() const { return allowGrayed_; }
    void setAllowGrayed(bool a) { allowGrayed_ = a; }
    // taRightJustify: the box on the left, the caption to its right;
    // taLeftJustify: the caption on the left, the box at the right edge.
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    // A click toggles (nextCheckState).
    void click() override;
    // A check box drawn from pictures says how; false for the standard look.
    virtual bool paintGlyphs(CheckBoxPaint& out) const {
        (void)out;
        return false;
    }

private:
    CheckState state_ = CheckState::cbUnchecked;
    bool allowGrayed_ = false;
    Alignment alignment_ = Alignment::taRightJustify;
};

// What a data check box shows for its field: none or null -> unchecked; a
// boolean as it is; a text compared (any case) with each ';'-separated
// checked value, then each unchecked value; no match -> grayed.
CheckState checkStateOfField(const db::Field* field, const std::string& valuesChecked,
                             const std::string& valuesUnchecked);
// Writes a state to the field: grayed clears it, a boolean takes the flag,
// a text the first checked or unchecked value.
void writeCheckState(db::Field& field, CheckState state, const std::string& valuesChecked,
                     const std::string& valuesUnchecked);
// Puts a data control's data set into editing; false when it stays
// browsing (no field, read-only, or the data source refuses).
bool startEditing(Control& control);

class DBCheckBox : public CheckBox {
    CORVANE_COMPONENT()
public:
    const std::string& valueChecked() const { return valueChecked_; }
    void setValueChecked(const std::string& v) { valueChecked_ = v; }
    const std::string& valueUnchecked() const { return valueUnchecked_; }
    void setValueUnchecked(const std::string& v) { valueUnchecked_ = v; }
    // Field to state: no field or null -> unchecked; booleans as they are;
    // texts compared (any case) with each ';'-separated checked value, then
    // unchecked value; no match -> grayed.
    void dataChanged() override;
    // Toggling edits the data set first (a refusal changes nothing) and
    // writes the first checked or unchecked value (grayed clears the field).
    void click() override;

private:
    std::string valueChecked_ = "True", valueUnchecked_ = "False";
};

class RadioButton : public Control {
    CORVANE_COMPONENT()
public:
    RadioButton() { setBounds(0, 0, 113, 17); }
    bool checked() const { return checked_; }
    // Checking one unchecks the other radio buttons of the same parent.
    void setChecked(bool checked);
    // As a check box's: the caption right of the button or left of it.
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    void click() override;

private:
    bool checked_ = false;
    Alignment alignment_ = Alignment::taRightJustify;
};

class RadioGroup : public Control {
    CORVANE_COMPONENT()
public:
    RadioGroup() {
        setTabStop(true);
        setBounds(0, 0, 185, 105);
    }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items) {
        items_ = std::move(items);
        changed();
    }
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    int columns() const { return columns_; }
    void setColumns(int c) {
        columns_ = c;
        changed();
    }

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

class DBRadioGroup : public RadioGroup {
    CORVANE_COMPONENT()
public:
    const std::vector<std::string>& values() const { return values_; }
    void setValues(std::vector<std::string> v) { values_ = std::move(v); }
    void dataChanged() override;
    // A person picking an item: the field gets its value (or caption).
    void pick(int index);

private:
    std::vector<std::string> values_;
};

// How an owner-drawn list item paints itself: the background, a mark of
// the symbol font in a box before the text, and the text.
struct ListItemPaint {
    Color background = clWindow;
    int mark = 0;  // the symbol font's character; 0: none
    std::string markFont;
    int markSize = 0;  // the mark's pixel height
    Rect markRect;
    Color markColor = clWindowText;
    std::string text;
    Rect textRect;  // single line, vertically centred
    Color textColor = clWindowText;
    bool focusRect = false;  // around the item
};

enum class ListBoxStyle { lbStandard, lbOwnerDrawFixed };

// A list of texts with one current item. Items are ItemHeight high from
// the top item shown (TopIndex); an owner-drawn list paints them itself.
class ListBox : public Control {
    CORVANE_COMPONENT()
public:
    ListBox() {
        setTabStop(true);
        setColor(clWindow);
        setBounds(0, 0, 121, 97);
    }
    const std::vector<std::string>& items() const { return items_; }
    // New items: none is current and the first is at the top.
    virtual void setItems(std::vector<std::string> items);
    // Items as lines joined by "\r\n" (the published "Items.Text").
    std::string itemsText() const;
    void setItemsText(const std::string& text);
    int count() const { return static_cast<int>(items_.size()); }
    int itemIndex() const { return itemIndex_; }
    // The current item; -1 for none.
    void setItemIndex(int index);
    int itemHeight() const { return itemHeight_; }
    virtual void setItemHeight(int height);
    int topIndex() const { return topIndex_; }
    void setTopIndex(int index);
    ListBoxStyle style() const { return style_; }
    void setStyle(ListBoxStyle s) {
        style_ = s;
        changed();
    }

    // The item at a point of the client area (-1: none) and an item's place.
    int itemAtPos(int x, int y) const;
    Rect itemRect(int index) const;
    // A left click at a point: the item there becomes current and is clicked.
    void mouseDown(int x, int y);
    // A left click on an item at (x, y) from the item's top left corner:
    // the list takes the focus, the item becomes current, then OnClick.
    virtual void clickItem(int index, int x, int y);
    // Up, Down, Home and End move the current item.
    void keyDown(int& key, unsigned shift) override;
    // An owner-drawn list says how an item looks; false for the standard look.
    virtual bool paintItem(int index, bool selected, ListItemPaint& out) const {
        (void)index, (void)selected, (void)out;
        return false;
    }
    // Asks the renderer to paint the items again.
    void repaint() { changed(); }

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    int topIndex_ = 0;
    ListBoxStyle style_ = ListBoxStyle::lbStandard;
};

class Button : public Control {
    CORVANE_COMPONENT()
public:
    Button() {
        setTabStop(true);
        setBounds(0, 0, 75, 25);
    }
    bool isDefault() const { return default_; }
    void setDefault(bool d) { default_ = d; }
    bool cancel() const { return cancel_; }
    void setCancel(bool c) { cancel_ = c; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int r) { modalResult_ = r; }
    // Runs OnClick, then hands the button's modal result to its form.
    void click() override;

private:
    bool default_ = false, cancel_ = false;
    int modalResult_ = 0;
};

// A button without the focus that shows a picture strip (NumGlyphs
// images side by side: up, disabled, ...) or its caption.
class SpeedButton : public Control {
    CORVANE_COMPONENT()
public:
    SpeedButton() { setBounds(0, 0, 23, 22); }
    bool isWindowed() const override { return false; }
    const Picture& glyph() const { return glyph_; }
    void setGlyph(Picture picture);
    int numGlyphs() const { return numGlyphs_; }
    void setNumGlyphs(int n) {
        numGlyphs_ = n < 1 ? 1 : n;
        changed();
    }
    bool flat() const { return flat_; }
    void setFlat(bool f) {
        flat_ = f;
        changed();
    }
    bool down() const { return down_; }
    void setDown(bool d) {
        down_ = d;
        changed();
    }
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int g) { groupIndex_ = g; }
    void click() override;

private:
    Picture glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false, down_ = false;
    int groupIndex_ = 0;
};

}  // namespace corvane::ui
