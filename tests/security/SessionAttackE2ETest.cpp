// Attacks on who a client is, over loopback against the real server: no
// object without a sign-in, tickets that are forged, revoked or used for
// someone else, settings and company data of others, and the gateway's SQL
// limited to the program's tables and the user's rights.

#include <gtest/gtest.h>

#include "appserver/AppServerObject.h"
#include "appserver/db/Database.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/security/RawClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;
using corvane::com::RemoteConnection;
using corvane::com::ServerEndpoint;
using wire::RequestKind;

namespace {

class SessionAttack : public ::testing::Test {
protected:
    // SetUp runs before every test on a new fixture, so each test gets its own server over a fresh
    // database file and no ticket, object or row change carries over.
    void SetUp() override { server = std::make_unique<test::ServerProcess>((dir / "session.db").string()); }

    // Reads one number straight from the server's database, without the wire and its checks, so a
    // test can confirm what really changed; it takes the first column of the first row, which a
    // COUNT(*) query always supplies.
    long long count(const std::string& sql) {
        auto db = server->openDatabase(true);
        return appserver::queryAll(*db, sql)[0][0].toInt();
    }
    // Packs statement texts in the shape TransactionSQL takes: an array holding the array of
    // statements and then an empty string, so statements({u"A", u"B"}) yields [[A, B], ""].
    static Variant statements(std::initializer_list<const char16_t*> list) {
        std::vector<Variant> items;
        for (const char16_t* s : list) items.emplace_back(s);
        return Variant::arrayOf({Variant::arrayOf(std::move(items)), Variant(u"")});
    }
    // Company argument for GETCOUNTER, the DEMO pair that the accepted sign-ins use.
    static Variant demo() { return Variant::arrayOf({Variant(u"DEMO"), Variant(u"DEMO")}); }

    // Declared before server, so, with members destroyed in reverse order, the server process ends
    // before its temporary directory is removed.
    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

Variant text(const char16_t* t) { return Variant(t); }

}  // namespace

// Tries object creation and a guessed object id on connections that hold no session, then checks
// through the database that the destructive statement sent with the guess never ran.
TEST_F(SessionAttack, NoObjectAnswersBeforeASignIn) {
    const long long resources = count("SELECT COUNT(*) FROM MPSMB");
    // Every attempt must get a reply and that reply must be a refusal; asserting the reply itself
    // tells a refused call apart from a dropped connection.
    auto tryEverything = [&](test::RawClient& raw, const char* when) {
        for (const char* progId : {"CorvaneGateway.Class1", "F2WindowS.Class1", "CopIS01S.Class1"}) {
            auto reply = raw.call(RequestKind::Create, 0, progId);
            ASSERT_TRUE(reply) << when;
            EXPECT_FALSE(reply->ok) << progId << " created " << when;
        }
        // Object ids guessed from other connections answer nothing either.
        auto reply = raw.call(RequestKind::Invoke, 1, "GETCOUNTER",
                              {text(u"TransactionSQL"),
                               statements({u"DELETE FROM MPSMB WHERE MB001 BETWEEN 'R200' AND 'R209'"}), demo()});
        ASSERT_TRUE(reply) << when;
        EXPECT_FALSE(reply->ok) << when;
    };
    // Makes object id 1 exist on a signed-in connection, so the guessed id names a real object and
    // its refusal shows it is unreachable from another connection.
    DispatchRef busy = createRemoteObject(server->endpoint(), "CorvaneGateway.Class1");  // object 1 elsewhere
    {
        test::RawClient raw(server->port());
        tryEverything(raw, "without a sign-in");
    }
    {
        // A refused login must leave the connection exactly as powerless as a fresh one.
        test::RawClient raw(server->port());
        auto refused = raw.call(RequestKind::Login, 0, "", {text(u"DS"), text(u"wrong"), text(u"DEMO")});
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok);
        tryEverything(raw, "after a refused login");
    }
    // Forged tickets of three sizes, from empty to long, each sent as the Hello argument on a new
    // connection.
    for (const char16_t* forged : {u"", u"x", u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
        test::RawClient raw(server->port());
        auto refused = raw.call(RequestKind::Hello, 0, "", {text(forged)});
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok);
        tryEverything(raw, "after a forged ticket");
    }
    // The count taken at the start must be unchanged, so no R200 to R209 row was deleted by any
    // attempt.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MPSMB"), resources);
}

