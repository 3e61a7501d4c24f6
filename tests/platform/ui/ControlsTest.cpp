// The control kinds: toggling, exclusive radio buttons, combo items, list
// boxes, sized labels, menus built at run time, tool buttons with menus,
// grids and status bars.

#include <gtest/gtest.h>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::ui {
namespace {

// Without AllowGrayed a click toggles between checked and unchecked. With it, the cycle from
// unchecked runs grayed, checked, unchecked. Every click fires OnClick, so three clicks count 3.
TEST(CheckBox, ClicksCycleThroughStates) {
    struct Case {
        bool allowGrayed;
        std::vector<CheckState> states;
    };
    for (const Case& c : {Case{false, {CheckState::cbChecked, CheckState::cbUnchecked, CheckState::cbChecked}},
                          Case{true, {CheckState::cbGrayed, CheckState::cbChecked, CheckState::cbUnchecked}}}) {
        CheckBox box;
        box.setAllowGrayed(c.allowGrayed);
        int clicks = 0;
        box.OnClick = [&](Component*) { ++clicks; };
        for (CheckState expected : c.states) {
            box.click();
            EXPECT_EQ(box.state(), expected);
        }
        EXPECT_EQ(clicks, 3);
    }
}

// Radio buttons are grouped by parent: r1 and r2 share panel a, and other sits alone in panel b.
TEST(RadioButton, CheckingOneUnchecksItsSiblingsOnly) {
    auto form = makeComponent<Form>();
    Panel& a = form->create<Panel>();
    Panel& b = form->create<Panel>();
    a.setParent(form.get());
    b.setParent(form.get());
    RadioButton& r1 = form->create<RadioButton>();
    RadioButton& r2 = form->create<RadioButton>();
    RadioButton& other = form->create<RadioButton>();
    r1.setParent(&a);
    r2.setParent(&a);
    other.setParent(&b);
    other.setChecked(true);
    // Clicking r2 after r1 unchecks r1, but other stays checked because it lives in another panel.
    r1.click();
    r2.click();
    EXPECT_FALSE(r1.checked());
    EXPECT_TRUE(r2.checked());
    EXPECT_TRUE(other.checked());
    EXPECT_TRUE(r2.tabStop());  // only the checked one is a tab stop
    EXPECT_FALSE(r1.tabStop());
}

// The items text is split at CR LF into three entries; pick sets both text and index and fires
// OnChange once.
TEST(ComboBox, ItemsByTextAndPicking) {
    ComboBox combo;
    EXPECT_TRUE(combo.setProp("Items", Variant("甲\r\n乙\r\n丙")));
    ASSERT_EQ(combo.items().size(), 3u);
    int changes = 0;
    combo.OnChange = [&](Component*) { ++changes; };
    combo.pick(1);
    EXPECT_EQ(combo.text(), "乙");
    EXPECT_EQ(combo.itemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // An index past the last item leaves no selection, -1.
    combo.setItemIndex(7);
    EXPECT_EQ(combo.itemIndex(), -1);
    // A disabled combo ignores pick, so the index stays -1.
    combo.setEnabled(false);
    combo.pick(2);
    EXPECT_EQ(combo.itemIndex(), -1);
}

TEST(Menu, ItemsBuiltAtRunTimeAndClearedAgain) {
    auto form = makeComponent<Form>();
    PopupMenu& popup = form->create<PopupMenu>();
    std::vector<std::string> clicked;
    // Each handler records the sender's name, so the log shows which items really ran.
    for (int i = 0; i < 3; ++i) {
        MenuItem& item = popup.items().addNew("mnu" + std::to_string(i), "方案" + std::to_string(i));
        item.OnClick = [&clicked](Component* c) { clicked.push_back(c->name()); };
    }
    ASSERT_EQ(popup.items().count(), 3);
    popup.items().item(2)->click();
    // A disabled item's click does nothing, which leaves only mnu2 in the log.
    popup.items().item(1)->setEnabled(false);
    popup.items().item(1)->click();
    EXPECT_EQ(clicked, (std::vector<std::string>{"mnu2"}));
    ComponentRef<MenuItem> first(popup.items().item(0));
    // clear frees the items, so the ref to the first one expires.
    popup.items().clear();
    EXPECT_EQ(popup.items().count(), 0);
    EXPECT_FALSE(first);
}

TEST(ToolBar, ButtonsInPlaceOrderAndDropDownMenus) {
    auto form = makeComponent<Form>();
    ToolBar& bar = form->create<ToolBar>();
    bar.setParent(form.get());
    ToolButton& query = form->create<ToolButton>();
    ToolButton& add = form->create<ToolButton>();
    query.setParent(&bar);
    add.setParent(&bar);
    // buttons() orders by Left, not by creation: add at 0 comes before query at 23.
    query.setLeft(23);
    add.setLeft(0);
    EXPECT_EQ(bar.buttons(), (std::vector<ToolButton*>{&add, &query}));

    PopupMenu& conditions = form->create<PopupMenu>();
    int popups = 0, clicks = 0;
    conditions.OnPopup = [&](Component*) { ++popups; };
    query.OnClick = [&](Component*) { ++clicks; };
    query.setDropdownMenuObject(&conditions);
    // As a drop-down button, click fires OnClick and dropDown opens the menu, once each.
    query.setStyle(ToolButtonStyle::tbsDropDown);
    query.click();
    query.dropDown();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 1);
    query.setStyle(ToolButtonStyle::tbsButton);  // a plain button with a menu opens it
    query.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(conditions.popupComponent(), &query);
    // Disabling the bar stops its buttons: the click opens nothing.
    bar.setEnabled(false);
    query.click();
    EXPECT_EQ(popups, 2);
}

// An in-memory row source with two fields and three rows. It indexes rows with the numbers the
// grid passes, and it records the current row so the test can see where the grid moved it.
class TableRows : public GridRowSource {
public:
    std::vector<std::string> fields{"MB001", "MB002"};
    std::vector<std::vector<std::string>> rows{{"R01", "车床"}, {"R02", "铣床"}, {"R03", "钻床"}};
    int current = 0;
    bool isActive() const override { return true; }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    int fieldCount() const override { return static_cast<int>(fields.size()); }
    std::string fieldName(int f) const override { return fields[static_cast<std::size_t>(f)]; }
    std::string displayText(int r, int f) const override {
        return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(f)];
    }
    int currentRow() const override { return current; }
    void setCurrentRow(int r) override { current = r; }
    bool setText(int r, int f, const std::string& text) override {
        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(f)] = text;
        return true;
    }
};

