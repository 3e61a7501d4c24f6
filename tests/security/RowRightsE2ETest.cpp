// Rights, audit stamps and FLAG on the server, over loopback against the
// real server with clients that skip every check of the real client: a
// change is stored only with the user's right for it, with the server's
// stamps, and never over another user's change.

#include <gtest/gtest.h>

#include "appserver/db/Database.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "platform/core/ReconcileCode.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;

namespace {

// SetUp gives each test a new server and database, then hands R050 and R051 to owners other than
// DS.
class RowRights : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<test::ServerProcess>((dir / "rights.db").string());
        auto db = server->openDatabase();
        // R050 belongs to CLERK (group PMC), R051 to PLANNER (also PMC); the rest to DS (ADMIN).
        appserver::execute(*db, "UPDATE MPSMB SET CREATOR = 'CLERK', USR_GROUP = 'PMC' WHERE MB001 = 'R050'");
        appserver::execute(*db, "UPDATE MPSMB SET CREATOR = 'PLANNER', USR_GROUP = 'PMC' WHERE MB001 = 'R051'");
    }

    // A logged-in client of the user.
    DispatchRef client(const char* user) {
        DispatchRef app = createRemoteObject(server->endpoint(user), "CopIS01S.Class1");
        EXPECT_EQ(test::login(*app, utf8ToUtf16(user).c_str()), 0) << user;
        return app;
    }
    DataPacket row(Dispatch& app, const char16_t* key) {
        return test::open(app, u"pvdMain", std::u16string(u"MPSMB.MB001 = '") + key + u"'", u"");
    }
    std::vector<Variant> stored(const char* key, const char* columns) {
        auto db = server->openDatabase(true);
        auto rows = appserver::queryAll(*db, std::string("SELECT ") + columns + " FROM MPSMB WHERE MB001 = ?1",
                                        {Variant(utf8ToUtf16(key))});
        // An empty vector means the row is not stored, which is how the tests check deletes and
        // refused inserts.
        return rows.empty() ? std::vector<Variant>{} : rows[0];
    }
    // Applies one row and says how it ended: 0 stored, else the reconcile code.
    int applyOne(Dispatch& app, const std::vector<ColumnDef>& columns, DeltaRow d) {
        // The 0 allows no errors, so one refused row makes the whole delta roll back, as the
        // second test shows.
        ApplyResult r = test::apply(app, Delta{columns, {std::move(d)}}, 0);
        // Only the first error's code is returned; every call here sends a single row.
        return r.errors.empty() ? 0 : r.errors[0].errorCode;
    }

    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

}  // namespace

TEST_F(RowRights, EachChangeNeedsTheUsersRightForIt) {
    struct Case {
        const char* user;
        UpdateKind kind;
        const char16_t* key;
        int expected;  // 0 stored, else the reconcile code
    };
    const Case cases[] = {
        {"PLANNER", UpdateKind::Delete, u"R010", rcNotPermitted},  // no delete right
        {"PLANNER", UpdateKind::Modify, u"R011", 0},
        {"PLANNER", UpdateKind::Insert, u"X100", 0},
        {"VIEWER", UpdateKind::Delete, u"R012", rcNotPermitted},  // no right at all
        {"VIEWER", UpdateKind::Modify, u"R012", rcNotPermitted},
        {"VIEWER", UpdateKind::Insert, u"X101", rcNotPermitted},
        // Rights by creator: own rows only, whatever the client says the creator is.
        {"CLERK", UpdateKind::Modify, u"R050", 0},
        {"CLERK", UpdateKind::Modify, u"R013", rcNotPermitted},  // DS's, another group
        {"CLERK", UpdateKind::Modify, u"R051", rcNotPermitted},  // PLANNER's, same group: no group right
        {"CLERK", UpdateKind::Delete, u"R013", rcNotPermitted},
        {"CLERK", UpdateKind::Insert, u"X102", rcNotPermitted},  // no add right
        {"DS", UpdateKind::Delete, u"R014", 0},
    };
    for (const Case& c : cases) {
        DispatchRef app = client(c.user);
        // An insert still reads R001, only to get the columns and a row layout.
        DataPacket p = row(*app, c.kind == UpdateKind::Insert ? u"R001" : c.key);
        ASSERT_EQ(p.rows.size(), 1u);
        const auto& cols = p.columns;
        RowValues claimed = p.rows[0];
        // Each case claims that the user is the creator; the expected codes show that rights
        // follow the stored creator, not this claim.
        claimed[static_cast<std::size_t>(test::columnIndex(cols, "CREATOR"))] = Variant(utf8ToUtf16(c.user));
        DeltaRow d;
        if (c.kind == UpdateKind::Modify) d = test::modifyRow(cols, claimed, {{"MB007", Variant(u"changed")}});
        if (c.kind == UpdateKind::Delete) d = test::deleteRow(claimed);
        if (c.kind == UpdateKind::Insert)
            d = test::insertRow(cols,
                                {{"MB001", Variant(c.key)}, {"MB002", Variant(u"new")}, {"MB003", Variant(u"F01")}});
        // A failure names the user, the kind as a number and the key.
        EXPECT_EQ(applyOne(*app, cols, d), c.expected)
            << c.user << " " << static_cast<int>(c.kind) << " " << utf16ToUtf8(c.key);
    }
    // R010 is still present (PLANNER's delete refused), R012 is unchanged and still present, R014
    // is gone (DS deleted it), and X101 was never inserted.
    EXPECT_FALSE(stored("R010", "MB001").empty());
    EXPECT_FALSE(stored("R012", "MB001").empty());
    EXPECT_TRUE(stored("R014", "MB001").empty());
    EXPECT_EQ(stored("R012", "MB007")[0], Variant(u""));
    EXPECT_TRUE(stored("X101", "MB001").empty());
}

