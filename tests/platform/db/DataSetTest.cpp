// The data-set state machine, navigation, events, bookmarks, persistent,
// calculated and lookup fields.

#include <gtest/gtest.h>

#include "DbTestData.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::Bookmark;
using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;
using db::FieldKind;
using db::MemoryProvider;

using component::MethodRef;
using component::PropInfo;
using component::TypeKind;

namespace {

// Each test starts with cdsMain open on five provider rows, R01 to R05, in Browse state with R01
// current.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds.setName("cdsMain");
        test::openOn(cds, provider);
    }
    // Records every published data-set event by its name.
    void recordEvents() {
        // Every method-typed published property except OnReconcileError gets a handler that logs
        // the event's name. The ASSERT requires setMethodProp to accept a void(DataSet&) handler
        // for each of them.
        for (const PropInfo* prop : cds.classInfo().allProps()) {
            if (prop->kind != TypeKind::Method || prop->name == "OnReconcileError") continue;
            const std::string name = prop->name;
            ASSERT_TRUE(cds.setMethodProp(
                name, MethodRef::of<void(DataSet&)>([this, name](DataSet&) { log.push_back(name); })));
        }
    }
    // Reads MB001 of each record by its 0-based position through withRecordAt, giving the keys in
    // the data set's current record order.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (int i = 0; i < cds.recordCount(); ++i)
            out.push_back(cds.withRecordAt(i, [&] { return cds.fieldByName("MB001").asString(); }));
        return out;
    }
    // Five rows give keys R01 to R05 and capacities 1.5 to 7.5.
    std::shared_ptr<MemoryProvider> provider = test::resourceProvider(5);
    ClientDataSet cds;
    std::vector<std::string> log;
};

// The steps run in order on one data set, and each step checks the state, record count and current
// key left by the step before. An unposted insert already counts, so the count is 6. A cancel
// returns to R02, where the insert began. The appended R09 posts at the end, and deleting it
// leaves R05, the new last record, current.
TEST_F(DataSetTest, StateMachine) {
    struct Step {
        const char* op;
        DataSetState state;
        int count;
        const char* current;
    } steps[] = {
        {"edit", DataSetState::Edit, 5, "R01"},     {"cancel", DataSetState::Browse, 5, "R01"},
        {"next", DataSetState::Browse, 5, "R02"},   {"insert", DataSetState::Insert, 6, ""},
        {"cancel", DataSetState::Browse, 5, "R02"}, {"append", DataSetState::Insert, 6, "R09"},
        {"post", DataSetState::Browse, 6, "R09"},   {"delete", DataSetState::Browse, 5, "R05"},
        {"close", DataSetState::Inactive, 0, ""},   {"open", DataSetState::Browse, 5, "R01"},
    };
    for (const Step& step : steps) {
        std::string op = step.op;
        if (op == "edit") cds.edit();
        else if (op == "cancel") cds.cancel();
        else if (op == "next") cds.next();
        else if (op == "insert") cds.insert();
        else if (op == "append") cds.append(), cds.fieldByName("MB001").setAsString("R09");
        else if (op == "post") cds.post();
        else if (op == "delete") cds.deleteRecord();
        else if (op == "close") cds.close();
        else if (op == "open") cds.open();
        // The trace is added after the operation, so a failed expectation names the operation that
        // just ran.
        SCOPED_TRACE(op);
        EXPECT_EQ(cds.state(), step.state);
        EXPECT_EQ(cds.recordCount(), step.count);
        // The key is read only while active, because a closed data set has no current record.
        if (cds.active()) {
            EXPECT_EQ(cds.fieldByName("MB001").asString(), step.current);
        }
    }
}

// Starting on R02, a cancelled edit must bring back its original name. An insert then places R00
// before R02, so R00 becomes record 2.
TEST_F(DataSetTest, EditThenCancelRestoresAndInsertGoesBeforeTheCurrentRecord) {
    cds.next();
    cds.edit();
    cds.fieldByName("MB002").setAsString("changed");
    cds.cancel();
    EXPECT_EQ(test::utf8(cds.fieldByName("MB002").asString()), test::utf8("资源2"));
    cds.insert();
    cds.fieldByName("MB001").setAsString("R00");
    cds.post();
    EXPECT_EQ(keys(), (std::vector<std::string>{"R01", "R00", "R02", "R03", "R04", "R05"}));
    EXPECT_EQ(cds.recNo(), 2);
}

