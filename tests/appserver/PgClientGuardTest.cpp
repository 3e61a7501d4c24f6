// The checks client SQL passes before it runs on PostgreSQL (beside the
// roles it runs under): on the text as the engine will run it.

#include "appserver/db/PgClientGuard.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane::appserver;

namespace {

// The names the callback reports as existing relations; any other name is not a table of the
// database.
const std::set<std::string> kRelations{"MPSMB", "CMSMB", "CV_USERS", "CV_SCHEMES", "ATTACH", "ADMMB"};

// ClientRead with read rights on MPSMB and CMSMB only. CV_USERS, CV_SCHEMES, ATTACH and ADMMB
// exist but are not granted.
StatementGuard readGuard() {
    StatementGuard g{StatementUse::ClientRead, {}};
    g.allowRead("MPSMB");
    g.allowRead("CMSMB");
    return g;
}

// ClientWrite with MPSMB and ADMMB readable only, and ATTACH readable, insertable and updatable.
StatementGuard writeGuard() {
    StatementGuard g{StatementUse::ClientWrite, {}};
    g.allowRead("MPSMB");
    g.allowRead("ADMMB");
    // operator[] creates the ATTACH entry with its rights off before three of them are set.
    TableRights& attach = g.tables["ATTACH"];
    attach.read = attach.insert = attach.update = true;  // no delete
    return g;
}

// Answers the empty text when every check passes, and the ESqlError message otherwise. Other
// exception types propagate.
std::string refusal(const char* sql, const StatementGuard& guard) {
    try {
        checkPostgresClientSql(sql, guard, [](const std::string& name) { return kRelations.count(name) > 0; });
        return {};
    } catch (const ESqlError& e) {
        return e.what();
    }
}

}  // namespace

// These pass: joins and subqueries over granted tables, ILIKE, the allowed functions, and a
// recursive common table whose name is no relation. The positional parameter $1 is also accepted.
TEST(PgClientGuard, ReadsOfListedTablesWithAllowedFunctionsPass) {
    for (const char* sql : {
             "SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003",
             "SELECT COUNT(*) FROM (SELECT * FROM MPSMB WHERE (MB001 ILIKE 'r%')) AS CV_QUERY",
             "SELECT upper(MB001), COALESCE(MB007, '-'), substr(MB001, 1, 2) || '-' FROM MPSMB WHERE MB004 IN (1, 2)",
             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) SELECT x FROM n",
             "SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')",
             "SELECT MB001 FROM MPSMB WHERE MB001 = $1 AND EXISTS (SELECT 1 FROM CMSMB)",
         })
        EXPECT_EQ(refusal(sql, readGuard()), "") << sql;
}

