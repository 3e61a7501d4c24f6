// Labelled edits and combos: the caption label beside the control and
// following it, the lookup button of a lookup edit and the lookup it asks
// the form for.

#include <gtest/gtest.h>

#include "controls/F2Button.h"
#include "controls/QvxEdit.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::Field;

using controls::glyphLookup;
using controls::TGSpeedButton;
using controls::TLabelPosition;
using controls::TQvBtnDBEdit;
using controls::TQvComboBox;
using controls::TQvDBComboBox;
using controls::TQvDBEdit;
using controls::WM_F2LOOKUP;

namespace {

// The edit is placed at left 60, top 80, 121 wide and 21 high, and its label measures 24 by 13.
// Each case below checks the label's corner against these numbers.
TEST(QvDBEdit, TheLabelSitsWhereItsPositionSays) {
    test::ControlsForm f;
    auto& edit = f.make<TQvDBEdit>("edMB003");
    edit.setLabelCaption("工厂");  // 24 x 13 in the form's font
    ASSERT_NE(edit.editLabel(), nullptr);
    EXPECT_EQ(edit.editLabel()->width(), 24);
    EXPECT_EQ(edit.editLabel()->height(), 13);
    edit.setBounds(60, 80, 121, 21);
    struct Case {
        TLabelPosition position;
        int spacing, left, top;
    };
    // Worked values: lpLeft with spacing 4 gives left 60-24-4=32 and top 80+(21-13)/2=84. lpAbove
    // gives top 80-13-4=63. lpBelow gives 80+21+4=105. lpRight gives left 60+121+4=185. lpLeft
    // with spacing 0 gives 60-24=36.
    for (const Case& c : {Case{TLabelPosition::lpLeft, 4, 32, 84}, Case{TLabelPosition::lpAbove, 4, 60, 63},
                          Case{TLabelPosition::lpBelow, 4, 60, 105}, Case{TLabelPosition::lpRight, 4, 185, 84},
                          Case{TLabelPosition::lpLeft, 0, 36, 84}}) {
        SCOPED_TRACE(static_cast<int>(c.position));
        // The label is read only after both setters run, so each case checks the position given by
        // the pair.
        edit.setLabelPosition(c.position);
        edit.setLabelSpacing(c.spacing);
        EXPECT_EQ(edit.editLabel()->left(), c.left);
        EXPECT_EQ(edit.editLabel()->top(), c.top);
    }
    // The last case left the spacing at 0, so reading 0 afterwards shows that the negative value
    // did not take.
    edit.setLabelSpacing(-3);  // refused
    EXPECT_EQ(edit.labelSpacing(), 0);
}

TEST(QvDBEdit, TheLabelFollowsTheControl) {
    test::ControlsForm f;
    ui::Panel& panel = f.make<ui::Panel>("pnlHead");
    auto& edit = f.make<TQvDBEdit>("edMB001");
    // The edit creates its label when it is made: named "EditLabel", owned by the edit, focusing
    // it, and parented beside it on the form.
    ui::Label* label = edit.editLabel();
    EXPECT_EQ(label->name(), "EditLabel");
    EXPECT_EQ(label->owner(), &edit);
    EXPECT_EQ(label->focusControl(), &edit);
    EXPECT_EQ(label->parent(), f.form);

    edit.setParent(&panel);
    EXPECT_EQ(label->parent(), &panel);
    edit.setLabelCaption("资源编号");  // a longer caption keeps the label's right edge
    edit.setBounds(100, 10, 120, 21);
    // The default spacing of 4 puts the label's right edge at 100-4=96 whatever the caption's
    // width, and at 196 once the edit moves to 200.
    EXPECT_EQ(label->left() + label->width(), 96);
    edit.setLeft(200);
    EXPECT_EQ(label->left() + label->width(), 196);
    edit.setVisible(false);
    EXPECT_FALSE(label->visible());
    edit.setVisible(true);
    edit.setEnabled(false);
    EXPECT_FALSE(label->enabled());
    // Docked controls are placed by their parent: the label follows too.
    edit.setAlign(ui::Align::alBottom);
    // When the edit is docked, the label's top is still centred on the edit's height.
    EXPECT_EQ(label->top(), edit.top() + (edit.height() - label->height()) / 2);

    // The label goes with its control; a label freed first leaves it whole.
    auto& other = f.make<TQvComboBox>("cboUnit");
    other.setLabelCaption("单位");
    // Freeing the label before its control must leave the control usable. The later setBounds does
    // not fail, and the caption then reads empty.
    other.editLabel()->free();
    other.setBounds(10, 10, 100, 21);
    EXPECT_EQ(other.labelCaption(), "");
    // Both the edit and its label sat on the panel, so an empty panel shows that freeing the edit
    // took its label with it.
    edit.free();
    EXPECT_EQ(panel.controls().size(), 0u);
}

TEST(QvDBEdit, PublishesItsLabelByName) {
    test::ControlsForm f;
    auto& edit = f.make<TQvDBEdit>("edMB001");
    auto& combo = f.make<TQvDBComboBox>("cboMB006");
    auto& plain = f.make<TQvComboBox>("cboKind");
    for (ui::Control* c :
         {static_cast<ui::Control*>(&edit), static_cast<ui::Control*>(&combo), static_cast<ui::Control*>(&plain)}) {
        SCOPED_TRACE(c->className());
        // For all three classes, Caption and EditLabel.Caption are the same value, written either
        // way round. The label defaults to lpLeft with a spacing of 4.
        EXPECT_TRUE(c->setProp("Caption", Variant(std::string("产能单位"))));
        EXPECT_EQ(c->prop("EditLabel.Caption").toString(), "产能单位");
        EXPECT_TRUE(c->setProp("EditLabel.Caption", Variant(std::string("单位"))));
        EXPECT_EQ(c->prop("Caption").toString(), "单位");
        EXPECT_EQ(c->enumName("LabelPosition"), "lpLeft");
        EXPECT_EQ(c->prop("LabelSpacing").toInt(), 4);
    }
    EXPECT_TRUE(edit.isA("TDBEdit"));
    EXPECT_TRUE(combo.isA("TDBComboBox"));
    EXPECT_TRUE(plain.isA("TComboBox"));
    // The plain combo derives only from TComboBox, not from the data-aware one.
    EXPECT_FALSE(plain.isA("TDBComboBox"));
}

TEST(QvDBComboBox, ShowsAndWritesItsFieldBesideItsLabel) {
    test::ControlsForm f;
    auto& combo = f.bind<TQvDBComboBox>("cboMB003", "MB003");
    combo.setItems({"F01", "F02"});
    combo.setLabelCaption("工厂");
    combo.setBounds(60, 80, 100, 21);
    // dataChanged shows the bound field's current value, which selects item 0. The label's left is
    // again 60-24-4=32.
    combo.dataChanged();
    EXPECT_EQ(combo.itemIndex(), 0);
    EXPECT_EQ(combo.editLabel()->left(), 32);
    // Picking an item writes its text into the bound field.
    combo.pick(1);
    EXPECT_EQ(f.cds.fieldByName("MB003").asString(), "F02");
}

// A lookup edit on a form that records the lookups it is asked for.
struct LookupForm : test::ControlsForm {
    // Each WM_F2LOOKUP the form receives adds the control it carries, in arrival order.
    std::vector<ui::Control*> lookups;
    TQvBtnDBEdit* edFactory = nullptr;
    TQvDBEdit* edCode = nullptr;
    LookupForm() {
        form->onMessage(WM_F2LOOKUP,
                        [this](ui::Message& m) { lookups.push_back(static_cast<ui::Control*>(m.control.get())); });
        edCode = &bind<TQvDBEdit>("edMB001", "MB001");
        edFactory = &bind<TQvBtnDBEdit>("edMB003", "MB003");
        edFactory->setBounds(60, 80, 100, 21);
        edFactory->setLabelCaption("工厂");
        edFactory->setButtonHint("工厂信息查询");
        edFactory->setHint("[F2]工厂信息查询");
        // The focus starts on edCode, so the tests can see a button click move the focus and run
        // edCode's exit first.
        edCode->setFocus();
    }
};

TEST(QvBtnDBEdit, TheButtonSitsRightOfTheEditAndFollowsIt) {
    LookupForm f;
    TGSpeedButton* button = f.edFactory->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "F2Button");
    EXPECT_TRUE(button->flat());
    EXPECT_EQ(f.edFactory->glyphIndex(), glyphLookup);
    // The button is square, its side the edit's height, and it sits 2 past the edit's right edge:
    // 60+100+2=162.
    EXPECT_EQ(button->bounds(), (ui::Rect{162, 80, 21, 21}));
    f.edFactory->setButtonSpacing(5);
    f.edFactory->setHeight(24);
    // With a spacing of 5 and a height of 24, the button moves to 60+100+5=165 and grows to 24 by
    // 24.
    EXPECT_EQ(button->bounds(), (ui::Rect{165, 80, 24, 24}));
    EXPECT_EQ(button->hint(), "工厂信息查询");
    EXPECT_EQ(f.edFactory->hint(), "[F2]工厂信息查询");

