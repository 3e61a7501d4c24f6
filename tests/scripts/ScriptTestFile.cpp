/*
 * Parses .test text into records with a three-state machine: Between records, Commands after a
 * "run" line until "----", and Expected lines until a blank line or the end of input. Each line is
 * counted from 1 and stripped of trailing blanks before it is dispatched. A record is appended on
 * "run", and the later states write into records_.back(), so they only ever act on an existing
 * record. Each syntax mistake throws ScriptTestSyntaxError with the line it concerns.
 */
#include "tests/scripts/ScriptTestFile.h"

#include <sstream>

namespace corvane::test {

namespace {

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

// Reads a file line by line into records.
class Parser {
public:
    std::vector<ScriptTestRecord> parse(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            line = withoutTrailingBlanks(line);
            switch (state_) {
                case State::Between:
                    between(line);
                    break;
                case State::Commands:
                    command(line);
                    break;
                case State::Expected:
                    expected(line);
                    break;
            }
        }
        // Counting one past the last line makes a record that ends with the input get the same
        // kind of endLineNumber as one ended by a blank line.
        ++lineNumber_;
        if (state_ == State::Commands)
            throw ScriptTestSyntaxError(records_.back().lineNumber, "the record has no ---- line");
        // The end of input closes an Expected record just as a blank line does, including the
        // check for an open group.
        if (state_ == State::Expected) endRecord();
        return std::move(records_);
    }

private:
    enum class State { Between, Commands, Expected };

    void between(const std::string& line) {
        // Comment lines are skipped only between records; inside Commands they go into the script
        // verbatim.
        if (isBlank(line) || line.front() == '#') return;
        std::vector<std::string> parts = words(line);
        // "run" must be the whole first word, and the remaining words become host options.
        if (parts.front() != "run")
            throw ScriptTestSyntaxError(lineNumber_, "a record starts with a line \"run [HOST OPTIONS]\"");
        ScriptTestRecord record;
        record.lineNumber = lineNumber_;
        record.hostOptions.assign(parts.begin() + 1, parts.end());
        records_.push_back(std::move(record));
        state_ = State::Commands;
    }

    void command(const std::string& line) {
        if (line == "----") {
            state_ = State::Expected;
            return;
        }
        // Each command line, blank or not, is kept with a newline appended; only an exact "----"
        // ends the section.
        records_.back().script += line + "\n";
    }

    void expected(const std::string& line) {
        ScriptTestRecord& record = records_.back();
        // A blank line inside an open group reaches endRecord, which reports the "[any order]"
        // line rather than the blank one.
        if (isBlank(line)) {
            endRecord();
            return;
        }
        if (line == "[any order]") {
            if (inGroup_) throw ScriptTestSyntaxError(lineNumber_, "[any order] inside another [any order]");
            inGroup_ = true;
            groupLine_ = lineNumber_;
            record.expected.push_back(ExpectedBlock{true, {}});
            return;
        }
        if (line == "[end]") {
            if (!inGroup_) throw ScriptTestSyntaxError(lineNumber_, "[end] without [any order]");
            // The group is the last block, since "[any order]" pushed it and every later line went
            // into it.
            if (record.expected.back().lines.empty())
                throw ScriptTestSyntaxError(lineNumber_, "an [any order] group needs at least one line");
            inGroup_ = false;
            return;
        }
        // Any other line, even "run" or "----", is an expected pattern.
        ExpectedLine expected{line, lineNumber_};
        if (inGroup_) record.expected.back().lines.push_back(std::move(expected));
        else record.expected.push_back(ExpectedBlock{false, {std::move(expected)}});
    }

    void endRecord() {
        if (inGroup_) throw ScriptTestSyntaxError(groupLine_, "[any order] without [end]");
        records_.back().endLineNumber = lineNumber_;
        state_ = State::Between;
    }

    std::vector<ScriptTestRecord> records_;
    State state_ = State::Between;
    int lineNumber_ = 0;
    bool inGroup_ = false;
    // Kept so that an unclosed group is reported at its opening line.
    int groupLine_ = 0;
};

}  // namespace

std::vector<ScriptTestRecord> parseScriptTest(std::istream& in) { return Parser().parse(in); }

}  // namespace corvane::test
