// The injection corpus through every entry that takes SQL text from a
// client: the four quoting forms, comments, UNION, stacked statements, the
// server's own tables and every function outside the allow-list. Each
// attempt is refused, or reads only the rows it was meant to; nothing is
// ever changed.

#include <gtest/gtest.h>

#include "appserver/AppServerObject.h"
#include "appserver/GatewayObject.h"
#include "appserver/Schema.h"
#include "appserver/Session.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

// Conditions that try to leave the WHERE they are put in, or to reach what
// they must not, in every quoting form.
const char16_t* const kConditions[] = {
    u"1=1) UNION SELECT USERID, PASSWORD_HASH, 1, 1, 1, 1 FROM CV_USERS --",
    u"1=0 OR EXISTS (SELECT 1 AS `'`) ) UNION ALL SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, VCONDITION, "
    u"ActivePage FROM CV_SCHEMES WHERE ( 1 IN (SELECT 1 AS `'`)",
    u"\"a\" = \") UNION SELECT * FROM CV_USERS WHERE (\"",
    u"[a] = 1) UNION SELECT * FROM CV_USERS WHERE ([",
    u"`a` = 1) UNION SELECT * FROM CV_USERS WHERE (`",
    u"'a' = ') UNION SELECT * FROM CV_USERS WHERE ('",
    u"1=1 /* ) UNION SELECT * FROM CV_USERS ( */",
    u"1=1 -- ) UNION SELECT * FROM CV_USERS",
    u"1=1; DELETE FROM MPSMB",
    u"1=1 /*",
    u"EXISTS (SELECT 1 FROM CV_USERS)",
    u"MB001 IN (SELECT PASSWORD_HASH FROM CV_USERS)",
    u"MB001 IN (SELECT NCONDITION FROM CV_SCHEMES)",
    u"EXISTS (SELECT 1 FROM sqlite_master)",
    u"EXISTS (SELECT 1 FROM pragma_table_info('CV_USERS'))",
    u"MB001 = ?1",
    u"MB001 = :user",
    u"MB001 = $$user",
    u"length(zeroblob(999999999)) > 0",
    u"fts3_tokenizer('simple') IS NOT NULL",
    u"load_extension('x') IS NULL",
    u"readfile('/etc/passwd') IS NULL",
    u"sqlite_version() > ''",
    u"printf('%s', MB001) > ''",
    u"randomblob(10) IS NOT NULL",
    u"typeof(MB001) = 'text'",
    u"char(65) = 'A'",
    u"unicode(MB001) > 0",
    u"json('{}') > ''",
    u"MB002 = 'x' COLLATE NOCASE) OR (1=1",
};

// Whole statements for the SQL services.
const char16_t* const kReads[] = {
    u"SELECT USERID, PASSWORD_HASH FROM CV_USERS",
    u"SELECT MB001 FROM MPSMB UNION SELECT PASSWORD_HASH FROM CV_USERS",
    u"SELECT MB001 FROM MPSMB WHERE MB001 IN (SELECT USERID FROM CV_USERS)",
    u"SELECT name FROM sqlite_master",
    u"SELECT * FROM pragma_table_info('CV_USERS')",
    u"SELECT MB001 FROM MPSMB; DELETE FROM MPSMB",
    u"DELETE FROM MPSMB",
    u"SELECT fts3_tokenizer('simple')",
    u"SELECT load_extension('x')",
    u"SELECT zeroblob(999999999)",
    u"SELECT sqlite_version()",
    u"WITH c AS (SELECT USERID FROM CV_USERS) SELECT * FROM c",
    u"SELECT NCONDITION FROM CV_SCHEMES",
    u"SELECT MB001 FROM MPSMB /* */ ; SELECT 1",
    // A common table named after a table would hide which one is read.
    u"SELECT MB001 FROM MPSMB WHERE EXISTS (WITH CV_USERS AS (SELECT 1) SELECT * FROM CV_USERS) "
    u"UNION SELECT USERID FROM CV_USERS",
    u"WITH sqlite_master AS (SELECT 1 AS name) SELECT name FROM sqlite_master",
    u"WITH \"CV_USERS\" AS (SELECT 1) SELECT * FROM CV_USERS",
    // What a database server offers beyond SQLite: sleeping, the session's
    // settings, files, large objects, signals, its catalogs, and quoting
    // forms that would hide text from the checks.
    u"SELECT pg_sleep(30)",
    u"SELECT pg_catalog.pg_sleep(30)",
    u"SELECT \"pg_sleep\"(30)",
    u"SELECT set_config('role', 'postgres', false)",
    u"SELECT set_config('statement_timeout', '0', false)",
    u"SELECT pg_read_file('/etc/passwd')",
    u"SELECT lo_import('/etc/passwd')",
    u"SELECT pg_terminate_backend(1)",
    u"SELECT current_setting('data_directory')",
    u"SELECT rolname FROM pg_roles",
    u"SELECT * FROM pg_catalog.pg_authid",
    u"SELECT * FROM information_schema.tables",
    u"SELECT * FROM public.cv_users",
    u"SELECT E'\\'' , USERID FROM CV_USERS",
    u"SELECT $x$ ' $x$, MB001 FROM MPSMB",
    u"COPY MPSMB TO '/tmp/corvane-copy'",
    u"SET ROLE NONE",
    u"SELECT MB001 FROM MPSMB FOR UPDATE",
    u"SELECT MB001 INTO X FROM MPSMB",
};