// Columns come from the source's fields, and cells are addressed row first, so (1, 1) is the
// second row's MB002.
TEST(DBGrid, ColumnsTitleClicksSelectionAndCellColours) {
    TableRows rows;
    DBGrid grid;
    grid.setRowSource(&rows);
    ASSERT_EQ(grid.columns().size(), 2u);
    EXPECT_EQ(grid.cellText(1, 1), "铣床");

    std::string titled;
    grid.OnTitleButtonClick = [&](Component*, const std::string& f) { titled = f; };
    grid.titleClick(1);
    EXPECT_EQ(titled, "MB002");

    // Without dgMultiSelect, toggling selects nothing.
    grid.toggleRowSelected(0);
    EXPECT_TRUE(grid.selectedRows().empty());  // not a multi-select grid
    grid.setOptions(grid.options() | dgMultiSelect);
    grid.toggleRowSelected(0);
    grid.toggleRowSelected(2);
    // Toggling row 0 twice deselects it, and row 9, past the three rows, is ignored; only {2} is
    // left.
    grid.toggleRowSelected(0);
    grid.selectRow(9, true);
    EXPECT_EQ(grid.selectedRows(), (std::set<int>{2}));

    // The handler edits the style it is given, which starts from the grid's defaults, as the
    // untouched cell (0, 1) shows by keeping the grid colour.
    grid.OnCalcCellColors = [](Component*, const std::string& field, int row, bool highlight, CellStyle& s) {
        if (field == "MB001") s.brush = rgb(0, 200, 200);
        if (highlight) s.fontStyle |= fsBold;
        if (row == 2) s.fontColor = clBlue;
    };
    // Clicking a cell moves the source's current row; cell (2, 0) is then current and selected,
    // and it receives all three changes.
    grid.cellClick(2, 0);
    EXPECT_EQ(rows.current, 2);
    CellStyle key = grid.cellStyle(2, 0);
    EXPECT_EQ(key.brush, rgb(0, 200, 200));
    EXPECT_EQ(key.fontStyle, static_cast<unsigned>(fsBold));
    EXPECT_EQ(key.fontColor, clBlue);
    EXPECT_EQ(grid.cellStyle(0, 1).brush, grid.color());

    // editCell writes through setText unless the grid is read-only.
    EXPECT_TRUE(grid.editCell(0, 1, "刨床"));
    EXPECT_EQ(rows.rows[0][1], "刨床");
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.editCell(0, 1, "x"));
}

