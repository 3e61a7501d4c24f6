#pragma once

// TFCheckListBox: an owner-drawn list whose items carry a checked flag,
// shown as a mark of the WingDings font in a box before the text.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/LibVCLs.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::controls {

// The checked flag an item carries.
struct TCheck {
    bool checked = false;
};

// The WingDings mark of a check style: character and colour.
struct CheckMark {
    int character = 0;  // 0: no mark
    ui::Color color = ui::clBlack;
};
//   CheckStyle  checked        unchecked
//   1           0xFE red       0xA8 black
//   2           0xA8 black     0xFE red
//   3           0xE9 red       0xEA black
//   4           0xEA black     0xE9 red
CheckMark CheckMarkOf(int checkStyle, bool checked);

using CheckEvent = ui::Event<void(ui::Component* sender, int index)>;

class TFCheckListBox : public ui::ListBox, public CheckItems {
    CORVANE_COMPONENT()
public:
    TFCheckListBox();

    void setItems(std::vector<std::string> items) override;
    // Adds an item (unchecked); the current item and the flags stay.
    void addItem(const std::string& text);

    ui::Color barColor() const { return barColor_; }
    void setBarColor(ui::Color c);
    int boxSize() const { return boxSize_; }
    // Never larger than the item height.
    void setBoxSize(int size);
    void setItemHeight(int height) override;
    int checkStyle() const { return checkStyle_; }
    void setCheckStyle(int style);

    // An item's flag (its TCheck is made, unchecked, when first asked for).
    bool checked(int index) const override;
    // Every write repaints the list and raises OnCheck.
    void setChecked(int index, bool checked);
    // Flips an item's flag.
    void toggle(int index);

    // CheckItems, for CopySelectedChecks.
    int count() const override { return ui::ListBox::count(); }
    std::string itemText(int index) const override { return items().at(static_cast<std::size_t>(index)); }

    // A click inside an item's box toggles it (after it became current).
    void clickItem(int index, int x, int y) override;
    // Space toggles the current item.
    void keyDown(int& key, unsigned shift) override;
    bool paintItem(int index, bool selected, ui::ListItemPaint& out) const override;
    // The box of an item, from the item's top left corner.
    ui::Rect boxRect() const;

    CheckEvent OnCheck;

private:
    TCheck& check(int index) const;

    mutable std::vector<std::unique_ptr<TCheck>> checks_;
    ui::Color barColor_ = ui::clActiveCaption;
    int boxSize_ = 18;
    int checkStyle_ = 1;
};

}  // namespace corvane::controls
