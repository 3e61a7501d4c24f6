// The check list: flags per item, toggled in the box or with space, the
// marks of its styles, and how an item paints itself.

#include <gtest/gtest.h>

#include "controls/ChkList.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::CheckMark;
using controls::CheckMarkOf;
using controls::CopySelectedChecks;
using controls::TFCheckListBox;

namespace {

// A three-item list at 10,10, 200 by 120, whose OnCheck records every reported index so the tests
// see each write of a check flag.
struct ListForm : test::ControlsForm {
    std::vector<int> checks;
    TFCheckListBox* list = nullptr;
    ListForm() {
        list = &make<TFCheckListBox>("lstFields");
        list->setBounds(10, 10, 200, 120);
        list->setItems({"资源编号", "资源名称", "工厂"});
        list->OnCheck = [this](ui::Component*, int index) { checks.push_back(index); };
    }
};

// A bare list starts as owner-drawn fixed items 24 high with an 18-pixel box, check style 1 and
// the active caption colour for the selection bar.
TEST(FCheckListBox, StartsAsTheQueryFormExpects) {
    TFCheckListBox list;
    EXPECT_EQ(list.font().fontName(), "宋体");
    EXPECT_EQ(list.font().size(), 11);
    EXPECT_EQ(list.itemHeight(), 24);
    EXPECT_EQ(list.boxSize(), 18);
    EXPECT_EQ(list.checkStyle(), 1);
    EXPECT_EQ(list.barColor(), ui::clActiveCaption);
    EXPECT_EQ(list.style(), ui::ListBoxStyle::lbOwnerDrawFixed);
}

// Coordinates are relative to the list. Items are 24 high, so y = 36 falls in item 1 and y = 60 in
// item 2. The box runs from x = 4 and is 18 wide, so x = 13 is inside it and x = 60 outside. In
// style 0 there is no box, so a click at x = 10 does not toggle.
TEST(FCheckListBox, AClickInTheBoxTogglesOneOnTheTextOnlySelects) {
    ListForm f;
    // The text of the second item (outside its box): selected, not toggled.
    f.list->mouseDown(60, 24 + 12);
    EXPECT_EQ(f.list->itemIndex(), 1);
    EXPECT_TRUE(f.list->focused());
    EXPECT_FALSE(f.list->checked(1));
    EXPECT_TRUE(f.checks.empty());
    // Inside the box of the third: selected and toggled.
    f.list->mouseDown(4 + 9, 48 + 12);
    EXPECT_EQ(f.list->itemIndex(), 2);
    EXPECT_TRUE(f.list->checked(2));
    EXPECT_EQ(f.checks, (std::vector<int>{2}));
    // Below the items: nothing.
    f.list->mouseDown(10, 110);
    EXPECT_EQ(f.list->itemIndex(), 2);
    // Style 0 has no box to click.
    f.list->setCheckStyle(0);
    f.list->mouseDown(10, 12);
    EXPECT_FALSE(f.list->checked(0));
}

// With no current item, the first Down arrow selects item 0. OnCheck fires on every setChecked,
// even when the value does not change, and an index past the end throws std::out_of_range.
TEST(FCheckListBox, SpaceTogglesTheCurrentItemAndEveryWriteIsReported) {
    ListForm f;
    f.list->setFocus();
    f.form->dispatchKeyDown(ui::VK_DOWN, 0);
    EXPECT_EQ(f.list->itemIndex(), 0);
    f.form->dispatchKeyDown(ui::VK_SPACE, 0);
    EXPECT_TRUE(f.list->checked(0));
    f.list->setChecked(1, false);  // written, though unchanged: reported
    EXPECT_EQ(f.checks, (std::vector<int>{0, 1}));
    EXPECT_THROW(f.list->checked(3), std::out_of_range);

    // New items start unchecked; added ones keep the others' flags and the current item.
    f.list->addItem("备注");
    EXPECT_TRUE(f.list->checked(0));
    EXPECT_FALSE(f.list->checked(3));
    EXPECT_EQ(f.list->itemIndex(), 0);
    f.list->setItems({"a", "b"});
    EXPECT_FALSE(f.list->checked(0));
}

// setBoxSize caps the box at the item height (30 becomes 24), and lowering the item height pulls
// the box down with it. boxRect sits four pixels from the left, centred vertically: a 12 box in a
// 16 item starts at (16 - 12) / 2 = 2.
TEST(FCheckListBox, BoxSizeNeverExceedsTheItemHeight) {
    TFCheckListBox list;
    list.setBoxSize(30);
    EXPECT_EQ(list.boxSize(), 24);
    list.setItemHeight(16);
    EXPECT_EQ(list.boxSize(), 16);
    EXPECT_TRUE(list.setProp("BoxSize", Variant(12)));
    EXPECT_EQ(list.boxRect(), (ui::Rect{4, 2, 12, 12}));
}

// CheckMarkOf maps a style and a flag to a mark character and a colour. Styles 2 and 4 are styles
// 1 and 3 with the flag inverted, and the red marks are the checked ones of styles 1 and 3.
TEST(FCheckListBox, MarksByStyle) {
    struct Case {
        int style;
        bool checked;
        int mark;
        ui::Color color;
    };
    for (const Case& c :
         {Case{1, true, 0xFE, ui::clRed}, Case{1, false, 0xA8, ui::clBlack}, Case{2, true, 0xA8, ui::clBlack},
          Case{2, false, 0xFE, ui::clRed}, Case{3, true, 0xE9, ui::clRed}, Case{3, false, 0xEA, ui::clBlack},
          Case{4, true, 0xEA, ui::clBlack}, Case{4, false, 0xE9, ui::clRed}}) {
        // Labels the row as style times ten plus the flag, for example 31 for style 3 checked.
        SCOPED_TRACE(c.style * 10 + c.checked);
        const CheckMark mark = CheckMarkOf(c.style, c.checked);
        EXPECT_EQ(mark.character, c.mark);
        EXPECT_EQ(mark.color, c.color);
    }
}

// paintItem fills a ListItemPaint record for one item. The 18 box sits (24 - 18) / 2 = 3 from the
// top at x = 4, and the text starts at 26, four pixels past the box's right edge at 22. A red mark
// keeps its colour on the selected item, while a black one takes the highlight text colour. Style
// 0 paints no mark, and the text starts at 8.
TEST(FCheckListBox, PaintsTheBarTheMarkAndTheText) {
    ListForm f;
    f.list->setItemIndex(1);
    f.list->setChecked(1, true);
    ui::ListItemPaint selected, plain;
    ASSERT_TRUE(f.list->paintItem(1, true, selected));
    EXPECT_EQ(selected.background, ui::clActiveCaption);
    EXPECT_EQ(selected.mark, 0xFE);
    EXPECT_EQ(selected.markColor, ui::clRed);
    EXPECT_EQ(selected.markFont, "WingDings");
    EXPECT_EQ(selected.markRect, (ui::Rect{4, 3, 18, 18}));
    EXPECT_EQ(selected.textRect.left, 26);
    EXPECT_EQ(selected.text, "资源名称");
    EXPECT_EQ(selected.textColor, ui::clHighlightText);

    // A black mark on the selected item takes the highlight text colour.
    ASSERT_TRUE(f.list->paintItem(0, true, selected));
    EXPECT_EQ(selected.markColor, ui::clHighlightText);
    ASSERT_TRUE(f.list->paintItem(0, false, plain));
    EXPECT_EQ(plain.background, ui::clWindow);
    EXPECT_EQ(plain.markColor, ui::clBlack);

    f.list->setCheckStyle(0);
    ASSERT_TRUE(f.list->paintItem(0, false, plain));
    EXPECT_EQ(plain.mark, 0);
    EXPECT_EQ(plain.textRect.left, 8);
}

// CopySelectedChecks appends the text of each checked item not already in the target. 工厂 is
// already present, so only 资源编号 is added.
TEST(FCheckListBox, CheckedItemsCopyOnceIntoAnotherList) {
    ListForm f;
    f.list->setChecked(0, true);
    f.list->setChecked(2, true);
    std::vector<std::string> chosen{"工厂"};
    CopySelectedChecks(chosen, *f.list);
    EXPECT_EQ(chosen, (std::vector<std::string>{"工厂", "资源编号"}));
}

}  // namespace
}  // namespace corvane
