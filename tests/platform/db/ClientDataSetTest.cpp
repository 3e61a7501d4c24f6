// Client data sets against the in-process provider: data requests,
// packets and fetching on demand, the change log, indexes, hashed Locate,
// nested and linked details. Saving and reconciling run in SavingTest
// against every provider.

#include <gtest/gtest.h>

#include "DbTestData.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReconcileCode.h"
#include "platform/db/DataSource.h"
#include "platform/db/DispatchProvider.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::EReconcileError;
using db::ixCaseInsensitive;
using db::ixDescending;
using db::MemoryProvider;
using db::ProviderDispatch;
using db::ReconcileAction;
using db::UpdateStatus;

namespace {

// Builds the two-element request the provider reads: the condition as UTF-16 through test::wide,
// then the order as a narrow string. DataRequestSelectsAndOrders shows that a bare string or a
// one-element array throws EDatabaseError.
Variant request(std::string_view where, std::string_view orderBy) {
    return Variant::arrayOf({Variant(test::wide(where)), Variant(std::string(orderBy))});
}

// Each test gets its own provider of 45 resource rows and a client data set bound to it through
// the provider name "pvdMain". The data set is not opened in SetUp, so each test can set its
// request, packets or indexes before calling open.
class ClientDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds.setName("cdsMain");
        cds.setProviderConnection(provider);
        cds.setProviderName("pvdMain");
    }
    // Reads MB001 of the current record. The tests use it to tell where the cursor stands.
    std::string key() { return cds.fieldByName("MB001").asString(); }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        // withRecordAt(i, fn) evaluates the lambda with record i as the current one. The result
        // therefore lists the keys in the order the data set currently shows them, under whatever
        // index is set.
        for (int i = 0; i < cds.recordCount(); ++i) out.push_back(cds.withRecordAt(i, [&] { return key(); }));
        return out;
    }
    // Reads the provider's stored table directly, past the client data set, so a test sees exactly
    // what applyUpdates wrote. at() throws on an index beyond the rows.
    const RowValues& serverRow(int index) {
        return provider->table("pvdMain").rows.at(static_cast<std::size_t>(index));
    }
    // Another user saves a row meanwhile: a new value, FLAG one up.
    void saveMeanwhile(int index, int column, Variant value) {
        RowValues& row = provider->table("pvdMain").rows.at(static_cast<std::size_t>(index));
        row.at(static_cast<std::size_t>(column)) = value;
        // Column 4 is FLAG, the column the change-log delta marks when FLAG is set. Bumping it
        // without going through the client is what lets the later apply find the row changed since
        // it was read.
        row.at(4) = Variant(row.at(4).toDouble() + 1);
    }

    // A default member initializer, so every fixture instance starts from the same untouched
    // 45-row table.
    std::shared_ptr<MemoryProvider> provider = test::resourceProvider(45);
    ClientDataSet cds;
};

TEST_F(ClientDataSetTest, DataRequestSelectsAndOrders) {
    struct Case {
        const char* where;
        const char* orderBy;
        int count;
        const char* first;
    } cases[] = {
        {"", "", 45, "R01"},
        {" All ", "", 45, "R01"},  // as the server reads it: no condition
        {"1=2", "MB001", 0, ""},
        {"MPSMB.MB003='F2'", "MB001 DESC", 22, "R44"},
        {"MB002='资源7'", "", 1, "R07"},  // the condition travels as UTF-16
        {"MB003='F1' and MB004=4.5", "", 1, "R03"},
    };
    // Each case closes, sets its request and reopens, so the count and first key reflect only that
    // case. The "1=2" case opens empty, and there MB001 reads as an empty string.
    for (const auto& c : cases) {
        cds.close();
        cds.dataRequest(request(c.where, c.orderBy));
        cds.open();
        SCOPED_TRACE(c.where);
        EXPECT_EQ(cds.recordCount(), c.count);
        EXPECT_EQ(key(), c.first);
    }
    // These checks run after the last case, so the field definitions come from the provider's
    // columns: MB002 is a String and MB001 has size 10.
    EXPECT_EQ(cds.fieldByName("MB002").dataType(), FieldType::String);
    EXPECT_EQ(cds.fieldByName("MB001").size(), 10);

    EXPECT_THROW(cds.dataRequest(Variant("MB001='R01'")), EDatabaseError);
    EXPECT_THROW(cds.dataRequest(Variant::arrayOf({Variant(u"")})), EDatabaseError);
    cds.close();
    // Without a provider name, open throws and the data set stays inactive instead of half-opened.
    cds.setProviderName("");
    EXPECT_THROW(cds.open(), EDatabaseError);
    EXPECT_FALSE(cds.active());
}

