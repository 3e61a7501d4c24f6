// The .test file syntax and the comparison of the host's output with it.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/scripts/OutputComparison.h"
#include "tests/scripts/ScriptTestFile.h"

namespace corvane::test {
namespace {

// Wraps the text in a stream, so each case can parse a string literal directly.
std::vector<ScriptTestRecord> parse(const std::string& text) {
    std::istringstream in(text);
    return parseScriptTest(in);
}

TEST(ScriptTestFile, RecordsHoldOptionsCommandsAndExpectedLinesWithTheirLineNumbers) {
    std::vector<ScriptTestRecord> records = parse(
        "# two records\n"
        "\n"
        "run --language ENG\n"
        "open TESTP01\n"
        "# a script comment stays in the script\n"
        "close\n"
        "----\n"
        "EVENT 256\n"
        "[any order]\n"
        "ROW 1 ...\n"
        "ROW 2 ...\n"
        "[end]\n"
        "\n"
        "run\n"
        "open NOPE01\n"
        "----\n"
        "ERROR line 1: ...no program module...\n");
    ASSERT_EQ(records.size(), 2u);
    const ScriptTestRecord& first = records[0];
    EXPECT_EQ(first.lineNumber, 3);
    EXPECT_EQ(first.hostOptions, (std::vector<std::string>{"--language", "ENG"}));
    EXPECT_EQ(first.script, "open TESTP01\n# a script comment stays in the script\nclose\n");
    ASSERT_EQ(first.expected.size(), 2u);
    EXPECT_FALSE(first.expected[0].anyOrder);
    EXPECT_EQ(first.expected[0].lines[0].lineNumber, 8);
    EXPECT_TRUE(first.expected[1].anyOrder);
    ASSERT_EQ(first.expected[1].lines.size(), 2u);
    EXPECT_EQ(first.expected[1].lines[1].pattern, "ROW 2 ...");
    // Lines inside a group keep their own file line numbers, not the line of "[any order]".
    EXPECT_EQ(first.expected[1].lines[1].lineNumber, 11);
    EXPECT_EQ(first.endLineNumber, 13);
    EXPECT_TRUE(records[1].hostOptions.empty());
    // The text has 17 lines and ends in Expected, so the record ends at 18, one past the last
    // line.
    EXPECT_EQ(records[1].endLineNumber, 18);
}

TEST(ScriptTestFile, MistakesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"open TESTP01\n", 1},                         // no run line
        {"\nrun\nopen TESTP01\n", 2},                  // no ---- line
        {"run\n----\n[any order]\nEVENT 256\n\n", 3},  // group not closed
        {"run\n----\nEVENT 256\n[end]\n", 4},          // [end] without a group
        {"run\n----\n[any order]\n[end]\n", 4},        // empty group
        {"run\n----\n[any order]\n[any order]\n", 4},  // nested group
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptTestSyntaxError& error) {
            // Any exception other than ScriptTestSyntaxError escapes the loop and fails the test.
            EXPECT_EQ(error.lineNumber(), c.line) << c.text;
        }
    }
}

TEST(ScriptTestFile, ExpectedLinesMatchExactlyOrWithAnyTextForTheDots) {
    struct Case {
        const char* expected;
        const char* printed;
        bool matches;
    };
    // In "...B...A..." against "xAxBx", A is searched only after B. In the last case the pieces
    // are "MSG ", " ", " " and an empty tail, and the dots in the printed text are plain text.
    const Case cases[] = {
        {"EVENT 256", "EVENT 256", true},
        {"EVENT 256", "EVENT 2560", false},
        {"EVENT 25", "EVENT 256", false},
        {"PHRASE", "PHRASE ", true},  // trailing blanks count on neither side
        {"TODAY 20...", "TODAY 20250101", true},
        {"TODAY 20...", "TODAY 19991231", false},
        {"ERROR ...no program module...", "ERROR line 1: no program module /x/NOPE01C.so", true},
        {"ERROR ...no program module...", "MSG E 1 no program module", false},
        {"...B...A...", "xAxBx", false},  // pieces in order
        {"AB...BA", "ABA", false},        // head and tail do not overlap
        {"AB...BA", "ABBA", true},
        {"MSG ... ... ...", "MSG - - Wait... what?", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineMatches(c.expected, c.printed), c.matches) << c.expected << " / " << c.printed;
}

TEST(ScriptTestFile, FirstDifferenceNamesTheLineOfTheTestFile) {
    std::vector<ScriptTestRecord> records = parse(
        "run\n"           // 1
        "open TESTP01\n"  // 2
        "----\n"          // 3
        "EVENT 256\n"     // 4
        "[any order]\n"   // 5
        "ROW 1 A\n"       // 6
        "ROW ...\n"       // 7
        "[end]\n"         // 8
        "EVENT 304\n");   // 9
    const ScriptTestRecord& record = records.front();
    struct Case {
        std::vector<std::string> output;
        int line;  // 0: no difference
    };
    const Case cases[] = {
        {{"EVENT 256", "ROW 1 A", "ROW 2 B", "EVENT 304"}, 0},
        {{"EVENT 256", "ROW 2 B", "ROW 1 A", "EVENT 304"}, 0},  // the group in another order
        {{"EVENT 256", "ROW 2 B", "ROW 3 C", "EVENT 304"}, 6},  // nothing left for ROW 1 A
        {{"EVENT 272", "ROW 1 A", "ROW 2 B", "EVENT 304"}, 4},
        {{"EVENT 256", "ROW 1 A"}, 6},                                      // the output ends inside the group
        {{"EVENT 256", "ROW 1 A", "ROW 2 B"}, 9},                           // ends before the last line
        {{"EVENT 256", "ROW 1 A", "ROW 2 B", "EVENT 304", "EVENT 1"}, 10},  // more than expected
    };
    for (const Case& c : cases) {
        std::optional<Difference> difference = firstDifference(record, c.output);
        // Zero stands for no difference, so a match and a mismatch can be compared in one
        // expectation.
        EXPECT_EQ(difference ? difference->lineNumber : 0, c.line) << (difference ? difference->message : "");
    }
}

}  // namespace
}  // namespace corvane::test
