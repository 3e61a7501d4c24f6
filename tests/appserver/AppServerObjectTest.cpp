// The application server object in process, on a fresh demo database:
// login, login data, providers with their cursors, applying with reconcile
// errors and conflicts, saved schemes.

#include "appserver/AppServerObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "appserver/GatewayObject.h"
#include "appserver/Schema.h"
#include "appserver/Session.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;
using corvane::test::login;

namespace {

// Fixture for each test: a fresh temporary database with the schema, a session signed in as DS of
// DEMO, and one server object built on that session. The object is not logged in yet, so each test
// that needs a login calls login first. Members are destroyed in reverse order: app first, then
// the extra sessions, then session, and the temporary directory last.
class AppServer : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "app.db").string();
        // The schema has to exist before the Session below opens the same path.
        ensureSchema(*openSqlite(path));
        session = std::make_unique<Session>(path);
        session->signIn({"DS", "DEMO"});
        app = std::make_shared<AppServerObject>(*session);
    }
    // Adds a second user of the same database, as another client would be. The session goes into
    // the fixture's vector so it outlives this call and stays alive as long as the returned
    // object. The login is checked here so callers can use the object at once.
    std::shared_ptr<AppServerObject> secondClient() {
        sessions.push_back(std::make_unique<Session>(path));
        sessions.back()->signIn({"DS", "DEMO"});
        auto other = std::make_shared<AppServerObject>(*sessions.back());
        EXPECT_EQ(login(*other), 0);
        return other;
    }
    test::TempDir dir;
    std::string path;
    std::unique_ptr<Session> session;
    std::vector<std::unique_ptr<Session>> sessions;
    std::shared_ptr<AppServerObject> app;
};

// Turns a Variant into UTF-8 through its wide form, for comparing text and for readable failure
// messages.
std::string text(const Variant& v) { return utf16ToUtf8(v.toWide()); }

}  // namespace

// Each row of the table gets its own session, signed in as that row's user and company. That way
// the ticket-holder check passes and only the user, company, program and rights checks decide the
// result. The second row shows that program and database names match whatever their case. The
// OTHERDB row shows that a wrong database is reported as an unknown company.
TEST_F(AppServer, LoginIsCheckedAgainstUsersCompaniesProgramsAndRights) {
    struct Case {
        const char16_t* user;
        const char16_t* program;
        const char16_t* company;
        const char16_t* db;
        int expected;
    };
    const Case cases[] = {
        {u"DS", u"RESI01", u"DEMO", u"DEMO", AppServerObject::kLoginAccepted},
        {u"DS", u"resi01", u"DEMO", u"demo", AppServerObject::kLoginAccepted},
        {u"NOBODY", u"RESI01", u"DEMO", u"DEMO", AppServerObject::kUnknownUser},
        {u"LEFT", u"RESI01", u"DEMO", u"DEMO", AppServerObject::kUserDisabled},
        {u"DS", u"RESI01", u"ACME", u"DEMO", AppServerObject::kUnknownCompany},
        {u"DS", u"RESI01", u"DEMO", u"OTHERDB", AppServerObject::kUnknownCompany},
        {u"DS", u"XYZI99", u"DEMO", u"DEMO", AppServerObject::kUnknownProgram},
        {u"GUEST", u"RESI01", u"DEMO", u"DEMO", AppServerObject::kNoRights},
    };
    for (const Case& c : cases) {
        // The session belongs to the user and company the login names.
        Session own(path);
        // The char16_t names are converted to UTF-8 because signIn takes narrow strings.
        own.signIn({text(Variant(c.user)), text(Variant(c.company))});
        AppServerObject server(own);
        Variant result = server.call("Connect", {test::loginArray(c.user, c.program, c.company, c.db)});
        EXPECT_EQ(result.toInt(), c.expected) << text(Variant(c.user)) << " " << text(Variant(c.program));
    }
    // A login naming anyone but the session's holder is refused.
    EXPECT_EQ(app->call("Connect", {test::loginArray(u"CLERK")}).toInt(), AppServerObject::kNotTicketHolder);
    EXPECT_EQ(app->call("Connect", {test::loginArray(u"DS", u"RESI01", u"TEST", u"TESTDB")}).toInt(),
              AppServerObject::kNotTicketHolder);
    // A refused login leaves the session logged out: no login data, and
    // the members that need a login refuse.
    EXPECT_EQ(app->call("SvrData", {}), Variant(u""));
    EXPECT_THROW(app->call("GetRecCount", {}), EOleError);
    // Wrong shapes are clear errors, not misreadings.
    EXPECT_THROW(app->call("Connect", {}), EOleError);
    EXPECT_THROW(app->call("Connect", {Variant(u"DS")}), EOleError);
    EXPECT_THROW(app->call("Connect", {Variant::arrayOf({Variant(u"RESI01")})}), EOleError);
    EXPECT_THROW(app->call("NoSuchMember", {}), EOleError);
}