TEST_F(ClientDataSetTest, PacketsAndFetchOnDemand) {
    // 45 rows in packets of 20 arrive as 20, 20, then 5. After the last packet moreToFetch is
    // false, and a further getNextPacket returns 0.
    cds.setPacketRecords(20);
    cds.setFetchOnDemand(false);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 20);
    EXPECT_TRUE(cds.moreToFetch());
    // With fetch on demand off, stepping past the last loaded row only sets eof.
    cds.last();
    cds.next();
    EXPECT_EQ(cds.recordCount(), 20);  // no fetching on demand
    EXPECT_TRUE(cds.eof());

    EXPECT_EQ(cds.getNextPacket(), 20);
    EXPECT_FALSE(cds.eof());
    // recNo counts from 1: record 20 is R20, so next lands on R21, the first row of the new
    // packet.
    EXPECT_EQ(cds.recNo(), 20);  // the position stays
    cds.next();
    EXPECT_EQ(key(), "R21");
    EXPECT_EQ(cds.getNextPacket(), 5);
    EXPECT_FALSE(cds.moreToFetch());
    EXPECT_EQ(cds.getNextPacket(), 0);
    EXPECT_EQ(cds.recordCount(), 45);

    // On demand: stepping past the last fetched row fetches one packet.
    cds.close();
    cds.setFetchOnDemand(true);
    cds.open();
    // Stands on the last loaded row. The single next must cost exactly one packet, taking the
    // count from 20 to 40.
    cds.setRecNo(20);
    int served = provider->packetsServed();
    cds.next();
    EXPECT_EQ(provider->packetsServed(), served + 1);
    EXPECT_EQ(cds.recordCount(), 40);
    EXPECT_EQ(key(), "R21");
    cds.last();  // fetches the rest
    EXPECT_EQ(cds.recordCount(), 45);
    EXPECT_EQ(key(), "R45");
}

TEST_F(ClientDataSetTest, BeforeScrollMayFetchTheNextPacket) {
    cds.setPacketRecords(20);
    cds.setFetchOnDemand(false);
    // The handler runs before the move. On the last loaded record in Browse state it fetches one
    // more packet, so next finds R21 even with fetch on demand off. The cast holds because only
    // cds carries this handler.
    cds.BeforeScroll = [](DataSet& ds) {
        auto& client = static_cast<ClientDataSet&>(ds);
        if (ds.state() == DataSetState::Browse && ds.recNo() == ds.recordCount()) client.getNextPacket();
    };
    cds.open();
    cds.setRecNo(20);
    cds.next();
    EXPECT_EQ(key(), "R21");
    EXPECT_EQ(cds.recordCount(), 40);
}

