/*
 * Exercises the statement guard that the database applies to client text, plus text conversion and
 * schema creation. A ClientRead guard admits one reading statement touching only tables named
 * through allowRead; a ClientWrite guard admits row changes on tables given rights but no schema
 * changes, transaction control or the server's own tables. A prepared statement stays tied to the
 * guard it was checked under and is checked again when the schema changes. Statements run without
 * a guard are server text and are not restricted.
 */
#include <gtest/gtest.h>

#include "appserver/Schema.h"
#include "appserver/db/Database.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

class DatabaseGuard : public ::testing::Test {
protected:
    void SetUp() override {
        db = openSqlite((dir / "guard.db").string());
        ensureSchema(*db);
    }
    test::TempDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace

TEST_F(DatabaseGuard, ClientReadsRunOnlyOneReadingStatementOnListedTables) {
    StatementGuard read{StatementUse::ClientRead, {}};
    read.allowRead("MPSMB");
    read.allowRead("CMSMB");
    const char* refused[] = {
        "DELETE FROM MPSMB",
        "SELECT 1; DELETE FROM MPSMB",
        "SELECT * FROM CV_USERS",
        "SELECT MB001 FROM MPSMB WHERE MB001 IN (SELECT USERID FROM CV_USERS)",
        "SELECT name FROM sqlite_master",
        "PRAGMA table_info(MPSMB)",
        "SELECT load_extension('libx')",
        "ATTACH 'other.db' AS other",
        "WITH x AS (SELECT 1) DELETE FROM MPSMB",
        "SELECT MB001 FROM ADMMB",  // a business table the guard does not list
        "",
    };
    for (const char* sql : refused) EXPECT_THROW(db->prepare(sql, read), ESqlError) << sql;
    // queryAll takes the guard as its last argument; the demo data has 100 rows with MB003 =
    // 'F01'.
    auto rows = queryAll(*db, "SELECT COUNT(*) FROM MPSMB WHERE MB003 = 'F01'", {}, read);
    EXPECT_EQ(rows[0][0].toInt(), 100);
    // A listed table opens for the statements of that guard only.
    StatementGuard schemes{StatementUse::ClientRead, {}};
    schemes.allowRead("CV_SCHEMES");
    EXPECT_NO_THROW(db->prepare("SELECT NCONDITION FROM CV_SCHEMES", schemes));
    EXPECT_THROW(db->prepare("SELECT NCONDITION FROM CV_SCHEMES", read), ESqlError);
}

TEST_F(DatabaseGuard, AKeptClientStatementServesOnlyItsOwnGuardAndIsCheckedAgainAfterSchemaChanges) {
    StatementGuard wide{StatementUse::ClientRead, {}};
    wide.allowRead("MPSMB");
    wide.allowRead("CMSMB");
    StatementGuard narrow{StatementUse::ClientRead, {}};
    narrow.allowRead("CMSMB");
    const char* sql = "SELECT MB003 FROM MPSMB WHERE MB003 = 'F01'";
    // Repeating the rounds makes the later prepares meet a statement the wide guard already ran;
    // it must still be refused under the narrow guard and under a write guard.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(queryAll(*db, sql, {}, wide).size(), 100u);
        EXPECT_THROW(db->prepare(sql, narrow), ESqlError);
        EXPECT_THROW(db->prepare(sql, StatementGuard{StatementUse::ClientWrite, {}}), ESqlError);
    }
    // The server replaces the table by a view that calls a function client
    // text may not call: the kept statement is compiled again, under its guard.
    db->executeScript(
        "CREATE TABLE MPSMB_OLD AS SELECT * FROM MPSMB; DROP TABLE MPSMB; "
        "CREATE VIEW MPSMB AS SELECT hex(MB003) AS MB003 FROM MPSMB_OLD;");
    // hex is not callable from client text, so recompiling the kept statement against the view
    // fails under the same wide guard.
    EXPECT_THROW(queryAll(*db, sql, {}, wide), ESqlError);
    // The server's own statements are not client text.
    EXPECT_EQ(queryAll(*db, "SELECT COUNT(*) FROM MPSMB WHERE MB003 = hex('F01')")[0][0].toInt(), 100);
}

