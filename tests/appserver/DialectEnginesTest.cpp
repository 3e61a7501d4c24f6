// The module's SQL Server texts, translated in the one place, run on the
// demo data of each engine: SQLite always, PostgreSQL beside it in the
// PostgreSQL run. Each gives the same rows: texts compare and sort by code
// point, LIKE folds ASCII letters only, the empty text is not NULL, and
// columns keep their declared types and sizes.

#include <gtest/gtest.h>

#include "appserver/ProgramAccess.h"
#include "appserver/Schema.h"
#include "appserver/SqlDialect.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

// A row as text: numbers without a fraction print as integers.
std::string rowText(const std::vector<Variant>& row) {
    // Joins the values with "|" in column order. NULL prints as the word NULL. A Float equal to
    // its own long long cast prints as that integer, so 9.0 reads "9". Other Floats use
    // std::to_string, which gives six decimals. Integers print as they are, and anything else is
    // taken as wide text and converted to UTF-8. Example: {NULL, 4.0, "x"} gives "NULL|4|x".
    std::string text;
    for (const Variant& v : row) {
        if (!text.empty()) text += "|";
        if (v.isNull()) text += "NULL";
        else if (v.type() == VarType::Float &&
                 v.toDouble() == static_cast<double>(static_cast<long long>(v.toDouble())))
            text += std::to_string(static_cast<long long>(v.toDouble()));
        else if (v.type() == VarType::Integer) text += std::to_string(v.toInt());
        else if (v.type() == VarType::Float) text += std::to_string(v.toDouble());
        else text += utf16ToUtf8(v.toWide());
    }
    return text;
}

// One client text and the rows it must give, each written as rowText prints it.
struct Case {
    const char* sql;  // as the module writes it
    // Compared as a whole vector, so the order of rows matters as much as their text.
    std::vector<std::string> rows;
};

// Several forms name the same tables: the $$ prefix, DEMO.., DEMO.dbo. and the bare name. The
// ORDER BY MB002 case expects 外 (U+5916) before 第 (U+7B2C), which is code point order. 'f0%' finds
// the upper-case F codes through ASCII folding. LEN(GETDATE()) must be a 19-character date-time
// text. 270 rows equal '' and none IS NULL, so the empty text stays apart from NULL.
const Case kCases[] = {
    {"SELECT TOP 3 MB001 FROM $$MPSMB ORDER BY MB001", {"R001", "R002", "R003"}},
    {"SELECT MB002 FROM DEMO..CMSMB WHERE MB001='F02'", {"第二工厂"}},
    {"SELECT MB002 FROM DEMO.dbo.CMSMB WHERE MB001='F03'", {"外协加工厂"}},
    {"SELECT ISNULL(NULL,'x'), ISNULL(MB007,'-') FROM MPSMB WHERE MB001='R010'", {"x|设备检修中"}},
    {"SELECT LEN(MB002), LEN('') FROM CMSMB WHERE MB001='F01'", {"4|0"}},
    {"SELECT SUBSTRING(MB001,1,2)+'-'+SUBSTRING(MB003,1,3) FROM MPSMB WHERE MB001='R001'", {"R0-F02"}},
    // A link condition of two fields joined by a separator.
    {"SELECT MB001 FROM MPSMB WHERE SUBSTRING(MB001,1,2)+'-'+SUBSTRING(MB003,1,3)='R0-F02' AND MB001 < 'R008' "
     "ORDER BY MB001",
     {"R001", "R004", "R007"}},
    {"SELECT MB001 FROM CMSMB WHERE MB001 LIKE 'f0%' ORDER BY MB001", {"F01", "F02", "F03"}},
    {"SELECT COUNT(*) FROM CMSMB WHERE MB002 LIKE '第%'", {"2"}},
    {"SELECT MB002 FROM CMSMB ORDER BY MB002", {"外协加工厂", "第一工厂", "第二工厂"}},
    {"SELECT MB001 FROM INVMB WHERE MB001 > 'A-1001' ORDER BY MB001 DESC", {"A-1002"}},
    {"SELECT LEN(GETDATE())", {"19"}},
    {"SELECT COUNT(*) FROM MPSMB WHERE MB007 = ''", {"270"}},
    {"SELECT COUNT(*) FROM MPSMB WHERE MB007 IS NULL", {"0"}},
    {"SELECT MB004, MB005 FROM MPSMB WHERE MB001='R001'", {"9|9"}},
    {"SELECT TOP 2 MB003 FROM (SELECT DISTINCT MB003 FROM MPSMB) X ORDER BY MB003", {"F01", "F02"}},
    {"SELECT MF001, MF003 FROM CMSMF WHERE MF001 IN (SELECT TOP 1 MF001 FROM CMSMF ORDER BY MF001) ", {"JPY|2"}},
};

