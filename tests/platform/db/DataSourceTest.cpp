// Data sources and data links: what controls hear, and a control's
// pending text written to its field before the record posts.

#include <gtest/gtest.h>

#include "DbTestData.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/DataSource.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::ClientDataSet;
using db::DataSetState;
using db::dataSetStateName;
using db::DataSetTableModel;
using db::DataSource;
using db::Field;
using db::FieldDataLink;
using db::MemoryProvider;
using db::TableModelListener;

using component::TypeKind;

namespace {

// Each test has three resource rows and a field link on MB004 through the source. refreshes counts
// the link's onDataChange calls.
class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds.setName("cdsMain");
        test::openOn(cds, provider);
        source.setDataSet(&cds);
        link.setFieldName("MB004");
        link.setDataSource(&source);
        link.onDataChange = [this] { ++refreshes; };
    }
    std::shared_ptr<MemoryProvider> provider = test::resourceProvider(3);
    ClientDataSet cds;
    DataSource source;
    FieldDataLink link;
    int refreshes = 0;
};

TEST_F(DataSourceTest, EventsOfTheDataSource) {
    std::vector<std::string> seen;
    // Record-wide changes carry no field and are logged as "*". The trace is: the scroll, the
    // state change to Edit, the change to MB002, Browse after the post followed by a whole-record
    // change, then Inactive and a final whole-record change at close.
    source.OnStateChange = [&](DataSource& s) { seen.push_back(std::string("state ") + dataSetStateName(s.state())); };
    source.OnDataChange = [&](DataSource&, Field* f) {
        seen.push_back("data " + (f ? f->fieldName() : std::string("*")));
    };
    cds.next();
    cds.edit();
    cds.fieldByName("MB002").setAsString("x");
    cds.post();
    cds.close();
    EXPECT_EQ(seen, (std::vector<std::string>{"data *", "state Edit", "data MB002", "state Browse", "data *",
                                              "state Inactive", "data *"}));
    // Property names resolve case-insensitively, so onDataChange finds the OnDataChange event.
    EXPECT_EQ(source.propKind("onDataChange"), TypeKind::Method);
    EXPECT_EQ(source.propKind("OnStateChange"), TypeKind::Method);
}

TEST_F(DataSourceTest, PendingTextIsWrittenBeforeThePost) {
    // R01's capacity is 1.5. Pending text puts the data set into Edit through AutoEdit but leaves
    // the field unchanged. fieldText(true) returns the pending text, and fieldText(false) the
    // stored value.
    EXPECT_EQ(link.fieldText(false), "1.5");
    link.setPendingText("12");  // typing starts editing (AutoEdit)
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(link.fieldText(true), "12");
    EXPECT_EQ(cds.fieldByName("MB004").asFloat(), 1.5);
    // The post first writes the pending 12 into the field, then saves. Afterwards the link is no
    // longer modified and one change is recorded.
    cds.post();
    EXPECT_EQ(cds.fieldByName("MB004").asFloat(), 12);
    EXPECT_FALSE(link.modified());
    EXPECT_EQ(cds.changeCount(), 1);
}

// With no current record, typing appends a record instead of editing one. The pending 12 is
// written when that record is posted.
TEST_F(DataSourceTest, TypingIntoAnEmptyDataSetAppendsARecord) {
    cds.setData(test::resourcePacket(0));
    link.setPendingText("12");
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    cds.fieldByName("MB001").setAsString("R01");
    cds.post();
    EXPECT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.fieldByName("MB004").asFloat(), 12);
}

