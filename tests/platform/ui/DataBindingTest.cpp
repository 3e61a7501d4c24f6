// Data-aware controls bound to a data set through a data source.

#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::ui {

using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;

namespace {

// Test fixture: a data set of three records (R01 to R03, MB004 all 8, flags Y, n and X) positioned
// on the first one, a data source over it, and a shown form with two edits and a check box bound
// through that source.
struct Bound {
    Application app;
    DataSet cds{"cdsMain"};
    DataSource ds{"dsMain"};
    Form* form = nullptr;
    DBEdit* edName = nullptr;
    DBEdit* edCap = nullptr;
    DBCheckBox* flag = nullptr;

    Bound() {
        cds.addField("MB001", FieldType::String, 10);
        cds.addField("MB002", FieldType::String, 20);
        cds.addField("MB004", FieldType::Float);
        cds.addField("MB010", FieldType::String, 1);
        cds.open();
        for (auto [code, name, flagValue] :
             {std::tuple{"R01", "车床", "Y"}, {"R02", "铣床", "n"}, {"R03", "钻床", "X"}}) {
            cds.append();
            cds.fieldByName("MB001").setAsString(code);
            cds.fieldByName("MB002").setAsString(name);
            cds.fieldByName("MB004").setAsFloat(8);
            cds.fieldByName("MB010").setAsString(flagValue);
            cds.post();
        }
        cds.first();
        ds.setDataSet(&cds);
        form = &app.createForm<Form>();
        edName = &bind<DBEdit>("MB002");
        edCap = &bind<DBEdit>("MB004");
        flag = &bind<DBCheckBox>("MB010");
        flag->setValueChecked("Y");
        flag->setValueUnchecked("N");
        // Re-reads the current record once the checked and unchecked values are set, so the Y
        // record shows as checked.
        flag->dataChanged();
        form->show();
    }
    // Creates a control on the form, parents it there and binds it to the field through ds.
    template <class T>
    T& bind(const std::string& field) {
        T& c = form->create<T>();
        c.setParent(form);
        c.setDataField(field);
        c.setDataSource(&ds);
        return c;
    }
};

TEST(DataBinding, EditShowsTheFieldAndWritesTypedTextOnExit) {
    Bound b;
    EXPECT_EQ(b.edName->text(), "车床");
    // Typing needs focus; typing alone already switches the data set to Edit.
    b.edName->setFocus();
    ASSERT_TRUE(b.edName->typeText("刨床"));
    EXPECT_EQ(b.cds.state(), DataSetState::Edit);
    EXPECT_EQ(b.cds.fieldByName("MB002").asString(), "车床");  // pending until the focus leaves
    b.edCap->setFocus();
    EXPECT_EQ(b.cds.fieldByName("MB002").asString(), "刨床");
    b.cds.post();
    // After the post, moving to the next record refreshes the edit from it.
    b.cds.next();
    EXPECT_EQ(b.edName->text(), "铣床");
}

TEST(DataBinding, AFailedValidationKeepsTheFocusAndTheText) {
    Bound b;
    // A negative value fails validation by throwing EAbort.
    b.cds.fieldByName("MB004").OnValidate = [](Field& f) {
        if (f.asFloat() < 0) throw EAbort();
    };
    b.edCap->setFocus();
    ASSERT_TRUE(b.edCap->typeText("-5"));
    // Leaving the edit writes the text, the validation throws out of setFocus, and the edit keeps
    // focus and its text while the field keeps its old 8.
    EXPECT_THROW(b.edName->setFocus(), EAbort);
    EXPECT_TRUE(b.edCap->focused());
    EXPECT_EQ(b.edCap->text(), "-5");
    EXPECT_DOUBLE_EQ(b.cds.fieldByName("MB004").asFloat(), 8);
}

TEST(DataBinding, ReadOnlyFieldRefusesTyping) {
    Bound b;
    // A read-only field makes typeText fail before the data set leaves Browse.
    b.cds.fieldByName("MB002").setReadOnly(true);
    EXPECT_FALSE(b.edName->typeText("x"));
    EXPECT_EQ(b.cds.state(), DataSetState::Browse);
}

TEST(DataBinding, CheckBoxReadsYesNoFlagsAndWritesTheCheckedValue) {
    Bound b;
    EXPECT_EQ(b.flag->state(), CheckState::cbChecked);  // "Y"
    b.cds.next();
    EXPECT_EQ(b.flag->state(), CheckState::cbUnchecked);  // "n", any case
    b.cds.next();
    EXPECT_EQ(b.flag->state(), CheckState::cbGrayed);  // "X"
    // Clicking from grayed checks the box and writes the checked value to the field.
    b.flag->click();
    EXPECT_EQ(b.flag->state(), CheckState::cbChecked);
    EXPECT_EQ(b.cds.fieldByName("MB010").asString(), "Y");
    // With a list of checked values, any of them reads as checked and the first is the one
    // written. From Y, two clicks write N and then T.
    b.flag->setValueChecked("T;Y");
    b.flag->click();
    b.flag->click();
    EXPECT_EQ(b.cds.fieldByName("MB010").asString(), "T");
}

TEST(DataBinding, GridShowsTheDataSetsRowsAndFollowsTheCurrentRow) {
    Bound b;
    // An empty data field makes the grid show every field of the data set as a column, four here.
    DBGrid& grid = b.bind<DBGrid>("");
    ASSERT_EQ(grid.columns().size(), 4u);
    EXPECT_EQ(grid.columns()[1].fieldName, "MB002");
    EXPECT_EQ(grid.cellText(2, 1), "钻床");
    // Clicking grid row 1 moves the data set to record 2 (recNo counts from 1), and the bound edit
    // follows.
    grid.cellClick(1, 0);
    EXPECT_EQ(b.cds.recNo(), 2);
    EXPECT_EQ(b.edName->text(), "铣床");
    ASSERT_TRUE(grid.editCell(1, 1, "磨床"));
    EXPECT_EQ(b.cds.state(), DataSetState::Edit);
    EXPECT_EQ(grid.cellText(1, 1), "磨床");
    // cancel drops the pending edit, and the grid shows the stored value again.
    b.cds.cancel();
    EXPECT_EQ(grid.cellText(1, 1), "铣床");
}

// A form owns its data set as it owns its buttons, and hooks both alike:
// by member, or by published name as the language and settings code does.
TEST(DataBinding, AFormHooksAButtonAndItsDataSetAlike) {
    Application app;
    Form& form = app.createForm<Form>();
    Button& save = form.create<Button>();
    save.setName("btnSave");
    save.setParent(&form);
    DataSet& cds = form.create<DataSet>("cdsMain");
    cds.addField("MB001", FieldType::String, 10);
    std::vector<std::string> seen;
    save.OnClick = [&](Component*) { seen.push_back("click"); };
    cds.BeforePost = [&](DataSet&) { seen.push_back("before post"); };

    // Both are reached only as Component through findComponent, then hooked by published event
    // name.
    Component* button = form.findComponent("btnSave");
    Component* dataSet = form.findComponent("cdsMain");
    ASSERT_TRUE(button && dataSet);
    const MethodRef click = button->methodProp("OnClick");
    const MethodRef post = dataSet->methodProp("BeforePost");
    EXPECT_TRUE(button->setMethodProp("OnClick", MethodRef()));
    EXPECT_TRUE(dataSet->setMethodProp("BeforePost", MethodRef()));
    save.click();
    cds.open();
    cds.append();
    cds.post();
    // With both handlers cleared, neither the click nor the post is seen.
    EXPECT_TRUE(seen.empty());

    EXPECT_TRUE(button->setMethodProp("OnClick", click));
    EXPECT_TRUE(dataSet->setMethodProp("BeforePost", post));
    save.click();
    cds.edit();
    cds.fieldByName("MB001").setAsString("R01");
    cds.post();
    // Once restored, each handler runs once, in the order the actions happened.
    EXPECT_EQ(seen, (std::vector<std::string>{"click", "before post"}));
}

}  // namespace
}  // namespace corvane::ui
