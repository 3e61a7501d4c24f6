/*
 * Builds number format patterns and limit texts from digit counts, and tests whether a name occurs
 * in a text as a whole word. Each function works only on its arguments and shares no state.
 */
#include "data/NumberPatterns.h"

#include <algorithm>

#include "platform/core/AsciiText.h"

namespace corvane::data {

std::string formatWithDigits(std::string_view baseFormat, int digits) {
    if (digits < 0) return std::string(baseFormat);
    // Example: "#,##0.00" with 3 digits gives "#,##0.###" and with 0 gives "#,##0". A base without
    // "." is kept whole as the head.
    std::string head(baseFormat.substr(0, baseFormat.find('.')));
    return digits == 0 ? head : head + "." + std::string(static_cast<std::size_t>(digits), '#');
}

std::string numberPattern(int digits, bool thousand, bool autoZero) {
    std::string pattern = std::string("#") + (thousand ? "," : "") + "##0";
    if (digits > 0) pattern += "." + std::string(static_cast<std::size_t>(digits), autoZero ? '0' : '#');
    return pattern;
}

std::string limitText(int precision, int scale, int digits) {
    // Example: precision 5, scale 2, digits 3 gives three nines, then min(3, 2) = 2 decimals:
    // "999.99". A scale above the precision gives no integer nines.
    std::string limit(static_cast<std::size_t>(std::max(precision - scale, 0)), '9');
    int decimals = std::min(std::max(digits, 0), scale);
    if (decimals > 0) limit += "." + std::string(static_cast<std::size_t>(decimals), '9');
    return limit;
}

bool wordMatch(std::string_view text, std::string_view name) {
    if (name.empty()) return false;
    auto delimiter = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ':' || c == ';'; };
    std::string upper = upperAscii(text), wanted = upperAscii(name);
    // Every hit is checked, so a partial hit such as NAME inside NAMES does not hide a later whole
    // one.
    for (std::size_t at = upper.find(wanted); at != std::string::npos; at = upper.find(wanted, at + 1)) {
        std::size_t end = at + wanted.size();
        if ((at == 0 || delimiter(upper[at - 1])) && (end == upper.size() || delimiter(upper[end]))) return true;
    }
    return false;
}

}  // namespace corvane::data