TEST(PgClientGuard, RefusesWhatAReadMayNotDo) {
    struct Case {
        const char* sql;
        const char* why;  // a part of the reason
    };
    // A lower-case quoted name is reported in upper case, and a schema-qualified name fails as a
    // catalog even for the granted MPSMB. A common table may not take the name of a relation or
    // begin with pg_.
    const Case cases[] = {
        {"SELECT * FROM CV_USERS", "CV_USERS is not accessible"},
        {"SELECT * FROM \"cv_users\"", "CV_USERS is not accessible"},
        {"SELECT * FROM ADMMB", "ADMMB is not accessible"},
        {"SELECT * FROM public.MPSMB", "catalogs"},
        {"SELECT * FROM pg_catalog.pg_authid", "catalogs"},
        {"SELECT relname FROM pg_class", "catalogs"},
        {"SELECT * FROM information_schema.tables", "catalogs"},
        {"SELECT pg_sleep(1)", "catalogs"},
        {"SELECT set_config('role', 'x', false)", "function set_config"},
        {"SELECT current_setting('data_directory')", "function current_setting"},
        {"SELECT lo_import('/etc/passwd')", "function lo_import"},
        {"SELECT MB001 FROM MPSMB; SELECT 1", "one statement"},
        {"SELECT MB001 FROM MPSMB -- x", "comment"},
        {"SELECT MB001 /* x */ FROM MPSMB", "comment"},
        {"SELECT E'x' FROM MPSMB", "prefix"},
        {"SELECT E'\\'' FROM MPSMB", ""},  // where the quote ends depends on the prefix
        {"SELECT $q$ x $q$", "dollar quote"},
        {"SELECT :name", "parameter"},
        {"SELECT [MB001] FROM MPSMB", "quoted"},
        {"DELETE FROM MPSMB", "only a SELECT"},
        {"SELECT MB001 INTO T FROM MPSMB", "only reading"},
        {"SELECT MB001 FROM MPSMB FOR UPDATE", "only reading"},
        {"WITH x AS (DELETE FROM MPSMB RETURNING 1) SELECT * FROM x", "only reading"},
        {"WITH MPSMB AS (SELECT 1) SELECT * FROM MPSMB", "common table"},
        {"WITH pg_x AS (SELECT 1) SELECT * FROM pg_x", "common table"},
        {"COPY MPSMB TO '/tmp/x'", "only a SELECT"},
        {"SET ROLE NONE", "only a SELECT"},
    };
    for (const Case& c : cases) {
        std::string why = refusal(c.sql, readGuard());
        EXPECT_FALSE(why.empty()) << c.sql;
        // find("") is 0, so the case with an empty reason only needs some refusal.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.sql << ": " << why;
    }
}

// Writes are checked against the rights of their target. ATTACH takes inserts and updates, and
// reads inside them need their own grant. The DELETE and the change to read-only MPSMB are
// refused, CV_USERS anywhere is refused, and TRUNCATE is not allowed at all.
TEST(PgClientGuard, WritesNeedTheirRightOnTheTableTheyChange) {
    EXPECT_EQ(refusal("INSERT INTO ATTACH (Parent, CompanyID, KeyValues) VALUES ('a', 'b', 'c')", writeGuard()), "");
    EXPECT_EQ(refusal("UPDATE ATTACH SET FileName = 'x' WHERE Parent IN (SELECT MB001 FROM MPSMB)", writeGuard()), "");
    EXPECT_NE(refusal("DELETE FROM ATTACH", writeGuard()).find("may not delete from table ATTACH"), std::string::npos);
    EXPECT_NE(refusal("UPDATE MPSMB SET MB007 = 'x'", writeGuard()).find("may not change table MPSMB"),
              std::string::npos);
    EXPECT_NE(refusal("INSERT INTO CV_USERS (USERID) VALUES ('x')", writeGuard()).find("CV_USERS"), std::string::npos);
    EXPECT_NE(
        refusal("UPDATE ATTACH SET FileName = (SELECT PASSWORD_HASH FROM CV_USERS)", writeGuard()).find("CV_USERS"),
        std::string::npos);
    EXPECT_NE(refusal("UPDATE ATTACH SET FileName = pg_read_file('/etc/passwd')", writeGuard()).find("catalogs"),
              std::string::npos);
    EXPECT_NE(refusal("TRUNCATE ATTACH", writeGuard()).find("not allowed"), std::string::npos);
    // A write that is not the statement's head would pass by its target's rights.
    for (const char* sql : {"WITH x AS (SELECT 1) DELETE FROM MPSMB",
                            "WITH d AS (DELETE FROM MPSMB RETURNING 1) SELECT 1", "SELECT * INTO T FROM MPSMB",
                            "INSERT INTO ATTACH (Parent) VALUES ('a') ON CONFLICT (Parent) DO UPDATE SET Parent = 'b'",
                            "UPDATE ATTACH SET FileName = 'x' WHERE Parent IN (SELECT MB001 FROM MPSMB FOR UPDATE)"})
        EXPECT_NE(refusal(sql, writeGuard()), "") << sql;
    // A DELETE headed by a WITH is refused for reaching past one table.
    EXPECT_NE(refusal("WITH x AS (SELECT 1) DELETE FROM MPSMB", writeGuard()).find("one table only"),
              std::string::npos);
}