    f.edFactory->setEnabled(false);
    EXPECT_FALSE(button->enabled());
    EXPECT_FALSE(f.edFactory->editLabel()->enabled());
    f.edFactory->setEnabled(true);
    f.edFactory->setVisible(false);
    EXPECT_FALSE(button->visible());
    EXPECT_FALSE(f.edFactory->editLabel()->visible());

    // The button and its glyph and hint are published as properties of the edit. GlyphIndex is
    // passed on to the button.
    EXPECT_EQ(f.edFactory->objectProp("F2Button"), button);
    EXPECT_TRUE(f.edFactory->setProp("GlyphIndex", Variant(63)));
    EXPECT_EQ(button->glyphIndex(), 63);
    EXPECT_EQ(f.edFactory->prop("ButtonHint").toString(), "工厂信息查询");
}

TEST(QvBtnDBEdit, TheButtonAsksTheFormForTheEditsLookup) {
    LookupForm f;
    f.edFactory->button()->click();
    // The click focuses the edit and posts the lookup instead of sending it, so the list stays
    // empty until messages are processed.
    EXPECT_TRUE(f.edFactory->focused());  // the edit takes the focus first
    EXPECT_TRUE(f.lookups.empty());       // the form hears it when messages are handled
    f.app.processMessages();
    ASSERT_EQ(f.lookups.size(), 1u);
    EXPECT_EQ(f.lookups[0], f.edFactory);

    // A disabled edit has a disabled button: nothing is asked.
    f.edFactory->setEnabled(false);
    f.edFactory->button()->click();
    f.app.processMessages();
    EXPECT_EQ(f.lookups.size(), 1u);
}