TEST_F(DataSetTest, NavigationEdges) {
    EXPECT_TRUE(cds.bof());
    EXPECT_FALSE(cds.eof());
    // moveBy returns how many records it actually moved, which is 0 from the first record.
    EXPECT_EQ(cds.moveBy(-1), 0);
    cds.last();
    // eof turns true when last() is called, with no extra move past the final record.
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.recNo(), 5);
    cds.next();  // already at the end
    EXPECT_EQ(cds.recNo(), 5);
    cds.prior();
    EXPECT_FALSE(cds.eof());
    EXPECT_FALSE(cds.bof());
    EXPECT_EQ(cds.recNo(), 4);
    cds.first();
    EXPECT_TRUE(cds.bof());
    cds.setRecNo(3);
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R03");
    // From R03 only two records lie ahead, so a request for 10 moves 2 and sets eof.
    EXPECT_EQ(cds.moveBy(10), 2);
    EXPECT_TRUE(cds.eof());

    // After an empty packet, bof and eof are both true and recNo is 0.
    cds.setData(test::resourcePacket(0));
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_TRUE(cds.bof() && cds.eof());
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_THROW(cds.deleteRecord(), EDatabaseError);
    try {
        cds.edit();  // no record to edit
        ADD_FAILURE() << "Edit on an empty data set went on";
    } catch (const EDatabaseError& e) {
        // The message starts with the data set's name, and the failed edit leaves the state at
        // Browse.
        EXPECT_STREQ(e.what(), "cdsMain: Cannot edit: the dataset has no current record");
    }
    EXPECT_EQ(cds.state(), DataSetState::Browse);
}