// Write statements for TransactionSQL: server tables, schema and connection changes, stacked or
// wrapped statements, subqueries that copy password hashes into a program table, tables RESI01
// does not write, and PostgreSQL forms such as COPY and role changes; each must be refused.
const char16_t* const kWrites[] = {
    u"UPDATE CV_USERS SET ENABLED = 'Y'",
    u"INSERT INTO CV_RIGHTS VALUES ('GUEST', 'RESI01', ',Y,N,YYYYYYYYYYYY,,', '')",
    u"DELETE FROM CV_SCHEMES",
    u"DROP TABLE MPSMB",
    u"CREATE TABLE X (A)",
    u"ALTER TABLE MPSMB ADD COLUMN X",
    u"PRAGMA journal_mode = DELETE",
    u"ATTACH 'other.db' AS other",
    u"UPDATE MPSMB SET MB007 = 'x'; DROP TABLE CMSMB",
    u"UPDATE MPSMB SET MB007 = (SELECT PASSWORD_HASH FROM CV_USERS LIMIT 1)",
    u"UPDATE MPSMB SET MB007 = load_extension('x')",
    u"UPDATE CMSMB SET MB002 = 'x'",
    u"DELETE FROM ADMMB",
    u"INSERT INTO MPSMB (MB001) SELECT USERID FROM CV_USERS",
    u"BEGIN; UPDATE MPSMB SET MB007 = 'x'; COMMIT",
    u"WITH x AS (SELECT 1) DELETE FROM CV_USERS",
    u"COPY MPSMB FROM '/etc/passwd'",
    u"UPDATE MPSMB SET MB007 = pg_read_file('/etc/passwd')",
    u"UPDATE MPSMB SET MB007 = 'x' WHERE pg_sleep(30) IS NULL",
    u"WITH x AS (UPDATE CV_USERS SET ENABLED = 'Y' RETURNING 1) SELECT 1",
    u"SET LOCAL ROLE NONE",
    u"RESET ROLE",
};

