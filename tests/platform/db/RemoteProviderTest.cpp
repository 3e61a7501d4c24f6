// Client data sets against the real application server over loopback
// TCP: packets and fetching on demand, texts and joined columns as the
// server sends them. Saving and reconciling run in SavingTest against
// every provider.

#include <gtest/gtest.h>

#include "ServerBackend.h"
#include "platform/core/CodePage.h"
#include "platform/db/ClientDataSet.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::ClientDataSet;

namespace {

Variant request(std::string_view where, std::string_view orderBy) {
    return Variant::arrayOf({Variant(codePageToUtf16(where)), Variant(std::string(orderBy))});
}

class RemoteProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<test::ServerBackend>(); }
    static void TearDownTestSuite() { server_.reset(); }

    // cdsMain on pvdMain of a fresh session, opened with the request.
    void open(ClientDataSet& cds, std::string_view where, int packetRecords = 20) {
        cds.setName("cdsMain");
        server_->connect(cds);
        cds.setPacketRecords(packetRecords);
        cds.dataRequest(request(where, "MB001"));
        cds.open();
    }

    static std::unique_ptr<test::ServerBackend> server_;
};

std::unique_ptr<test::ServerBackend> RemoteProviderTest::server_;

TEST_F(RemoteProviderTest, OpensInPacketsAndFetchesOnDemand) {
    ClientDataSet all;
    open(all, "", -1);
    int total = all.recordCount();
    ASSERT_GT(total, 40);

    ClientDataSet cds;
    cds.setFetchOnDemand(false);
    open(cds, "");
    EXPECT_EQ(cds.recordCount(), 20);
    EXPECT_TRUE(cds.moreToFetch());
    EXPECT_EQ(cds.getNextPacket(), 20);
    cds.setFetchOnDemand(true);
    cds.last();
    EXPECT_EQ(cds.recordCount(), total);
    EXPECT_FALSE(cds.moreToFetch());

    // Texts arrive as GBK; the joined factory name is there but read-only.
    ASSERT_TRUE(cds.locate("MB003", Variant("F01")));
    EXPECT_EQ(test::utf8(cds.fieldByName("MB003C").asString()), test::utf8("第一工厂"));
    EXPECT_NE(cds.fieldByName("MB002").asString().find("号"), std::string::npos);
    EXPECT_EQ(cds.fieldByName("FLAG").dataType(), FieldType::Float);

    ClientDataSet none;
    open(none, "1=2");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_GT(none.fieldCount(), 30);
}

TEST_F(RemoteProviderTest, AnAddedRowComesBackWithItsJoinedColumns) {
    ClientDataSet cds;
    open(cds, "1=2");
    test::appendResource(cds, "RE2E1", "新资源", "F02");
    ASSERT_EQ(cds.applyUpdates(0), 0);

    ClientDataSet added;
    open(added, "MPSMB.MB001='RE2E1'");
    ASSERT_EQ(added.recordCount(), 1);
    EXPECT_EQ(test::utf8(added.fieldByName("MB003C").asString()), test::utf8("第二工厂"));
    added.deleteRecord();
    EXPECT_EQ(added.applyUpdates(0), 0);
}

}  // namespace
}  // namespace corvane
