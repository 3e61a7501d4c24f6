// Property access by name, event suspension, forced field text and the
// helpers for the controls bound to fields.

#include <gtest/gtest.h>

#include <map>

#include "controls/LibVCLs.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::DataSet;
using db::DataSource;
using db::Field;

using component::MethodRef;

using controls::CheckItems;
using controls::ColorFieldControls;
using controls::CopySelectedChecks;
using controls::dataSetEventNames;
using controls::EnableFieldControls;
using controls::FitGridColumns;
using controls::ForceFieldText;
using controls::GetMethodPropByName;
using controls::GetObjectPropByName;
using controls::GetOrdPropByName;
using controls::GetPropKindByName;
using controls::GetStrPropByName;
using controls::HasPropByName;
using controls::IsBrowsingWithData;
using controls::RestoreDataSetEvents;
using controls::RestoreSourceEvents;
using controls::SaveDataSetEvents;
using controls::SavedEvents;
using controls::SaveNamedEvents;
using controls::SaveSourceEvents;
using controls::ScopedNamedEvents;
using controls::SetObjectPropByName;
using controls::SetOrdPropByName;
using controls::SetStrPropByName;

namespace {

// Every getter and setter accepts a null object, an empty name, an unknown property or a property
// of the wrong kind. Getters then return empty text, 0, null or an empty method, and setters do
// nothing.
TEST(PropByName, MissingObjectsNamesAndPropertiesNeverRaise) {
    ui::Label label;
    label.setCaption("工厂");
    EXPECT_EQ(GetStrPropByName(&label, "Caption"), "工厂");
    EXPECT_EQ(GetStrPropByName(&label, "DataField"), "");
    // Left is an ordinal property, so the text getter returns empty text for it.
    EXPECT_EQ(GetStrPropByName(&label, "Left"), "");  // not a text property
    EXPECT_EQ(GetStrPropByName(nullptr, "Caption"), "");
    EXPECT_EQ(GetStrPropByName(&label, ""), "");
    // A label has no DataField, so this set does nothing and does not throw.
    SetStrPropByName(&label, "DataField", "MB001");
    SetStrPropByName(nullptr, "Caption", "x");
    SetStrPropByName(&label, "Caption", "名称");
    EXPECT_EQ(label.caption(), "名称");

    SetOrdPropByName(&label, "Left", 32);
    EXPECT_EQ(GetOrdPropByName(&label, "Left"), 32);
    // A Boolean property reads as the ordinal 1 when true.
    EXPECT_EQ(GetOrdPropByName(&label, "Visible"), 1);
    EXPECT_EQ(GetOrdPropByName(&label, "Caption"), 0);
    EXPECT_EQ(GetOrdPropByName(&label, "Nothing"), 0);

    // A dotted path reaches a property of the nested Font object; the lower-case path shows that
    // names are matched without regard to case.
    EXPECT_TRUE(HasPropByName(&label, "font.charset"));
    EXPECT_FALSE(HasPropByName(&label, "ImeName"));
    EXPECT_EQ(GetPropKindByName(&label, "Caption"), static_cast<int>(ui::TypeKind::String));
    EXPECT_EQ(GetPropKindByName(&label, "Font"), static_cast<int>(ui::TypeKind::Class));
    EXPECT_EQ(GetPropKindByName(&label, "OnClick"), static_cast<int>(ui::TypeKind::Method));
    // 0 is the kind returned for a name that does not exist.
    EXPECT_EQ(GetPropKindByName(&label, "Nothing"), 0);
    EXPECT_EQ(GetObjectPropByName(&label, "Font"), &label.font());
    EXPECT_TRUE(GetMethodPropByName(&label, "OnNothing").isEmpty());

    DataSource source("dsMain");
    ui::DBEdit edit;
    SetObjectPropByName(&edit, "DataSource", &source);
    EXPECT_EQ(GetObjectPropByName(&edit, "DataSource"), &source);
    // The same name gives null on a control that has no such property.
    EXPECT_EQ(GetObjectPropByName(&label, "DataSource"), nullptr);
}

// A data set with every handler the suspension covers counting its calls.
struct CountedEvents {
    // Every event name in dataSetEventNames gets a handler through setMethodProp that counts calls
    // under that name. AfterDelete and the data source's two events also count under their own
    // names.
    DataSet cds{"cdsMain"};
    DataSource ds{"dsMain"};
    std::map<std::string, int> calls;