// PLANNER may modify but not delete, so the delete of R021 is refused and the change to R020 is
// rolled back with it.
TEST_F(RowRights, ARefusedRowWithNoErrorsAllowedStoresNothing) {
    DispatchRef app = client("PLANNER");
    DataPacket a = row(*app, u"R020");
    DataPacket b = row(*app, u"R021");
    const auto& cols = a.columns;
    ApplyResult r = test::apply(
        *app,
        Delta{cols, {test::modifyRow(cols, a.rows[0], {{"MB007", Variant(u"kept?")}}), test::deleteRow(b.rows[0])}}, 0);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].errorCode, rcNotPermitted);
    EXPECT_NE(utf16ToUtf8(r.errors[0].message).find("删除"), std::string::npos);  // says which right is missing
    // The refused delete makes the whole delta roll back, so R020 keeps its old MB007.
    EXPECT_TRUE(r.rolledBack);
    EXPECT_NE(stored("R020", "MB007")[0], Variant(u"kept?"));
}

TEST_F(RowRights, TheServerWritesTheStampsAndTheCounter) {
    DispatchRef app = client("PLANNER");
    DataPacket p = row(*app, u"R001");
    const auto& cols = p.columns;
    // A new row with every stamp forged.
    DeltaRow insert = test::insertRow(cols, {{"MB001", Variant(u"X200")},
                                             {"MB003", Variant(u"F01")},
                                             {"COMPANY", Variant(u"TEST")},
                                             {"CREATOR", Variant(u"DS")},
                                             {"USR_GROUP", Variant(u"ADMIN")},
                                             {"CREATE_DATE", Variant(u"19000101 00:00:00")},
                                             {"MODIFIER", Variant(u"DS")},
                                             {"MODI_DATE", Variant(u"19000101 00:00:00")},
                                             {"FLAG", Variant(500.0)}});
    // The server replaces every forged stamp: company DEMO, the signed-in user and group, a create
    // date beginning with 20, no modifier or modify date yet, and FLAG 1.
    ASSERT_EQ(applyOne(*app, cols, insert), 0);
    std::vector<Variant> s = stored("X200", "COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG");
    EXPECT_EQ(s[0], Variant(u"DEMO"));
    EXPECT_EQ(s[1], Variant(u"PLANNER"));
    EXPECT_EQ(s[2], Variant(u"PMC"));
    EXPECT_EQ(s[3].toWide().substr(0, 2), u"20");
    EXPECT_TRUE(s[4].isNull());
    EXPECT_TRUE(s[5].isNull());
    EXPECT_EQ(s[6].toDouble(), 1);

    // A change that forges the creator, the modifier and the counter.
    DataPacket fresh = row(*app, u"X200");
    DeltaRow change = test::modifyRow(cols, fresh.rows[0],
                                      {{"MB007", Variant(u"changed")},
                                       {"CREATOR", Variant(u"DS")},
                                       {"MODIFIER", Variant(u"DS")},
                                       {"FLAG", Variant(777.0)}},
                                      false);
    // The creator stays PLANNER, the modifier becomes PLANNER, and FLAG goes from 1 to 2, whatever
    // the client sent.
    ASSERT_EQ(applyOne(*app, cols, change), 0);
    s = stored("X200", "CREATOR, MODIFIER, MODI_DATE, FLAG, MB007");
    EXPECT_EQ(s[0], Variant(u"PLANNER"));
    EXPECT_EQ(s[1], Variant(u"PLANNER"));
    EXPECT_EQ(s[2].toWide().substr(0, 2), u"20");
    EXPECT_EQ(s[3].toDouble(), 2);
    EXPECT_EQ(s[4], Variant(u"changed"));
}