TEST_F(DatabaseGuard, ClientWritesChangeRowsButNeverTheSchemaOrOwnTables) {
    StatementGuard write{StatementUse::ClientWrite, {}};
    write.tables["MPSMB"] = TableRights{true, true, true, true};
    const char* refused[] = {
        "DROP TABLE MPSMB",
        "CREATE TABLE X (A)",
        "ALTER TABLE MPSMB ADD COLUMN X",
        "UPDATE CV_USERS SET ENABLED = 'Y'",
        "INSERT INTO CV_RIGHTS VALUES ('GUEST', 'RESI01', 'Y', '')",
        "BEGIN",
        "PRAGMA journal_mode=DELETE",
        "UPDATE MPSMB SET MB007 = 'x'; DROP TABLE CMSMB",
    };
    for (const char* sql : refused) EXPECT_THROW(db->prepare(sql, write), ESqlError) << sql;
    // execute returns the number of rows changed.
    EXPECT_EQ(execute(*db, "UPDATE MPSMB SET MB007 = 'x' WHERE MB001 = 'R001'", {}, write), 1);
}

TEST_F(DatabaseGuard, TextsTravelAsUtf16AndGbkParametersAreConverted) {
    // "第一工厂" as GBK bytes and as UTF-16 find the same row.
    auto gbk = queryAll(*db, "SELECT MB001 FROM CMSMB WHERE MB002 = ?1",
                        {Variant(std::string("\xb5\xda\xd2\xbb\xb9\xa4\xb3\xa7"))});
    auto wide = queryAll(*db, "SELECT MB001 FROM CMSMB WHERE MB002 = ?1", {Variant(u"\u7b2c\u4e00\u5de5\u5382")});
    ASSERT_EQ(gbk.size(), 1u);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(gbk[0][0], Variant(u"F01"));
    // Text results come back as UTF-16 whatever the parameter's encoding.
    EXPECT_EQ(wide[0][0].type(), VarType::WideString);
}

TEST_F(DatabaseGuard, SchemaIsCreatedOnceWithDemoData) {
    // The schema already exists from SetUp, so ensureSchema returns false.
    EXPECT_FALSE(ensureSchema(*db));
    struct Count {
        const char* sql;
        long long atLeast;
    };
    const Count counts[] = {
        {"SELECT COUNT(*) FROM MPSMB", 300},
        {"SELECT COUNT(*) FROM CMSMB", 3},
        {"SELECT COUNT(*) FROM CMSMB WHERE MB010 = 'Y'", 1},
        {"SELECT COUNT(*) FROM ADMMB WHERE MB001 = 'RESI01'", 1},
        {"SELECT COUNT(*) FROM CV_RIGHTS", 2},
        {"SELECT COUNT(*) FROM CV_CHECKCODES", 10},
        {"SELECT COUNT(*) FROM CV_SYSINFO WHERE COMPANY = 'DEMO' AND NAME IN "
         "('SYS001','SYS002','SYS024','SYS150','SYS151','QVX002')",
         6},
    };
    // The counts are lower bounds, so more demo data does not break them.
    for (const Count& c : counts) EXPECT_GE(queryAll(*db, c.sql)[0][0].toInt(), c.atLeast) << c.sql;

    // A database made before a table existed gets it on the next start,
    // and keeps its data.
    execute(*db, "DROP TABLE ADMMQ");
    // Adding the dropped table back still returns false, and the 300 MPSMB rows stay.
    EXPECT_FALSE(ensureSchema(*db));
    EXPECT_TRUE(db->tableExists("ADMMQ"));
    EXPECT_EQ(queryAll(*db, "SELECT COUNT(*) FROM MPSMB")[0][0].toInt(), 300);
}
