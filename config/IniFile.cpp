/*
 * Parses profile text into sections of key/value entries kept in file order, storing upper-cased,
 * trimmed names beside them. Lookups fold the requested names the same way and compare them with
 * the stored forms. Both constructors and fromText go through parse. Every reader goes through the
 * two find overloads, which scan in order and return the first match, so a repeated key keeps its
 * first value.
 */
#include "config/IniFile.h"

#include <charconv>
#include <cstdint>

#include "config/LibStrs.h"
#include "platform/db/GbkText.h"
#include "platform/os/FileSystem.h"

namespace corvane::config {

using db::upperGbk;

using os::readWholeFile;

namespace {

// Only one pair of identical quotes at both ends is stripped. A value whose ends differ stays as
// written, and so does a lone quote, because the size must be at least 2.
std::string unquoted(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

// Example: "-$1F" drops the sign, switches to base 16 after "$", parses 31 and negates it to -31.
// "0x" alone fails the size test for the prefix, so it is read as decimal and fails at the "x".
// The prefix is removed because from_chars accepts no base prefix.
bool parseIntegerText(std::string_view text, long long& value) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (negative) value = -value;
    return true;
}

IniFile::IniFile(std::string_view modulePath) {
    std::string bytes;
    if (readWholeFile(modulePath, bytes)) parse(bytes);
}

IniFile IniFile::fromText(std::string_view text) {
    IniFile file;
    file.parse(text);
    return file;
}

void IniFile::parse(std::string_view text) {
    Section* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Lines are split on "\n" only. Trimming also removes a trailing "\r", because it drops
        // every byte up to space.
        std::string line = TrimStr(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            std::string folded =
                upperGbk(TrimStr(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // A header that names an earlier section, compared without regard to case, resumes
            // that section instead of adding a second one, so its new keys follow the earlier
            // ones.
            current = nullptr;
            for (Section& s : sections_)
                if (s.folded == folded) current = &s;
            if (!current) current = &sections_.emplace_back(Section{std::move(folded), {}});
            continue;
        }
        std::size_t eq = line.find('=');
        // Key lines before the first header are dropped, and so are lines without "=".
        if (!current || eq == std::string::npos) continue;
        std::string key = TrimStr(line.substr(0, eq));
        if (key.empty()) continue;
        std::string folded = upperGbk(key);
        current->entries.push_back(Entry{std::move(key), std::move(folded), unquoted(TrimStr(line.substr(eq + 1)))});
    }
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    std::string folded = upperGbk(TrimStr(section));
    for (const Section& s : sections_)
        if (s.folded == folded) return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    if (!s) return nullptr;
    std::string folded = upperGbk(TrimStr(key));
    for (const Entry& e : s->entries)
        if (e.folded == folded) return &e;
    return nullptr;
}

bool IniFile::sectionExists(std::string_view section) const { return find(section) != nullptr; }

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    const Entry* e = find(section, key);
    return e ? e->value : std::string(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    const Entry* e = find(section, key);
    long long value = 0;
    // A value outside the 32-bit range also gives the fallback rather than a truncated number.
    if (!e || !parseIntegerText(e->value, value) || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int>(value);
}

std::vector<std::string> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) lines.push_back(e.key + "=" + e.value);
    return lines;
}

}  // namespace corvane::config
