// The picture check box: toggling by click, space and accelerator, its
// picture strips, and how it paints itself.

#include <gtest/gtest.h>

#include "controls/BtChkBox.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::DefaultCheckGlyph;
using controls::TBitCheckBox;

namespace {

// The box's OnClick logs the state as an integer after each toggle, so the log shows the sequence
// of states. Focus starts on the edit so the tests can see a click or an accelerator move it.
struct CheckForm : test::ControlsForm {
    std::vector<std::string> log;
    ui::Edit* edOther = nullptr;
    TBitCheckBox* box = nullptr;
    CheckForm() {
        edOther = &make<ui::Edit>("edOther");
        box = &make<TBitCheckBox>("chkUserChoice");
        box->setCaption("区间选择(&R)");
        box->OnClick = [this](ui::Component*) { log.push_back(std::to_string(static_cast<int>(box->state()))); };
        edOther->setFocus();
    }
};

// A bare box starts 97 by 17, tab-stopped and right-justified, with a built-in two-image strip for
// every state. Properties can also be read by name through prop, for example CheckedGlyph.Width,
// which reports the full 26-pixel strip.
TEST(BitCheckBox, StartsAsTheFormsLayOutExpects) {
    TBitCheckBox box;
    EXPECT_EQ(box.width(), 97);
    EXPECT_EQ(box.height(), 17);
    EXPECT_TRUE(box.tabStop());
    EXPECT_EQ(box.alignment(), ui::Alignment::taRightJustify);
    EXPECT_EQ(box.enumName("Alignment"), "taRightJustify");
    EXPECT_FALSE(box.allowGrayed());
    for (auto state : {ui::CheckState::cbUnchecked, ui::CheckState::cbChecked, ui::CheckState::cbGrayed}) {
        EXPECT_FALSE(box.glyph(state).isEmpty());
        EXPECT_EQ(box.numGlyphs(state), 2);  // the picture, then its disabled look
    }
    EXPECT_EQ(box.prop("CheckedGlyph.Width").toInt(), 26);
    EXPECT_EQ(box.prop("GrayedNumGlyphs").toInt(), 2);
}

// With AllowGrayed the cycle runs unchecked, grayed, checked. Turning it off leaves the grayed
// state in place; the next click goes to checked, and the box then alternates.
TEST(BitCheckBox, AllowGrayedCyclesThroughTheThreeStates) {
    CheckForm f;
    f.box->setAllowGrayed(true);
    for (int i = 0; i < 4; ++i) f.box->click();
    // unchecked -> grayed -> checked -> unchecked -> grayed; the click event after each toggle
    EXPECT_EQ(f.log, (std::vector<std::string>{"2", "1", "0", "2"}));
    EXPECT_TRUE(f.box->focused());  // a click focuses the box

    f.box->setAllowGrayed(false);
    f.log.clear();
    for (int i = 0; i < 3; ++i) f.box->click();  // grayed -> checked -> unchecked -> checked
    EXPECT_EQ(f.log, (std::vector<std::string>{"1", "0", "1"}));
}

// dispatchKeyDown returns whether a control took the key, so an accelerator no caption carries
// returns false. Alt+R toggles the box from the edit and moves focus to it. Once the box is
// disabled, neither a click nor the accelerator changes its state or fires OnClick.
TEST(BitCheckBox, SpaceAndTheAcceleratorToggleADisabledBoxNever) {
    CheckForm f;
    f.box->setFocus();
    EXPECT_TRUE(f.form->dispatchKeyDown(ui::VK_SPACE, 0));
    EXPECT_TRUE(f.box->checked());
    f.edOther->setFocus();
    EXPECT_TRUE(f.form->dispatchKeyDown('R', ui::ssAlt));  // the caption's "&R"
    EXPECT_FALSE(f.box->checked());
    EXPECT_TRUE(f.box->focused());
    EXPECT_FALSE(f.form->dispatchKeyDown('Q', ui::ssAlt));
    EXPECT_EQ(f.log, (std::vector<std::string>{"1", "0"}));

    f.edOther->setFocus();
    f.box->setEnabled(false);
    f.box->click();
    EXPECT_FALSE(f.form->dispatchKeyDown('R', ui::ssAlt));
    EXPECT_FALSE(f.box->checked());
    EXPECT_EQ(f.log.size(), 2u);
}

// A 48 by 16 strip holds three 16-wide images, and the count is clamped to 2. A 20-wide strip is
// no whole multiple of 16, so the previous count is kept. Counts set directly are clamped as well:
// 0 becomes 1 and 7 becomes 2.
TEST(BitCheckBox, StripsTellTheirImageCountWhichIsOneOrTwo) {
    TBitCheckBox box;
    ui::Picture strip;
    strip.width = 48;
    strip.height = 16;
    strip.argb.assign(48 * 16, 0xFF000000u);
    box.setGlyph(ui::CheckState::cbChecked, strip);  // three images side by side: clamped
    EXPECT_EQ(box.numGlyphs(ui::CheckState::cbChecked), 2);
    strip.width = 20;  // not a whole multiple: the count stays
    strip.argb.assign(20 * 16, 0xFF000000u);
    box.setGlyph(ui::CheckState::cbChecked, strip);
    EXPECT_EQ(box.numGlyphs(ui::CheckState::cbChecked), 2);
    EXPECT_TRUE(box.setProp("CheckedNumGlyphs", Variant(0)));
    EXPECT_EQ(box.numGlyphs(ui::CheckState::cbChecked), 1);
    box.setNumGlyphs(ui::CheckState::cbUnchecked, 7);
    EXPECT_EQ(box.numGlyphs(ui::CheckState::cbUnchecked), 2);
}

// paintGlyphs fills a CheckBoxPaint record instead of drawing, so the layout can be checked. Two
// images in the 26-wide strip make each image 13 wide, centred in the 21-high box at (21 - 13) / 2
// = 4. With left alignment the picture moves to 120 - 13 = 107, and a disabled box paints the
// second image embossed. With one image the whole 26-pixel strip is used.
TEST(BitCheckBox, PaintsTheStatesPictureAndTheCaption) {
    CheckForm f;
    f.box->setCaption("区间选择");  // 48 x 13
    f.box->setBounds(10, 10, 120, 21);
    f.box->setState(ui::CheckState::cbChecked);
    ui::CheckBoxPaint paint;
    ASSERT_TRUE(f.box->paintGlyphs(paint));
    EXPECT_EQ(paint.glyph, &f.box->glyph(ui::CheckState::cbChecked).picture());
    EXPECT_EQ(paint.glyphImages, 2);
    EXPECT_EQ(paint.glyphImage, 0);
    EXPECT_EQ(paint.glyphRect, (ui::Rect{0, 4, 13, 13}));     // left edge, centred
    EXPECT_EQ(paint.captionRect, (ui::Rect{17, 4, 48, 13}));  // glyph width + 4
    EXPECT_FALSE(paint.embossed);
    EXPECT_FALSE(paint.focusRect);

    // Caption left, box at the right edge; disabled: the second image, embossed.
    f.box->setAlignment(ui::Alignment::taLeftJustify);
    f.box->setEnabled(false);
    ASSERT_TRUE(f.box->paintGlyphs(paint));
    EXPECT_EQ(paint.glyphRect, (ui::Rect{107, 4, 13, 13}));
    EXPECT_EQ(paint.captionRect.left, 1);
    EXPECT_EQ(paint.glyphImage, 1);
    EXPECT_TRUE(paint.embossed);

    f.box->setEnabled(true);
    f.box->setFocus();
    f.box->setNumGlyphs(ui::CheckState::cbChecked, 1);
    ASSERT_TRUE(f.box->paintGlyphs(paint));
    EXPECT_TRUE(paint.focusRect);
    EXPECT_EQ(paint.glyphRect.width, 26);  // one image: the whole strip
}

// The built-in strips are 26 by 13 ARGB pixels stored row by row. Index 12 * 26 is the first pixel
// of the last row and 6 * 26 + 1 the second pixel of the middle row; the top byte is alpha.
TEST(BitCheckBox, TheModulesOwnPicturesAreClearAtTheCorner) {
    for (auto state : {ui::CheckState::cbUnchecked, ui::CheckState::cbChecked, ui::CheckState::cbGrayed}) {
        const ui::Picture strip = DefaultCheckGlyph(state);
        ASSERT_EQ(strip.width, 26);
        ASSERT_EQ(strip.height, 13);
        EXPECT_EQ(strip.argb[12 * 26] >> 24, 0u);  // bottom left: the transparent colour
        EXPECT_EQ(strip.argb[6 * 26 + 1] >> 24, 0xFFu);
    }
    // The check mark tells the states apart.
    EXPECT_NE(DefaultCheckGlyph(ui::CheckState::cbChecked).argb, DefaultCheckGlyph(ui::CheckState::cbUnchecked).argb);
    EXPECT_NE(DefaultCheckGlyph(ui::CheckState::cbChecked).argb, DefaultCheckGlyph(ui::CheckState::cbGrayed).argb);
}

}  // namespace
}  // namespace corvane
