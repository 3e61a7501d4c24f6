// The maintenance window's field specs (required fields, guarded fields)
// and the extra control rights of the login.

#include <gtest/gtest.h>

#include "forms/FieldLists.h"

namespace corvane::forms {
namespace {

TEST(FieldListsTest, NormalizingMergesDataSetsAndKeepsTheFirstOfEachField) {
    struct Case {
        const char* spec;
        const char* expected;
    } cases[] = {
        // a second entry for the same data set is merged into it and moves to the end
        {"cdsMain:MB003;cdsMain:MB002,MB003", "cdsMain:MB003,MB002"},
        {"cdsMain:MB001;cdsBody1:TD004;CDSMAIN:MB002", "cdsBody1:TD004;cdsMain:MB001,MB002"},
        // blanks around names go, empty entries and fields are dropped
        {" cdsMain : MB001 , MB001 ,, ;:MB009;cdsBody1:;", "cdsMain:MB001"},
        {"cdsMain:MB003", "cdsMain:MB003"},
        {"", ""},
        {"no colon here", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeFieldList(c.spec), c.expected) << c.spec;
}

TEST(FieldListsTest, EntriesListEveryDataSetAndField) {
    auto entries = fieldListEntries("cdsMain:MB004, MB005;cdsBody1:TD001;broken");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"cdsMain", "MB004"}));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"cdsMain", "MB005"}));
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"cdsBody1", "TD001"}));
}

TEST(FieldListsTest, ExtraControlRightsNameComponentsWithYesOrNo) {
    auto rights = extraControlRights("btnDelete=N; miPrint = Y;broken;=Y;btnEdit=y");
    ASSERT_EQ(rights.size(), 3u);
    EXPECT_EQ(rights[0], (std::pair<std::string, bool>{"btnDelete", false}));
    EXPECT_EQ(rights[1], (std::pair<std::string, bool>{"miPrint", true}));
    EXPECT_EQ(rights[2], (std::pair<std::string, bool>{"btnEdit", false}));  // only "Y" allows
}

}  // namespace
}  // namespace corvane::forms