TEST_F(DataSourceTest, RefusedPendingTextStopsThePostAndStaysPending) {
    // The validator refuses negative values while the post writes the pending text. The post
    // throws, the data set stays in Edit, and the text stays pending.
    cds.fieldByName("MB004").OnValidate = [](Field& f) {
        if (f.asInteger() < 0) throw EAbort();
    };
    link.setPendingText("-3");
    EXPECT_THROW(cds.post(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_TRUE(link.modified());
    EXPECT_EQ(link.pendingText(), "-3");
    // Text that cannot be converted fails at updateRecord with EConvertError.
    link.setPendingText("abc");
    EXPECT_THROW(link.updateRecord(), EConvertError);
    link.setPendingText("3");
    // updateRecord writes the pending 3 at once. cancel then restores 1.5 and clears the pending
    // state.
    link.updateRecord();  // leaving the control
    EXPECT_EQ(cds.fieldByName("MB004").asFloat(), 3);
    cds.cancel();
    EXPECT_EQ(cds.fieldByName("MB004").asFloat(), 1.5);
    EXPECT_FALSE(link.modified());
}

TEST_F(DataSourceTest, LinksHearScrollsAndLetGoWhenDestroyed) {
    int before = refreshes;
    // The scroll reaches R02, whose capacity is 3.
    cds.next();
    EXPECT_GT(refreshes, before);
    EXPECT_EQ(link.fieldText(false), "3");
    {
        // A link joins the source's list when it is given the source, and leaves the list when
        // destroyed.
        FieldDataLink temporary;
        temporary.setDataSource(&source);
        EXPECT_EQ(source.links().size(), 2u);
    }
    EXPECT_EQ(source.links().size(), 1u);
    // With AutoEdit off, typing while browsing is refused. With the source disabled, scrolls no
    // longer reach the link.
    source.setAutoEdit(false);
    EXPECT_THROW(link.setPendingText("1"), EDatabaseError);
    source.setEnabled(false);
    before = refreshes;
    cds.next();
    EXPECT_EQ(refreshes, before);
}

// Records every notification from the table model, so tests can check that resets, row changes and
// current-row moves happened.
class Listener : public TableModelListener {
public:
    void modelReset() override { ++resets; }
    void rowsChanged(int first, int) override { changed.push_back(first); }
    void currentRowChanged(int row) override { current.push_back(row); }
    int resets = 0;
    std::vector<int> changed;
    std::vector<int> current;
};

TEST_F(DataSourceTest, TableModelShowsVisibleFieldsAndEdits) {
    DataSetTableModel model(&source);
    Listener listener;
    model.setListener(&listener);
    // Hiding FLAG leaves four visible columns, and MB004 becomes column 3. R03's capacity of 4.5
    // shows as 4.50 through the display format, which editText also uses. A row out of range gives
    // empty text.
    cds.fieldByName("FLAG").setVisible(false);
    cds.fieldByName("MB004").setDisplayFormat("#,##0.00");
    cds.fieldByName("MB002").setDisplayLabel("资源名称");
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(test::utf8(model.headerText(1)), test::utf8("资源名称"));
    // The width of column 0 is MB001's size of 10.
    EXPECT_EQ(model.columnWidth(0), 10);
    EXPECT_EQ(model.displayText(2, 3), "4.50");
    EXPECT_EQ(model.editText(2, 3), "4.50");  // no edit format: the display format
    EXPECT_EQ(model.displayText(9, 0), "");
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_GT(listener.resets, 0);

    // Model rows count from 0 while recNo counts from 1, so row 2 is recNo 3.
    model.setCurrentRow(2);
    EXPECT_EQ(cds.recNo(), 3);
    EXPECT_EQ(listener.current.back(), 2);
    // Writing a cell moves the data set to that row and starts Edit. The new value then shows
    // formatted as 7.00.
    model.setText(1, 3, "7");
    EXPECT_EQ(cds.recNo(), 2);
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(model.displayText(1, 3), "7.00");
    EXPECT_FALSE(listener.changed.empty());
    EXPECT_THROW(model.setText(1, 3, "x"), EConvertError);
    cds.post();
    // Read-only is reported per column: making MB001 read-only affects column 0 only.
    cds.fieldByName("MB001").setReadOnly(true);
    EXPECT_TRUE(model.readOnly(0));
    EXPECT_FALSE(model.readOnly(1));
    cds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace corvane
