/*
 * Formats a double through a display pattern. The format is split into up to three ';' sections,
 * and the chosen section is read into a Pattern of digit counts. formatNumber rounds and lays out
 * the number, and render puts it where the section's first pattern character stands. FormatFloat
 * picks the section by the value's sign and by whether the rounded result shows only zeros.
 */
#include "platform/db/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace corvane::db {
namespace {

// Quoted text keeps its quotes, and a ';' inside quotes does not split, so "'a;b'0" is one
// section. The separating ';' itself is dropped.
std::vector<std::string> splitSections(std::string_view format) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

struct Pattern {
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool thousands = false;
};

// For example, "#,##0.00" reads as minInt 1, minFrac 2, maxFrac 2 with thousands. A '#' before the
// point adds nothing, and a ',' after the point is ignored.
Pattern readPattern(std::string_view section) {
    Pattern p;
    bool fraction = false;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '.') fraction = true;
        else if (c == ',' && !fraction) p.thousands = true;
        else if (c == '0') (fraction ? (++p.minFrac, ++p.maxFrac) : ++p.minInt);
        else if (c == '#' && fraction) ++p.maxFrac;
    }
    return p;
}

// The digits of |value| rounded half away from zero to maxFrac decimals.
void splitDigits(double value, int decimals, std::string& integer, std::string& fraction) {
    char buffer[400];
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Products below 9e15 are rounded as whole numbers here; larger ones rely on snprintf's
    // rounding.
    if (scaled < 9e15) {
        // Adds 0.5 and floors, with a tiny nudge at 1 or more. For 0.125 with 2 decimals, 12.5
        // becomes 13, and padding to "013" gives integer "0" and fraction "13".
        double rounded = std::floor(scaled + 0.5 + 1e-9 * (scaled >= 1 ? 1 : 0));
        // Below 2^53 the rounded value is a whole number an integer holds exactly.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(rounded)).ptr;
        std::string digits(buffer, end);
        if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        integer = digits.substr(0, digits.size() - decimals);
        fraction = digits.substr(digits.size() - decimals);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        std::string digits = buffer;
        auto dot = digits.find('.');
        integer = digits.substr(0, dot);
        fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    }
}

std::string formatNumber(const Pattern& p, double value) {
    std::string integer, fraction;
    splitDigits(value, p.maxFrac, integer, fraction);
    // Trailing fraction zeros beyond minFrac are cut. For example, "#0.0##" with 2.5 gives
    // fraction "500", which is cut to "5".
    while (static_cast<int>(fraction.size()) > p.minFrac && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    while (integer.size() > 1 && integer.front() == '0') integer.erase(0, 1);
    // With no '0' before the point, a zero integer part disappears, so "#.##" shows 0.5 as ".5".
    if (integer == "0" && p.minInt == 0) integer.clear();
    if (static_cast<int>(integer.size()) < p.minInt) integer.insert(0, p.minInt - integer.size(), '0');
    if (p.thousands) {
        // Separators go in every three digits from the right, so "1234567" becomes "1,234,567".
        for (int pos = static_cast<int>(integer.size()) - 3; pos > 0; pos -= 3) integer.insert(pos, ",");
    }
    return fraction.empty() ? integer : integer + "." + fraction;
}

// The section with its number pattern replaced by the formatted number.
std::string render(std::string_view section, const std::string& number) {
    std::string out;
    bool placed = false;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#' || c == ',' || c == '.') {
            if (!placed) out += number;
            placed = true;
        } else {
            out += c;
        }
    }
    if (!placed) out += number;
    return out;
}

}  // namespace

std::string FormatFloat(std::string_view format, double value) {
    // An empty format prints up to 15 significant digits.
    if (format.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        return buffer;
    }
    std::vector<std::string> sections = splitSections(format);
    std::string section = sections[0];
    bool sign = false;
    if (value < 0) {
        // A negative value takes a non-empty second section, with no minus sign added; otherwise
        // it uses the first section with '-' in front.
        if (sections.size() > 1 && !sections[1].empty()) section = sections[1];
        else sign = true;
    }
    Pattern pattern = readPattern(section);
    std::string number = formatNumber(pattern, std::fabs(value));
    // When rounding leaves no nonzero digit, the minus sign is dropped, so -0.001 with "0.00"
    // gives "0.00". A non-empty third section then formats zero instead.
    bool allZero = number.find_first_of("123456789") == std::string::npos;
    if (allZero) {
        sign = false;
        if (sections.size() > 2 && !sections[2].empty()) {
            section = sections[2];
            number = formatNumber(readPattern(section), 0);
        }
    }
    return (sign ? "-" : "") + render(section, number);
}

}  // namespace corvane::db