// SvrData returns NAME=value lines, each ended by CRLF. Each expected line is only searched for,
// so their order and any extra lines do not matter. MAX_RECORD=20 matches the 20-row first packets
// seen in the provider tests below.
TEST_F(AppServer, LoginDataLinesComeFromTheTablesPerUserAndProgram) {
    ASSERT_EQ(login(*app), 0);
    std::string lines = text(app->call("SvrData", {}));
    const char* expected[] = {
        "USER_GROUP=ADMIN\r\n",
        "GROUP_LIST='ADMIN','PMC'\r\n",
        "POWER_DATA=,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY\r\n",
        "EX_POWER=\r\n",
        "BaseLimited=N\r\n",
        "MAX_RECORD=20\r\n",
        "M11_TABLE=MPSMB\r\n",
        "M11_KEY=MB001\r\n",
        "M11_SELECT=SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003\r\n",
        "D11_TABLE=\r\n",
        "H11_KEY=\r\n",
    };
    for (const char* line : expected) EXPECT_NE(lines.find(line), std::string::npos) << line;

    // emplace_back returns a reference to the new unique_ptr, which is dereferenced to build the
    // object. The session is signed in only afterwards, and still before the login.
    auto clerk = std::make_shared<AppServerObject>(*sessions.emplace_back(std::make_unique<Session>(path)));
    sessions.back()->signIn({"CLERK", "DEMO"});
    ASSERT_EQ(login(*clerk, u"CLERK"), 0);
    std::string clerkLines = text(clerk->call("SvrData", {}));
    EXPECT_NE(clerkLines.find("USER_GROUP=PMC\r\n"), std::string::npos);
    // CLERK's group carries a button restriction that DS's empty EX_POWER line does not have.
    EXPECT_NE(clerkLines.find("EX_POWER=btnExport=N\r\n"), std::string::npos);
}

// No login is done here: these queries answer without one. A 17-character TODAY with a space at
// index 8 and a colon at index 11 fits the shape "yyyymmdd hh:mm:ss": 8 digits, a space, then hh
// at indexes 9 and 10. Both spellings, Whatis and WhatIs, are accepted.
TEST_F(AppServer, WhatIsAnswersTodayAndTheDialect) {
    std::string today = text(app->call("Whatis", {Variant(u"TODAY")}));
    ASSERT_EQ(today.size(), 17u);
    EXPECT_EQ(today[8], ' ');
    EXPECT_EQ(today[11], ':');
    EXPECT_EQ(app->call("WhatIs", {Variant(u"SQLTYPE")}), Variant(0));
    EXPECT_THROW(app->call("WhatIs", {Variant(u"VERSION")}), EOleError);
}