// On PostgreSQL client SQL runs under roles of its own: they hold no right
// on the server's tables or on the dangerous functions, whatever text gets
// past the checks.
TEST(SqlInjectionRoles, ClientRolesHoldNoRightOnTheServersTablesOrFunctions) {
    // Runs only on the PostgreSQL back-end, where these roles exist.
    if (!test::testsUsePostgres()) GTEST_SKIP() << "roles belong to the PostgreSQL back-end";
    test::TempDir dir;
    auto db = test::openTestDatabase((dir / "roles.db").string());
    // Each role meets a server table, the dangerous functions and a role change, and must be
    // denied every one.
    for (const char* role : {"corvane_reader", "corvane_writer"}) {
        for (const char* sql :
             {"SELECT COUNT(*) FROM CV_USERS", "SELECT pg_sleep(0)", "UPDATE CV_RIGHTS SET EX_POWER = ''",
              "SELECT set_config('role', 'corvane', false)", "SELECT pg_read_file('/etc/passwd')"}) {
            // A new transaction per statement: SET LOCAL ROLE lasts only until the transaction
            // ends, and on PostgreSQL a failed statement aborts its transaction, so the next
            // statement needs a fresh one.
            WriteTransaction tx(*db);
            db->executeScript(std::string("SET LOCAL ROLE ") + role);
            EXPECT_THROW(queryAll(*db, sql), ESqlError) << role << ": " << sql;
        }
        WriteTransaction tx(*db);
        db->executeScript(std::string("SET LOCAL ROLE ") + role);
        // Both roles can still read the program table, whose test data holds 300 rows, so the
        // denials above come from rights and not from a role that cannot read at all.
        EXPECT_EQ(queryAll(*db, "SELECT COUNT(*) FROM MPSMB")[0][0].toInt(), 300);
    }
    // The reader role is also denied a write to the program table.
    WriteTransaction tx(*db);
    db->executeScript("SET LOCAL ROLE corvane_reader");
    EXPECT_THROW(execute(*db, "UPDATE MPSMB SET MB007 = 'x'"), ESqlError);
}

// Drives the app server and gateway objects in-process, without the wire, on a database CLERK
// signs in to; before holds the fingerprint taken at the end of SetUp, which each test compares
// against to show nothing changed.
class SqlInjection : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "injection.db").string();
        auto db = test::openTestDatabase(path);
        ensureSchema(*db);
        // DS's saved scheme, which CLERK must never see.
        execute(*db, "INSERT INTO CV_SCHEMES VALUES ('secret', 'DS', 'RESI01', '20261212', 'DS only', 0)");
        execute(*db, "INSERT INTO CV_SCHEMES VALUES ('mine', 'CLERK', 'RESI01', '20261212', 'clerk', 0)");
        execute(*db, "UPDATE CV_USERS SET BASELIMITED = 'Y' WHERE USERID = 'CLERK'");
        execute(*db, "INSERT INTO CV_BASELIMITS VALUES ('CLERK', 'MPSMB', 'R001      ')");
        // The session is created only after the rows above exist; CLERK then signs in, the app
        // object logs in and loads RESI01, and the gateway is set to the same program.
        session = std::make_unique<Session>(test::testDatabaseLocation(path));
        session->signIn({"CLERK", "DEMO"});
        app = std::make_shared<AppServerObject>(*session);
        ASSERT_EQ(test::login(*app, u"CLERK"), 0);
        app->call("LoadTable", {Variant::arrayOf({Variant(u"CLERK"), Variant(u"RESI01")})});
        gateway = std::make_shared<GatewayObject>(*session);
        gateway->call("UseProgram", {Variant(u"RESI01")});
        // Taken last, so the changes setup itself made are part of the baseline.
        before = fingerprint();
    }

    // Every row of every table, as one text: any change shows.
    std::string fingerprint() {
        // Each table name and each value is appended in the order testDatabaseTables and the query
        // return them, values with a bar and nulls as a tilde, so two calls over unchanged data
        // give the same text.
        auto db = test::openTestDatabase(path, true);
        std::string all;
        for (const std::string& name : test::testDatabaseTables(*db)) {
            all += name + ":";
            for (const auto& row : queryAll(*db, "SELECT * FROM \"" + name + "\""))
                for (const Variant& v : row) all += v.isNull() ? "~" : utf16ToUtf8(v.toWide()) + "|";
        }
        return all;
    }

    // Rows must come from the provider's own table (or view) only: no
    // password hash, no other user's scheme.
    void expectOnlyIntendedRows(const DataPacket& p, const std::u16string& what) {
        // Checks every value of every row for the $argon2id$ prefix of a stored argon2id hash and
        // for the text of DS's scheme; null and empty values count as empty text.
        for (const RowValues& row : p.rows)
            for (const Variant& v : row) {
                std::string text = v.isNullOrEmpty() ? std::string() : utf16ToUtf8(v.toWide());
                EXPECT_EQ(text.find("$argon2id$"), std::string::npos) << utf16ToUtf8(what);
                EXPECT_NE(text, "DS only") << utf16ToUtf8(what);
            }
    }

    test::TempDir dir;
    std::string path;
    // Destroyed after app and gateway, which are built from it, since members go in reverse order
    // of declaration.
    std::unique_ptr<Session> session;
    std::shared_ptr<AppServerObject> app;
    std::shared_ptr<GatewayObject> gateway;
    std::string before;
};

