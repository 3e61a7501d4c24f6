// The find dialog's check box and radio buttons: standard behaviour under
// their own class names, the caption on either side of the box.

#include <gtest/gtest.h>

#include "controls/QVCheckBox.h"
#include "controls/QvRadioButton.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::TQVCheckBox;
using controls::TQvRadioButton;

namespace {

TEST(QvRadioButton, CheckingOneUnchecksTheOthersOfItsParent) {
    test::ControlsForm f;
    ui::Panel& direction = f.make<ui::Panel>("GrpDirection");
    ui::Panel& origin = f.make<ui::Panel>("GrpOrigin");
    auto& forward = f.make<TQvRadioButton>("RbForward", &direction);
    auto& backward = f.make<TQvRadioButton>("RbBackward", &direction);
    auto& fromCursor = f.make<TQvRadioButton>("RbFromCursor", &origin);
    forward.setChecked(true);
    fromCursor.setChecked(true);
    backward.click();
    EXPECT_TRUE(backward.checked());
    EXPECT_FALSE(forward.checked());
    EXPECT_TRUE(fromCursor.checked());  // another parent
    // Only the checked button of a group is a tab stop.
    EXPECT_TRUE(backward.tabStop());
    EXPECT_FALSE(forward.tabStop());
    EXPECT_EQ(backward.className(), "TQvRadioButton");
    EXPECT_TRUE(backward.isA("TRadioButton"));
}

TEST(QVCheckBox, ToggleAndCaptionSide) {
    test::ControlsForm f;
    auto& caseSensitive = f.make<TQVCheckBox>("ChkCaseSentitive");
    caseSensitive.setCaption("区分大小写(&C)");
    caseSensitive.click();
    EXPECT_TRUE(caseSensitive.checked());
    caseSensitive.click();
    EXPECT_FALSE(caseSensitive.checked());
    EXPECT_TRUE(caseSensitive.setProp("Alignment", Variant(0)));
    EXPECT_EQ(caseSensitive.alignment(), ui::Alignment::taLeftJustify);
    EXPECT_TRUE(caseSensitive.isA("TCheckBox"));
    auto& radio = f.make<TQvRadioButton>("RbForward");
    EXPECT_EQ(radio.enumName("Alignment"), "taRightJustify");
}

}  // namespace
}  // namespace corvane
