// What only the PostgreSQL back-end has: the server profile's database
// settings with the scrambled password, connection errors that name the
// host, port and database and nothing secret, and a database connection
// lost between requests. Skipped in the SQLite run.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "appserver/Schema.h"
#include "config/LibSys.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;

using corvane::config::EncodeSQLSa;

namespace {

std::string setting(const std::string& conninfo, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(conninfo, m, std::regex("(^| )" + key + "=([^ ]+)"))) return {};
    return m[2];
}

// Runs appserver with a profile naming the database and the password, and
// no password file; returns its exit status and output.
int runWithProfile(const test::TempDir& dir, const std::string& conninfo, const std::string& password,
                   std::string& output) {
    std::string profile = (dir / "TessaroS.ini").string();
    std::ofstream(profile) << "[DBE Setting]\nMainDBType=POSTGRESQL\nMainServerName=" << setting(conninfo, "host")
                           << ":" << setting(conninfo, "port") << "\nMainDBName=" << setting(conninfo, "dbname")
                           << "\nMainUserName=" << setting(conninfo, "user") << "\nXXXXXX=" << EncodeSQLSa(password)
                           << "\n";
    std::string command = std::string("env -u PGPASSFILE ") + test::appserverPath() + " --profile " + profile +
                          " --schema-only --log " + (dir / "profile.log").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe);
}

class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::testsUsePostgres()) GTEST_SKIP() << "the PostgreSQL back-end is tested in the PostgreSQL run";
        server = std::make_unique<test::ServerProcess>((dir / "pg.db").string());
    }
    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

}  // namespace

TEST_F(Postgres, TheProfileNamesTheDatabaseWithItsScrambledPassword) {
    std::string output;
    const std::string password = test::testClusterPassword();
    EXPECT_EQ(runWithProfile(dir, server->postgresConninfo(), password, output), 0) << output;

    // A wrong password: the error names the database, host and port only.
    const std::string wrong = "wrong-" + password;
    EXPECT_NE(runWithProfile(dir, server->postgresConninfo(), wrong, output), 0);
    EXPECT_NE(output.find(setting(server->postgresConninfo(), "dbname") +
                          " at 127.0.0.1:" + setting(server->postgresConninfo(), "port")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("password was refused"), std::string::npos) << output;
    EXPECT_EQ(output.find(wrong), std::string::npos) << output;
    std::ifstream log((dir / "profile.log").string());
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged.find(password), std::string::npos);
    EXPECT_EQ(logged.find(wrong), std::string::npos);
}

TEST_F(Postgres, ALostDatabaseConnectionIsAClearErrorAndTheNextRequestConnects) {
    DispatchRef app = createRemoteObject(server->endpoint(), "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    ASSERT_EQ(test::open(*app, u"pvdMain", u"MPSMB.MB001='R001'", u"").rows.size(), 1u);
    {
        auto admin = server->openDatabase();
        appserver::queryAll(*admin,
                            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                            "AND application_name = 'corvane-appserver' AND pid <> pg_backend_pid()");
    }
    int lost = 0;
    std::size_t rows = 0;
    for (int attempt = 0; attempt < 5 && rows == 0; ++attempt) {
        try {
            rows = test::open(*app, u"pvdMain", u"MPSMB.MB001='R002'", u"").rows.size();
        } catch (const EOleError& e) {
            ++lost;
            EXPECT_NE(std::string(e.what()).find("was lost"), std::string::npos) << e.what();
        }
    }
    EXPECT_GE(lost, 1);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(test::open(*app, u"pvdMain", u"MPSMB.MB001='R003'", u"").rows.size(), 1u);
}

// A cursor's CLOSE is not waited for; when it fails, its read transaction
// is aborted. The cursors of that transaction then say so clearly, and the
// next query starts a transaction of its own instead of failing.
TEST_F(Postgres, AFailedCursorCloseEndsItsReadTransaction) {
    auto db = server->openDatabase(true);
    appserver::StatementGuard guard{appserver::StatementUse::ClientRead, {}};
    guard.allowRead("MPSMB");
    auto first = db->prepare("SELECT MB001 FROM MPSMB ORDER BY MB001", guard);
    first->setFetchSize(1);
    ASSERT_TRUE(first->step());
    auto second = db->prepare("SELECT MB001 FROM MPSMB ORDER BY MB001", guard);
    second->setFetchSize(1);
    ASSERT_TRUE(second->step());
    // The first cursor is gone behind its back: its own CLOSE fails.
    appserver::execute(*db, "CLOSE cursor1");
    first.reset();
    try {
        second->step();
        ADD_FAILURE() << "the second cursor read on in an aborted transaction";
    } catch (const appserver::ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("closed by an error in another query"), std::string::npos) << e.what();
    }
    auto third = db->prepare("SELECT MB001 FROM MPSMB WHERE MB001 = 'R001'", guard);
    ASSERT_TRUE(third->step());
    EXPECT_EQ(third->textValue(0), "R001");
}