TEST_F(AppServer, MainProviderSendsPacketsFromOneCursor) {
    ASSERT_EQ(login(*app), 0);
    int recs = 0;
    // The first packet of a request holds 20 rows and is not the end of data.
    DataPacket first = test::open(*app, u"pvdMain", u"MPSMB.MB003='F01'", u"MB001");
    ASSERT_EQ(first.rows.size(), 20u);
    EXPECT_FALSE(first.endOfData);
    const auto& cols = first.columns;
    // MB003C is the name joined in from CMSMB by the main select. It is flagged read-only, while
    // MB002, from MPSMB itself, is writable.
    ASSERT_GE(test::columnIndex(cols, "MB003C"), 0);
    EXPECT_TRUE(cols[test::columnIndex(cols, "MB001")].has(cfKey));
    EXPECT_EQ(cols[test::columnIndex(cols, "MB001")].size, 10);
    EXPECT_EQ(cols[test::columnIndex(cols, "MB004")].type, FieldType::Float);
    EXPECT_TRUE(cols[test::columnIndex(cols, "MB003C")].has(cfReadOnly));
    EXPECT_FALSE(cols[test::columnIndex(cols, "MB002")].has(cfReadOnly));
    EXPECT_EQ(test::valueOf(cols, first.rows[0], "MB003C"), Variant(u"\u7b2c\u4e00\u5de5\u5382"));  // 第一工厂
    // Each MB001 must be strictly greater than the one before, so the order is ascending with no
    // repeats.
    for (std::size_t i = 1; i < first.rows.size(); ++i)
        EXPECT_LT(test::valueOf(cols, first.rows[i - 1], "MB001").toWide(),
                  test::valueOf(cols, first.rows[i], "MB001").toWide());

    // Another user inserts a matching row meanwhile: the open cursor does
    // not re-run the query, so the rest of this request is the old result.
    auto other = secondClient();
    // The second client opens an empty request only to get the column layout it needs to build the
    // insert.
    DataPacket empty = test::open(*other, u"pvdMain", u"1=2", u"MB001");
    Delta insert{empty.columns,
                 {test::insertRow(empty.columns, {{"MB001", Variant(u"R999")},
                                                  {"MB002", Variant(u"x")},
                                                  {"MB003", Variant(u"F01")},
                                                  {"FLAG", Variant(1.0)}})}};
    ASSERT_EQ(test::apply(*other, insert).errorCount, 0);

    // A count of -1 asks for all the remaining rows; recs receives how many were sent. Of F01's
    // 100 rows, 20 came in the first packet, which leaves 80, and R999 is not among them.
    DataPacket rest = test::fetch(*app, u"pvdMain", -1, false, &recs);
    EXPECT_EQ(recs, 80);
    EXPECT_EQ(rest.rows.size(), 80u);
    EXPECT_TRUE(rest.endOfData);
    // Once end of data has been reached, further fetches return nothing.
    EXPECT_TRUE(test::fetch(*app, u"pvdMain", 20).rows.empty());
    // Resetting runs the request again and sees the new row.
    EXPECT_EQ(test::fetch(*app, u"pvdMain", -1, true).rows.size(), 101u);
}

// Between requests the server reads on after a packet of "all rows" that
// did not reach the end. Whatever the client asks next, it gets the rows
// in order, none lost or twice.
TEST_F(AppServer, AllRowsReadAheadBetweenRequestsKeepTheirOrder) {
    // Adds enough rows that "all the rest" does not fit in one packet.
    addGeneratedResources(*openSqlite(path), 20000, 1000);
    ASSERT_EQ(login(*app), 0);
    std::vector<std::u16string> numbers;
    auto take = [&](const DataPacket& p) {
        for (const RowValues& row : p.rows) numbers.push_back(test::valueOf(p.columns, row, "MB001").toWide());
        return p.endOfData;
    };
    take(test::open(*app, u"pvdMain", u"", u"MB001"));
    int recs = 0;
    ASSERT_FALSE(take(test::fetch(*app, u"pvdMain", -1, false, &recs))) << "all rows fit one packet";
    // recs counts only this packet's rows; the first 20 numbers came from the opening packet.
    EXPECT_EQ(static_cast<std::size_t>(recs), numbers.size() - 20);
    // prepareAhead is called by hand here to stand for the server's idle time between requests.
    session->prepareAhead();
    // Fewer rows than were read ahead, then none, then all the rest.
    DataPacket seven = test::fetch(*app, u"pvdMain", 7, false, &recs);
    EXPECT_EQ(seven.rows.size(), 7u);
    EXPECT_EQ(recs, 7);
    EXPECT_FALSE(take(seven));
    // A count of 0 returns no rows and does not end the data.
    EXPECT_FALSE(take(test::fetch(*app, u"pvdMain", 0)));
    for (bool end = false; !end;) {
        session->prepareAhead();
        end = take(test::fetch(*app, u"pvdMain", -1));
    }
    std::int64_t total = queryAll(*openSqlite(path), "SELECT COUNT(*) FROM MPSMB")[0][0].toInt();
    EXPECT_EQ(static_cast<std::int64_t>(numbers.size()), total);
    // A list that is sorted and has no equal neighbours holds no duplicates, so together these
    // checks prove that no row was sent twice.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());

    // Rows read ahead never outlive their request: a reset or a new request
    // starts over.
    test::open(*app, u"pvdMain", u"", u"MB001");
    ASSERT_FALSE(test::fetch(*app, u"pvdMain", -1).endOfData);
    session->prepareAhead();
    // The third argument asks for a reset, so the rows read ahead are dropped and the packet
    // starts again from the first number.
    DataPacket again = test::fetch(*app, u"pvdMain", 3, true);
    EXPECT_EQ(test::valueOf(again.columns, again.rows.at(0), "MB001").toWide(), numbers[0]);
    ASSERT_FALSE(test::fetch(*app, u"pvdMain", -1).endOfData);
    session->prepareAhead();
    // A new request right after a read-ahead returns only its own single row.
    DataPacket one = test::open(*app, u"pvdMain", u"MPSMB.MB001 = 'R001'", u"");
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_TRUE(one.endOfData);
}

