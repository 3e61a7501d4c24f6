/*
 * Implements the standard controls and their data-aware variants, registering their published
 * properties through CORVANE_DEFINE_CLASS. Data-aware controls read their field through the data
 * link in dataChanged. When a person acts, they call startEditing and write the field before
 * updating themselves. List-like controls use -1 for "no item" and turn out-of-range indexes into
 * -1 or clamp them. Setters report through changed().
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/core/AsciiText.h"
#include "platform/ui/Form.h"

namespace corvane::ui {

using db::DataSet;
using db::DataSource;
using db::Field;
using db::FieldDataLink;

// The two binding properties shared by every data-aware class below.
#define CORVANE_DATA_PROPS(Class)                                     \
    p.object("DataSource", &Class::dataSource, &Class::setDataSource) \
        .str("DataField", &Class::dataField, &Class::setDataField)

// Names of the Alignment values, in the enum's order.
static const std::vector<std::string> kAlignments{"taLeftJustify", "taRightJustify", "taCenter"};

CORVANE_DEFINE_CLASS(Panel, "TPanel", Control,
                     p.str("Caption", &Panel::caption, &Panel::setCaption)
                         .enumeration("Alignment", kAlignments, &Panel::alignment, &Panel::setAlignment))

CORVANE_DEFINE_CLASS(Label, "TLabel", Control,
                     p.str("Caption", &Label::caption, &Label::setCaption)
                         .object("FocusControl", &Label::focusControlObject, &Label::setFocusControlObject)
                         .enumeration("Alignment", kAlignments, &Label::alignment, &Label::setAlignment)
                         .boolean("Transparent", &Label::transparent, &Label::setTransparent)
                         .boolean("AutoSize", &Label::autoSize, &Label::setAutoSize))

void Label::setAutoSize(bool a) {
    if (autoSize_ == a) return;
    autoSize_ = a;
    // fitCaption acts only when the flag is on, so turning it off keeps the current size.
    fitCaption();
}

void Label::controlChanged(ControlChange change) {
    if (change == ControlChange::Text || change == ControlChange::Font) fitCaption();
}

void Label::fitCaption() {
    // Keeps the position and takes the width and height the caption measures in the font.
    if (autoSize_) setBounds(left(), top(), textWidth(caption(), font()), textHeight(font()));
}

CORVANE_DEFINE_CLASS(DBText, "TDBText", Label, CORVANE_DATA_PROPS(DBText))

void DBText::dataChanged() {
    FieldDataLink* link = dataLink();
    // Without a link the caption is emptied; false asks for the field's display text, not its edit
    // text.
    setCaption(link ? link->fieldText(false) : std::string());
}

namespace {
// Splits on ';' and keeps empty pieces: "Y;Yes" gives {"Y","Yes"}, "a;" gives {"a",""}, and ""
// gives {""}, so front() always exists.
std::vector<std::string> splitValues(const std::string& list) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(';', start);
        values.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return values;
        start = end + 1;
    }
}
// Lines as the published "Items" hold them, each ended by CR LF.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    // The last line also gets CR LF: {"a","b"} gives "a\r\nb\r\n".
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}
// Accepts LF or CR LF, and a final newline adds no empty line: "a\r\nb\r\n" gives {"a","b"} and ""
// gives {}. This reverses joinLines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}
}  // namespace

bool startEditing(Control& control) {
    DataSource* source = control.dataSource();
    Field* field = control.field();
    // A true result therefore always comes with a non-null field, which the callers below rely on.
    if (!source || !field || field->readOnly() || control.readOnly()) return false;
    DataSet* ds = source->dataSet();
    // A data set that is already editing counts as success, without calling edit again.
    if (ds->isEditing()) return true;
    return source->edit();
}

CORVANE_DEFINE_CLASS(Edit, "TEdit", Control,
                     p.str("Text", &Edit::text, &Edit::setText)
                         .boolean("ReadOnly", &Edit::readOnly, &Edit::setReadOnly)
                         .integer("MaxLength", &Edit::maxLength, &Edit::setMaxLength)
                         .event("OnChange", &Edit::OnChange))

bool Edit::typeText(const std::string& text) {
    if (readOnly() || !isEffectivelyEnabled()) return false;
    std::string typed = text;
    // A MaxLength of 0 or less means no limit; a longer text is cut by bytes, so MaxLength 3 turns
    // "abcdef" into "abc".
    if (maxLength_ > 0 && static_cast<int>(typed.size()) > maxLength_)
        typed.resize(static_cast<std::size_t>(maxLength_));
    setText(typed);
    // The caret goes after the text, with nothing selected.
    selStart_ = static_cast<int>(typed.size());
    selLength_ = 0;
    return true;
}

CORVANE_DEFINE_CLASS(DBEdit, "TDBEdit", Edit, CORVANE_DATA_PROPS(DBEdit))

bool DBEdit::isReadOnly() const {
    Field* f = field();
    DataSet* ds = dataLink() ? dataLink()->dataSet() : nullptr;
    return readOnly() || (f && f->readOnly()) || (ds && ds->readOnly());
}

Alignment DBEdit::alignment() const {
    Field* f = field();
    return f && f->isNumeric() ? Alignment::taRightJustify : Alignment::taLeftJustify;
}

bool DBEdit::typeText(const std::string& text) {
    FieldDataLink* link = dataLink();
    // Without a data source it behaves as a plain edit.
    if (!link || !link->dataSource()) return Edit::typeText(text);
    if (isReadOnly() || !isEffectivelyEnabled() || !field()) return false;
    // The text is held on the link as pending before the visible text changes; updateRecord on
    // exit writes it.
    link->setPendingText(text);
    return Edit::typeText(text);
}

void DBEdit::doEnter() {
    Edit::doEnter();
    // focused() is now true, so the field's edit text is shown.
    dataChanged();  // the edit text while focused
}

void DBEdit::doExit() {
    if (FieldDataLink* link = dataLink()) link->updateRecord();  // a validation error keeps the focus
    Edit::doExit();
    // The focus has gone, so the display text returns.
    dataChanged();
}

void DBEdit::dataChanged() {
    FieldDataLink* link = dataLink();
    if (!link) return;
    std::string shown = link->fieldText(focused());
    // Set through Control::setCaption rather than typeText, so showing the field never creates
    // pending input.
    if (shown != text()) Control::setCaption(shown);
    changed();
}

CORVANE_DEFINE_CLASS(MaskEdit, "TMaskEdit", Edit, p.str("EditMask", &MaskEdit::editMask, &MaskEdit::setEditMask))

CORVANE_DEFINE_CLASS(ComboBox, "TComboBox", Control,
                     p.str("Text", &ComboBox::text, &ComboBox::setText)
                         .str("Items", &ComboBox::itemsText, &ComboBox::setItemsText)
                         .integer("ItemIndex", &ComboBox::itemIndex, &ComboBox::setItemIndex)
                         .enumeration("Style", {"csDropDown", "csSimple", "csDropDownList"}, &ComboBox::style,
                                      &ComboBox::setStyle)
                         .event("OnChange", &ComboBox::OnChange))

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selection survives if still in range, otherwise it becomes -1; the text is left as it
    // is.
    if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    changed();
}

std::string ComboBox::itemsText() const { return joinLines(items_); }

void ComboBox::setItemsText(const std::string& text) { setItems(splitLines(text)); }

void ComboBox::setItemIndex(int index) {
    // Any other out-of-range index becomes -1. Selecting -1 leaves the current text unchanged.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (index >= 0) setText(items_[static_cast<std::size_t>(index)]);
    changed();
}

void ComboBox::pick(int index) {
    if (!isEffectivelyEnabled() || index < 0 || index >= static_cast<int>(items_.size())) return;
    // Resetting first keeps setItemIndex from returning early when the same item is picked again,
    // so the text is written again.
    itemIndex_ = -1;
    setItemIndex(index);
    click();
}

CORVANE_DEFINE_CLASS(
    DBComboBox, "TDBComboBox", ComboBox,
    CORVANE_DATA_PROPS(DBComboBox).boolean("ReadOnly", &DBComboBox::readOnly, &DBComboBox::setReadOnly))

void DBComboBox::pick(int index) {
    if (!dataLink() || !dataLink()->dataSource()) return ComboBox::pick(index);
    if (index < 0 || index >= static_cast<int>(items().size()) || !isEffectivelyEnabled()) return;
    // Refusal leaves both field and combo unchanged; after success the field is written before the
    // selection is shown.
    if (!startEditing(*this)) return;
    field()->setText(items()[static_cast<std::size_t>(index)]);
    ComboBox::pick(index);
}

void DBComboBox::dataChanged() {
    FieldDataLink* link = dataLink();
    if (!link) return;
    const std::string shown = link->fieldText(false);
    // The first item equal to the field text is selected, or -1; the text still becomes the field
    // text, which need not be an item.
    auto it = std::find(items().begin(), items().end(), shown);
    if (it != items().end()) setItemIndex(static_cast<int>(it - items().begin()));
    else setItemIndex(-1);
    if (text() != shown) setText(shown);
    changed();
}

static const std::vector<std::string> kCheckStates{"cbUnchecked", "cbChecked", "cbGrayed"};

static const std::vector<std::string> kLeftRight{"taLeftJustify", "taRightJustify"};

CORVANE_DEFINE_CLASS(CheckBox, "TCheckBox", Control,
                     p.str("Caption", &CheckBox::caption, &CheckBox::setCaption)
                         .boolean("Checked", &CheckBox::checked, &CheckBox::setChecked)
                         .enumeration("State", kCheckStates, &CheckBox::state, &CheckBox::setState)
                         .boolean("AllowGrayed", &CheckBox::allowGrayed, &CheckBox::setAllowGrayed)
                         .enumeration("Alignment", kLeftRight, &CheckBox::alignment, &CheckBox::setAlignment))

CheckState nextCheckState(CheckState state, bool allowGrayed) {
    switch (state) {
        case CheckState::cbUnchecked:
            return allowGrayed ? CheckState::cbGrayed : CheckState::cbChecked;
        case CheckState::cbChecked:
            return CheckState::cbUnchecked;
        case CheckState::cbGrayed:
            break;
    }
    return CheckState::cbChecked;
}

void CheckBox::setState(CheckState s) {
    if (state_ == s) return;
    state_ = s;
    changed();
}

void CheckBox::setAlignment(Alignment a) {
    // A check box has only two sides, so taCenter is refused.
    if (a == Alignment::taCenter || alignment_ == a) return;
    alignment_ = a;
    changed();
}

void CheckBox::click() {
    // The state changes before Control::click, so handlers see the new state.
    setState(nextCheckState(state_, allowGrayed_));
    Control::click();
}

CheckState checkStateOfField(const Field* field, const std::string& valuesChecked, const std::string& valuesUnchecked) {
    if (!field || field->isNull()) return CheckState::cbUnchecked;
    if (field->dataType() == FieldType::Boolean)
        return field->asBoolean() ? CheckState::cbChecked : CheckState::cbUnchecked;
    const std::string text = field->text();
    // Checked values are tried first, so a value in both lists counts as checked: "Y;Yes" matches
    // the text "yes".
    for (const auto& v : splitValues(valuesChecked))
        if (equalsIgnoringAsciiCase(v, text)) return CheckState::cbChecked;
    for (const auto& v : splitValues(valuesUnchecked))
        if (equalsIgnoringAsciiCase(v, text)) return CheckState::cbUnchecked;
    return CheckState::cbGrayed;
}

void writeCheckState(Field& field, CheckState state, const std::string& valuesChecked,
                     const std::string& valuesUnchecked) {
    if (state == CheckState::cbGrayed) field.clear();
    else if (field.dataType() == FieldType::Boolean) field.setAsBoolean(state == CheckState::cbChecked);
    else field.setText(splitValues(state == CheckState::cbChecked ? valuesChecked : valuesUnchecked).front());
}

CORVANE_DEFINE_CLASS(DBCheckBox, "TDBCheckBox", CheckBox,
                     CORVANE_DATA_PROPS(DBCheckBox)
                         .boolean("ReadOnly", &DBCheckBox::readOnly, &DBCheckBox::setReadOnly)
                         .str("ValueChecked", &DBCheckBox::valueChecked, &DBCheckBox::setValueChecked)
                         .str("ValueUnchecked", &DBCheckBox::valueUnchecked, &DBCheckBox::setValueUnchecked))

void DBCheckBox::dataChanged() { setState(checkStateOfField(field(), valueChecked_, valueUnchecked_)); }

void DBCheckBox::click() {
    // Without a data source it toggles as a plain check box.
    if (!dataLink() || !dataLink()->dataSource()) return CheckBox::click();
    if (!isEffectivelyEnabled() || !startEditing(*this)) return;
    const CheckState next = nextCheckState(state(), allowGrayed());
    // The field is written before the box changes state.
    writeCheckState(*field(), next, valueChecked_, valueUnchecked_);
    setState(next);
    OnClick(this);
}

CORVANE_DEFINE_CLASS(RadioButton, "TRadioButton", Control,
                     p.str("Caption", &RadioButton::caption, &RadioButton::setCaption)
                         .boolean("Checked", &RadioButton::checked, &RadioButton::setChecked)
                         .enumeration("Alignment", kLeftRight, &RadioButton::alignment, &RadioButton::setAlignment))

void RadioButton::setAlignment(Alignment a) {
    if (a == Alignment::taCenter || alignment_ == a) return;
    alignment_ = a;
    changed();
}

void RadioButton::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    // Only the checked button is a tab stop.
    setTabStop(checked);
    // Siblings are matched by class name; unchecking them does not cascade further.
    if (checked && parent())
        for (Control* sibling : parent()->controls())
            if (sibling != this && sibling->isA("TRadioButton")) static_cast<RadioButton*>(sibling)->setChecked(false);
    changed();
}

void RadioButton::click() {
    // Clicking an already checked button still runs Control::click.
    setChecked(true);
    Control::click();
}

CORVANE_DEFINE_CLASS(RadioGroup, "TRadioGroup", Control,
                     p.str("Caption", &RadioGroup::caption, &RadioGroup::setCaption)
                         .integer("ItemIndex", &RadioGroup::itemIndex, &RadioGroup::setItemIndex)
                         .integer("Columns", &RadioGroup::columns, &RadioGroup::setColumns))

void RadioGroup::setItemIndex(int index) {
    // OnClick fires only on an actual change, including a change made by code.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    changed();
    OnClick(this);
}

CORVANE_DEFINE_CLASS(
    DBRadioGroup, "TDBRadioGroup", RadioGroup,
    CORVANE_DATA_PROPS(DBRadioGroup).boolean("ReadOnly", &DBRadioGroup::readOnly, &DBRadioGroup::setReadOnly))

void DBRadioGroup::dataChanged() {
    Field* f = field();
    int index = -1;
    if (f && !f->isNull()) {
        const std::string text = f->text();
        // Keys are values_ when set, else the captions. The last match wins: keys {"A","B","A"}
        // with text "A" give 2.
        const auto& keys = values_.empty() ? items() : values_;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == text) index = static_cast<int>(i);
    }
    setItemIndex(index);
}

void DBRadioGroup::pick(int index) {
    if (index < 0 || index >= static_cast<int>(items().size()) || !isEffectivelyEnabled()) return;
    if (dataLink() && dataLink()->dataSource()) {
        if (!startEditing(*this)) return;
        // values_ is used only if it has an entry at the index: with values {"1"} and 3 items,
        // picking 2 writes that item's caption.
        const auto& keys = values_.size() > static_cast<std::size_t>(index) ? values_ : items();
        field()->setText(keys[static_cast<std::size_t>(index)]);
    }
    // Without a data source the pick only selects; setItemIndex fires OnClick on a change.
    setItemIndex(index);
}

CORVANE_DEFINE_CLASS(ListBox, "TListBox", Control,
                     p.str("Items", &ListBox::itemsText, &ListBox::setItemsText)
                         .integer("ItemIndex", &ListBox::itemIndex, &ListBox::setItemIndex)
                         .integer("ItemHeight", &ListBox::itemHeight, &ListBox::setItemHeight)
                         .integer("TopIndex", &ListBox::topIndex, &ListBox::setTopIndex)
                         .enumeration("Style", {"lbStandard", "lbOwnerDrawFixed"}, &ListBox::style, &ListBox::setStyle))

void ListBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    itemIndex_ = -1;
    topIndex_ = 0;
    changed();
}

std::string ListBox::itemsText() const { return joinLines(items_); }

void ListBox::setItemsText(const std::string& text) { setItems(splitLines(text)); }

void ListBox::setItemIndex(int index) {
    if (index < -1 || index >= count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    changed();
}

void ListBox::setItemHeight(int height) {
    // Heights below 1 are refused, which keeps the division in itemAtPos safe.
    if (height < 1 || height == itemHeight_) return;
    itemHeight_ = height;
    changed();
}

void ListBox::setTopIndex(int index) {
    // Clamped to the last item, and to 0 for an empty list: with 10 items, 25 becomes 9.
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (index == topIndex_) return;
    topIndex_ = index;
    changed();
}

int ListBox::itemAtPos(int x, int y) const {
    if (x < 0 || y < 0 || x >= clientWidth() || y >= clientHeight()) return -1;
    // With itemHeight 13 and topIndex 4, y 30 gives 4 + 30/13 = 6.
    const int index = topIndex_ + y / itemHeight_;
    return index < count() ? index : -1;
}

Rect ListBox::itemRect(int index) const {
    // Items above the top one get a negative top.
    return Rect{0, (index - topIndex_) * itemHeight_, clientWidth(), itemHeight_};
}

void ListBox::mouseDown(int x, int y) {
    const int index = itemAtPos(x, y);
    // The y passed on is relative to the item: for y 30 on item 6, 30 - (6-4)*13 = 4.
    if (index >= 0) clickItem(index, x, y - itemRect(index).top);
}

void ListBox::clickItem(int index, int x, int y) {
    (void)x, (void)y;
    if (!isEffectivelyEnabled() || index < 0 || index >= count()) return;
    // The list takes the focus before the selection changes; OnClick fires even when the item was
    // already current.
    if (canFocus() && !focused()) setFocus();
    setItemIndex(index);
    OnClick(this);
}

void ListBox::keyDown(int& key, unsigned shift) {
    Control::keyDown(key, shift);
    // Only unmodified keys move the item.
    if (count() == 0 || shift != 0) return;
    int next = -1;
    switch (key) {
        case VK_UP:
            // With no current item (-1), Up and Down both select item 0.
            next = std::max(0, itemIndex_ - 1);
            break;
        case VK_DOWN:
            next = std::min(count() - 1, itemIndex_ + 1);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count() - 1;
            break;
        default:
            return;
    }
    setItemIndex(next);
    // A zeroed key marks it handled; other keys are left untouched.
    key = 0;
}

CORVANE_DEFINE_CLASS(Button, "TButton", Control,
                     p.str("Caption", &Button::caption, &Button::setCaption)
                         .boolean("Default", &Button::isDefault, &Button::setDefault)
                         .boolean("Cancel", &Button::cancel, &Button::setCancel)
                         .integer("ModalResult", &Button::modalResult, &Button::setModalResult))

void Button::click() {
    if (!isEffectivelyEnabled()) return;
    Control::click();
    // The result goes to the form after OnClick, only when nonzero and only inside a form.
    if (modalResult_ != 0)
        if (Form* form = parentForm()) form->setModalResult(modalResult_);
}

CORVANE_DEFINE_CLASS(SpeedButton, "TSpeedButton", Control,
                     p.str("Caption", &SpeedButton::caption, &SpeedButton::setCaption)
                         .integer("NumGlyphs", &SpeedButton::numGlyphs, &SpeedButton::setNumGlyphs)
                         .boolean("Flat", &SpeedButton::flat, &SpeedButton::setFlat)
                         .boolean("Down", &SpeedButton::down, &SpeedButton::setDown)
                         .integer("GroupIndex", &SpeedButton::groupIndex, &SpeedButton::setGroupIndex))

void SpeedButton::setGlyph(Picture picture) {
    glyph_ = std::move(picture);
    changed();
}

void SpeedButton::click() {
    if (!isEffectivelyEnabled()) return;
    // A grouped button stays down after a click; an ungrouped one is unchanged.
    if (groupIndex_ != 0) setDown(true);
    Control::click();
}

}  // namespace corvane::ui