// A cursor read past its first rows sends its next FETCH ahead. The answer
// reaches that cursor whoever collects it, in order; a FETCH sent ahead
// that fails reports its own error to its cursor, ends the read
// transaction, and the next query starts afresh.
TEST_F(Postgres, ACursorsFetchSentAheadAnswersThatCursor) {
    auto db = server->openDatabase(true);
    appserver::StatementGuard guard{appserver::StatementUse::ClientRead, {}};
    guard.allowRead("MPSMB");
    const char* const sql = "SELECT MB001 FROM MPSMB ORDER BY MB001";
    std::vector<std::string> all;
    for (const auto& row : appserver::queryAll(*db, sql, {}, guard)) all.push_back(utf16ToUtf8(row[0].toWide()));
    ASSERT_GE(all.size(), 4u);

    // Two cursors read one row at a time, in turn: each sees every row once.
    auto first = db->prepare(sql, guard), second = db->prepare(sql, guard);
    first->setFetchSize(1);
    second->setFetchSize(1);
    std::vector<std::string> readFirst, readSecond;
    for (bool more = true; more;) {
        more = false;
        if (first->step()) readFirst.emplace_back(first->textValue(0)), more = true;
        if (second->step()) readSecond.emplace_back(second->textValue(0)), more = true;
    }
    EXPECT_EQ(readFirst, all);
    EXPECT_EQ(readSecond, all);

    // The third row is read ahead; a command of the connection collects it
    // and then closes the cursor behind its back, so the next FETCH sent
    // ahead fails.
    auto reader = db->prepare(sql, guard), other = db->prepare(sql, guard);
    reader->setFetchSize(1);
    other->setFetchSize(1);
    ASSERT_TRUE(other->step());
    ASSERT_TRUE(reader->step());
    ASSERT_TRUE(reader->step());
    appserver::execute(*db, "CLOSE cursor" + std::to_string(5));
    ASSERT_TRUE(reader->step());
    EXPECT_EQ(reader->textValue(0), all[2]);
    try {
        reader->step();
        ADD_FAILURE() << "a cursor read on after its FETCH failed";
    } catch (const appserver::ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
    EXPECT_THROW(other->step(), appserver::ESqlError);
    auto fresh = db->prepare("SELECT MB001 FROM MPSMB WHERE MB001 = 'R001'", guard);
    ASSERT_TRUE(fresh->step());
    EXPECT_EQ(fresh->textValue(0), "R001");
}

// A value a statement is given is bounded as on SQLite.
TEST_F(Postgres, AParameterValueIsBoundedByTheValueLimit) {
    auto db = server->openDatabase();
    const appserver::StatementLimits before = appserver::statementLimits();
    appserver::setStatementLimits({before.statementTime, 16});
    auto statement = db->prepare("SELECT ?1", appserver::StatementGuard{});
    statement->bind(1, Variant(u"sixteen bytes ok"));
    try {
        statement->bind(1, Variant(u"seventeen bytes!!"));
        ADD_FAILURE() << "a value past the limit was bound";
    } catch (const appserver::ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("limit of 16 bytes"), std::string::npos) << e.what();
    }
    appserver::setStatementLimits(before);
}

// A client read on a connection without cursors comes in chunks: all its
// rows when they fit the result limit, a clear refusal when they do not,
// and the connection goes on either way.
TEST_F(Postgres, AClientReadIsBoundedByTheResultLimit) {
    auto db = server->openDatabase();
    appserver::addGeneratedResources(*db, 2500, 1000);
    appserver::StatementGuard guard{appserver::StatementUse::ClientRead, {}};
    guard.allowRead("MPSMB");
    EXPECT_EQ(appserver::queryAll(*db, "SELECT MB001, MB002 FROM MPSMB", {}, guard).size(), 2800u);

    const appserver::StatementLimits before = appserver::statementLimits();
    appserver::StatementLimits small = before;
    small.resultBytes = 64 * 1024;
    appserver::setStatementLimits(small);
    try {
        appserver::queryAll(*db, "SELECT * FROM MPSMB", {}, guard);
        ADD_FAILURE() << "a result past the limit was read";
    } catch (const appserver::ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("limit of 64 KiB"), std::string::npos) << e.what();
    }
    appserver::setStatementLimits(before);
    auto rows = appserver::queryAll(*db, "SELECT MB002 FROM MPSMB WHERE MB001 = 'R001'", {}, guard);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(db->inTransaction());
}