    CountedEvents() {
        cds.addField("MB001", FieldType::String, 10);
        for (const std::string& name : dataSetEventNames())
            cds.setMethodProp(name, MethodRef::of<void(DataSet&)>([this, name](DataSet&) { ++calls[name]; }));
        cds.AfterDelete = [this](DataSet&) { ++calls["AfterDelete"]; };
        ds.setDataSet(&cds);
        ds.OnDataChange = [this](DataSource&, Field*) { ++calls["OnDataChange"]; };
        ds.OnStateChange = [this](DataSource&) { ++calls["OnStateChange"]; };
    }
    // Sums every call counted, so 0 means no handler ran at all.
    int total() const {
        int sum = 0;
        for (const auto& [name, count] : calls) sum += count;
        return sum;
    }
    // Opens the set, appends and posts a record, then edits and posts it, which fires both the
    // scroll/post events and the state changes.
    void openAndPost() {
        cds.open();
        cds.append();
        cds.fieldByName("MB001").setAsString("R01");
        cds.post();
        cds.edit();
        cds.post();
    }
};

TEST(EventSuspension, SourceEventsAreOffUntilRestored) {
    CountedEvents e;
    // 12 = the 10 data set events saved on their own below + the source's OnDataChange and
    // OnStateChange.
    SavedEvents saved = SaveSourceEvents(&e.ds);
    EXPECT_EQ(saved.entries.size(), 12u);
    e.openAndPost();
    EXPECT_EQ(e.total(), 0);
    // Restoring puts back the same handlers, so the following calls are counted again.
    RestoreSourceEvents(&e.ds, saved);
    e.cds.edit();
    e.cds.post();
    for (const char* name : {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}) EXPECT_EQ(e.calls[name], 1) << name;
    // Edit and post each change state once.
    EXPECT_EQ(e.calls["OnStateChange"], 2);  // to Edit and back to Browse
}

// Only the data set's events are switched off; the data source's events keep firing during
// openAndPost.
TEST(EventSuspension, DataSetEventsLeaveTheDataSourceAlone) {
    CountedEvents e;
    SavedEvents saved = SaveDataSetEvents(&e.cds);
    EXPECT_EQ(saved.entries.size(), 10u);
    e.openAndPost();
    EXPECT_EQ(e.calls["AfterPost"], 0);
    EXPECT_GT(e.calls["OnStateChange"], 0);
    RestoreDataSetEvents(&e.cds, saved);
    e.cds.edit();
    e.cds.post();
    EXPECT_EQ(e.calls["AfterPost"], 1);
}

TEST(EventSuspension, NamedEventsSkipUnknownNamesAndRestoreOnScopeExit) {
    CountedEvents e;
    e.cds.open();
    e.cds.append();
    e.cds.post();
    // The scroll count is taken before the scope so that the test can show no AfterScroll is added
    // inside it.
    const int scrolls = e.calls["AfterScroll"];
    {
        // NoSuchEvent is skipped without error, and the destructor restores the other three
        // handlers.
        ScopedNamedEvents off(&e.cds, {"AfterDelete", "BeforeScroll", "NoSuchEvent", "AfterScroll"});
        e.cds.deleteRecord();
        EXPECT_EQ(e.calls["AfterDelete"], 0);
        EXPECT_EQ(e.calls["AfterScroll"], scrolls);
    }
    e.cds.append();
    e.cds.post();
    e.cds.deleteRecord();
    EXPECT_EQ(e.calls["AfterDelete"], 1);
    // A null object gives an empty save, which has nothing to restore.
    EXPECT_EQ(SaveNamedEvents(nullptr, {"AfterPost"}).entries.size(), 0u);
}

// One case: field type and size, the text to write, whether to parse it as edit text, and the
// value expected back.
struct ForceCase {
    const char* name;
    FieldType type;
    int size;
    std::string text;
    bool asEditText;
    std::string stored;
};

class ForceText : public ::testing::TestWithParam<ForceCase> {};

// The field is made read-only after the append. ForceFieldText still writes it and returns true,
// then the field is read-only again; only string fields are cut to their size.
TEST_P(ForceText, WritesReadOnlyFieldsAndCutsTextsOnly) {
    const ForceCase& c = GetParam();
    DataSet cds("cdsMain");
    Field& field = cds.addField("F", c.type, c.size);
    cds.open();
    cds.append();
    field.setReadOnly(true);
    EXPECT_TRUE(ForceFieldText(&field, c.text, c.asEditText));
    EXPECT_TRUE(field.readOnly());
    // The value is converted with utf8 so a failure prints readable text.
    EXPECT_EQ(field.asString(), c.stored) << test::utf8(field.asString());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceText,
                         ::testing::Values(
                             // Byte 10 is the first half of a Chinese character: 9 bytes stay.
                             ForceCase{"CutBeforeDoubleByte", FieldType::String, 10, "ABC车床钻床", false, "ABC车床钻"},
                             ForceCase{"CutAtSize", FieldType::String, 10, "ABCDEFGHIJKL", false, "ABCDEFGHIJ"},
                             ForceCase{"ShortTextStays", FieldType::String, 10, "R01", false, "R01"},
                             ForceCase{"MemoNeverCut", FieldType::Memo, 10, "ABCDEFGHIJKL", false, "ABCDEFGHIJKL"},
                             ForceCase{"IntegerNeverCut", FieldType::Integer, 4, "1234567", false, "1234567"},
                             ForceCase{"FloatAsEditText", FieldType::Float, 0, "1,234.5", true, "1234.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null field returns false. Parse errors are not swallowed, but the read-only flag is put back
// even when the write throws.
TEST(ForceText, NoFieldIsFalseAndAnErrorKeepsTheReadOnlyFlag) {
    EXPECT_FALSE(ForceFieldText(nullptr, "x", false));
    DataSet cds("cdsMain");
    Field& field = cds.addField("N", FieldType::Integer);
    cds.open();
    cds.append();
    field.setReadOnly(true);
    EXPECT_ANY_THROW(ForceFieldText(&field, "abc", true));
    EXPECT_TRUE(field.readOnly());
}

// The four controls are bound by field name only, with no data source, and all start at clWindow
// so any colour change shows. The combo's lower-case field name checks that names match without
// regard to case.
class FieldControls : public ::testing::Test {
protected:
    ui::ComponentPtr<ui::Form> form = ui::makeComponent<ui::Form>();
    ui::DBEdit& edit = bind<ui::DBEdit>("edMB001", "MB001");
    ui::DBComboBox& combo = bind<ui::DBComboBox>("cboMB002", "mb002");
    ui::DBCheckBox& check = bind<ui::DBCheckBox>("chkMB003", "MB003");
    ui::DBEdit& other = bind<ui::DBEdit>("edMB009", "MB009");

    template <class T>
    T& bind(const std::string& name, const std::string& field) {
        T& c = form->create<T>();
        c.setName(name);
        c.setParent(form.get());
        c.setDataField(field);
        c.setColor(ui::clWindow);
        return c;
    }
};

TEST_F(FieldControls, ColourSkipsCombosAndCheckBoxesUnlessItIsTheKeyColour) {
    // Names are trimmed, so " MB002 " still matches. With red, the combo and the check box keep
    // clWindow.
    ColorFieldControls(form.get(), "MB001; MB002 ;MB003", ';', ui::clRed);
    EXPECT_EQ(edit.color(), ui::clRed);
    EXPECT_EQ(combo.color(), ui::clWindow);
    EXPECT_EQ(check.color(), ui::clWindow);
    // With this colour, the test expects combos and check boxes to be coloured as well.
    ColorFieldControls(form.get(), "MB001,MB002,MB003", ',', ui::rgb(0, 200, 200));
    EXPECT_EQ(combo.color(), ui::rgb(0, 200, 200));
    EXPECT_EQ(check.color(), ui::rgb(0, 200, 200));
    // An empty name ends the list.
    ColorFieldControls(form.get(), "MB001;;MB009", ';', ui::rgb(255, 255, 175));
    EXPECT_EQ(edit.color(), ui::rgb(255, 255, 175));
    EXPECT_EQ(other.color(), ui::clWindow);
    // A null form is ignored.
    ColorFieldControls(nullptr, "MB001", ';', ui::clRed);
}

TEST_F(FieldControls, EnableTakesTheNameBeforeTheFirstBlank) {
    // Leading blanks are skipped, each entry's name ends at its first blank, and the trailing
    // separator adds no entry.
    EnableFieldControls(form.get(), " MB001 资源编号;MB009 备注;", ';', false);
    EXPECT_FALSE(edit.enabled());
    EXPECT_FALSE(other.enabled());
    EXPECT_TRUE(combo.enabled());
    // Lower-case mb001 still matches edMB001's field.
    EnableFieldControls(form.get(), "mb001", ';', true);
    EXPECT_TRUE(edit.enabled());
}

// The grid is 404 wide, which leaves a client width of 400, on a 500 wide panel, so the tests can
// see whether the parent is widened.
class GridFit : public ::testing::Test {
protected:
    DataSet cds{"cdsMain"};
    DataSource ds{"dsMain"};
    ui::ComponentPtr<ui::Form> form = ui::makeComponent<ui::Form>();
    ui::Panel& panel = form->create<ui::Panel>();
    ui::DBGrid& grid = form->create<ui::DBGrid>();

    void SetUp() override {
        for (const char* name : {"MB001", "MB002", "MB003"}) cds.addField(name, FieldType::String, 10);
        cds.open();
        ds.setDataSet(&cds);
        panel.setParent(form.get());
        panel.setBounds(0, 0, 500, 300);
        grid.setParent(&panel);
        grid.setBounds(0, 0, 404, 200);  // client width 400
        grid.addColumn("MB001", "编号", 60);
        grid.addColumn("MB002", "名称", 100);
        grid.addColumn("MB003", "工厂", 50);
        grid.setDataSource(&ds);
    }
};

TEST_F(GridFit, SpareWidthGoesToTheVisibleColumnsOnly) {
    grid.columns()[2].visible = false;
    // sum = 60 + 100 + 2 (one per visible column) + 17 + 2 = 181; spare 219 / 2 = 109
    FitGridColumns(&grid);
    // Each visible column gets the 109 spare pixels: 60 + 109 = 169 and 100 + 109 = 209.
    EXPECT_EQ(grid.columns()[0].width, 169);
    EXPECT_EQ(grid.columns()[1].width, 209);
    EXPECT_EQ(grid.columns()[2].width, 50);
    EXPECT_TRUE(grid.enabled());
    // The columns fit, so the parent keeps its width.
    EXPECT_EQ(panel.width(), 500);
}

TEST_F(GridFit, ColumnsWiderThanTheGridWidenItsParent) {
    grid.setColumnWidth(1, 400);
    FitGridColumns(&grid);  // 60 + 400 + 50 + 3 + 17 + 2
    // The columns need 532 pixels, more than the grid's width, so the panel grows to 532 and no
    // column is stretched.
    EXPECT_EQ(panel.width(), 532);
    EXPECT_EQ(grid.columns()[0].width, 60);
    cds.close();
    grid.setColumnWidth(1, 10);
    FitGridColumns(&grid);  // a closed data set changes nothing
    EXPECT_EQ(grid.columns()[0].width, 60);
}

// An in-memory list of check items: each one has a text and a checked flag.
struct Checks : CheckItems {
    std::vector<std::pair<std::string, bool>> items;
    int count() const override { return static_cast<int>(items.size()); }
    std::string itemText(int i) const override { return items[static_cast<std::size_t>(i)].first; }
    bool checked(int i) const override { return items[static_cast<std::size_t>(i)].second; }
};

TEST(CopySelectedChecks, AddsCheckedItemsNotYetThere) {
    Checks source;
    source.items = {{"MB001", true}, {"MB002", false}, {"MB003", true}, {"MB004", true}};
    std::vector<std::string> target{"MB003"};
    CopySelectedChecks(target, source);
    // Checked items are appended in source order. MB003 is already present and MB002 is unchecked,
    // so neither is added.
    EXPECT_EQ(target, (std::vector<std::string>{"MB003", "MB001", "MB004"}));
}

// True only when the data set exists, is open, is browsing and holds at least one record.
TEST(IsBrowsingWithData, OpenBrowsingAndNotEmpty) {
    EXPECT_FALSE(IsBrowsingWithData(nullptr));
    DataSet cds("cdsMain");
    cds.addField("MB001", FieldType::String, 10);
    EXPECT_FALSE(IsBrowsingWithData(&cds));  // closed
    cds.open();
    EXPECT_FALSE(IsBrowsingWithData(&cds));  // empty
    cds.append();
    // Appending leaves the set in Insert state, so even with a record under way the answer is
    // false.
    EXPECT_FALSE(IsBrowsingWithData(&cds));  // inserting
    cds.post();
    EXPECT_TRUE(IsBrowsingWithData(&cds));
}

}  // namespace
}  // namespace corvane