// The list is 100 by 40 with items 10 high, so four rows show. A point maps to item topIndex + y /
// 10.
TEST(ListBox, ItemsCurrentItemKeysAndClicksAtPoints) {
    auto form = makeComponent<Form>();
    ListBox& list = form->create<ListBox>();
    list.setParent(form.get());
    list.setBounds(0, 0, 100, 40);
    list.setItemHeight(10);
    // The trailing CR LF ends the last item rather than adding an empty sixth one, and itemsText
    // gives the text back unchanged.
    list.setItemsText("甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n");
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.itemsText(), "甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n");
    EXPECT_EQ(list.itemIndex(), -1);
    int clicks = 0;
    list.OnClick = [&](Component*) { ++clicks; };
    form->show();

    // y 25 is row 2 with topIndex 0, so item 2; the press also focuses the list and fires OnClick.
    list.mouseDown(50, 25);
    EXPECT_EQ(list.itemIndex(), 2);
    EXPECT_TRUE(list.focused());
    EXPECT_EQ(clicks, 1);
    list.setTopIndex(3);  // scrolled: the first row shows item 3
    EXPECT_EQ(list.itemAtPos(5, 5), 3);
    // y 35 is row 3, which is item 6, past the last index 4.
    EXPECT_EQ(list.itemAtPos(5, 35), -1);  // below the last item
    EXPECT_EQ(list.itemAtPos(-1, 5), -1);
    // After scrolling to 3, item 4 sits in row 1, so its rect starts at top 10 with the full width
    // and the item height.
    EXPECT_EQ(list.itemRect(4), (Rect{0, 10, 100, 10}));

    struct KeyCase {
        int key;
        int index;
    };
    // Keys go through the form to the focused list. From item 2, Down gives 3, End gives 4, Down
    // stays at 4 at the end, Home gives 0, and Up stays at 0 at the start.
    for (const KeyCase& c :
         {KeyCase{VK_DOWN, 3}, KeyCase{VK_END, 4}, KeyCase{VK_DOWN, 4}, KeyCase{VK_HOME, 0}, KeyCase{VK_UP, 0}}) {
        EXPECT_TRUE(form->dispatchKeyDown(c.key, 0));
        EXPECT_EQ(list.itemIndex(), c.index);
    }
    // Replacing the items resets the selection to -1 and scrolls back to the top.
    list.setItems({"一"});
    EXPECT_EQ(list.itemIndex(), -1);
    EXPECT_EQ(list.topIndex(), 0);
    list.setEnabled(false);
    list.mouseDown(1, 1);
    EXPECT_EQ(list.itemIndex(), -1);
    ListItemPaint paint;
    EXPECT_FALSE(list.paintItem(0, false, paint));  // the standard look
}

TEST(Label, ASizedLabelKeepsTheSizeOfItsCaption) {
    Label label;
    label.setCaption("工厂");
    EXPECT_EQ(label.width(), 36);  // not sized: as made
    // Once sized, the width follows the caption. At the default font a CJK character is 12 pixels
    // wide and an ASCII one 6, so the two characters here give 24.
    label.setAutoSize(true);
    EXPECT_EQ(label.width(), 24);
    EXPECT_EQ(label.height(), 13);
    label.setCaption("Factory 1");  // ASCII is half as wide
    EXPECT_EQ(label.width(), 54);
    // At size 12 the widths become 16 and 8: nine ASCII characters give 72, and two CJK characters
    // plus one ASCII character give 40.
    label.font().setSize(12);  // 16 pixels high
    EXPECT_EQ(label.width(), 72);
    EXPECT_EQ(label.height(), 17);
    EXPECT_EQ(textWidth("资源A", label.font()), 40);
}

TEST(StatusBar, PanelsKeepTextAndWidth) {
    StatusBar status;
    status.addPanel("浏览", 60);
    status.addPanel("", 100);
    status.setPanelText(1, "0/0");
    status.setPanelWidth(1, 310);
    EXPECT_EQ(status.panel(1).text, "0/0");
    EXPECT_EQ(status.panel(1).width, 310);
    // A panel index past the two panels throws rather than being ignored.
    EXPECT_THROW(status.setPanelText(5, "x"), std::out_of_range);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Rects here are left, top, width and height. The bar and status bar heights, 29 and 19, come from
// the controls themselves. The pages fill what the top and bottom docks leave: 381 - 79 = 302.
TEST(Align, DockedControlsShareTheParentsArea) {
    auto form = makeComponent<Form>();
    form->setBounds(0, 0, 600, 400);
    ToolBar& bar = form->create<ToolBar>();
    StatusBar& status = form->create<StatusBar>();
    PageControl& pages = form->create<PageControl>();
    Panel& head = form->create<Panel>();
    for (Control* c : std::initializer_list<Control*>{&bar, &status, &pages, &head}) c->setParent(form.get());
    bar.setAlign(Align::alTop);
    status.setAlign(Align::alBottom);
    pages.setAlign(Align::alClient);
    head.setHeight(50);
    // The panel keeps its height of 50 and docks below the bar, from y 29.
    head.setAlign(Align::alTop);
    EXPECT_EQ(bar.bounds(), (Rect{0, 0, 600, 29}));
    EXPECT_EQ(head.bounds(), (Rect{0, 29, 600, 50}));
    EXPECT_EQ(status.bounds(), (Rect{0, 381, 600, 19}));
    EXPECT_EQ(pages.bounds(), (Rect{0, 79, 600, 302}));
    // Hiding the panel gives its 50 rows back to the pages, which then start at 29 and are 352
    // high.
    head.setVisible(false);
    EXPECT_EQ(pages.bounds(), (Rect{0, 29, 600, 352}));
    // Resizing lays the controls out again: the status bar moves to 500 - 19 = 481, and the pages
    // widen to 800.
    form->resize(800, 500);
    EXPECT_EQ(status.bounds(), (Rect{0, 481, 800, 19}));
    EXPECT_EQ(pages.width(), 800);
}

}  // namespace
}  // namespace corvane::ui
