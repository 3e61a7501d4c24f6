/*
 * Table-driven tests of the SQL rewriters and checkers. translateSqlServerDialect turns SQL Server
 * forms into SQLite ones. toPostgres turns the server's SQLite-style SQL into PostgreSQL and
 * reports the parameter count. checkWhereText and checkOrderByText return empty text for accepted
 * input. Every failure prints the input that caused it.
 */
#include "appserver/SqlDialect.h"

#include <gtest/gtest.h>

#include "appserver/db/Database.h"

using namespace corvane::appserver;

// TOP n, plain or in parentheses, after DISTINCT, or inside a subquery, becomes LIMIT n at the end
// of its own query and before a trailing semicolon. The prefixes "$$", "DEMO.." and "DEMO.dbo."
// are dropped from table names, while string literals and bracketed or double-quoted names stay as
// written. ISNULL, LEN, GETDATE and SUBSTRING calls are renamed; TOPIC and a bare isnull are not.
// "+" becomes "||" only beside a string literal or a SUBSTRING call, so "a + b" stays.
TEST(SqlDialect, TranslatesTheSqlServerForms) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"select top 1 MF001,MF003 from $$CMSMF CMSMF where MF001='RMB'",
         "select MF001,MF003 from CMSMF CMSMF where MF001='RMB' LIMIT 1"},
        {"SELECT DISTINCT TOP 5 MB001 FROM DEMO..ADMMB", "SELECT DISTINCT MB001 FROM ADMMB LIMIT 5"},
        {"SELECT * FROM T WHERE x IN (SELECT TOP 1 y FROM U ORDER BY y) ORDER BY x",
         "SELECT * FROM T WHERE x IN (SELECT y FROM U ORDER BY y LIMIT 1) ORDER BY x"},
        {"select top (3) a from t", "select a from t LIMIT 3"},
        {"select top 2 a from t;", "select a from t LIMIT 2;"},
        {"SELECT * FROM DEMO.dbo.MPSMB", "SELECT * FROM MPSMB"},
        {"SELECT ISNULL(a,'$$X..top 1') FROM $$ADMNH", "SELECT IFNULL(a,'$$X..top 1') FROM ADMNH"},
        {"SELECT LEN(MB002), GETDATE() FROM MPSMB", "SELECT LENGTH(MB002), datetime('now','localtime') FROM MPSMB"},
        {"SELECT TOPIC, isnull FROM t", "SELECT TOPIC, isnull FROM t"},
        {"SELECT [top 1] FROM t WHERE a = \"$$b\"", "SELECT [top 1] FROM t WHERE a = \"$$b\""},
        {"SELECT NH003 FROM $$ADMNH WHERE NH001 = 'RESI01'  ", "SELECT NH003 FROM ADMNH WHERE NH001 = 'RESI01'  "},
        {"SELECT MB002 FROM ADMMB WHERE MB001='a''b'", "SELECT MB002 FROM ADMMB WHERE MB001='a''b'"},
        {"SELECT 1 FROM T WHERE SUBSTRING(A,1,2)+'-'+SUBSTRING(B,1,3)='R0-F02'",
         "SELECT 1 FROM T WHERE substr(A,1,2)||'-'||substr(B,1,3)='R0-F02'"},
        {"SELECT a + b, 'x' + 'y' FROM t", "SELECT a + b, 'x' || 'y' FROM t"},
    };
    for (const Case& c : cases) EXPECT_EQ(translateSqlServerDialect(c.in), c.out) << c.in;
}

// ?N becomes $N, and bare ? marks are numbered in order. Identifier quotes are removed, "IS ?"
// becomes IS NOT DISTINCT FROM, and "IS NOT ?" becomes IS DISTINCT FROM. IFNULL, instr, LIKE,
// datetime and REAL are rewritten, while text inside quotes is left alone. The count is the
// highest number used: the four bare marks give 4, and ?32766 gives 32766.
TEST(SqlDialect, ServerSqlForPostgres) {
    struct Case {
        const char* in;
        const char* out;
        int parameters;
    };
    const Case cases[] = {
        {"SELECT 1 FROM T WHERE A = ?1 AND B = ?2", "SELECT 1 FROM T WHERE A = $1 AND B = $2", 2},
        {"UPDATE \"T\" SET \"A\" = ?, \"B\" = ? WHERE \"K\" = ? AND \"FLAG\" IS ?",
         "UPDATE T SET A = $1, B = $2 WHERE K = $3 AND FLAG IS NOT DISTINCT FROM $4", 4},
        {"SELECT IFNULL(a, 0), instr(a, 'x') FROM t WHERE b LIKE 'a%' AND c IS NOT ?1",
         "SELECT COALESCE(a, 0), strpos(a, 'x') FROM t WHERE b ILIKE 'a%' AND c IS DISTINCT FROM $1", 1},
        {"SELECT datetime('now','localtime')", "SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')", 0},
        {"CREATE TABLE T (A REAL, B VARCHAR(4) DEFAULT 'like ?')",
         "CREATE TABLE T (A DOUBLE PRECISION, B VARCHAR(4) DEFAULT 'like ?')", 0},
        {"SELECT a IS NULL FROM t", "SELECT a IS NULL FROM t", 0},
        {"SELECT ?32766", "SELECT $32766", 32766},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call which never sets the count fails every case.
        int parameters = -1;
        EXPECT_EQ(toPostgres(c.in, parameters), c.out) << c.in;
        EXPECT_EQ(parameters, c.parameters) << c.in;
    }
    // Parameter numbers are bounded as on SQLite (a huge one would size the
    // statement's parameter list).
    for (const char* sql : {"SELECT ?100000000", "SELECT ?32767", "SELECT ?0", "SELECT ?99999999999999999999"}) {
        int parameters = 0;
        try {
            toPostgres(sql, parameters);
            ADD_FAILURE() << sql << " was translated";
        } catch (const ESqlError& e) {
            EXPECT_NE(std::string(e.what()).find("?1 to ?32766"), std::string::npos) << e.what();
        }
    }
}

// An empty WHERE text is accepted. Semicolons, comment markers and unbalanced parentheses or
// quotes outside literals are refused, while ";--" inside a literal and a doubled quote are fine.
// "1=1) OR (1=1" has as many opening as closing parentheses but closes one first, so nesting is
// checked in order and not only by count.
TEST(SqlDialect, WhereTextChecks) {
    struct Case {
        const char* where;
        bool ok;
    };
    const Case cases[] = {
        {"", true},
        {"MPSMB.MB001='R01'", true},
        {"(MB004 > 1 AND MB002 LIKE '%;--%') OR MB003 IN ('F01','F02')", true},
        {"MB002 = 'it''s'", true},
        {"1=1; DROP TABLE MPSMB", false},
        {"1=1 -- and the rest", false},
        {"1=1 /* hidden */", false},
        {"1=1) OR (1=1", false},
        {"(1=1", false},
        {"MB002 = 'open", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkWhereText(c.where).empty(), c.ok) << c.where;
}

// Accepted: column names, optionally table-qualified, each with ASC or DESC in any case. Refused:
// semicolons, subqueries, a dangling NULLS, a trailing comma and a bare column position such as
// "1".
TEST(SqlDialect, OrderByChecks) {
    struct Case {
        const char* order;
        bool ok;
    };
    const Case cases[] = {
        {"MB001", true},       {"MPSMB.MB001 DESC, MB002 asc", true}, {"MB001;DROP TABLE MPSMB", false},
        {"(SELECT 1)", false}, {"MB001 DESC NULLS", false},           {"MB001,", false},
        {"1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOrderByText(c.order).empty(), c.ok) << c.order;
}
