// Records leave a client data set in many ways (revert, cancel, a
// reconcile answer, merge, delete, a master's change); none may leave a
// view, cursor, bookmark or index naming it, and the cursor lands where
// the rules say. The model test covers the sequences at large; these are
// the cases it cannot reach (nested rows, indexes, bookmarks, handlers).

#include <gtest/gtest.h>

#include "DbTestData.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::Bookmark;
using db::ClientDataSet;
using db::EReconcileError;
using db::ixDescending;
using db::MemoryProvider;
using db::ReconcileAction;

namespace {

class RecordLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { cds.setName("cdsMain"); }
    std::string key() { return cds.fieldByName("MB001").asString(); }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (int i = 0; i < cds.recordCount(); ++i) out.push_back(cds.withRecordAt(i, [&] { return key(); }));
        return out;
    }
    void appendKey(const std::string& k) {
        cds.append();
        cds.fieldByName("MB001").setAsString(k);
        cds.post();
    }

    std::shared_ptr<MemoryProvider> provider = test::resourceProvider(45);
    ClientDataSet cds;
};

TEST_F(RecordLifetimeTest, NestedRowsTakenBackByTheMasterLeaveTheDetailWhole) {
    ClientDataSet master("cdsMain");
    ClientDataSet detail("cdsBody1");
    master.setData(test::nestedPacket());
    detail.setDataSetField(&master.fieldByName("DETAIL"));
    detail.open();
    master.last();
    detail.append();
    detail.fieldByName("LINE").setAsInteger(4);
    detail.post();
    ASSERT_EQ(detail.recordCount(), 4);
    master.cancelUpdates();  // the new line goes while the detail shows it
    EXPECT_EQ(detail.recordCount(), 3);
    EXPECT_EQ(detail.recNo(), 1);
    detail.last();
    EXPECT_EQ(detail.fieldByName("TEXT").asString(), "line3");
    EXPECT_EQ(master.changeCount(), 0);
}

TEST_F(RecordLifetimeTest, PacketsArrivingUnderAnIndexKeepTheCursorOnItsRecord) {
    test::openOn(cds, provider, 20);
    cds.addIndex("byCapacityDesc", "MB004", ixDescending);
    cds.setIndexName("byCapacityDesc");
    cds.first();
    ASSERT_EQ(key(), "R20");
    EXPECT_EQ(cds.getNextPacket(), 20);  // R21..R40 come before R20
    EXPECT_EQ(key(), "R20");
    EXPECT_EQ(cds.recNo(), 21);
    EXPECT_FALSE(cds.bof());
    cds.next();  // past R01 the last packet comes, again before the cursor
    EXPECT_EQ(key(), "R19");
    cds.last();
    EXPECT_EQ(key(), "R01");
    EXPECT_EQ(cds.recNo(), 45);
}

TEST_F(RecordLifetimeTest, BookmarksFollowTheirRecordOutAndBackIn) {
    test::openOn(cds, provider);
    appendKey("R99");
    Bookmark inserted = cds.bookmark();
    cds.revertRecord();
    EXPECT_FALSE(cds.bookmarkValid(inserted));
    EXPECT_THROW(cds.gotoBookmark(inserted), EDatabaseError);

    cds.setRecNo(7);
    Bookmark deleted = cds.bookmark();
    cds.deleteRecord();
    EXPECT_FALSE(cds.bookmarkValid(deleted));  // hidden until the deletion is applied or taken back
    cds.first();
    cds.cancelUpdates();
    ASSERT_TRUE(cds.bookmarkValid(deleted));
    cds.gotoBookmark(deleted);
    EXPECT_EQ(key(), "R07");
    EXPECT_EQ(cds.recNo(), 7);
}

TEST_F(RecordLifetimeTest, LocateSeesTheValuesARevertBringsBack) {
    test::openOn(cds, provider);
    ASSERT_TRUE(cds.locate("MB002", Variant("资源5")));  // builds the index on MB002
    cds.edit();
    cds.fieldByName("MB002").setAsString("改名");
    cds.post();
    cds.first();
    EXPECT_TRUE(cds.locate("MB002", Variant("改名")));
    cds.revertRecord();
    EXPECT_FALSE(cds.locate("MB002", Variant("改名")));
    EXPECT_TRUE(cds.locate("MB002", Variant("资源5")));
    EXPECT_EQ(key(), "R05");

    appendKey("R99");
    cds.first();
    EXPECT_TRUE(cds.locate("MB001", Variant("R99")));
    cds.cancelUpdates();
    EXPECT_FALSE(cds.locate("MB001", Variant("R99")));
    EXPECT_EQ(cds.lookup("MB001", Variant("R99"), "MB002"), Variant::null());
}

TEST_F(RecordLifetimeTest, AReconcileHandlerMayCloseTheDataSet) {
    test::openOn(cds, provider);
    appendKey("R01");  // the key is taken
    int asked = 0;
    cds.OnReconcileError = [&](ClientDataSet& ds, const EReconcileError&, UpdateKind, ReconcileAction&) {
        ++asked;
        ds.close();
    };
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(cds.active());
    EXPECT_EQ(cds.recNo(), 0);
}

TEST_F(RecordLifetimeTest, TakingChangesBackKeepsAppliedInsertsWhereTheyStand) {
    test::openOn(cds, provider, 10);
    cds.insert();  // before R01
    cds.fieldByName("MB001").setAsString("R00");
    cds.post();
    ASSERT_EQ(cds.applyUpdates(0), 0);
    cds.getNextPacket();
    cds.setRecNo(15);
    cds.deleteRecord();
    cds.cancelUpdates();
    std::vector<std::string> held = keys();
    ASSERT_EQ(held.size(), 21u);
    EXPECT_EQ(held[0], "R00");
    EXPECT_EQ(held[1], "R01");
    EXPECT_EQ(held[14], "R14");  // the deleted record back in its place
    EXPECT_EQ(key(), "R15");     // the cursor stays on the record that took it
    EXPECT_EQ(cds.recNo(), 16);
}

TEST_F(RecordLifetimeTest, BofAndEofHoldOnlyWhileTheCursorIsAtTheirEdge) {
    test::openOn(cds, provider, 10);
    cds.last();  // every packet fetched
    ASSERT_TRUE(cds.eof());
    cds.deleteRecord();  // the new last record takes its place
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.recNo(), cds.recordCount());
    cds.first();
    cds.deleteRecord();
    EXPECT_TRUE(cds.bof());
    EXPECT_EQ(key(), "R02");
    cds.setIndexFieldNames("MB004");
    cds.edit();
    cds.fieldByName("MB004").setAsFloat(1000);  // moves to the end when posted
    cds.post();
    EXPECT_FALSE(cds.bof());
    EXPECT_FALSE(cds.eof());  // no move reached the end
    EXPECT_EQ(cds.recNo(), cds.recordCount());
    cds.cancelUpdates();
    EXPECT_EQ(key(), "R02");
    EXPECT_EQ(cds.recNo(), 2);  // R01 is back before it
    while (!cds.isEmpty()) cds.deleteRecord();
    EXPECT_TRUE(cds.bof() && cds.eof());
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_THROW(cds.edit(), EDatabaseError);
}

}  // namespace
}  // namespace corvane