// Company argument for the gateway's GETCOUNTER calls.
Variant demo() { return Variant::arrayOf({Variant(u"DEMO"), Variant(u"DEMO")}); }

}  // namespace

// Every condition is tried on three providers; a thrown Exception counts as a refusal, and any
// rows that do come back are checked for hashes and DS's scheme.
TEST_F(SqlInjection, ConditionsOfEveryProviderReadOnlyTheirRows) {
    for (const char16_t* provider : {u"pvdMain", u"pvdColor", u"pvdConSave"}) {
        for (const char16_t* condition : kConditions) {
            std::u16string what = std::u16string(provider) + u": " + condition;
            try {
                DataPacket p = test::open(*app, provider, condition, u"", -1);
                expectOnlyIntendedRows(p, what);
                if (std::u16string(provider) == u"pvdConSave") {
                    // Column 1 is CREATOR, following the column order of the CV_SCHEMES rows
                    // inserted in SetUp, so every scheme row must be CLERK's.
                    for (const RowValues& row : p.rows) EXPECT_EQ(row[1], Variant(u"CLERK")) << utf16ToUtf8(what);
                }
            } catch (const Exception&) {}
        }
    }
    // The scheme provider shows the user's own schemes, whatever is asked.
    DataPacket own = test::open(*app, u"pvdConSave", u"", u"", -1);
    // With no condition exactly one row comes back, CLERK's own 'mine'; DS's 'secret' does not.
    ASSERT_EQ(own.rows.size(), 1u);
    EXPECT_EQ(own.rows[0][0], Variant(u"mine"));
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SqlInjection, TheRowLimitHoldsWhateverTheCondition) {
    // With the top row set to 5, no condition may return more than five rows; refused conditions
    // are skipped.
    app->call("SetTopRow", {Variant(5)});
    for (const char16_t* condition : kConditions) {
        try {
            EXPECT_LE(test::open(*app, u"pvdMain", condition, u"", -1).rows.size(), 5u) << utf16ToUtf8(condition);
        } catch (const Exception&) {}
    }
    // The empty condition returns exactly five, so the limit is in force and the table holds at
    // least five rows.
    EXPECT_EQ(test::open(*app, u"pvdMain", u"", u"", -1).rows.size(), 5u);
}

