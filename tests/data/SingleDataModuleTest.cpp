// The single-table data module: kept and preset values of new records,
// the multi-select column, sorting by a column, the reconcile handler, and
// the export of rows to .xls files checked by an independent reader.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "data/DataSetHelpers.h"
#include "data/SingleCD.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/StdCtrls.h"
#include "tests/data/DataModuleFixture.h"
#include "tests/platform/report/XlsReadBack.h"

namespace corvane::test {

using db::ClientDataSet;
using db::DataSource;
using db::Field;

using component::ComponentPtr;
using component::makeComponent;

using os::nativePath;

namespace {

namespace fs = std::filesystem;

// Defines the main data set's provider name and its fields from the first resource table in the
// constructor, so both exist before the fixture's SetUp calls doCreate and ConnectServer.
class SingleResourceModule : public data::TdmSingle {
public:
    SingleResourceModule() {
        cdsMain.setProviderName("pvdMain");
        // Field order follows the table's column order; the export tests rely on it: MB001 in
        // sheet column 0, the capacity in column 4 and MODIFIER in column 10.
        for (const ColumnDef& column : resourceTable(0).columns)
            cdsMain.addField(column.name, column.type, column.size);
    }
};

// The window: it sorts, selects rows on demand, and answers its message
// boxes from a queue (6 Yes, 7 No), recording their texts.
class SingleForm : public FakeForm {
public:
    // What currentRowSelected reports; the multi-select column's display text follows it, N while
    // false and Y once set.
    bool selected = false;
    std::deque<int> answers;
    std::vector<std::string> boxes;
    bool sortingEnabled() const override { return true; }
    bool currentRowSelected() const override { return selected; }
    // Records every text before answering, so tests can count boxes and search them for a file
    // name or a limit.
    int messageBox(const std::string& text, unsigned) override {
        boxes.push_back(text);
        // With nothing queued the answer is No, so an export's question to open the file leaves it
        // closed even in tests that queue no answer.
        if (answers.empty()) return ui::mrNo;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Members initialise in declaration order: the form must exist before dm, which it creates and
// owns, and dm before cds, which names the module's main data set.
struct Single : ::testing::Test {
    LocalInstallation installation;
    FakeAppServer server;
    BrokerWithServices services;
    ComponentPtr<SingleForm> form = makeComponent<SingleForm>();
    SingleResourceModule& dm = form->create<SingleResourceModule>();
    ClientDataSet& cds = dm.cdsMain;

    // A fatal assertion in SetUp skips the test body, so no test of the fixture runs against an
    // unconnected module.
    void SetUp() override {
        dm.Brokers = &services.broker;
        dm.doCreate();
        ASSERT_TRUE(dm.ConnectServer());
    }
    Field& field(const char* name) { return cds.fieldByName(name); }
    // Kept and preset values are applied during append, so tests read them straight after this
    // call; the key is filled in afterwards.
    void newRecord(const char* key) {
        form->mode = data::emInsert;
        cds.append();
        field("MB001").setAsString(key);
    }
    // An absent folder yields an empty list, so tests that export nothing can check emptiness
    // without the folder ever being created.
    std::vector<std::string> exportFolderFiles() const {
        std::vector<std::string> names;
        fs::path folder = installation.root() / "c_data" / "DS";
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    // Concatenates every regular file under the log folder; a file that cannot be read adds
    // nothing, and since the iteration order is unspecified tests only search the text.
    std::string alertLogText() const {
        std::string all;
        fs::path folder = installation.root() / "Log";
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file()) all += readFile(entry.path()).value_or("");
        return all;
    }
};

// SetKeepFields trims the blanks around each name and keeps the names in the order listed, so
// index 0 is MB003 and index 1 is MB002.
TEST_F(Single, KeptValuesCarryOverToTheNextNewRecordUntilCleared) {
    dm.SetKeepFields(" MB003 , MB002");
    ASSERT_EQ(dm.KeptValues.size(), 2u);
    newRecord("N001");
    field("MB003").setAsString("F02");
    field("MB002").clear();
    ASSERT_TRUE(dm.SaveDataSet(cds));
    // A null field is kept as an empty text, which restores as empty, not as a blank.
    EXPECT_EQ(dm.KeptValues[0], (std::pair<std::string, std::string>{"MB003", "F02 "}));
    EXPECT_EQ(dm.KeptValues[1], (std::pair<std::string, std::string>{"MB002", ""}));
    // The next new record takes the kept values as soon as it is appended.
    newRecord("N002");
    EXPECT_EQ(field("MB003").asString(), "F02");
    EXPECT_EQ(field("MB002").asString(), "");
    // Cancel discards N002 unsaved; ClearKeptValues then empties the values, so N003 gets no
    // MB003.
    cds.cancel();
    dm.ClearKeptValues();
    newRecord("N003");
    EXPECT_EQ(field("MB003").asString(), "");
    cds.cancel();
    dm.SetKeepFields("");  // an empty list leaves the kept fields as they are
    EXPECT_EQ(dm.KeptValues.size(), 2u);
}

// Saving an edited record captures nothing: the kept value stays the single blank it held after
// SetKeepFields, not F09.
TEST_F(Single, KeptValuesAreCapturedOnlyWhenAnInsertIsSaved) {
    dm.SetKeepFields("MB003");
    cds.first();
    form->mode = data::emEdit;
    cds.edit();
    field("MB003").setAsString("F09");
    ASSERT_TRUE(dm.SaveDataSet(cds));
    EXPECT_EQ(dm.KeptValues[0].second, " ");
}

TEST_F(Single, PresetValuesFillTheNewRecord) {
    // A 2-by-3 array: row 0 holds field names and row 1 their values, one pair per column.
    Variant preset = Variant::array2(0, 1, 0, 2);
    preset.at(0, 0) = "MB002";
    preset.at(1, 0) = "预设名称";
    // A name the data set lacks is passed over; the other presets still apply.
    preset.at(0, 1) = "NOSUCH";
    preset.at(1, 1) = "x";
    preset.at(0, 2) = "MB004";
    preset.at(1, 2) = 12.5;
    dm.PresetValues = preset;
    newRecord("N010");
    EXPECT_EQ(field("MB002").asString(), "预设名称");
    EXPECT_DOUBLE_EQ(field("MB004").asFloat(), 12.5);
    cds.cancel();
}

// With two key fields the automatic key is the last one, MB002, and its required flag is cleared
// even though it was set just before.
TEST_F(Single, TheAutomaticKeyFieldIsTheLastKeyAndNotRequired) {
    dm.SetKeyFields("MB001,MB002");
    field("MB002").setRequired(true);
    dm.SetAutoSerialKey(true);
    std::string name;
    dm.GetAutoKeyField(name);
    EXPECT_EQ(name, "MB002");
    EXPECT_FALSE(field("MB002").required());
    EXPECT_EQ(dm.KeyFieldCount, 2);
    // Every new record switches it off; a program numbering its records sets it again.
    newRecord("N020");
    EXPECT_FALSE(dm.AutoSerialKey);
    cds.cancel();
}

// The column's display text comes from the window's selection, not from stored data, and it stays
// hidden until SetShowMultiSelect(true).
TEST_F(Single, TheMultiSelectColumnComesFirstAndShowsTheGridSelection) {
    Field* column = cds.findField("MultiSelected");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->index(), 0);
    EXPECT_EQ(column->displayLabel(), "选定");
    EXPECT_FALSE(column->visible());
    EXPECT_EQ(column->displayText(), "N");
    form->selected = true;
    EXPECT_EQ(column->displayText(), "Y");
    dm.SetShowMultiSelect(true);
    EXPECT_TRUE(column->visible());
    // Opening again neither adds a second column nor loses the first.
    ASSERT_TRUE(data::OpenByDataRequest(cds, "All", "MB001"));
    EXPECT_EQ(cds.findField("MultiSelected"), column);
}

// The first click sorts ascending through the index field names, the second switches to a named
// index for descending order, and the third returns to ascending.
TEST_F(Single, ClickingOneTitleSortsAscendingDescendingAscending) {
    cds.first();
    const std::string first = field("MB001").asString();
    dm.SortByField("MB001");
    EXPECT_EQ(cds.indexFieldNames(), "MB001");
    EXPECT_TRUE(dm.IsAscending(cds));
    dm.SortByField("MB001");
    EXPECT_EQ(cds.indexName(), "MB001");
    EXPECT_FALSE(dm.IsAscending(cds));
    cds.first();
    // Holds because the table has more than one distinct MB001: the export reads back 31 rows, one
    // label row and 30 records.
    EXPECT_NE(field("MB001").asString(), first);
    dm.SortByField("MB001");
    EXPECT_TRUE(dm.IsAscending(cds));
    cds.first();
    EXPECT_EQ(field("MB001").asString(), first);
    dm.DefaultIndexFieldNames = "MB002";
    // An empty name drops the sort and falls back to DefaultIndexFieldNames.
    dm.SortByField("");
    EXPECT_EQ(dm.SortField, nullptr);
    EXPECT_EQ(cds.indexFieldNames(), "MB002");
    // Only in Browse.
    form->mode = data::emEdit;
    dm.SortByField("MB003");
    // SortField is still null from the reset above, so the call outside Browse changed nothing.
    EXPECT_EQ(dm.SortField, nullptr);
}

TEST_F(Single, ARefusedSaveIsShownAndLoggedTwice) {
    // Saving fails on the server, so exactly one box is shown and the log is written.
    newRecord("R001");  // the server has it already
    field("MB003").setAsString("F01");
    EXPECT_FALSE(dm.SaveDataSet(cds));
    ASSERT_EQ(form->boxes.size(), 1u);
    std::string log = alertLogText();
    // The log is searched byte for byte and converted to UTF-8 only for the failure message.
    EXPECT_NE(log.find("Single保存失败Context :"), std::string::npos) << gbkToUtf8(log);
    EXPECT_NE(log.find("Single保存失败PreviousError :0"), std::string::npos) << gbkToUtf8(log);
    EXPECT_EQ(cds.changeCount(), 1);  // the change waits for the user to mend it
}

// ------------------------------------------------------------------ export

TEST_F(Single, TheDirectExportWritesLabelsAndRowsThatReadBack) {
    // One answer for the single question that follows the export.
    form->answers = {ui::mrNo};
    ASSERT_TRUE(dm.ExportToXlsFile(cds, form.get(), true));
    const std::string& file = dm.lastExportFile();
    ASSERT_FALSE(file.empty());
    // The file is checked by an independent reader; problems lists its findings when the file is
    // not sound.
    XlsReadBack read = readXls(nativePath(file));
    ASSERT_TRUE(read.sound()) << problems(read);
    EXPECT_EQ(read.sheetName, "RESI01");
    // 31 rows: the label row plus 30 records.
    EXPECT_EQ(read.rows, 31);
    // Visible fields in field order, the labels first; the multi-select column is not data.
    ASSERT_NE(read.cell(0, 0), nullptr);
    EXPECT_EQ(read.cell(0, 0)->text, "MB001");
    // cell(row, column) returns null where no cell was written, hence the null checks before each
    // dereference.
    const XlsCell* key = read.cell(1, 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text, "R001");
    EXPECT_EQ(read.cell(1, 1)->text, gbkToUtf8("资源1"));
    const XlsCell* capacity = read.cell(1, 4);
    ASSERT_NE(capacity, nullptr);
    // A numeric field becomes a Number cell, not text.
    EXPECT_EQ(capacity->kind, XlsCell::Number);
    EXPECT_DOUBLE_EQ(capacity->number, 8.0);
    EXPECT_EQ(read.cell(1, 10), nullptr);  // MODIFIER is empty: no cell
    // The question to open the file names it; "no" leaves it closed.
    ASSERT_EQ(form->boxes.size(), 1u);
    EXPECT_NE(form->boxes[0].find(file), std::string::npos);
}

// Each test has its own installation, so the folder holds exactly the two files of these exports,
// named apart although made within the same second.
TEST_F(Single, ExportsInTheSameSecondGetFilesOfTheirOwn) {
    ASSERT_TRUE(dm.ExportToXlsFile(cds, form.get(), true));
    std::string first = dm.lastExportFile();
    ASSERT_TRUE(dm.ExportToXlsFile(cds, form.get(), true));
    EXPECT_NE(dm.lastExportFile(), first);
    EXPECT_EQ(exportFolderFiles().size(), 2u);
}

TEST_F(Single, ExportingNothingSucceedsWithoutAFile) {
    // The condition 1=2 matches no row: the export still reports success, but writes no file and
    // asks nothing.
    ASSERT_TRUE(data::OpenByDataRequest(cds, "1=2", ""));
    EXPECT_TRUE(dm.ExportToXlsFile(cds, form.get(), true));
    EXPECT_TRUE(dm.lastExportFile().empty());
    EXPECT_TRUE(form->boxes.empty());
    EXPECT_TRUE(exportFolderFiles().empty());
}

// A data set of its own kinds: a date, a large integer, a boolean, a coded
// text shown through a combo box.
struct KindsExport : Single {
    // The data set and its source are components of the module, and the combo box belongs to the
    // form.
    ClientDataSet& kinds = dm.create<ClientDataSet>("cdsKinds");
    DataSource& source = dm.create<DataSource>("dsKinds");
    ui::ComboBox& combo = form->create<ui::ComboBox>();
    // Single::SetUp runs first so the module is connected; the fields are added before
    // createDataSet, and the combo is bound once its source has a data set.
    void SetUp() override {
        Single::SetUp();
        kinds.addField("CODE", FieldType::String, 4);
        kinds.addField("DAY", FieldType::Date);
        kinds.addField("BIG", FieldType::LargeInt);
        kinds.addField("OK", FieldType::Boolean);
        kinds.addField("QTY", FieldType::Float);
        kinds.createDataSet();
        source.setDataSet(&kinds);
        combo.setDataSource(&source);
        combo.setDataField("CODE");
        // Each item is the shown text, a tab, then the stored code, so the export writes the text
        // before the tab for a stored code of 2.
        combo.setItems({"一般\t1", "特殊\t2"});
    }
    // A null code leaves CODE null, and QTY is never set here, so it stays null.
    void addRow(const char* code, double day, long long big, bool ok) {
        kinds.append();
        if (code) kinds.fieldByName("CODE").setAsString(code);
        kinds.fieldByName("DAY").setValue(Variant::date(day));
        kinds.fieldByName("BIG").setValue(Variant(big));
        kinds.fieldByName("OK").setAsBoolean(ok);
        kinds.post();
    }
};

TEST_F(KindsExport, EmptyValuesStayEmptyAndDatesAndLargeIntegersExportTheirText) {
    addRow("2", 46000, 12345678901234567LL, true);
    addRow(nullptr, 46001, -5, false);
    ASSERT_TRUE(dm.ExportToXlsFile(kinds, form.get(), true));
    XlsReadBack read = readXls(nativePath(dm.lastExportFile()));
    ASSERT_TRUE(read.sound()) << problems(read);
    EXPECT_EQ(read.cell(1, 0)->text, gbkToUtf8("特殊"));
    EXPECT_EQ(read.cell(2, 0), nullptr);  // no code: no cell, not the first label
    kinds.first();
    EXPECT_EQ(read.cell(1, 1)->kind, XlsCell::Text);
    EXPECT_EQ(read.cell(1, 1)->text, gbkToUtf8(kinds.fieldByName("DAY").displayText()));
    EXPECT_EQ(read.cell(1, 2)->kind, XlsCell::Text);
    // Written as text because 12345678901234567 exceeds 2^53 (9007199254740992), so a double could
    // not hold it exactly.
    EXPECT_EQ(read.cell(1, 2)->text, "12345678901234567");
    EXPECT_EQ(read.cell(1, 3)->text, "Y");
    EXPECT_EQ(read.cell(2, 3)->text, "N");
    EXPECT_EQ(read.cell(1, 4), nullptr);  // a null number writes nothing
}

TEST_F(KindsExport, TheFormattedExportRoundsNumbersToTheirDigits) {
    // Two digits for QTY of cdsKinds; the formatted export rounds 3.14159 to 3.14 and keeps it a
    // number, while the text export writes the same column as text.
    dm.SetDigitFields(2, "cdsKinds:QTY");
    addRow("1", 46000, 1, true);
    // addRow has already posted the row without QTY, so the row is edited again to set it.
    kinds.edit();
    kinds.fieldByName("QTY").setAsFloat(3.14159);
    kinds.post();
    ASSERT_TRUE(dm.ExportToExcelFormatted(kinds, form.get(), true));
    XlsReadBack read = readXls(nativePath(dm.lastExportFile()));
    ASSERT_TRUE(read.sound()) << problems(read);
    ASSERT_NE(read.cell(1, 4), nullptr);
    EXPECT_DOUBLE_EQ(read.cell(1, 4)->number, 3.14);
    ASSERT_TRUE(dm.ExportToExcelText(kinds, form.get(), true));
    read = readXls(nativePath(dm.lastExportFile()));
    EXPECT_EQ(read.cell(1, 4)->kind, XlsCell::Text);
}

TEST_F(KindsExport, MoreRowsThanASheetHoldsStopWithAMessageAndNoFile) {
    // Keeps the bound combo box from updating on each of the 65536 appends.
    kinds.disableControls();
    for (int n = 0; n < 65536; ++n) {
        kinds.append();
        kinds.fieldByName("BIG").setValue(Variant(static_cast<long long>(n)));
        kinds.post();
    }
    kinds.enableControls();
    EXPECT_FALSE(dm.ExportToXlsFile(kinds, form.get(), true));
    ASSERT_EQ(form->boxes.size(), 1u);
    // 65535 is one less than the 65536 rows of an .xls sheet, leaving room for the label row.
    EXPECT_NE(form->boxes[0].find("65535"), std::string::npos);
    EXPECT_TRUE(exportFolderFiles().empty());
}

}  // namespace
}  // namespace corvane::test
