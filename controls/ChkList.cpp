/*
 * Runs an owner-drawn list whose items carry checked flags, each made on demand, and maps a check
 * style to the WingDings mark that paints it. The flags live in checks_, indexed like the items.
 * setItems drops them, while addItem keeps them across a full item reset. Box clicks and the space
 * key both go through toggle, so setChecked repaints and raises OnCheck on each change.
 */
#include "controls/ChkList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace corvane::controls {

namespace {
constexpr int kWingDingsBox = 0xA8, kWingDingsCheckedBox = 0xFE, kWingDingsUp = 0xE9, kWingDingsDown = 0xEA;
}  // namespace

// Styles 1 and 2 use the same marks with checked and unchecked swapped, as do 3 and 4. Any other
// style gives character 0.
CheckMark CheckMarkOf(int checkStyle, bool checked) {
    switch (checkStyle) {
        case 1:
            return checked ? CheckMark{kWingDingsCheckedBox, ui::clRed} : CheckMark{kWingDingsBox, ui::clBlack};
        case 2:
            return checked ? CheckMark{kWingDingsBox, ui::clBlack} : CheckMark{kWingDingsCheckedBox, ui::clRed};
        case 3:
            return checked ? CheckMark{kWingDingsUp, ui::clRed} : CheckMark{kWingDingsDown, ui::clBlack};
        case 4:
            return checked ? CheckMark{kWingDingsDown, ui::clBlack} : CheckMark{kWingDingsUp, ui::clRed};
        default:
            return CheckMark{};
    }
}

CORVANE_DEFINE_CLASS(TFCheckListBox, "TFCheckListBox", ui::ListBox,
                     p.integer("BarColor", &TFCheckListBox::barColor, &TFCheckListBox::setBarColor)
                         .integer("BoxSize", &TFCheckListBox::boxSize, &TFCheckListBox::setBoxSize)
                         .integer("CheckStyle", &TFCheckListBox::checkStyle, &TFCheckListBox::setCheckStyle)
                         .event("OnCheck", &TFCheckListBox::OnCheck))

TFCheckListBox::TFCheckListBox() {
    setStyle(ui::ListBoxStyle::lbOwnerDrawFixed);
    font().setFontName("宋体");
    font().setSize(11);
    setItemHeight(24);
}

void TFCheckListBox::setItems(std::vector<std::string> items) {
    checks_.clear();
    ui::ListBox::setItems(std::move(items));
}

void TFCheckListBox::addItem(const std::string& text) {
    std::vector<std::string> all = items();
    all.push_back(text);
    // The flags, current item and top index are saved before the base reset and restored after it.
    // The new item arrives unchecked at the end without moving selection or scroll position.
    std::vector<std::unique_ptr<TCheck>> kept = std::move(checks_);
    const int current = itemIndex(), top = topIndex();
    ui::ListBox::setItems(std::move(all));
    checks_ = std::move(kept);
    setItemIndex(current);
    setTopIndex(top);
}

void TFCheckListBox::setBarColor(ui::Color c) {
    barColor_ = c;
    repaint();
}

void TFCheckListBox::setBoxSize(int size) {
    // For example, 30 with items 24 high becomes 24, so the box fits in one row.
    boxSize_ = std::clamp(size, 0, itemHeight());
    repaint();
}

void TFCheckListBox::setItemHeight(int height) {
    ui::ListBox::setItemHeight(height);
    if (boxSize_ > itemHeight()) setBoxSize(itemHeight());
}

void TFCheckListBox::setCheckStyle(int style) {
    checkStyle_ = style;
    repaint();
}

TCheck& TFCheckListBox::check(int index) const {
    if (index < 0 || index >= count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    // Indices are checked against count() first. The flag array then grows to the item count, and
    // a slot is made unchecked on first access, so merely reading a flag allocates it.
    if (checks_.size() < items().size()) checks_.resize(items().size());
    auto& slot = checks_[static_cast<std::size_t>(index)];
    if (!slot) slot = std::make_unique<TCheck>();
    return *slot;
}

bool TFCheckListBox::checked(int index) const { return check(index).checked; }

void TFCheckListBox::setChecked(int index, bool checked) {
    check(index).checked = checked;
    repaint();
    OnCheck(this, index);
}

void TFCheckListBox::toggle(int index) { setChecked(index, !checked(index)); }

// The box is 4 pixels from the item's left and centred vertically. For example, items 24 high with
// an 18 box give top 3.
ui::Rect TFCheckListBox::boxRect() const { return ui::Rect{4, (itemHeight() - boxSize_) / 2, boxSize_, boxSize_}; }

void TFCheckListBox::clickItem(int index, int x, int y) {
    ui::ListBox::clickItem(index, x, y);
    const ui::Rect box = boxRect();
    const bool inBox = x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
    // The base click runs first. The item toggles only when marks are shown and it is the current
    // item after that click.
    if (inBox && checkStyle_ > 0 && itemIndex() == index) toggle(index);
}

void TFCheckListBox::keyDown(int& key, unsigned shift) {
    ui::ListBox::keyDown(key, shift);
    if (key != ui::VK_SPACE || shift != 0 || itemIndex() < 0) return;
    toggle(itemIndex());
    key = 0;
}

bool TFCheckListBox::paintItem(int index, bool selected, ui::ListItemPaint& out) const {
    out = ui::ListItemPaint();
    out.background = selected ? barColor_ : color();
    out.text = items().at(static_cast<std::size_t>(index));
    out.textColor = selected ? ui::clHighlightText : font().color();
    out.focusRect = selected && focused();
    const int width = clientWidth();
    if (checkStyle_ <= 0) {
        out.textRect = ui::Rect{8, 0, width - 8, itemHeight()};
        return true;
    }
    const CheckMark mark = CheckMarkOf(checkStyle_, checked(index));
    out.mark = mark.character;
    out.markFont = "WingDings";
    out.markSize = boxSize_;
    out.markRect = boxRect();
    // Only black marks switch to the highlight text colour on a selected row; red marks keep
    // theirs.
    out.markColor = mark.color == ui::clBlack && selected ? ui::clHighlightText : mark.color;
    out.textRect = ui::Rect{boxSize_ + 8, 0, width - boxSize_ - 8, itemHeight()};
    return true;
}

}  // namespace corvane::controls