TEST_F(RowRights, AChangeWithoutItsOriginalFlagIsRefused) {
    DispatchRef mine = client("DS");
    DispatchRef theirs = client("PLANNER");
    DataPacket p = row(*mine, u"R030");
    const auto& cols = p.columns;
    DataPacket q = row(*theirs, u"R030");
    // PLANNER's change moves R030's FLAG past the value that DS read before it.
    ASSERT_EQ(applyOne(*theirs, cols, test::modifyRow(cols, q.rows[0], {{"MB007", Variant(u"theirs")}})), 0);
    // The delta without the FLAG column, and with FLAG's original empty.
    std::vector<ColumnDef> noFlag;
    RowValues original, current;
    // Copies every column but FLAG, keeping the values as DS read them.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].name == "FLAG") continue;
        noFlag.push_back(cols[i]);
        original.push_back(p.rows[0][i]);
        current.push_back(p.rows[0][i]);
    }
    // A Modify whose original and current rows are the same, with no column marked changed, until
    // MB002 is set below.
    DeltaRow withoutColumn{UpdateKind::Modify, original, current, std::vector<bool>(noFlag.size(), false)};
    withoutColumn.current[static_cast<std::size_t>(test::columnIndex(noFlag, "MB002"))] = Variant(u"mine");
    withoutColumn.changed[static_cast<std::size_t>(test::columnIndex(noFlag, "MB002"))] = true;
    // Without a FLAG to compare, the change must be refused, not stored over PLANNER's.
    EXPECT_NE(applyOne(*mine, noFlag, withoutColumn), 0);
    RowValues emptyFlag = p.rows[0];
    emptyFlag[static_cast<std::size_t>(test::columnIndex(cols, "FLAG"))] = Variant();
    // An empty original FLAG must be refused both for a change and for a delete.
    EXPECT_NE(applyOne(*mine, cols, test::modifyRow(cols, emptyFlag, {{"MB002", Variant(u"mine")}}, false)), 0);
    EXPECT_NE(applyOne(*mine, cols, test::deleteRow(emptyFlag)), 0);
    // PLANNER's MB007 survives and DS's MB002 never lands.
    EXPECT_EQ(stored("R030", "MB007")[0], Variant(u"theirs"));
    EXPECT_NE(stored("R030", "MB002")[0], Variant(u"mine"));
}

TEST_F(RowRights, AStaleChangeIsRefusedAfterTheCounterWrapped) {
    DispatchRef mine = client("DS");
    DispatchRef theirs = client("PLANNER");
    DataPacket stale = row(*mine, u"R031");
    const auto& cols = stale.columns;
    double flag = test::valueOf(cols, stale.rows[0], "FLAG").toDouble();
    // Another user changes the row; a thousand changes later its FLAG is
    // back where it was.
    DataPacket q = row(*theirs, u"R031");
    ASSERT_EQ(applyOne(*theirs, cols, test::modifyRow(cols, q.rows[0], {{"MB007", Variant(u"theirs")}})), 0);
    {
        auto db = server->openDatabase();
        // The FLAG is set back to the value DS read, so it matches even though another user
        // changed the row.
        appserver::execute(*db, "UPDATE MPSMB SET FLAG = ?1 WHERE MB001 = 'R031'", {Variant(flag)});
    }
    // The refusal shows that a matching FLAG alone does not let the stale change through.
    EXPECT_EQ(applyOne(*mine, cols, test::modifyRow(cols, stale.rows[0], {{"MB007", Variant(u"mine")}})),
              rcChangedMeanwhile);
    EXPECT_EQ(stored("R031", "MB007")[0], Variant(u"theirs"));
    // From 999 the counter goes on at 0.
    {
        auto db = server->openDatabase();
        // From 999, the next stored change must take FLAG to 0.
        appserver::execute(*db, "UPDATE MPSMB SET FLAG = 999 WHERE MB001 = 'R031'");
    }
    DataPacket fresh = row(*mine, u"R031");
    ASSERT_EQ(applyOne(*mine, cols, test::modifyRow(cols, fresh.rows[0], {{"MB007", Variant(u"mine")}})), 0);
    EXPECT_EQ(stored("R031", "FLAG")[0].toDouble(), 0);
}