// Each test gets a fresh SQLite file in its own TempDir, prepared by ensureSchema. A PostgreSQL
// database is added only when testsUsePostgres says so, so engines[0] is always SQLite and serves
// as the reference for the column test.
class DialectEngines : public ::testing::Test {
protected:
    void SetUp() override {
        auto sqlite = openSqlite((dir / "dialect.db").string());
        ensureSchema(*sqlite);
        engines.push_back(std::move(sqlite));
        if (test::testsUsePostgres()) engines.push_back(test::openTestDatabase((dir / "dialect.db").string()));
    }
    // Labels failure messages; any engine other than Sqlite is reported as PostgreSQL.
    static const char* name(const Database& db) { return db.engine() == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }

    // Declared before engines, so at teardown the databases are destroyed before the TempDir.
    test::TempDir dir;
    std::vector<std::unique_ptr<Database>> engines;
};

}  // namespace

// For each engine, every case is translated and run under the read rights loaded for RESI01 and
// DS. Each result is printed row by row and compared with the expected rows.
TEST_F(DialectEngines, TranslatedTextsGiveTheSameRows) {
    for (const auto& db : engines) {
        ProgramAccess access = ProgramAccess::load(*db, "RESI01", "DS");
        for (const Case& c : kCases) {
            std::vector<std::string> rows;
            try {
                // The empty list means no bound parameters, and access.read makes the translated
                // text also pass the engine's read checks.
                for (const auto& row : queryAll(*db, translateSqlServerDialect(c.sql), {}, access.read))
                    rows.push_back(rowText(row));
            } catch (const std::exception& e) {
                ADD_FAILURE() << name(*db) << ": " << c.sql << ": " << e.what();
                // A throwing case is reported once with its engine and text, then skipped, so the
                // remaining cases still run.
                continue;
            }
            EXPECT_EQ(rows, c.rows) << name(*db) << ": " << c.sql;
        }
    }
}

// Column lists are built as "name declaredType" and compared in order with those of engines[0]. On
// the SQLite pass this compares SQLite with itself, so only the PostgreSQL pass can find a
// difference.
TEST_F(DialectEngines, ColumnsKeepTheirDeclaredTypesAndSchemaSpelling) {
    std::vector<std::string> expected;
    for (const ColumnInfo& c : engines[0]->tableColumns("MPSMB")) expected.push_back(c.name + " " + c.declaredType);
    // Stops early if MPSMB reports no columns, since two empty lists would compare equal below.
    ASSERT_FALSE(expected.empty());
    for (const auto& db : engines) {
        for (const char* table : {"MPSMB", "CV_SCHEMES", "ATTACH"}) {
            std::vector<std::string> sqlite, other;
            for (const ColumnInfo& c : engines[0]->tableColumns(table)) sqlite.push_back(c.name + " " + c.declaredType);
            for (const ColumnInfo& c : db->tableColumns(table)) other.push_back(c.name + " " + c.declaredType);
            EXPECT_EQ(other, sqlite) << name(*db) << ": " << table;
        }
        // A statement's columns: their origin, and an alias as written.
        auto stmt = db->prepare(
            "SELECT MPSMB.MB004, CMSMB.MB002 AS MB003C, KeyValues FROM MPSMB "
            "LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003 LEFT JOIN ATTACH ON 1 = 0");
        // ATTACH is joined ON 1 = 0, so it adds no row but still supplies its column KeyValues.
        // Column 0 must keep REAL and its origin MPSMB. Column 1 is named by its alias while its
        // origin stays CMSMB.MB002, and column 2 is checked by name only.
        ColumnInfo number = stmt->column(0), joined = stmt->column(1), mixed = stmt->column(2);
        EXPECT_EQ(number.name + " " + number.declaredType + " " + number.originTable, "MB004 REAL MPSMB") << name(*db);
        EXPECT_EQ(joined.name + " " + joined.originTable + "." + joined.originColumn, "MB003C CMSMB.MB002")
            << name(*db);
        EXPECT_EQ(mixed.name, "KeyValues") << name(*db);
    }
}