TEST_F(ClientDataSetTest, ChangeLogKeepsOriginalValuesAndBuildsTheDelta) {
    cds.open();
    cds.edit();
    cds.fieldByName("MB002").setAsString("新名");
    cds.fieldByName("FLAG").setAsFloat(-1);
    // Before the post, oldValue still gives the value as fetched, not the edited one.
    EXPECT_EQ(cds.fieldByName("MB002").oldValue(), Variant("资源1"));
    cds.post();
    cds.next();
    cds.deleteRecord();
    cds.append();
    cds.fieldByName("MB001").setAsString("R99");
    cds.fieldByName("MB002").setAsString("甲");
    cds.post();
    // Three entries: the edit of R01 (both fields count as one), the delete of R02 and the insert
    // of R99.
    EXPECT_EQ(cds.changeCount(), 3);
    cds.first();
    EXPECT_EQ(cds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(cds.fieldByName("MB002").oldValue(), Variant("资源1"));

    Delta delta = cds.delta();
    // The delta lists the delete, then the modify, then the insert, which differs from the order
    // in which the changes were made.
    ASSERT_EQ(delta.rows.size(), 3u);
    EXPECT_EQ(delta.rows[0].kind, UpdateKind::Delete);
    // Delta values are UTF-16, while fields read back as narrow strings.
    EXPECT_EQ(delta.rows[0].original[0], Variant(u"R02"));
    EXPECT_EQ(delta.rows[1].kind, UpdateKind::Modify);
    EXPECT_EQ(delta.rows[1].original[1], Variant(test::wide("资源1")));
    EXPECT_EQ(delta.rows[1].current[1], Variant(test::wide("新名")));
    // One flag per column: only MB002 (index 1) and FLAG (index 4) were changed.
    EXPECT_EQ(delta.rows[1].changed, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(delta.rows[2].kind, UpdateKind::Insert);
    EXPECT_EQ(delta.rows[2].current[0], Variant(u"R99"));

    // applyUpdates returns the number of refused rows, 0 here. Applied values then become the
    // originals, as the oldValue check below shows.
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(serverRow(0)[1], Variant(test::wide("新名")));
    EXPECT_EQ(serverRow(0)[4], Variant(-1.0));
    EXPECT_EQ(serverRow(1)[0], Variant(u"R03"));  // R02 is gone
    EXPECT_EQ(provider->table("pvdMain").rows.back()[0], Variant(u"R99"));
    EXPECT_EQ(cds.fieldByName("MB002").oldValue(), Variant("新名"));
}

TEST_F(ClientDataSetTest, CancelUpdatesAndRevertRecord) {
    cds.open();
    cds.edit();
    cds.fieldByName("MB002").setAsString("x");
    cds.post();
    cds.next();
    cds.deleteRecord();
    cds.append();
    cds.fieldByName("MB001").setAsString("R99");
    cds.post();
    cds.first();
    // Reverting the first record undoes only its edit, leaving the delete and the insert, so the
    // count is 2.
    cds.revertRecord();
    EXPECT_EQ(test::utf8(cds.fieldByName("MB002").asString()), test::utf8("资源1"));
    EXPECT_EQ(cds.changeCount(), 2);
    // Undoing the whole log restores all 45 rows and drops R99.
    cds.cancelUpdates();
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.recordCount(), 45);
    EXPECT_EQ(keys()[1], "R02");  // the deleted record is back in its place
    EXPECT_TRUE(cds.locate("MB001", Variant("R02")));
    EXPECT_FALSE(cds.locate("MB001", Variant("R99")));
}

TEST_F(ClientDataSetTest, IndexesOrderTheRecords) {
    cds.dataRequest(request("MB004<0", ""));  // unsupported by the memory provider
    EXPECT_THROW(cds.open(), EDatabaseError);
    // The refused condition surfaces at open, not at dataRequest; a new request replaces it.
    cds.dataRequest(request("", ""));
    cds.open();
    // Orders by MB003, then MB001. There are 23 F1 rows, so position 23 is the first F2 row, R02.
    cds.setIndexFieldNames("MB003;MB001");
    EXPECT_EQ(keys()[0], "R01");
    EXPECT_EQ(keys()[23], "R02");  // 23 rows of F1, then F2
    // The fourth argument names the descending fields: MB004 runs high to low within each MB003
    // group.
    cds.addIndex("byCapacityDesc", "MB003;MB004", 0, "MB004");
    cds.setIndexName("byCapacityDesc");
    // An index name and index field names exclude each other: choosing the name clears the field
    // list.
    EXPECT_TRUE(cds.indexFieldNames().empty());
    EXPECT_EQ(keys()[0], "R45");
    EXPECT_EQ(keys()[23], "R44");
    // An unknown index name throws and leaves the previous index in force.
    EXPECT_THROW(cds.setIndexName("nope"), EDatabaseError);
    EXPECT_EQ(cds.indexName(), "byCapacityDesc");

    // A posted record moves to its place and stays current.
    cds.first();
    cds.edit();
    cds.fieldByName("MB004").setAsFloat(0);
    cds.post();
    EXPECT_EQ(key(), "R45");
    // R45 with MB004 set to 0 moves to the end of the 23 F1 rows and stays the current record.
    EXPECT_EQ(cds.recNo(), 23);
    cds.append();
    cds.fieldByName("MB001").setAsString("R99");
    cds.fieldByName("MB003").setAsString("F1");
    cds.fieldByName("MB004").setAsFloat(1000);
    cds.post();
    // R99 is F1 with the largest MB004, so under the descending index it posts to position 1.
    EXPECT_EQ(cds.recNo(), 1);

    // Empty field names bring back the order as fetched.
    cds.setIndexFieldNames("");
    EXPECT_EQ(keys()[0], "R01");
    cds.setIndexFieldNames("MB002");  // null first, then texts by their bytes
    EXPECT_EQ(keys()[0], "R99");
    EXPECT_EQ(keys()[1], "R01");
    EXPECT_EQ(keys()[2], "R10");
    // An unknown field throws and the previous field list stays.
    EXPECT_THROW(cds.setIndexFieldNames("NOPE"), EDatabaseError);
    EXPECT_EQ(cds.indexFieldNames(), "MB002");
}

TEST_F(ClientDataSetTest, LocateByOneOrSeveralFields) {
    cds.open();
    struct Case {
        const char* fields;
        Variant values;
        // The first flag folds case when comparing values; the second allows a partial (prefix)
        // key, as the cases below show.
        DataSet::LocateOptions options;
        const char* found;
    } cases[] = {
        {"MB001", Variant("R17"), {}, "R17"},
        {"mb001", Variant("r17"), {true, false}, "R17"},
        {"MB001", Variant("r17"), {}, nullptr},
        {"MB003;MB004", Variant::arrayOf({Variant("F2"), Variant(6.0)}), {}, "R04"},
        {"MB003;MB004", Variant::arrayOf({Variant("F2"), Variant("6")}), {}, "R04"},
        {"MB003;MB004", Variant::arrayOf({Variant("F1"), Variant(6.0)}), {}, nullptr},
        {"MB003", Variant("F2"), {}, "R02"},                // the first in the current order
        {"MB002", Variant("资源4"), {false, true}, "R04"},  // partial: 资源4 before 资源40..45
        {"MB004", Variant("abc"), {}, nullptr},             // unreadable number: nothing matches
        {"MB003", Variant::null(), {}, nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts at R01, so a failed locate can be checked by finding the cursor still
        // there.
        cds.first();
        bool found = cds.locate(c.fields, c.values, c.options);
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(found, c.found != nullptr);
        // A failed locate does not move.
        EXPECT_EQ(key(), c.found ? c.found : "R01");
    }
    // An unknown field name throws rather than returning false.
    EXPECT_THROW(cds.locate("NOPE", Variant("x")), EDatabaseError);
}

TEST_F(ClientDataSetTest, LocateFollowsChangesAfterTheIndexIsBuilt) {
    cds.open();
    // The later locates must follow the edit, the delete and the append made after this first
    // search, not answer from keys as they were.
    ASSERT_TRUE(cds.locate("MB001", Variant("R05")));
    cds.edit();
    cds.fieldByName("MB001").setAsString("X05");
    cds.post();
    EXPECT_FALSE(cds.locate("MB001", Variant("R05")));
    EXPECT_TRUE(cds.locate("MB001", Variant("X05")));
    cds.deleteRecord();
    EXPECT_FALSE(cds.locate("MB001", Variant("X05")));
    cds.append();
    cds.fieldByName("MB001").setAsString("N01");
    cds.post();
    cds.first();
    EXPECT_TRUE(cds.locate("MB001", Variant("N01")));
    // Without an index, the appended N01 is last among 45 rows: 45 less the deleted X05, plus N01.
    EXPECT_EQ(cds.recNo(), 45);
    cds.setIndexFieldNames("MB001");
    EXPECT_TRUE(cds.locate("MB001", Variant("N01")));
    // Under the MB001 index, N01 sorts before all the R keys, so it is record 1.
    EXPECT_EQ(cds.recNo(), 1);
    EXPECT_EQ(cds.lookup("MB001", Variant("R07"), "MB004"), Variant(10.5));
    // lookup gives a null Variant when no record matches.
    EXPECT_TRUE(cds.lookup("MB001", Variant("none"), "MB004").isNull());
}

TEST(NestedDataSetTest, DetailRowsGoWithTheirParent) {
    ClientDataSet master("cdsMain");
    ClientDataSet detail("cdsBody1");
    master.setData(test::nestedPacket());
    detail.setDataSetField(&master.fieldByName("DETAIL"));
    detail.open();
    // The detail shows only the nested rows of the master's current record: 2 on the first, none
    // on the second, 3 on the third.
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    master.next();
    EXPECT_EQ(detail.recordCount(), 3);
    EXPECT_EQ(detail.fieldByName("TEXT").asString(), "line1");

    detail.last();
    detail.edit();
    detail.fieldByName("TEXT").setAsString("changed");
    detail.post();
    detail.append();
    detail.fieldByName("LINE").setAsInteger(4);
    detail.post();
    EXPECT_EQ(detail.changeCount(), 2);
    // Changes to nested rows are counted in the master's change log too.
    EXPECT_EQ(master.changeCount(), 2);

    Delta delta = master.delta();
    ASSERT_EQ(delta.rows.size(), 1u);
    EXPECT_EQ(delta.rows[0].kind, UpdateKind::Modify);
    // The master's delta holds one Modify row, with only the nested column (index 1) changed.
    // current[1] carries all four nested rows and original[1] the three as fetched; rows[2][1] is
    // the TEXT of the edited third row.
    EXPECT_EQ(delta.rows[0].changed, (std::vector<bool>{false, true}));
    const Variant& rows = delta.rows[0].current[1];
    ASSERT_EQ(rows.length(), 4);
    EXPECT_EQ(rows[2][1], Variant(u"changed"));
    EXPECT_EQ(delta.rows[0].original[1].length(), 3);

    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    master.last();
    EXPECT_EQ(detail.recordCount(), 4);  // the nested rows stayed with C
    master.deleteRecord();
    EXPECT_EQ(master.delta().rows.at(0).kind, UpdateKind::Delete);
    EXPECT_EQ(master.changeCount(), 1);  // C's pending nested rows went with it
    EXPECT_EQ(detail.recordCount(), 0);  // now on B
    // Closing the master also closes its nested detail.
    master.close();
    EXPECT_FALSE(detail.active());
}

TEST(NestedDataSetTest, MasterRecordIsNeededToInsertNestedRows) {
    ClientDataSet master("cdsMain");
    DataPacket packet = test::nestedPacket();
    packet.rows.clear();
    master.setData(packet);
    ClientDataSet detail("cdsBody1");
    detail.setDataSetField(&master.fieldByName("DETAIL"));
    detail.open();
    // With no master record there is nowhere to attach a nested row, so append throws.
    EXPECT_THROW(detail.append(), EDatabaseError);
    master.append();
    master.fieldByName("ID").setAsString("N");
    // The master is only appended, not yet posted, and that is enough to take nested rows. Its
    // post then carries them inside its Insert delta: one nested row.
    detail.append();
    detail.fieldByName("LINE").setAsInteger(1);
    detail.post();
    master.post();
    EXPECT_EQ(master.delta().rows.at(0).kind, UpdateKind::Insert);
    EXPECT_EQ(master.delta().rows.at(0).current[1].length(), 1);
}

TEST(LinkedDetailTest, ShowsTheRowsOfTheMastersCurrentRecord) {
    ClientDataSet master("cdsMain");
    master.setData(test::resourcePacket(4));
    DataSource dsMain;
    dsMain.setDataSet(&master);
    ClientDataSet detail("cdsColor");
    detail.setData(
        DataPacket{{ColumnDef{"MB001", FieldType::String, 10, 0, 0, 0, {}},
                    ColumnDef{"COLOR", FieldType::Integer, 0, 0, 0, 0, {}}},
                   {{Variant(u"R01"), Variant(1)}, {Variant(u"R02"), Variant(2)}, {Variant(u"R01"), Variant(3)}},
                   true});
    detail.setMasterSource(&dsMain);
    detail.setMasterFields("MB001");
    // The detail filters on MB001 equal to the master's current MB001: R01 has two colors, R02
    // one, R03 none.
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName("COLOR").asInteger(), 2);
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    // On append the link field is filled from the master's current record, R03.
    detail.append();  // link fields come from the master
    EXPECT_EQ(detail.fieldByName("MB001").asString(), "R03");
    detail.fieldByName("COLOR").setAsInteger(9);
    detail.post();
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    master.last();
    EXPECT_EQ(detail.recordCount(), 0);
    master.prior();
    // Back on R03, the posted row now shows.
    EXPECT_EQ(detail.recordCount(), 1);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The same provider behind an object answering AS_DataRequest,
// AS_GetRecords and AS_ApplyUpdates: packets and deltas go through the
// wire encoding, as with the application server.
class EncodedPathTest : public ClientDataSetTest {
protected:
    // Replaces the base SetUp without calling it, so cds reaches the same fixture provider only
    // through ProviderDispatch, never through a direct connection.
    void SetUp() override {
        cds.setName("cdsMain");
        cds.setRemoteServer(std::make_shared<ProviderDispatch>(provider));
        cds.setProviderName("pvdMain");
    }
};

TEST_F(EncodedPathTest, PacketsChangesAndReconcileTravelEncoded) {
    cds.setPacketRecords(20);
    cds.dataRequest(request("MB003='F1'", "MB001"));
    cds.open();
    // 23 rows are F1. The first packet brings 20 and last fetches the other 3.
    EXPECT_EQ(cds.recordCount(), 20);
    EXPECT_EQ(test::utf8(cds.fieldByName("MB002").asString()), test::utf8("资源1"));
    cds.last();  // fetch on demand
    EXPECT_EQ(cds.recordCount(), 23);

    cds.first();
    cds.edit();
    cds.fieldByName("MB002").setAsString("甲乙");
    cds.post();
    cds.next();
    cds.edit();
    cds.fieldByName("MB002").setAsString("丙");
    cds.post();
    saveMeanwhile(2, 1, Variant(u"theirs"));  // R03, the second change
    std::vector<std::string> messages;
    // The handler only records the message and leaves the action as passed in; the refused change
    // is still in the log afterwards.
    cds.OnReconcileError = [&](ClientDataSet&, const EReconcileError& e, UpdateKind, ReconcileAction&) {
        messages.push_back(e.message());
    };
    // -1 lets the apply go on past refusals. R01 is stored, and R03 is refused as changed
    // meanwhile, so it comes back as one error and stays as one change.
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    // The message reaches the handler converted from UTF-16 to the code page.
    EXPECT_EQ(messages, (std::vector<std::string>{utf16ToCodePage(reconcileText(rcChangedMeanwhile))}));
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_EQ(serverRow(0)[1], Variant(test::wide("甲乙")));
    cds.close();
    cds.setProviderName("nope");
    EXPECT_THROW(cds.open(), EDatabaseError);  // the provider's error comes through
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(NestedDataSetTest, NestedRowsTravelEncodedAndComeBackApplied) {
    auto provider = std::make_shared<MemoryProvider>();
    DataPacket packet = test::nestedPacket();
    // The provider's table stores the nested packet as is, so the DETAIL column's rows travel
    // through the encoding both ways.
    provider->addProvider("pvdBody", MemoryProvider::Table{packet.columns, packet.rows});
    ClientDataSet master("cdsMain");
    master.setRemoteServer(std::make_shared<ProviderDispatch>(provider));
    master.setProviderName("pvdBody");
    master.open();
    ClientDataSet detail("cdsBody1");
    detail.setDataSetField(&master.fieldByName("DETAIL"));
    detail.open();
    master.last();
    ASSERT_EQ(detail.recordCount(), 3);
    detail.deleteRecord();  // line1: the rows as fetched keep their order
    EXPECT_EQ(master.applyUpdates(0), 0);
    EXPECT_EQ(master.changeCount(), 0);
    // The master's third row, column 1, holds the nested rows as stored: two remain, and line2 is
    // now first.
    const Variant& stored = provider->table("pvdBody").rows[2][1];
    ASSERT_EQ(stored.length(), 2);
    EXPECT_EQ(stored[0][1], Variant(u"line2"));

    master.close();
    // Reopening reads back from the provider, so the deleted nested row stays gone.
    master.open();
    master.last();
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
}

TEST(LinkedDetailTest, ForgetsAMasterSourceThatGoesAway) {
    ClientDataSet master("cdsMain");
    master.setData(test::resourcePacket(2));
    ClientDataSet detail("cdsDetail");
    detail.setData(test::resourcePacket(3));
    {
        DataSource dsMain;
        dsMain.setDataSet(&master);
        detail.setMasterSource(&dsMain);
        detail.setMasterFields("MB001");
        // Only one detail row has the MB001 of the master's current record.
        EXPECT_EQ(detail.recordCount(), 1);
    }
    // When the DataSource is destroyed at the end of the block, the detail drops the link and
    // shows all rows again.
    EXPECT_EQ(detail.masterSource(), nullptr);
    EXPECT_EQ(detail.recordCount(), 3);
    detail.setMasterFields("MB002");
    // Master fields without a master source do not filter.
    EXPECT_EQ(detail.recordCount(), 3);
}

TEST(LocateTest, CaseIsFoldedForLettersOnlyNeverInsideAChineseCharacter) {
    // "\x81\x41" and "\x81\x61" are two different double-byte characters
    // whose second bytes look like 'A' and 'a'.
    ClientDataSet cds("cdsMain");
    cds.setData(DataPacket{{ColumnDef{"T", FieldType::String, 8, 0, 0, 0, {}}},
                           {{Variant(codePageToUtf16("x\x81\x41"))}, {Variant(u"Ab")}},
                           true});
    DataSet::LocateOptions ci{true, false};
    // Folding case must not equate the two characters whose second bytes differ only as A and a
    // do.
    EXPECT_FALSE(cds.locate("T", Variant("x\x81\x61"), ci));
    // The leading single-byte letter is folded, so x and X match.
    EXPECT_TRUE(cds.locate("T", Variant("X\x81\x41"), ci));
    EXPECT_TRUE(cds.locate("T", Variant("aB"), ci));
    // A partial key that ends halfway into a double-byte character matches nothing.
    EXPECT_FALSE(cds.locate("T", Variant("X\x81"), DataSet::LocateOptions{true, true}));  // half a character
    EXPECT_TRUE(cds.locate("T", Variant("a"), DataSet::LocateOptions{true, true}));
}

TEST(MemoryProviderTest, ARowThatDoesNotFitItsColumnsIsRefusedNotRead) {
    auto provider = test::resourceProvider(2);
    // One value for a table with more columns: the provider reports rcMalformedRow, with the row's
    // key R01 as the context, instead of reading past the row.
    DeltaRow shortRow{UpdateKind::Modify, {Variant(u"R01")}, {Variant(u"R01")}, {}};
    ApplyResult result = provider->applyUpdates("pvdMain", Delta{test::resourceColumns(), {shortRow}}, -1);
    ASSERT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.errors[0].errorCode, rcMalformedRow);
    EXPECT_EQ(result.errors[0].context, u"R01");
}

TEST(IndexOrderTest, TextsNullsDirectionAndCase) {
    ClientDataSet cds("cdsMain");
    DataPacket packet;
    packet.columns = {ColumnDef{"T", FieldType::String, 4, 0, 0, 0, {}},
                      ColumnDef{"N", FieldType::Integer, 0, 0, 0, 0, {}}};
    // N numbers the rows as given: 0 is "b", 1 is "A", 2 is null, 3 is "a", 4 is "B".
    for (auto [t, n] : std::initializer_list<std::pair<const char16_t*, int>>{
             {u"b", 0}, {u"A", 1}, {nullptr, 2}, {u"a", 3}, {u"B", 4}})
        packet.rows.push_back({t ? Variant(t) : Variant::null(), Variant(n)});
    cds.setData(packet);
    cds.addIndex("desc", "T", ixDescending);
    cds.addIndex("ci", "T", ixCaseInsensitive);
    cds.addIndex("ciDesc", "T", ixCaseInsensitive | ixDescending);
    cds.addIndex("twoKeys", "N;T", 0, "N");
    auto order = [&] {
        std::string out;
        for (int i = 0; i < cds.recordCount(); ++i)
            out += std::to_string(cds.withRecordAt(i, [&] { return cds.fieldByName("N").asInteger(); }));
        return out;
    };
    struct Case {
        const char* index;
        const char* order;
    } cases[] = {{"", "21430"}, {"desc", "03412"}, {"ci", "21304"}, {"ciDesc", "04132"}, {"twoKeys", "43210"}};
    for (const auto& c : cases) {
        // An empty index name stands for the plain ascending, case-sensitive order on T, set
        // through field names instead.
        if (*c.index) cds.setIndexName(c.index);
        else cds.setIndexFieldNames("T");
        EXPECT_EQ(order(), c.order) << c.index;
    }
}

}  // namespace
}  // namespace corvane
