#pragma once

// A Windows-style profile file read once: "[section]" lines and
// "key=value" lines, GBK text. Sections and keys are found without regard
// to case (single-byte letters only: the second byte of a Chinese
// character is never folded); names and values are trimmed and a value in
// matching quotes loses them; the first of two equal keys wins; lines that
// begin with ";" are comments. A file that cannot be read reads as empty,
// so every key takes its default.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::config {

// An integer as profile and language files write them: decimal with an
// optional sign, or hexadecimal after "$" or "0x". False for anything else.
bool parseIntegerText(std::string_view text, long long& value);

class IniFile {
public:
    IniFile() = default;
    // Reads the file (a path in module notation).
    explicit IniFile(std::string_view modulePath);
    static IniFile fromText(std::string_view text);

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A decimal number (or "$"/"0x" hexadecimal); the fallback for anything else.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // Every "name=value" line of the section, in file order.
    std::vector<std::string> readSectionValues(std::string_view section) const;

private:
    struct Entry {
        std::string key;     // as written, trimmed
        std::string folded;  // upper-case key for lookups
        std::string value;
    };
    struct Section {
        std::string folded;
        std::vector<Entry> entries;
    };
    void parse(std::string_view text);
    const Section* find(std::string_view section) const;
    const Entry* find(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
};

}  // namespace corvane::config