TEST(QvBtnDBEdit, AFailedExitOfTheFocusedControlAsksNothing) {
    LookupForm f;
    // Leaving edCode validates MB001, and this validation aborts. The abort comes out of the
    // click, no lookup is posted, and the focus stays where it was.
    f.cds.fieldByName("MB001").OnValidate = [](Field&) { throw EAbort(); };
    ASSERT_TRUE(f.edCode->typeText("R09"));
    EXPECT_THROW(f.edFactory->button()->click(), EAbort);
    f.app.processMessages();
    EXPECT_TRUE(f.lookups.empty());
    EXPECT_TRUE(f.edCode->focused());
}

TEST(QvBtnDBEdit, OnDialogReplacesTheLookup) {
    LookupForm f;
    std::vector<ui::Component*> dialogs;
    // With OnDialog set, the click calls it with the edit as sender and posts no WM_F2LOOKUP.
    // edCode is focused afterwards.
    f.edFactory->OnDialog = [&](ui::Component* sender) { dialogs.push_back(sender); };
    f.edFactory->button()->click();
    f.app.processMessages();
    EXPECT_EQ(dialogs, (std::vector<ui::Component*>{f.edFactory}));
    EXPECT_TRUE(f.lookups.empty());
    EXPECT_TRUE(f.edCode->focused());
    EXPECT_FALSE(f.edFactory->methodProp("OnDialog").isEmpty());
}

}  // namespace
}  // namespace corvane