// An error met while reading ahead answers the request that would have
// met it; the data set then starts over as after any failed request.
TEST_F(AppServer, AnErrorMetReadingAheadAnswersTheNextRequest) {
    addGeneratedResources(*openSqlite(path), 20000, 1000);
    ASSERT_EQ(login(*app), 0);
    // The last row in the table's order cannot be read (abs of the
    // smallest integer overflows); the rows come in that order.
    test::open(*app, u"pvdMain",
               u"abs(CASE WHEN MPSMB.MB001 = 'R020999' THEN -9223372036854775808 ELSE 1 END) > 0", u"");
    ASSERT_FALSE(test::fetch(*app, u"pvdMain", -1).endOfData);
    std::string error;
    // At most 100 packets are fetched, so the loop cannot run forever if the error never comes;
    // end of data also stops it.
    for (int packets = 0; error.empty() && packets < 100; ++packets) {
        session->prepareAhead();  // never throws: what it meets waits
        try {
            if (test::fetch(*app, u"pvdMain", -1).endOfData) break;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    EXPECT_NE(error.find("integer overflow"), std::string::npos) << error;
    // After the failed request, a new request on the same provider works again.
    DataPacket again = test::open(*app, u"pvdMain", u"MPSMB.MB001 = 'R001'", u"");
    ASSERT_EQ(again.rows.size(), 1u);
}

TEST_F(AppServer, RequestsForEmptyAllAndLimitedSets) {
    ASSERT_EQ(login(*app), 0);
    DataPacket none = test::open(*app, u"pvdMain", u"1=2", u"MB001");
    EXPECT_TRUE(none.rows.empty());
    EXPECT_TRUE(none.endOfData);
    // An empty result still carries the full column layout.
    EXPECT_GT(none.columns.size(), 30u);  // the columns are there all the same

    // A condition of "all" returns every row. GetRecCount is compared as a 64-bit integer.
    test::open(*app, u"pvdMain", u"all", u"");
    EXPECT_EQ(app->call("GetRecCount", {}), Variant(300LL));
    // The 20 rows of the first packet plus the rest make up all 300.
    EXPECT_EQ(test::fetch(*app, u"pvdMain", -1).rows.size() + 20, 300u);

    // SetTopRow caps the next request at 5 rows. Setting it back to 0 lets the following request
    // return all of its matches.
    app->call("SetTopRow", {Variant(5)});
    EXPECT_EQ(test::open(*app, u"pvdMain", u"", u"MB001 DESC").rows.size(), 5u);
    app->call("SetTopRow", {Variant(0)});
    // Chinese text in a condition travels as UTF-16.
    DataPacket byName = test::open(*app, u"pvdMain", u"MPSMB.MB002 LIKE '\u6570\u63a7\u8f66\u5e8a%'", u"MB001", -1);
    // 300 resources, one in every twelve of them a match, gives 25.
    EXPECT_EQ(byName.rows.size(), 25u);  // 数控车床: every twelfth resource
    EXPECT_EQ(app->call("GetRecCount", {}), Variant(25LL));

    // The colour provider serves the same statement, read-only.
    DataPacket color = test::open(*app, u"pvdColor", u"MPSMB.MB001='R001'", u"");
    ASSERT_EQ(color.rows.size(), 1u);
    EXPECT_TRUE(color.columns[0].has(cfReadOnly));
}

TEST_F(AppServer, ClientTextRunsOnlyInsideTheReadOnlySelect) {
    ASSERT_EQ(login(*app), 0);
    struct Case {
        const char16_t* where;
        const char16_t* order;
    };
    // Each refused case tries to leave the select: a second statement, a closed parenthesis
    // followed by UNION, a subquery on the users table, a statement or subquery in the ORDER BY,
    // or an extension load.
    const Case refused[] = {
        {u"1=1; DROP TABLE MPSMB", u""},
        {u"1=1) UNION SELECT * FROM CV_USERS --", u""},
        {u"MPSMB.MB001 IN (SELECT USERID FROM CV_USERS)", u""},
        {u"1=1", u"MB001; DELETE FROM MPSMB"},
        {u"1=1", u"(SELECT 1)"},
        {u"MPSMB.MB001 = (SELECT load_extension('x'))", u""},
    };
    for (const Case& c : refused) {
        // In process the database's own error class arrives; over TCP every one is an EOleError.
        EXPECT_THROW(test::open(*app, u"pvdMain", c.where, c.order), Exception) << text(Variant(c.where));
    }
    // A quote inside a literal is just text.
    EXPECT_TRUE(test::open(*app, u"pvdMain", u"MPSMB.MB002 = 'x''; DROP TABLE MPSMB; --'", u"MB001").rows.empty());
    EXPECT_EQ(test::open(*app, u"pvdMain", u"", u"MB001", -1).rows.size(), 300u);
    // An unknown provider name, and a request argument that is a number instead of an array, are
    // both refused.
    EXPECT_THROW(app->call("AS_DataRequest", {Variant(u"pvdNone"), Variant::arrayOf({Variant(u""), Variant(u"")})}),
                 EOleError);
    EXPECT_THROW(app->call("AS_DataRequest", {Variant(u"pvdMain"), Variant(42)}), EOleError);
}

TEST_F(AppServer, ApplyStoresChangesByKeyAndNeverWritesJoinedColumns) {
    ASSERT_EQ(login(*app), 0);
    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R001','R002','R003')", u"MB001");
    ASSERT_EQ(p.rows.size(), 3u);
    const auto& c = p.columns;
    Delta delta{c, {}};
    // The delta changes R001 (including the joined column), deletes R002 and inserts R900 with a
    // joined value. Apply is called with an error limit of 0, and errors receives the count of
    // failures.
    delta.rows.push_back(
        test::modifyRow(c, p.rows[0], {{"MB002", Variant(u"\u65b0\u540d\u79f0")}, {"MB003C", Variant(u"hacked")}}));
    delta.rows.push_back(test::deleteRow(p.rows[1]));
    delta.rows.push_back(test::insertRow(c, {{"MB001", Variant(u"R900")},
                                             {"MB002", Variant(u"new")},
                                             {"MB003", Variant(u"F02")},
                                             {"MB003C", Variant(u"ignored")},
                                             {"MB004", Variant(3.5)},
                                             {"FLAG", Variant(1.0)}}));
    int errors = -1;
    ApplyResult r = test::apply(*app, delta, 0, &errors);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(r.rolledBack);

    DataPacket after = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R001','R002','R900')", u"MB001");
    // Only two rows come back because R002 was deleted.
    ASSERT_EQ(after.rows.size(), 2u);
    EXPECT_EQ(test::valueOf(c, after.rows[0], "MB002"), Variant(u"\u65b0\u540d\u79f0"));
    // FLAG reads 2.0 after the stored change even though the delta never set it; the insert set it
    // to 1.0 by hand.
    EXPECT_EQ(test::valueOf(c, after.rows[0], "FLAG"), Variant(2.0));
    // The joined column still shows the factory's name from CMSMB, not "hacked".
    EXPECT_EQ(test::valueOf(c, after.rows[0], "MB003C"),
              Variant(u"\u7b2c\u4e8c\u5de5\u5382"));  // still the join: 第二工厂
    EXPECT_EQ(test::valueOf(c, after.rows[1], "MB001"), Variant(u"R900"));
    EXPECT_EQ(test::valueOf(c, after.rows[1], "MB004"), Variant(3.5));
}

// Both clients read the same two rows. The other client then changes R010 and deletes R011 before
// app sends its own changes, based on the old values. With an error limit of -1, both of app's
// rows fail: code 1 for a row that was changed meanwhile, code 2 for one that was deleted. The
// context holds the key, and the messages contain the words for modify (修改) and delete (删除).
TEST_F(AppServer, ARowChangedMeanwhileComesBackAsAReconcileError) {
    ASSERT_EQ(login(*app), 0);
    auto other = secondClient();
    DataPacket mine = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R010','R011')", u"MB001");
    DataPacket theirs = test::open(*other, u"pvdMain", u"MPSMB.MB001 IN ('R010','R011')", u"MB001");
    const auto& c = mine.columns;
    // The other user changes R010 and deletes R011 first.
    Delta first{c, {test::modifyRow(c, theirs.rows[0], {{"MB005", Variant(1.0)}}), test::deleteRow(theirs.rows[1])}};
    ASSERT_EQ(test::apply(*other, first).errorCount, 0);

    Delta late{c,
               {test::modifyRow(c, mine.rows[0], {{"MB005", Variant(2.0)}}),
                test::modifyRow(c, mine.rows[1], {{"MB005", Variant(2.0)}})}};
    ApplyResult r = test::apply(*app, late, -1);
    ASSERT_EQ(r.errorCount, 2);
    EXPECT_EQ(r.errors[0].row, 0);
    EXPECT_EQ(r.errors[0].errorCode, 1);
    EXPECT_EQ(r.errors[0].context, u"R010");
    EXPECT_NE(utf16ToUtf8(r.errors[0].message).find("修改"), std::string::npos);
    EXPECT_EQ(r.errors[1].errorCode, 2);
    EXPECT_NE(utf16ToUtf8(r.errors[1].message).find("删除"), std::string::npos);
    // Nothing of the late change was stored: no lost update.
    DataPacket now = test::open(*app, u"pvdMain", u"MPSMB.MB001 = 'R010'", u"");
    EXPECT_EQ(test::valueOf(c, now.rows[0], "MB005"), Variant(1.0));
}

TEST_F(AppServer, ErrorLimitDecidesBetweenPartialStoreAndRollback) {
    ASSERT_EQ(login(*app), 0);
    DataPacket p = test::open(*app, u"pvdMain", u"1=2", u"MB001");
    const auto& c = p.columns;
    auto good = test::insertRow(c, {{"MB001", Variant(u"R801")}, {"MB003", Variant(u"F01")}, {"FLAG", Variant(1.0)}});
    auto duplicate =
        test::insertRow(c, {{"MB001", Variant(u"R001")}, {"MB003", Variant(u"F01")}, {"FLAG", Variant(1.0)}});
    auto count = [&](const char16_t* where) {
        test::open(*app, u"pvdMain", where, u"");
        return app->call("GetRecCount", {}).toInt();
    };

    // With a limit of 0, the single duplicate-key error (code 3, at row index 1) rolls back the
    // whole delta, so even the good row R801 is not stored.
    ApplyResult none = test::apply(*app, Delta{c, {good, duplicate}}, 0);
    EXPECT_TRUE(none.rolledBack);
    EXPECT_EQ(none.errorCount, 1);
    EXPECT_EQ(none.errors[0].row, 1);
    EXPECT_EQ(none.errors[0].errorCode, 3);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R801'"), 0);

    // With a limit of -1, the same delta keeps the good row and reports only the duplicate. R801
    // is new here because the first run was rolled back.
    ApplyResult partial = test::apply(*app, Delta{c, {good, duplicate}}, -1);
    EXPECT_FALSE(partial.rolledBack);
    EXPECT_EQ(partial.errorCount, 1);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R801'"), 1);

    // A row of the wrong width is a reconcile error, not a crash.
    DeltaRow bad = good;
    // Cutting the row to two values gives it the wrong width, which comes back as code 4.
    bad.current.resize(2);
    ApplyResult malformed = test::apply(*app, Delta{c, {bad}}, -1);
    EXPECT_EQ(malformed.errors.at(0).errorCode, 4);
    // A delta without the key column is refused as a whole.
    Delta noKey{{ColumnDef{"MB002", FieldType::String, 20, 0, 0, 0, {}}}, {}};
    EXPECT_THROW(test::apply(*app, noKey), EOleError);
    EXPECT_THROW(app->call("AS_ApplyUpdates", {Variant(u"pvdMain"), Variant(std::string("\x01\xff", 2)), Variant(0)}),
                 EOleError);
    EXPECT_THROW(test::apply(*app, Delta{}, 0), EOleError);
}

TEST_F(AppServer, SavedSchemesPerUserAndProgram) {
    ASSERT_EQ(login(*app), 0);
    // Builds a scheme argument: name, user, a date string, program, the stored condition text, 0,
    // and the flag that allows replacing an existing scheme of the same name.
    auto scheme = [](const char16_t* name, bool replace) {
        return Variant::arrayOf({Variant(name), Variant(u"DS"), Variant(u"20261211"), Variant(u"RESI01"),
                                 Variant(u"500\a\u8d44\u6e90\u7f16\u53f7\r\n\u7b49\u4e8e\r\nR01\r\nAND\b"), Variant(0),
                                 Variant(replace)});
    };
    // An empty string means success; any other text is the refusal. Saving the same name again
    // fails unless the replace flag is set.
    EXPECT_EQ(app->call("InsertConTable", {scheme(u"\u6211\u7684\u65b9\u6848", false)}), Variant(u""));
    EXPECT_NE(app->call("InsertConTable", {scheme(u"\u6211\u7684\u65b9\u6848", false)}), Variant(u""));
    EXPECT_EQ(app->call("InsertConTable", {scheme(u"\u6211\u7684\u65b9\u6848", true)}), Variant(u""));
    // Twenty ASCII letters are accepted and twenty-one are refused, so the limit on names is 20
    // bytes. A name made only of blanks is refused too.
    EXPECT_EQ(app->call("InsertConTable", {scheme(u"ABCDEFGHIJKLMNOPQRST", false)}), Variant(u""));   // 20 bytes
    EXPECT_NE(app->call("InsertConTable", {scheme(u"ABCDEFGHIJKLMNOPQRSTU", false)}), Variant(u""));  // 21 bytes
    EXPECT_NE(app->call("InsertConTable", {scheme(u"   ", false)}), Variant(u""));

    app->call("LoadTable", {Variant::arrayOf({Variant(u"DS"), Variant(u"RESI01")})});
    DataPacket list = test::open(*app, u"pvdConSave", u"", u"NCONDITION", -1);
    // Two schemes remain: the Chinese name, which was replaced, and the 20-letter name. rows[1] is
    // read after ordering by NCONDITION.
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.columns[0].name, "NCONDITION");
    EXPECT_EQ(test::valueOf(list.columns, list.rows[1], "VCONDITION").toWide().substr(0, 4), u"500\a");
    // Loading another user's schemes is refused.
    EXPECT_THROW(app->call("LoadTable", {Variant::arrayOf({Variant(u"CLERK"), Variant(u"RESI01")})}), EOleError);

    auto key = [](const char16_t* name) {
        return Variant::arrayOf({Variant(name), Variant(u"DS"), Variant(u"RESI01")});
    };
    // Renaming needs the old name to exist and the new one to be free. A delete succeeds once; the
    // second delete of the same name fails.
    EXPECT_EQ(app->call("ChangeConName", {key(u"\u6211\u7684\u65b9\u6848"), key(u"\u65b0\u540d")}), Variant(u""));
    EXPECT_NE(app->call("ChangeConName", {key(u"\u65b0\u540d"), key(u"ABCDEFGHIJKLMNOPQRST")}),
              Variant(u""));  // exists
    EXPECT_NE(app->call("ChangeConName", {key(u"gone"), key(u"other")}), Variant(u""));
    EXPECT_EQ(app->call("DeleteConTable", {key(u"\u65b0\u540d")}), Variant(u""));
    EXPECT_NE(app->call("DeleteConTable", {key(u"\u65b0\u540d")}), Variant(u""));
    EXPECT_EQ(test::open(*app, u"pvdConSave", u"", u"", -1).rows.size(), 1u);
    // The scheme list is read-only for the data set.
    EXPECT_THROW(app->call("AS_ApplyUpdates",
                           {Variant(u"pvdConSave"), Variant(wire::encodeDelta(Delta{list.columns, {}})), Variant(0)}),
                 EOleError);
}

TEST_F(AppServer, SettingsDocumentPerCompanyProgramAndUser) {
    ASSERT_EQ(login(*app), 0);
    // With no row stored, GetFormat returns an empty string. A row with an empty user applies to
    // every user; once a row for DS is added, it is returned instead.
    EXPECT_EQ(app->call("GetFormat", {Variant(u"DEMO"), Variant(u"RESI01")}), Variant(u""));
    execute(session->db(), "INSERT INTO CV_FORMATS VALUES ('DEMO', 'RESI01', '', '<Root>all</Root>')");
    EXPECT_EQ(app->call("GetFormat", {Variant(u"DEMO"), Variant(u"RESI01")}), Variant(u"<Root>all</Root>"));
    execute(session->db(), "INSERT INTO CV_FORMATS VALUES ('DEMO', 'RESI01', 'DS', '<Root>\u6211</Root>')");
    EXPECT_EQ(app->call("GetFormat", {Variant(u"DEMO"), Variant(u"RESI01")}), Variant(u"<Root>\u6211</Root>"));
}

TEST_F(AppServer, BaseLimitedRecordsForUnlimitedAndLimitedUsers) {
    ASSERT_EQ(login(*app), 0);
    // prefix and cond are passed by reference so the call can see them through shared pointers.
    // The test changes *cond between calls and reuses the same references.
    auto prefix = std::make_shared<Variant>(Variant(u"M11"));
    auto cond = std::make_shared<Variant>(Variant(u""));
    Variant all = app->call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(cond), Variant(3)});
    // A first element of -1 means every row is allowed, as for a user without base limits.
    EXPECT_EQ(all[0], Variant(-1));

    execute(session->db(), "UPDATE CV_USERS SET BASELIMITED = 'Y' WHERE USERID = 'DS'");
    // The allowed keys are padded to 10 characters, the size of MB001. The login is then repeated,
    // so the new BASELIMITED flag is read.
    execute(session->db(),
            "INSERT INTO CV_BASELIMITS VALUES ('DS', 'MPSMB', 'R001      '), ('DS', 'MPSMB', 'R003      ')");
    ASSERT_EQ(login(*app), 0);
    *cond = Variant(u"MB001 IN ('R001','R002','R003')");
    Variant limited = app->call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(cond), Variant(3)});
    // Of R001, R002 and R003, only R001 and R003 are allowed: a count of 2, and the list starts
    // with the padded R001.
    EXPECT_EQ(limited[0], Variant(2LL));
    EXPECT_EQ(limited[1][0], Variant(u"R001      "));
    // Every matching row allowed answers "all allowed", whatever number of
    // rows the client holds; none allowed answers 0.
    struct Case {
        const char16_t* condition;
        int clientRows;
        long long expected;
    };
    const Case cases[] = {
        {u"MB001 IN ('R001','R003')", 2, -1}, {u"MB001 IN ('R001','R003')", 1, -1},
        {u"MB001 = 'R001'", 1, -1},           {u"MB001 = 'R002'", 1, 0},
        {u"MB001 IN ('R002','R004')", 2, 0},
    };
    for (const Case& c : cases) {
        *cond = Variant(c.condition);
        Variant r = app->call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(cond), Variant(c.clientRows)});
        EXPECT_EQ(r[0].toInt(), c.expected) << text(Variant(c.condition));
    }
    *cond = Variant(u"1=1; DELETE FROM MPSMB");
    // A condition carrying a second statement is refused here too.
    EXPECT_THROW(app->call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(cond), Variant(3)}), EOleError);
}
