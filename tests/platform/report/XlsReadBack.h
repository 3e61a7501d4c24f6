#pragma once

// An .xls file as the independent reader (read_xls.py: a structural audit
// of the compound document and the records, then python3-xlrd) sees it.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test {

struct XlsCell {
    enum Kind { Number, Text, Error, Other } kind = Other;
    double number = 0;
    std::string text;  // UTF-8
    int code = 0;      // an error's code
};

struct XlsReadBack {
    int exitCode = -1;
    std::vector<std::string> failures;  // rules of the format the file breaks
    std::vector<std::string> warnings;  // what xlrd logged
    std::vector<std::string> unparsed;  // output lines of no known kind
    std::map<std::string, long long> audit;
    std::string sheetName;  // UTF-8
    int rows = 0;
    int columns = 0;
    int sheets = 0;
    std::map<std::pair<int, int>, XlsCell> cells;

    // Read, audited, nothing logged: the file is sound.
    bool sound() const {
        return exitCode == 0 && failures.empty() && warnings.empty() && unparsed.empty() && sheets == 1;
    }
    const XlsCell* cell(int row, int column) const;
};

XlsReadBack readXls(const std::filesystem::path& file);

// Everything the reader reported that makes the file unsound, for messages.
std::string problems(const XlsReadBack& read);

}  // namespace corvane::test
