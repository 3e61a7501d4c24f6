#pragma once

// A script test file (*.test): records, each a run of the work-centre host
// in script mode with the lines it must print. The syntax is described in
// tests/scripts/README.md:
//
//   run [HOST OPTIONS]      starts a record
//   COMMANDS...             script-mode commands, one a line
//   ----
//   EXPECTED LINES...       until a blank line or the end of the file;
//                           "..." in a line stands for any text, lines
//                           between "[any order]" and "[end]" may come in
//                           any order

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {

// A line the host must print: its text or pattern, and where it stands.
struct ExpectedLine {
    std::string pattern;
    int lineNumber = 0;
};

// One expected line, or a group of lines that may come in any order.
struct ExpectedBlock {
    bool anyOrder = false;
    std::vector<ExpectedLine> lines;
};

struct ScriptTestRecord {
    int lineNumber = 0;                    // of the "run" line
    std::vector<std::string> hostOptions;  // the words after "run"
    std::string script;                    // the commands, a line each
    std::vector<ExpectedBlock> expected;
    int endLineNumber = 0;  // the line after the last expected line
};

// A mistake in a .test file, with the line it is on.
class ScriptTestSyntaxError : public std::runtime_error {
public:
    ScriptTestSyntaxError(int lineNumber, const std::string& message)
        : std::runtime_error(message), lineNumber_(lineNumber) {}
    int lineNumber() const { return lineNumber_; }

private:
    int lineNumber_;
};

// Reads every record of a .test file; raises ScriptTestSyntaxError.
std::vector<ScriptTestRecord> parseScriptTest(std::istream& in);

}  // namespace corvane::test
