// The real appserver on a free loopback port with a fresh database, driven
// through the TCP proxy the module uses: login, login data, every
// provider, apply with reconcile and conflict, the gateway services and
// the dialect translation.

#include <gtest/gtest.h>

#include <algorithm>

#include "appserver/Schema.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/com/RemoteServerObjects.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;

namespace {

class AppServerE2E : public ::testing::Test {
protected:
    // Every test gets its own server process on a new database file in a fresh temporary
    // directory.
    void SetUp() override { server = std::make_unique<test::ServerProcess>((dir / "e2e.db").string()); }
    DispatchRef create(const std::string& progId, const std::string& user = "DS") {
        // Each user has its own endpoint; DS is used unless a test names another.
        return createRemoteObject(server->endpoint(user), progId);
    }
    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

}  // namespace

TEST_F(AppServerE2E, LoginDataProvidersAndApplyOverTcp) {
    // GUEST's login answers 5 where DS's answers 0.
    EXPECT_EQ(test::login(*create("CopIS01S.Class1", "GUEST"), u"GUEST"), 5);
    DispatchRef app = create("CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    // SvrData returns the login data as CRLF-separated lines.
    std::string lines = utf16ToUtf8(app->call("SvrData", {}).toWide());
    EXPECT_NE(lines.find("M11_TABLE=MPSMB\r\n"), std::string::npos);
    EXPECT_NE(lines.find("POWER_DATA=,Y,N,"), std::string::npos);
    // WHATIS TODAY answers a 17-character text.
    EXPECT_EQ(app->call("WHATIS", {Variant(u"TODAY")}).toWide().size(), 17u);

    // pvdMain: first packet, then the rest on demand.
    int recs = 0;
    DataPacket first = test::open(*app, u"pvdMain", u"", u"MB001");
    // The opening packet holds 20 of the 300 resources; fetching -1 brings the other 280 in a
    // packet flagged as the end, and GetRecCount reports 20 + 280.
    EXPECT_EQ(first.rows.size(), 20u);
    DataPacket rest = test::fetch(*app, u"pvdMain", -1, false, &recs);
    EXPECT_EQ(recs, 280);
    EXPECT_TRUE(rest.endOfData);
    EXPECT_EQ(app->call("GetRecCount", {}), Variant(300LL));

    // Apply, then a conflicting apply from a second client.
    DispatchRef other = create("COPIS01S.CLASS1");
    ASSERT_EQ(test::login(*other), 0);
    DataPacket mine = test::open(*app, u"pvdMain", u"MPSMB.MB001='R005'", u"");
    DataPacket theirs = test::open(*other, u"pvdMain", u"MPSMB.MB001='R005'", u"");
    const auto& c = mine.columns;
    // The other client saves first, so the first client's change, built on the old original, is
    // refused with one error of code 1, also counted through the out argument.
    ASSERT_EQ(test::apply(*other, Delta{c, {test::modifyRow(c, theirs.rows[0], {{"MB002", Variant(u"\u4ed6\u4eba")}})}})
                  .errorCount,
              0);
    int errors = 0;
    ApplyResult conflict =
        test::apply(*app, Delta{c, {test::modifyRow(c, mine.rows[0], {{"MB002", Variant(u"mine")}})}}, 0, &errors);
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(conflict.errors.size(), 1u);
    EXPECT_EQ(conflict.errors[0].errorCode, 1);
    // Re-reading gives the stored row, which then applies cleanly.
    DataPacket fresh = test::open(*app, u"pvdMain", u"MPSMB.MB001='R005'", u"");
    EXPECT_EQ(test::valueOf(c, fresh.rows[0], "MB002"), Variant(u"\u4ed6\u4eba"));
    EXPECT_EQ(
        test::apply(*app, Delta{c, {test::modifyRow(c, fresh.rows[0], {{"MB002", Variant(u"mine")}})}}).errorCount, 0);

    // pvdConSave through LoadTable/InsertConTable, pvdColor read-only.
    Variant scheme = Variant::arrayOf({Variant(u"\u65b9\u6848A"), Variant(u"DS"), Variant(u"20261211"),
                                       Variant(u"RESI01"), Variant(u"500\a"), Variant(1), Variant(false)});
    // InsertConTable answers an empty text; after LoadTable for DS and RESI01, pvdConSave shows
    // that one scheme by its name.
    EXPECT_EQ(app->call("InsertConTable", {scheme}), Variant(u""));
    app->call("LoadTable", {Variant::arrayOf({Variant(u"DS"), Variant(u"RESI01")})});
    DataPacket schemes = test::open(*app, u"pvdConSave", u"", u"");
    ASSERT_EQ(schemes.rows.size(), 1u);
    EXPECT_EQ(schemes.rows[0][0], Variant(u"\u65b9\u6848A"));
    // pvdColor opened with -1 under the factory filter is expected to return 100 rows.
    EXPECT_EQ(test::open(*app, u"pvdColor", u"MPSMB.MB003='F03'", u"", -1).rows.size(), 0u + 100u);

    // Server errors arrive as EOleError with the server's message.
    try {
        // A filter that adds a second statement is refused; the EOleError carries the server's
        // message, which mentions the separator.
        test::open(*app, u"pvdMain", u"1=1; DROP TABLE MPSMB", u"");
        FAIL() << "a second statement was accepted";
    } catch (const EOleError& e) {
        EXPECT_NE(std::string(e.what()).find("separator"), std::string::npos) << e.what();
    }
    // An unknown member and an unknown program id both raise EOleError.
    EXPECT_THROW(app->call("NoSuchMember", {}), EOleError);
    EXPECT_THROW(create("Nobody.Class1"), EOleError);
}

// All rows of a large request come in packets; the server reads each next
// packet (and on PostgreSQL the cursor its next rows) ahead while the
// client decodes. Whatever the client asks next, the rows stay in order,
// none lost or twice.
TEST_F(AppServerE2E, AllRowsOfALargeRequestComeInOrderOverTcp) {
    // Adds 20000 generated resources to the 300 the database starts with, 20300 in all.
    appserver::addGeneratedResources(*server->openDatabase(), 20000, 1000);
    DispatchRef app = create("CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    std::vector<std::u16string> numbers;
    int packets = 0;
    auto take = [&](const DataPacket& p) {
        ++packets;
        for (const RowValues& row : p.rows) numbers.push_back(test::valueOf(p.columns, row, "MB001").toWide());
        return p.endOfData;
    };
    take(test::open(*app, u"pvdMain", u"", u"MB001"));
    // After the opening packet, a fetch of -1 must not yet reach the end.
    ASSERT_FALSE(take(test::fetch(*app, u"pvdMain", -1)));
    // A fetch of 0 returns no rows; had it moved the position, the count below would come up
    // short.
    EXPECT_EQ(test::fetch(*app, u"pvdMain", 0).rows.size(), 0u);
    // Exactly five rows, which must still follow on from the rows before.
    DataPacket five = test::fetch(*app, u"pvdMain", 5);
    EXPECT_EQ(five.rows.size(), 5u);
    take(five);
    while (!take(test::fetch(*app, u"pvdMain", -1))) {}
    // The count shows none lost, the sort order shows the sequence, and no equal neighbours shows
    // none came twice; more than four packets show the rows really came in parts.
    EXPECT_EQ(numbers.size(), 20300u);
    EXPECT_GT(packets, 4);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

// A save whose rows depend on their order (a row deleted before another
// takes its key) is stored in that order on every back-end.
TEST_F(AppServerE2E, ASaveThatMovesAKeyKeepsItsRowsInOrder) {
    DispatchRef app = create("CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R005','R006')", u"MB001");
    ASSERT_EQ(p.rows.size(), 2u);
    const auto& c = p.columns;
    // R006 is deleted before R005 is renamed to R006; in the other order the rename would meet the
    // existing key.
    Delta delta{c, {test::deleteRow(p.rows[1]), test::modifyRow(c, p.rows[0], {{"MB001", Variant(u"R006")}})}};
    ApplyResult result = test::apply(*app, delta);
    EXPECT_EQ(result.errorCount, 0) << (result.errors.empty() ? "" : utf16ToUtf8(result.errors[0].message));
    DataPacket after = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R005','R006')", u"MB001");
    ASSERT_EQ(after.rows.size(), 1u);
    // One row remains: R006 with R005's name.
    EXPECT_EQ(test::valueOf(c, after.rows[0], "MB001"), Variant(u"R006"));
    EXPECT_EQ(test::valueOf(c, after.rows[0], "MB002"), test::valueOf(c, p.rows[0], "MB002"));
}

TEST_F(AppServerE2E, GatewayAndLookupServerOverTcp) {
    DispatchRef gateway = create("CorvaneGateway.Class1");
    EXPECT_EQ(gateway->call("UseProgram", {Variant(u"RESI01")}), Variant(true));
    Variant companies = Variant::arrayOf({Variant(u"DEMO"), Variant(u"DEMO")});
    // The query uses $$CMSMB and top 2, which the server translates for its back-end; two rows
    // come back, the second F02.
    Variant rows = gateway->call(
        "GETCOUNTER", {Variant(u"SimpleSql"),
                       Variant::arrayOf({Variant(u"select top 2 MB001,MB002 from $$CMSMB CMSMB order by MB001"),
                                         Variant(u"MB001,MB002"), Variant(u"DEMO"), Variant(u"N")}),
                       companies});
    ASSERT_EQ(rows.length(), 2);
    EXPECT_EQ(rows[1][0], Variant(u"F02"));
    // A DELETE sent through SimpleSQL is refused with EOleError.
    EXPECT_THROW(
        gateway->call("GETCOUNTER", {Variant(u"SimpleSQL"),
                                     Variant::arrayOf({Variant(u"DELETE FROM MPSMB"), Variant(u"")}), companies}),
        EOleError);
    // TransactionSQL takes an array of statements; this one inserts into $$ATTACH, read back below
    // through plain ATTACH.
    gateway->call(
        "GETCOUNTER",
        {Variant(u"TransactionSQL"),
         Variant::arrayOf({Variant::arrayOf({Variant(u"INSERT INTO $$ATTACH (Parent, CompanyID, KeyValues, SeqNo) "
                                                     u"VALUES ('RESI01','DEMO','R001',1)")}),
                           Variant(u"")}),
         companies});
    Variant attached = gateway->call(
        "GETCOUNTER", {Variant(u"SimpleSql"),
                       Variant::arrayOf({Variant(u" SELECT DISTINCT KeyValues FROM ATTACH WHERE Parent = 'RESI01'"),
                                         Variant(u"KeyValues")}),
                       companies});
    EXPECT_EQ(attached[0][0], Variant(u"R001"));

    // result is passed by reference; the reply's out argument is written through it, so *result
    // holds F01 afterwards.
    auto result = std::make_shared<Variant>();
    EXPECT_EQ(gateway->call("CheckValue", {Variant(u"CMSMB"), Variant(u"02"), Variant(u"DEMO"),
                                           Variant::arrayOf({Variant(u"0")}), Variant::ref(result)}),
              Variant(true));
    EXPECT_EQ((*result)[0], Variant(u"F01"));
    auto company = std::make_shared<Variant>(Variant(u"DEMO"));
    // GetSysInfo answers a two-dimensional array.
    Variant info = gateway->call("GetSysInfo", {Variant::ref(company)});
    EXPECT_EQ(info.dimCount(), 2);

    DispatchRef lookup = create("F2WindowS.Class1");
    Variant candidates = lookup->call("F2Query", {Variant(u"CMSMB"), Variant(u"01"), Variant(u"")});
    // The candidates' second element holds three entries.
    EXPECT_EQ(candidates[1].length(), 3);
}

TEST_F(AppServerE2E, RegisteredProgIdsCreateServerObjects) {
    // The registry is one shared instance, so the ids registered here are removed again at the
    // end.
    com::ProgIdRegistry& registry = com::ProgIdRegistry::instance();
    com::registerRemoteServerObjects(registry, server->endpoint());
    // Program ids resolve ignoring case, to objects on this test's server.
    DispatchRef app = com::createOleObject("copis01s.class1");
    EXPECT_EQ(test::login(*app), 0);
    DispatchRef lookup = com::createOleObject("F2WINDOWS.CLASS1");
    // GetPhrases for DS answers five phrases.
    EXPECT_EQ(lookup->call("GetPhrases", {Variant(u"DS")}).length(), 5);
    for (const char* id : {"COPIS01S.Class1", "F2WindowS.Class1", "CorvaneGateway.Class1"}) registry.unregister(id);
}
