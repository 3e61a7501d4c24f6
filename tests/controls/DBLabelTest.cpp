// The label that attaches itself to a control: its place, its caption from
// the control's field, and one label per control.

#include <gtest/gtest.h>

#include "controls/DBLabel.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using db::DataSet;
using db::DataSource;

using controls::TDBLabel;
using controls::TPos;

namespace {

// The expected places all keep a 4 pixel gap from the edit at (60, 80) sized 121 by 21. For
// example, psLeft gives left 60 - 24 - 4 = 32 and top 80 + (21 - 13) / 2 = 84, which centres the
// 13 pixel label on the 21 pixel edit. psTop gives top 80 - 13 - 4 = 63, psRight gives left 60 +
// 121 + 4 = 185, and psBottom gives top 80 + 21 + 4 = 105.
TEST(DBLabel, PlacesItselfBesideItsControl) {
    test::ControlsForm f;
    ui::DBEdit& edit = f.make<ui::DBEdit>("edMB001");
    edit.setBounds(60, 80, 121, 21);
    struct Case {
        TPos pos;
        int left, top;
    };
    for (const Case& c : {Case{TPos::psLeft, 32, 84}, Case{TPos::psTop, 60, 63}, Case{TPos::psRight, 185, 84},
                          Case{TPos::psBottom, 60, 105}}) {
        // Each case uses a fresh unnamed label, so an earlier label's place cannot carry over into
        // the next case.
        auto& label = f.make<TDBLabel>("");
        label.setBounds(0, 0, 24, 13);
        label.setPos(c.pos);
        label.setFocusControl(&edit);
        EXPECT_EQ(label.left(), c.left);
        EXPECT_EQ(label.top(), c.top);
        // Each label is detached so the next one may attach to the same edit. The psBottom label
        // stays attached, which makes the second label below a duplicate.
        if (c.pos != TPos::psBottom) label.setFocusControl(nullptr);
    }
    auto& second = f.make<TDBLabel>("");
    try {
        second.setFocusControl(&edit);
        FAIL() << "a second label for the same control";
    } catch (const ui::EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "不能同时有两个 DBLabel 指到同一个 Control.");
    }
    // The refused attach leaves the second label with no control, not half-attached.
    EXPECT_EQ(second.focusControl(), nullptr);
}

// An edit at (0, 0) puts a psTop label at 0 - height - 4, which is negative; the expected top of 0
// shows it is clamped to the parent's edge.
TEST(DBLabel, NeverAboveOrLeftOfTheParentsEdge) {
    test::ControlsForm f;
    ui::Edit& edit = f.make<ui::Edit>("edTop");
    edit.setBounds(0, 0, 100, 10);
    auto& label = f.make<TDBLabel>("lblTop");
    label.setPos(TPos::psTop);
    label.setFocusControl(&edit);
    EXPECT_EQ(label.top(), 0);
    label.setPos(TPos::psLeft);  // taller than the edit: centred, but not above 0
    EXPECT_EQ(label.top(), 0);
}

TEST(DBLabel, TakesTheDisplayLabelOfTheControlsField) {
    test::ControlsForm f;
    auto& edit = f.bind<ui::DBEdit>("edMB003", "MB003");
    edit.setBounds(100, 40, 80, 21);
    auto& label = f.make<TDBLabel>("lblMB003");
    // Before it is attached, the label shows its default caption.
    EXPECT_EQ(label.caption(), "挂靠标签");
    label.setFocusControl(&edit);
    EXPECT_EQ(label.caption(), "工厂");
    // The edit's left is 100, so a right edge of 96 is the 4 pixel gap on the left side; with no
    // setPos call, the label's default place is left of its control.
    EXPECT_EQ(label.left() + label.width(), 96);  // sized to the caption, beside the edit

    // A translated caption of another length stays beside the edit.
    label.setCaption("Factory");
    // The width follows the new text, so the left edge is worked out again to keep the right edge
    // at 96.
    EXPECT_EQ(label.left() + label.width(), 96);

    // Without AutoCaption the caption stays.
    auto& other = f.bind<ui::DBEdit>("edMB001", "MB001");
    auto& fixed = f.make<TDBLabel>("lblMB001");
    fixed.setAutoCaption(false);
    fixed.setCaption("编号");
    fixed.setFocusControl(&other);
    EXPECT_EQ(fixed.caption(), "编号");
    fixed.setAutoCaption(true);
    // The test calls refresh after turning AutoCaption back on; only then does it expect the
    // field's display label.
    fixed.refresh();
    EXPECT_EQ(fixed.caption(), "资源编号");
}

// Built without the fixture and never shown, so the form's window does not exist until doCreate.
TEST(DBLabel, LooksAgainOnceTheWindowIsBuilt) {
    DataSet cds{"cdsMain"};
    cds.addField("MB002", FieldType::String, 30).setDisplayLabel("资源名称");
    cds.open();
    DataSource ds{"dsMain"};
    ds.setDataSet(&cds);
    auto form = ui::makeComponent<ui::Form>();
    auto& edit = form->create<ui::DBEdit>();
    edit.setParent(form.get());
    auto& label = form->create<TDBLabel>();
    label.setParent(form.get());
    label.setFocusControl(&edit);  // attached before the edit is bound
    edit.setBounds(100, 40, 120, 21);
    edit.setDataField("MB002");
    edit.setDataSource(&ds);
    // At attach time the edit had no field or source, and binding it later does not update the
    // label on its own.
    EXPECT_EQ(label.caption(), "挂靠标签");
    // Creating the window makes the label read its control's field again, which picks up the
    // binding made after it was attached.
    form->doCreate();
    EXPECT_EQ(label.caption(), "资源名称");
    // As in the fixture test, the edit's left of 100 minus the 4 pixel gap gives the label's right
    // edge.
    EXPECT_EQ(label.left() + label.width(), 96);
}

TEST(DBLabel, AControlWithoutADataFieldKeepsTheCaption) {
    test::ControlsForm f;
    ui::Button& button = f.make<ui::Button>("btnGo");
    auto& label = f.make<TDBLabel>("lblGo");
    label.setCaption("执行");
    label.setFocusControl(&button);
    EXPECT_EQ(label.caption(), "执行");
    // A data control with an unknown field or no data source keeps it too.
    auto& unknown = f.bind<ui::DBEdit>("edX", "NOSUCH");
    auto& unbound = f.make<ui::DBEdit>("edY");
    unbound.setDataField("MB001");
    // The cast gives the initializer list a single element type, so both data edits go through the
    // same loop.
    for (ui::Control* c : {static_cast<ui::Control*>(&unknown), static_cast<ui::Control*>(&unbound)}) {
        auto& l = f.make<TDBLabel>("");
        l.setCaption("原样");
        l.setFocusControl(c);
        EXPECT_EQ(l.caption(), "原样");
    }
    // Pos is set as a plain int through the property system, and enumName maps it back to the
    // enumerator's name.
    EXPECT_TRUE(label.setProp("Pos", Variant(static_cast<int>(TPos::psTop))));
    EXPECT_EQ(label.enumName("Pos"), "psTop");
}

}  // namespace
}  // namespace corvane