// The log is cleared before each case, and each case is checked for its exact order of events. The
// edit changes a field, so the following post has something to save. An insert scrolls around
// OnNewRecord, a delete scrolls to the record that follows, and open ends with AfterScroll while
// close does not.
TEST_F(DataSetTest, EventsRunInOrder) {
    recordEvents();
    struct Case {
        const char* op;
        std::vector<std::string> events;
    } cases[] = {
        {"edit", {"BeforeEdit", "AfterEdit"}},
        {"post", {"BeforePost", "AfterPost"}},
        {"next", {"BeforeScroll", "AfterScroll"}},
        {"insert", {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"cancel", {"BeforeCancel", "AfterCancel"}},
        {"delete", {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"close", {"BeforeClose", "AfterClose"}},
        {"open", {"BeforeOpen", "AfterOpen", "AfterScroll"}},
    };
    for (const auto& c : cases) {
        log.clear();
        std::string op = c.op;
        if (op == "edit") cds.edit(), cds.fieldByName("MB002").setAsString("x");
        else if (op == "post") cds.post();
        else if (op == "next") cds.next();
        else if (op == "insert") cds.insert();
        else if (op == "cancel") cds.cancel();
        else if (op == "delete") cds.deleteRecord();
        else if (op == "close") cds.close();
        else if (op == "open") cds.open();
        EXPECT_EQ(log, c.events) << op;
    }
}

TEST_F(DataSetTest, SilentAbortFromBeforePostCancelsThePostOnly) {
    bool refuse = true;
    int afterPost = 0;
    // EAbort from BeforePost must reach the caller and leave the data set in Edit with the typed
    // value still modified. AfterPost does not run and changeCount stays 0. Once refuse is
    // cleared, the same post succeeds and records one change.
    cds.BeforePost = [&](DataSet&) {
        if (refuse) throw EAbort();
    };
    cds.AfterPost = [&](DataSet&) { ++afterPost; };
    cds.edit();
    cds.fieldByName("MB002").setAsString("new");
    EXPECT_THROW(cds.post(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(cds.fieldByName("MB002").asString(), "new");
    EXPECT_TRUE(cds.modified());
    EXPECT_EQ(afterPost, 0);
    EXPECT_EQ(cds.changeCount(), 0);
    refuse = false;
    cds.post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(cds.changeCount(), 1);
}

// Values set by OnNewRecord do not mark the record modified. Moving away therefore drops the
// appended record, and the count stays at 5.
TEST_F(DataSetTest, NewRecordDefaultsLeaveTheRecordUnmodified) {
    cds.OnNewRecord = [](DataSet& ds) {
        ds.fieldByName("MB004").setAsString("0");
        ds.fieldByName("FLAG").setAsInteger(-1);
    };
    cds.append();
    EXPECT_FALSE(cds.modified());
    EXPECT_EQ(cds.fieldByName("FLAG").asInteger(), -1);
    cds.next();  // leaving an unmodified insert drops it
    EXPECT_EQ(cds.recordCount(), 5);

    // EAbort thrown from OnNewRecord undoes the insert itself, leaving Browse and five records.
    cds.OnNewRecord = [](DataSet&) { throw EAbort(); };
    EXPECT_THROW(cds.insert(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.recordCount(), 5);
}

TEST_F(DataSetTest, RequiredFieldsMustHaveAValueAtPost) {
    // The post error must name the field by its display label rather than MB003. The data set
    // stays in Insert, so the value can be filled in and the post retried.
    Field& factory = cds.fieldByName("MB003");
    factory.setRequired(true);
    factory.setDisplayLabel("工厂");
    cds.append();
    cds.fieldByName("MB001").setAsString("R10");
    try {
        cds.post();
        FAIL() << "posted without a factory";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("工厂"), std::string::npos);
    }
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    factory.setAsString("F1");
    cds.post();
    EXPECT_EQ(cds.recordCount(), 6);
}

// A bookmark on R03 must still find R03 after a record is inserted before it and after the index
// changes to MB002. Deleting R03 makes the bookmark invalid, and gotoBookmark then throws.
TEST_F(DataSetTest, BookmarksFollowTheirRecord) {
    cds.setRecNo(3);
    Bookmark mark = cds.bookmark();
    cds.first();
    cds.insert();
    cds.fieldByName("MB001").setAsString("R00");
    cds.post();
    cds.setIndexFieldNames("MB002");
    cds.gotoBookmark(mark);
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R03");
    EXPECT_TRUE(cds.bookmarkValid(mark));
    cds.deleteRecord();
    EXPECT_FALSE(cds.bookmarkValid(mark));
    EXPECT_THROW(cds.gotoBookmark(mark), EDatabaseError);
}

TEST_F(DataSetTest, PersistentFieldsBindByName) {
    ClientDataSet typed("cdsMain");
    // Fields added before setData are persistent and bind to packet columns case-insensitively, so
    // mb002 takes MB002. They keep the order they were added in and survive close.
    Field& name = typed.addField("mb002", FieldType::String, 20);
    typed.addField("MB001", FieldType::String, 10);
    typed.addField("MB003", FieldType::String, 6);
    typed.addField("MB004", FieldType::Float);
    typed.addField("FLAG", FieldType::Float);
    name.setDisplayLabel("资源名称");
    typed.setData(test::resourcePacket(2));
    EXPECT_EQ(typed.field(0).fieldName(), "mb002");  // fields keep their own order
    EXPECT_EQ(test::utf8(name.asString()), test::utf8("资源1"));
    EXPECT_EQ(&typed.fieldByName("MB002"), &name);
    typed.close();
    EXPECT_EQ(typed.fieldCount(), 5);  // persistent fields outlive the close

    // Defining only MB001 leaves packet columns such as MB002 without a field. Opening fails with
    // an error that names the column, and the data set stays inactive.
    ClientDataSet missing("cdsMain");
    missing.addField("MB001", FieldType::String, 10);
    try {
        missing.setData(test::resourcePacket(1));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("MB002"), std::string::npos);
    }
    EXPECT_FALSE(missing.active());

    // A persistent field that has no packet column also makes setData throw.
    ClientDataSet extra("cdsMain");
    for (const ColumnDef& c : test::resourceColumns()) extra.addField(c.name, c.type, c.size);
    extra.addField("MB009", FieldType::String, 4);
    EXPECT_THROW(extra.setData(test::resourcePacket(1)), EDatabaseError);

    // Without addField, setData creates one field per packet column, and close removes them all.
    ClientDataSet dynamicFields("cdsMain");
    dynamicFields.setData(test::resourcePacket(1));
    EXPECT_EQ(dynamicFields.fieldCount(), 5);
    dynamicFields.close();
    EXPECT_EQ(dynamicFields.fieldCount(), 0);
}

TEST_F(DataSetTest, CalculatedAndLookupFields) {
    ClientDataSet factories("cdsFactory");
    // A lookup table keyed on MA001 maps factory codes to names.
    factories.setData(
        DataPacket{{ColumnDef{"MA001", FieldType::String, 6, 0, 0, cfKey, {}},
                    ColumnDef{"MA002", FieldType::String, 20, 0, 0, 0, {}}},
                   {{Variant(u"F1"), Variant(test::wide("一厂"))}, {Variant(u"F2"), Variant(test::wide("二厂"))}},
                   true});
    ClientDataSet main("cdsMain");
    for (const ColumnDef& c : test::resourceColumns()) main.addField(c.name, c.type, c.size);
    Field& twice = main.addField("TWICE", FieldType::Float, 0, FieldKind::Calculated);
    Field& factoryName = main.addField("MB003C", FieldType::String, 20, FieldKind::Lookup);
    factoryName.setLookupDataSet(&factories);
    factoryName.setKeyFields("MB003");
    factoryName.setLookupKeyFields("MA001");
    factoryName.setLookupResultField("MA002");
    // OnCalcFields runs in CalcFields state and sets TWICE to MB004 * 2. R01 holds 1.5, which
    // gives 3. R01 has factory F1, which looks up 一厂, and R02 has F2.
    main.OnCalcFields = [](DataSet& ds) {
        EXPECT_EQ(ds.state(), DataSetState::CalcFields);
        ds.fieldByName("TWICE").setAsFloat(ds.fieldByName("MB004").asFloat() * 2);
    };
    main.setData(test::resourcePacket(3));
    EXPECT_EQ(twice.asFloat(), 3);
    EXPECT_EQ(test::utf8(factoryName.asString()), test::utf8("一厂"));
    main.next();
    EXPECT_EQ(test::utf8(factoryName.asString()), test::utf8("二厂"));
    // While editing, each field write recalculates straight away: MB004 = 10 gives 20, and MB003 =
    // F1 switches the lookup to 一厂.
    main.edit();
    main.fieldByName("MB004").setAsFloat(10);
    main.fieldByName("MB003").setAsString("F1");
    EXPECT_EQ(twice.asFloat(), 20);
    EXPECT_EQ(test::utf8(factoryName.asString()), test::utf8("一厂"));
    EXPECT_THROW(twice.setAsFloat(1), EDatabaseError);  // only OnCalcFields writes it
    main.post();
    // After the post, record 0 (R01) still calculates to 3, so the edited values belong only to
    // R02.
    EXPECT_EQ(main.withRecordAt(0, [&] { return twice.asFloat(); }), 3);
}

// disableControls nests. After two disables and two scrolls, one enable still leaves controls
// disabled and nothing is sent. The second enable sends a single change for both scrolls, an
// unmatched third enable does nothing, and the next scroll notifies at once.
TEST_F(DataSetTest, DisableControlsNestsAndSendsOneChange) {
    DataSource source;
    int changes = 0;
    source.OnDataChange = [&](DataSource&, Field*) { ++changes; };
    source.setDataSet(&cds);
    cds.disableControls();
    cds.disableControls();
    cds.next();
    cds.next();
    cds.enableControls();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(cds.controlsDisabled());
    cds.enableControls();
    EXPECT_EQ(changes, 1);
    cds.enableControls();  // unbalanced: ignored
    cds.next();
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace corvane
