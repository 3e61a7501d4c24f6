// SQL text the data modules build from values and read out of the
// program's statements.

#include <gtest/gtest.h>

#include "data/KeyCondition.h"
#include "data/NumberPatterns.h"
#include "data/SelectParsing.h"
#include "platform/core/DateTime.h"
#include "platform/db/DataSet.h"

namespace corvane::data {

using db::DataSet;
using db::Field;

namespace {

// One record with a text, a number, a float, a date and a date-time.
struct Record {
    // A single appended record left in insert state, so fields can be set without calling edit;
    // each field stays null until a test sets it.
    DataSet ds{"cdsMain"};
    Record() {
        ds.addField("MB001", FieldType::String, 10);
        ds.addField("MB004", FieldType::Integer);
        ds.addField("MB005", FieldType::Float);
        ds.addField("MB010", FieldType::Date);
        ds.addField("MB011", FieldType::DateTime);
        ds.open();
        ds.append();
    }
    Field& operator[](const char* name) { return ds.fieldByName(name); }
};

TEST(KeyCondition, TheExampleOfTheProgramDefinition) {
    Record r;
    r["MB001"].setAsString("A01");
    r["MB004"].setAsInteger(5);
    // Each listed field becomes alias.field=value, text quoted and integers bare, joined with "
    // and ".
    EXPECT_EQ(BuildKeyCondition(r.ds, "MB001,MB004", "MPSMB"), "MPSMB.MB001='A01' and MPSMB.MB004=5");
}

// Quotes inside text are doubled, a float is written from its value rather than from its display
// format or OnGetText, a date becomes yyyymmdd and a date-time yyyymmdd hh:nn:ss; an empty alias
// adds no prefix.
TEST(KeyCondition, ValuesAreLiteralsNeverDisplayTexts) {
    Record r;
    r["MB001"].setAsString("O'Brien");
    r["MB005"].setAsFloat(1234.5);
    r["MB005"].setDisplayFormat("#,##0.00");
    r["MB005"].OnGetText = [](Field&, std::string& text, bool) { text = "1,234.50"; };
    double date = 0;
    ASSERT_TRUE(tryEncodeDate(2024, 1, 5, date));
    r["MB010"].setValue(Variant::date(date));
    double time = 0;
    ASSERT_TRUE(tryEncodeTime(8, 30, 0, 0, time));
    r["MB011"].setValue(Variant::date(date + time));
    EXPECT_EQ(BuildKeyCondition(r.ds, "MB001,MB005,MB010,MB011", ""),
              "MB001='O''Brien' and MB005=1234.5 and MB010='20240105' and MB011='20240105 08:30:00'");
    // A null number is no "MB004=" with nothing after it.
    EXPECT_EQ(BuildKeyCondition(r.ds, "MB004", "T"), "T.MB004 IS NULL");
}

// A table prefix in the key list is dropped before the field is looked up; XX999 is skipped and
// uses up no SQL name, so TB002 pairs with MB001 and X.TB003 with MB004, keeping its own table.
TEST(KeyCondition, SqlNamesAndTables) {
    Record r;
    r["MB001"].setAsString("R01");
    r["MB004"].setAsInteger(2);
    // A field the data set lacks takes no SQL name.
    EXPECT_EQ(BuildKeyCondition(r.ds, "MPSMB.MB001,XX999,MB004", "D", "TB002,X.TB003"), "D.TB002='R01' and X.TB003=2");
    // Once the SQL names run out, the field's own name is used.
    EXPECT_EQ(BuildKeyCondition(r.ds, "MB001,MB004", "D", "TB002"), "D.TB002='R01' and D.MB004=2");
}

// The first select item is dropped and AS is removed; a lone * leaves nothing.
TEST(SelectParsing, MasterColumnsAfterTheFirstItem) {
    EXPECT_EQ(masterSelectColumns(
                  "SELECT MPSMB.*, CMSMB.MB002 AS MB003C FROM MPSMB LEFT JOIN CMSMB ON CMSMB.MB001 = MPSMB.MB003"),
              "CMSMB.MB002 MB003C");
    EXPECT_EQ(masterSelectColumns("select * from MPSMB"), "");
}

// The subquery's from does not split the statement, and its keywords come back upper-cased; the
// join clause keeps its case and ends before WHERE, while a comma join gives none.
TEST(SelectParsing, DetailSplitsAtTheOuterFrom) {
    DetailSelect d = parseDetailSelect(
        "select TB.*, (select max(X.A) from X where X.K = TB.K) as MX, C.N as CN "
        "from TB right join C on C.K = TB.C where TB.K = 1");
    EXPECT_EQ(d.columns, "(SELECT MAX(X.A) FROM X WHERE X.K = TB.K) MX, C.N CN");
    EXPECT_EQ(d.joinClause, " right join C on C.K = TB.C");
    EXPECT_EQ(parseDetailSelect("SELECT A.*, B.X FROM A, B WHERE A.K = B.K").joinClause, "");
    EXPECT_EQ(parseDetailSelect("SELECT A.* FROM A INNER JOIN B ON B.K = A.K").joinClause,
              " INNER JOIN B ON B.K = A.K");
}

TEST(NumberPatterns, FormatsAndLimits) {
    EXPECT_EQ(formatWithDigits("#,##0.#######", 2), "#,##0.##");
    EXPECT_EQ(formatWithDigits("##0.#######", 0), "##0");  // no trailing "."
    EXPECT_EQ(formatWithDigits("#,##0.#######", -1), "#,##0.#######");
    EXPECT_EQ(numberPattern(2, true, true), "#,##0.00");
    EXPECT_EQ(numberPattern(3, false, false), "###0.###");
    EXPECT_EQ(numberPattern(0, true, true), "#,##0");
    // Five digits with two decimals leave three integer places, with the shown decimals capped at
    // the last argument; limitText(16, 3, -1) gives 16 - 3 = 13 nines and no point.
    EXPECT_EQ(limitText(5, 2, 3), "999.99");
    EXPECT_EQ(limitText(5, 2, 1), "999.9");
    EXPECT_EQ(limitText(2, 2, 2), ".99");
    EXPECT_EQ(limitText(16, 3, -1), "9999999999999");
}

// Matching ignores case and needs whole words between separators; an empty word never matches.
TEST(NumberPatterns, FieldListsNameWholeWords) {
    EXPECT_TRUE(wordMatch("CdsMain:MB004,MB005", "MB004"));
    EXPECT_TRUE(wordMatch("CdsMain:MB004,MB005", "mb005"));
    EXPECT_FALSE(wordMatch("CdsMain:MB0045", "MB004"));
    EXPECT_FALSE(wordMatch("CdsMain:XMB004", "MB004"));
    EXPECT_TRUE(wordMatch("A;B\r\nMB004 ", "MB004"));
    EXPECT_FALSE(wordMatch("MB004", ""));
}

}  // namespace
}  // namespace corvane::data