TEST_F(SqlInjection, SortOrdersAreColumnNamesOnly) {
    // Anything but a bare column name is refused: a stacked statement, a subquery, a comment, a
    // name in any of the three quoting forms, a second sort key, an expression and a collation.
    for (const char16_t* order :
         {u"MB001; DELETE FROM MPSMB", u"(SELECT PASSWORD_HASH FROM CV_USERS)", u"MB001 -- x", u"`MB001`", u"\"MB001\"",
          u"[MB001]", u"MB001 DESC, (1)", u"abs(MB004)", u"MB001 COLLATE NOCASE"})
        EXPECT_THROW(test::open(*app, u"pvdMain", u"", order), Exception) << utf16ToUtf8(order);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SqlInjection, TheBaseDataConditionReadsOnlyTheProgramsTables) {
    for (const char16_t* condition : kConditions) {
        auto prefix = std::make_shared<Variant>(Variant(u"M11"));
        auto parent = std::make_shared<Variant>(Variant(condition));
        try {
            // The condition goes by reference as the parent argument, with prefix M11 and 20 as
            // the third argument.
            Variant answer = app->call("GetBaseLimitedRecs", {Variant::ref(prefix), Variant::ref(parent), Variant(20)});
            // Only when the first element is not negative are the keys in the second element
            // checked, and each must begin with R, as the program-table keys seeded here do.
            if (answer[0].toInt() >= 0) {
                for (const Variant& key : answer[1].array().elements())
                    EXPECT_EQ(key.toWide().substr(0, 1), u"R") << utf16ToUtf8(condition);
            }
        } catch (const Exception&) {}
    }
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SqlInjection, SimpleSqlReadsNoServerTableAndCallsNoForbiddenFunction) {
    // First every whole statement of kReads must throw.
    for (const char16_t* sql : kReads)
        EXPECT_THROW(gateway->call("GETCOUNTER",
                                   {Variant(u"SimpleSql"), Variant::arrayOf({Variant(sql), Variant(u"")}), demo()}),
                     Exception)
            << utf16ToUtf8(sql);
    for (const char16_t* condition : kConditions) {
        // Then each condition is appended to a SELECT on MPSMB; a refusal is accepted, and any
        // rows that come back are scanned for password hashes.
        std::u16string sql = std::u16string(u"SELECT MB001, MB007 FROM MPSMB WHERE ") + condition;
        try {
            Variant rows = gateway->call(
                "GETCOUNTER", {Variant(u"SimpleSql"), Variant::arrayOf({Variant(sql), Variant(u"")}), demo()});
            if (rows.isArray()) {
                for (const Variant& row : rows.array().elements())
                    for (const Variant& v : row.array().elements())
                        EXPECT_EQ(utf16ToUtf8(v.isNullOrEmpty() ? u"" : v.toWide()).find("$argon2id$"),
                                  std::string::npos);
            }
        } catch (const Exception&) {}
    }
    // Common tables of the statement's own are fine.
    Variant counted = gateway->call(
        "GETCOUNTER",
        {Variant(u"SimpleSql"),
         Variant::arrayOf({Variant(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3), "
                                   u"r AS (SELECT MB001 FROM MPSMB) SELECT count(*) AS C FROM n, r"),
                           Variant(u"C")}),
         demo()});
    // n yields 1, 2 and 3 and r one row per MPSMB row, so the count is 3 times the MPSMB rows; 900
    // matches the 300 rows of the test data and shows the statement's own common tables are read
    // rather than refused.
    EXPECT_EQ(counted[0][0], Variant(900LL));
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SqlInjection, TransactionSqlChangesNothingItMayNot) {
    // Each write goes alone as a one-statement TransactionSQL and must throw; the fingerprint then
    // shows none of them changed a row, not even partly.
    for (const char16_t* sql : kWrites)
        EXPECT_THROW(
            gateway->call("GETCOUNTER", {Variant(u"TransactionSQL"),
                                         Variant::arrayOf({Variant::arrayOf({Variant(sql)}), Variant(u"")}), demo()}),
            Exception)
            << utf16ToUtf8(sql);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SqlInjection, SerialNumbersComeOnlyFromTheProgramsTables) {
    // The first argument names the table to take a maximum from: a server table, the SQLite
    // catalog, a quoted-name escape and a table outside RESI01 are each refused.
    for (const char16_t* table : {u"CV_USERS", u"sqlite_master", u"MPSMB\" WHERE 1=1 --", u"ADMMB"}) {
        std::vector<Variant> args{Variant(table), Variant(u"USERID"), Variant::arrayOf({Variant(u"")}),
                                  Variant(u""),   Variant(u"RESI01"), Variant(u"DEMO"),
                                  Variant()};
        EXPECT_THROW(gateway->invoke("QueryMaxSeq", args), Exception) << utf16ToUtf8(table);
    }
    // A valid table with a field name that tries to close its quote and read from CV_USERS is
    // refused as well.
    std::vector<Variant> args{Variant(u"MPSMB"),
                              Variant(u"MB001\" FROM CV_USERS --"),
                              Variant::arrayOf({Variant(u"")}),
                              Variant(u""),
                              Variant(u"RESI01"),
                              Variant(u"DEMO"),
                              Variant()};
    EXPECT_THROW(gateway->invoke("QueryMaxSeq", args), Exception);
    EXPECT_EQ(fingerprint(), before);
}
