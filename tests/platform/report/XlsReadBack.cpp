#include "tests/platform/report/XlsReadBack.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace corvane::test {

namespace {

// Picks one, two or three UTF-8 bytes by the range of code; for example 0xE9 gives C3 A9, and
// 0x4E2D gives E4 B8 AD.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A JSON string as json.dumps(..., ensure_ascii=False) writes it: UTF-8
// kept, control characters and quotes escaped.
std::string jsonString(std::string_view json) {
    std::string out;
    // Starting at 1 and stopping before the last character drops the literal's surrounding quotes;
    // an escape consumes the backslash and the letter after it.
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        char e = json[++i];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            // The four hex digits after the u are parsed from the next four characters, and i += 4
            // steps over them so the loop's ++i lands after them.
            case 'u':
                appendUtf8(
                    out, static_cast<unsigned>(std::strtoul(std::string(json.substr(i + 1, 4)).c_str(), nullptr, 16)));
                i += 4;
                break;
            // An escaped quote, backslash or slash comes through as the character itself.
            default:
                out += e;
        }
    }
    return out;
}

void parseCell(XlsReadBack& read, const std::string& kind, std::istringstream& in) {
    int row = 0, column = 0;
    in >> row >> column;
    // Skips the one separator after the column number, so a TEXT value starts at its opening
    // quote.
    in.get();
    std::string rest;
    std::getline(in, rest);
    XlsCell cell;
    if (kind == "NUMBER") {
        cell.kind = XlsCell::Number;
        cell.number = std::strtod(rest.c_str(), nullptr);
    } else if (kind == "TEXT") {
        cell.kind = XlsCell::Text;
        cell.text = jsonString(rest);
    } else if (kind == "ERROR") {
        cell.kind = XlsCell::Error;
        cell.code = std::atoi(rest.c_str());
    }
    // A later line for the same row and column replaces the earlier cell; OTHER lines keep the
    // default Other kind with no value.
    read.cells[{row, column}] = std::move(cell);
}

}  // namespace

// The pointer refers into the map and stays valid while this read-back and its cells are left
// unchanged; it is nullptr for a cell the reader did not report.
const XlsCell* XlsReadBack::cell(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

XlsReadBack readXls(const std::filesystem::path& file) {
    XlsReadBack read;
    std::string python = CORVANE_XLS_PYTHON;
    // An empty configured interpreter leaves exitCode at -1 and adds one failure, so sound() is
    // false.
    if (python.empty()) {
        read.failures.push_back("no python3 with xlrd was found when the build was configured");
        return read;
    }
    // Every argument is shell-quoted, and stderr is merged into the captured lines so that
    // whatever the interpreter prints on error also comes back to be classified.
    CommandRun run = runCommand(shellQuoted(python) + " " + shellQuoted(CORVANE_XLS_READER) + " " +
                                shellQuoted(file.string()) + " 2>&1");
    read.exitCode = run.exitCode;
    for (const std::string& line : run.lines) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "NUMBER" || kind == "TEXT" || kind == "ERROR" || kind == "OTHER") {
            parseCell(read, kind, in);
        } else if (kind == "AUDIT") {
            std::string name;
            long long value = 0;
            in >> name >> value;
            read.audit[name] = value;
        } else if (kind == "SHEET") {
            ++read.sheets;
            // substr(6) drops the keyword and its space. The name is the JSON literal up to the
            // last quote, and the counts follow it: SHEET "Sheet1" 12 5 gives rows 12 and columns
            // 5.
            std::string rest = line.substr(6);
            std::size_t close = rest.rfind('"');
            read.sheetName = jsonString(rest.substr(0, close + 1));
            std::istringstream(rest.substr(close + 1)) >> read.rows >> read.columns;
        } else if (kind == "FAIL") {
            read.failures.push_back(line);
        } else if (kind == "WARN") {
            read.warnings.push_back(line);
        } else {
            read.unparsed.push_back(line);
        }
    }
    return read;
}

std::string problems(const XlsReadBack& read) {
    std::string out = "reader exit " + std::to_string(read.exitCode) + ", sheets " + std::to_string(read.sheets);
    // Each list contributes at most its first 10 lines, in the order failures, warnings, unparsed.
    for (const auto* lines : {&read.failures, &read.warnings, &read.unparsed})
        for (std::size_t i = 0; i < lines->size() && i < 10; ++i) out += "\n  " + (*lines)[i];
    return out;
}

}  // namespace corvane::test
