// Script output for people: EVENT and STATE lines say what their code
// means, keep their first two words, and other lines pass unchanged.

#include <gtest/gtest.h>

#include "workcenter/OutputExplainer.h"

namespace corvane::workcenter {
namespace {

TEST(OutputExplainerTest, EventAndStateLinesSayWhatTheyMean) {
    const std::pair<const char*, const char*> cases[] = {
        {"EVENT 256", "EVENT 256 window created (the program passed the version check)"},
        {"EVENT 272", "EVENT 272 window shown"},
        {"EVENT 304", "EVENT 304 window destroyed (its result is set)"},
        {"EVENT 320", "EVENT 320 window asked to close"},
        {"STATE 0 btnAdd btnQuery", "STATE 0 browsing; can press: btnAdd btnQuery"},
        {"STATE 2 btnOK btnCancel", "STATE 2 adding a record; can press: btnOK btnCancel"},
        {"STATE 1", "STATE 1 changing a record; no tool-bar button can be pressed"},
    };
    for (const auto& [line, explained] : cases) EXPECT_EQ(explainedLine(line), explained) << line;
}

TEST(OutputExplainerTest, OtherLinesAndUnknownCodesStayAsTheyAre) {
    for (const char* line :
         {"EVENT 999", "STATE 7 btnOK", "FIELD MB001=R001", "MSG E 000002 x", "ROW 1 EVENT=2", "EVENTS 256", ""})
        EXPECT_EQ(explainedLine(line), line);
}

}  // namespace
}  // namespace corvane::workcenter