// Signs in over a fresh anonymous connection per case, so one refusal cannot affect the next, and
// counts a thrown EOleError as a refusal.
TEST_F(SessionAttack, LoginsNeedTheRightPasswordOfAnEnabledUserOfAKnownCompany) {
    struct Case {
        const char* user;
        const char* password;
        const char* company;
        bool accepted;
    };
    // Only DS and CLERK with their own passwords on DEMO get in; a password in the wrong case, an
    // empty password, an unknown company or user, the LEFT account and CLERK with DS's password
    // are all refused.
    const Case cases[] = {
        {"DS", "DS-demo", "DEMO", true},     {"DS", "ds-demo", "DEMO", false},
        {"DS", "", "DEMO", false},           {"DS", "DS-demo", "ACME", false},
        {"NOBODY", "x", "DEMO", false},      {"LEFT", "LEFT-demo", "DEMO", false},
        {"CLERK", "DS-demo", "DEMO", false}, {"CLERK", "CLERK-demo", "DEMO", true},
    };
    for (const Case& c : cases) {
        auto connection = RemoteConnection::open(server->anonymousEndpoint());
        bool accepted = true;
        try {
            connection->login(c.user, c.password, c.company);
        } catch (const EOleError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.user << "/" << c.password << "/" << c.company;
    }
    // A user id cannot write lines of its own into the log.
    EXPECT_THROW(RemoteConnection::open(server->anonymousEndpoint())->login("X\nFORGED signed in as DS", "x", "DEMO"),
                 EOleError);
    // The log is read after all the logins above, so it holds their entries.
    std::string log = test::readFile(server->logPath()).value_or("");
    // An injected newline followed by FORGED would have started a log line of its own.
    EXPECT_EQ(log.find("\nFORGED"), std::string::npos);
    // Nothing in the log gives a password away.
    EXPECT_EQ(log.find("CLERK-demo"), std::string::npos);
}

// CLERK's ticket cannot sign in as DS, and that refusal leaves the object without data and unable
// to open a provider; a Connect naming CLERK but another company is refused the same way, while a
// plain CLERK login afterwards still succeeds.
TEST_F(SessionAttack, ConnectNamesTheTicketsHolderOnly) {
    DispatchRef app = createRemoteObject(server->endpoint("CLERK"), "CopIS01S.Class1");
    EXPECT_EQ(test::login(*app, u"DS"), appserver::AppServerObject::kNotTicketHolder);
    EXPECT_EQ(app->call("SvrData", {}), Variant(u""));
    EXPECT_THROW(test::open(*app, u"pvdMain", u"", u""), EOleError);
    EXPECT_EQ(app->call("Connect", {test::loginArray(u"CLERK", u"RESI01", u"TEST", u"TESTDB")}).toInt(),
              appserver::AppServerObject::kNotTicketHolder);
    EXPECT_EQ(test::login(*app, u"CLERK"), 0);
}

// The ticket comes from the anonymous login and is stored on the endpoint, so objects made from it
// depend on that login; after logout the existing object must fail its next call and no new object
// may be created with the same ticket.
TEST_F(SessionAttack, ARevokedTicketSignsNothingInAndEndsItsConnections) {
    ServerEndpoint endpoint = server->anonymousEndpoint();
    auto loginConnection = RemoteConnection::open(endpoint);
    endpoint.ticket = loginConnection->login("CLERK", "CLERK-demo", "DEMO");
    DispatchRef app = createRemoteObject(endpoint, "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app, u"CLERK"), 0);
    loginConnection->logout();
    EXPECT_THROW(app->call("GetRecCount", {}), EOleError);
    EXPECT_THROW(createRemoteObject(endpoint, "CopIS01S.Class1"), EOleError);
}

TEST_F(SessionAttack, SettingsPhrasesAndCompanyDataOfOthersStayTheirs) {
    DispatchRef gateway = createRemoteObject(server->endpoint("CLERK"), "CorvaneGateway.Class1");
    // All calls go through CLERK's ticket; the company argument defaults to DEMO.
    auto counter = [&](const char16_t* service, Variant params, Variant company = demo()) {
        return gateway->call("GETCOUNTER", {Variant(service), std::move(params), std::move(company)});
    };
    EXPECT_THROW(
        counter(u"GetUserDefine", Variant::arrayOf({text(u"DEMO"), text(u"DS"), text(u"RESI01"), text(u"Sec")})),
        EOleError);
    // Writing DS's settings does not throw but returns a non-empty reply, and the database check
    // below shows no row for DS was stored.
    EXPECT_NE(counter(u"SetUserDefine",
                      Variant::arrayOf({text(u"DEMO"), text(u"DS"), text(u"RESI01"), text(u"Sec/Key"), text(u"x")})),
              Variant(u""));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CV_USERDEFINE WHERE USERID = 'DS'"), 0);
    // The user's own settings work.
    EXPECT_EQ(counter(u"SetUserDefine",
                      Variant::arrayOf({text(u"DEMO"), text(u"CLERK"), text(u"RESI01"), text(u"Sec/Key"), text(u"x")})),
              Variant(u""));
    // Data of the TEST company is refused both through GetSysInfo and through SimpleSql with a
    // TEST company argument.
    EXPECT_THROW(gateway->call("GetSysInfo", {text(u"TEST")}), EOleError);
    EXPECT_THROW(counter(u"SimpleSql", Variant::arrayOf({text(u"SELECT MB001 FROM ADMMB"), text(u"MB001")}),
                         Variant::arrayOf({text(u"TEST"), text(u"TESTDB")})),
                 EOleError);
    DispatchRef lookup = createRemoteObject(server->endpoint("CLERK"), "F2WindowS.Class1");
    // Phrases of another user are refused, and so is another company's format; GetFormat is tried
    // only after a successful CLERK login, so its refusal comes from the company and not from a
    // missing sign-in.
    EXPECT_THROW(lookup->call("GetPhrases", {text(u"DS")}), EOleError);
    DispatchRef app = createRemoteObject(server->endpoint("CLERK"), "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app, u"CLERK"), 0);
    EXPECT_THROW(app->call("GetFormat", {text(u"TEST"), text(u"RESI01")}), EOleError);
}

TEST_F(SessionAttack, GatewaySqlReachesTheProgramsTablesWithTheUsersRights) {
    struct Case {
        const char* user;
        const char16_t* program;  // nullptr: the gateway works for no program
        const char16_t* statement;
        bool allowed;
    };
    // DS may update, PLANNER may update and insert but not delete, and VIEWER may do neither;
    // statements without a program and tables outside the program's own are refused for everyone.
    const Case cases[] = {
        // Without a program: the framework's tables, read only.
        {"DS", nullptr, u"DELETE FROM MPSMB WHERE MB001 BETWEEN 'R200' AND 'R209'", false},
        {"DS", nullptr, u"DELETE FROM ATTACH", false},
        // The program's tables with the user's rights.
        {"DS", u"RESI01", u"UPDATE MPSMB SET MB007 = 'x' WHERE MB001 = 'R201'", true},
        {"PLANNER", u"RESI01", u"UPDATE MPSMB SET MB007 = 'x' WHERE MB001 = 'R202'", true},
        {"PLANNER", u"RESI01", u"INSERT INTO MPSMB (MB001) VALUES ('X001')", true},
        {"PLANNER", u"RESI01", u"DELETE FROM MPSMB WHERE MB001 = 'R203'", false},
        {"PLANNER", u"RESI01", u"DELETE FROM ATTACH WHERE Parent = 'RESI01'", false},
        {"VIEWER", u"RESI01", u"UPDATE MPSMB SET MB007 = 'x' WHERE MB001 = 'R204'", false},
        {"VIEWER", u"RESI01", u"INSERT INTO MPSMB (MB001) VALUES ('X002')", false},
        // Rights that depend on the row's creator never cover a statement.
        {"CLERK", u"RESI01", u"UPDATE MPSMB SET MB007 = 'x' WHERE MB001 = 'R205'", false},
        // Tables the program does not write, and the server's own.
        {"DS", u"RESI01", u"UPDATE CMSMB SET MB002 = 'x'", false},
        {"DS", u"RESI01", u"UPDATE CV_USERS SET ENABLED = 'Y'", false},
        {"DS", u"RESI01", u"DELETE FROM ADMMB", false},
        // A program the user has no rights on is no program at all.
        {"VIEWER", u"CMSI02", u"UPDATE CMSMB SET MB002 = 'x'", false},
    };
    for (const Case& c : cases) {
        // A new gateway per case under that user's ticket, so a program chosen in one case never
        // carries over.
        DispatchRef gateway = createRemoteObject(server->endpoint(c.user), "CorvaneGateway.Class1");
        // Without UseProgram the gateway works for no program, which the first two cases rely on.
        if (c.program) gateway->call("UseProgram", {Variant(c.program)});
        bool allowed = true;
        try {
            gateway->call("GETCOUNTER", {text(u"TransactionSQL"), statements({c.statement}), demo()});
        } catch (const EOleError&) {
            allowed = false;
        }
        EXPECT_EQ(allowed, c.allowed) << c.user << ": " << utf16ToUtf8(c.statement);
    }
    // Traced through the cases: no DELETE on R200 to R209 was allowed, so all ten rows remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MPSMB WHERE MB001 BETWEEN 'R200' AND 'R209'"), 10);
    // The two allowed updates, DS's on R201 and PLANNER's on R202, account for the expected 2 rows
    // with MB007 = 'x'.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MPSMB WHERE MB007 = 'x'"), 2);
}
