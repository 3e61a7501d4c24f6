#pragma once

// Compares what the host printed for a record with the lines the record
// expects, and names the first difference with its line in the .test file.

#include <optional>
#include <string>
#include <vector>

#include "tests/scripts/ScriptTestFile.h"

namespace corvane::test {

// True when the printed line matches the expected one: the same text,
// where "..." in the expected line stands for any text (also none).
// Trailing blanks count on neither side.
bool lineMatches(const std::string& expected, const std::string& printed);

struct Difference {
    int lineNumber = 0;  // in the .test file
    std::string message;
};

// The first place where the output departs from the record; nullopt when
// it matches throughout.
std::optional<Difference> firstDifference(const ScriptTestRecord& record, const std::vector<std::string>& output);

}  // namespace corvane::test
