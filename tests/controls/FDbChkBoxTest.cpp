// The data-aware picture check box on flag fields: what it shows for the
// field's value, what it writes back and when, and refusals.

#include <gtest/gtest.h>

#include "controls/FDbChkBox.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using db::DataSetState;
using db::Field;

using controls::TFDbCheckBox;

namespace {

// The box is bound to the flag field MB010. Focus starts on edOther so the box can be entered and
// left.
struct FlagForm : test::ControlsForm {
    ui::Edit* edOther = nullptr;
    TFDbCheckBox* box = nullptr;
    FlagForm() {
        edOther = &make<ui::Edit>("edOther");
        box = &bind<TFDbCheckBox>("chkMB010", "MB010");
        edOther->setFocus();
    }
    // Reads what is stored in the field, not what the box shows.
    std::string flag() const { return cds.fieldByName("MB010").asString(); }
};

// The fixture's rows hold the flags y, N and X. A lower-case y still counts as checked, and a
// value matching neither flag is grayed.
TEST(FDbCheckBox, ShowsYNFlagsInAnyCaseAndOthersGrayed) {
    FlagForm f;
    EXPECT_EQ(f.box->valueChecked(), "Y");
    EXPECT_EQ(f.box->valueUnchecked(), "N");
    const ui::CheckState expected[] = {ui::CheckState::cbChecked, ui::CheckState::cbUnchecked,
                                       ui::CheckState::cbGrayed};  // "y", "N", "X"
    for (const auto state : expected) {
        EXPECT_EQ(f.box->state(), state) << f.cds.fieldByName("MB001").asString();
        f.cds.next();
    }
    f.cds.first();
    f.cds.edit();
    f.cds.fieldByName("MB010").clear();
    // A null field shows unchecked, not grayed, when AllowGrayed is off.
    EXPECT_EQ(f.box->state(), ui::CheckState::cbUnchecked);  // null
}

TEST(FDbCheckBox, CheckingWritesYWhenTheBoxIsLeft) {
    FlagForm f;
    f.cds.next();  // "N"
    f.box->click();
    EXPECT_TRUE(f.box->checked());
    EXPECT_EQ(f.cds.state(), DataSetState::Edit);
    EXPECT_EQ(f.flag(), "N");  // written when the box is left or the record posts
    f.edOther->setFocus();
    EXPECT_EQ(f.flag(), "Y");
    f.cds.post();
    EXPECT_EQ(f.flag(), "Y");

    // Posting writes a pending toggle too.
    f.box->click();
    f.cds.post();
    EXPECT_EQ(f.flag(), "N");
}

// Each flag can hold several values separated by semicolons. Any of them is accepted in any case,
// but only the first one is written.
TEST(FDbCheckBox, SeveralValuesAreAcceptedAndTheFirstIsWritten) {
    FlagForm f;
    f.box->setValueChecked("T;Y");
    f.box->setValueUnchecked("F;N");
    EXPECT_TRUE(f.box->checked());  // "y"
    f.cds.edit();
    f.cds.fieldByName("MB010").setAsString("t");
    EXPECT_TRUE(f.box->checked());
    f.box->click();  // unchecked: "F"
    f.box->click();  // checked: "T"
    f.edOther->setFocus();
    // T is the first checked value, so it is written even though the field first held y.
    EXPECT_EQ(f.flag(), "T");
}

// With AllowGrayed on, one click from N goes to grayed, and the post writes null rather than a
// flag.
TEST(FDbCheckBox, GrayedClearsTheFieldAndBooleansTakeTheFlag) {
    FlagForm f;
    f.box->setAllowGrayed(true);
    f.cds.next();    // "N"
    f.box->click();  // grayed
    f.cds.post();
    EXPECT_TRUE(f.cds.fieldByName("MB010").isNull());

    // On a Boolean field no flag text is used: the fixture's true shows checked, and unchecking
    // writes false.
    auto& outsourced = f.bind<TFDbCheckBox>("chkMB011", "MB011");
    EXPECT_TRUE(outsourced.checked());
    outsourced.click();
    f.cds.post();
    EXPECT_FALSE(f.cds.fieldByName("MB011").asBoolean());
}

// A read-only box ignores the click, so it neither toggles nor puts the data set into Edit.
TEST(FDbCheckBox, RefusedEditingChangesNothing) {
    FlagForm f;
    f.box->setReadOnly(true);
    f.box->click();
    EXPECT_TRUE(f.box->checked());
    EXPECT_EQ(f.cds.state(), DataSetState::Browse);
    f.box->setReadOnly(false);

    // Without AutoEdit on the data source, a click is refused the same way.
    f.ds.setAutoEdit(false);
    f.box->click();
    EXPECT_TRUE(f.box->checked());
    EXPECT_EQ(f.cds.state(), DataSetState::Browse);
}

TEST(FDbCheckBox, KeysStartEditingAndEscapeShowsTheFieldAgain) {
    FlagForm f;
    f.box->setFocus();
    // Backspace alone puts the data set into Edit without toggling the box.
    f.form->dispatchKeyDown(ui::VK_BACK, 0);
    EXPECT_EQ(f.cds.state(), DataSetState::Edit);
    f.form->dispatchKeyDown(ui::VK_SPACE, 0);
    EXPECT_FALSE(f.box->checked());
    // Escape drops the pending toggle and shows the field's stored value again.
    f.form->dispatchKeyDown(ui::VK_ESCAPE, 0);
    EXPECT_TRUE(f.box->checked());  // "y" again, nothing pending
    f.edOther->setFocus();
    EXPECT_EQ(f.flag(), "y");
}

// OnValidate refuses N. Leaving the box writes the pending N, and the EAbort reaches the caller of
// setFocus.
TEST(FDbCheckBox, AFailedWriteKeepsTheFocus) {
    FlagForm f;
    f.cds.fieldByName("MB010").OnValidate = [](Field& field) {
        if (field.asString() == "N") throw EAbort();
    };
    f.box->click();
    EXPECT_THROW(f.edOther->setFocus(), EAbort);
    // After the failed write, focus stays on the box and the unchecked state is still pending.
    EXPECT_TRUE(f.box->focused());
    EXPECT_FALSE(f.box->checked());
}

TEST(FDbCheckBox, AutoCaptionTakesTheFieldsLabel) {
    FlagForm f;
    f.box->setCaption("x");
    f.box->setAutoCaption(true);
    // Turning AutoCaption on replaces the caption with the field's display label at once.
    EXPECT_EQ(f.box->caption(), "停用");
    f.box->setAutoCaption(false);
    f.box->setCaption("x");
    EXPECT_EQ(f.box->caption(), "x");
    // An unbound box has no field, so AutoCaption leaves its caption alone.
    TFDbCheckBox loose;  // no field: the caption stays
    loose.setCaption("y");
    loose.setAutoCaption(true);
    EXPECT_EQ(loose.caption(), "y");
    EXPECT_TRUE(f.box->isA("TBitCheckBox"));
    // ValueChecked can also be read by name as a property.
    EXPECT_EQ(f.box->prop("ValueChecked").toString(), "Y");
}

}  // namespace
}  // namespace corvane
