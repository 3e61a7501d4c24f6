#pragma once

// Simplified/traditional conversion of byte strings between GB (code page
// 936) and BIG5 (code page 950), driven by the conversion table file
// "Language" with the system's code pages as fallback.
//
// The file: "[section]" and blank lines are skipped; every other line is
// "key=value", first every BIG5 line (keys beginning "BIG5") in BIG5 index
// order, then every GB line (keys beginning "GB") in GB index order. The
// value's characters 2 to 5 are the other code page's code in four
// upper-case hexadecimal digits; a code whose bytes are both blanks or
// control characters ("$0000") means no entry, and one with only one such
// byte is no code. A file that breaks any of
// this is refused whole (and logged): conversion then goes through the
// system's code pages for every character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::lang {

// Position of a GB pair in the GB table, -1 for none.
int GBKIndex(std::uint8_t lead, std::uint8_t trail);
// Position of a BIG5 pair in the BIG5 table, negative for none.
int Big5Index(std::uint8_t lead, std::uint8_t trail);

// The conversion tables, expanded into one code per byte pair (the table's
// entry, else the system's conversion of the pair).
class ConvertTables {
public:
    // Tables without entries: every pair converts through the system.
    ConvertTables();
    // Parses a table file's text; false (tables left without entries and
    // error set) when it is not one.
    bool parse(std::string_view text, std::string& error);

    std::size_t big5Entries() const { return big5Count_; }
    std::size_t gbEntries() const { return gbCount_; }

    std::string gbToBig5(std::string_view text) const;
    std::string big5ToGb(std::string_view text) const;
    // Convert into out[0..), which must hold 2 * size bytes; returns the
    // bytes written. For bulk conversion into a kept buffer.
    std::size_t gbToBig5(const char* text, std::size_t size, char* out) const;
    std::size_t big5ToGb(const char* text, std::size_t size, char* out) const;

private:
    void expand(const std::vector<std::uint16_t>& big5Table, const std::vector<std::uint16_t>& gbTable);

    // Per pair, keyed and filled as convertPairs reads them.
    std::vector<std::uint16_t> gbPairs_;
    std::vector<std::uint16_t> big5Pairs_;
    std::size_t big5Count_ = 0;
    std::size_t gbCount_ = 0;
};

// Where the process's table file is: the installation folder, else the
// host executable's folder (a module path; "" when neither has one).
std::string languageTableFile();
// The process's tables, loaded on first use and kept; a missing or
// malformed file is reported once to the alert log.
const ConvertTables& processConvertTables();

std::string GBToBig5Str(std::string_view text);
std::string Big5ToGBStr(std::string_view text);

}  // namespace corvane::lang
