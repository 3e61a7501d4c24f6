#pragma once

// The number formats of digit classes and currencies, the limit a field's
// precision allows, and the word match by which field specs name fields.

#include <string>
#include <string_view>

namespace corvane::data {

// The format's part before its first "." with the given optional
// decimals ("#"); none without a ".". Digits -1: the base as it is.
std::string formatWithDigits(std::string_view baseFormat, int digits);
// "#,##0.00" style: the thousands separator when asked, then the
// decimals, each "0" (trailing zeros shown) or "#"; no "." for 0 digits.
std::string numberPattern(int digits, bool thousand, bool autoZero);
// The largest value precision p and scale s allow with the digits typed:
// p - s nines, then "." and min(digits, s) nines (digits -1 counts as 0).
std::string limitText(int precision, int scale, int digits);
// True when name occurs in text as a whole word, delimited by the ends or
// by a line break, blank, comma, colon or semicolon (letters in any case).
bool wordMatch(std::string_view text, std::string_view name);

}  // namespace corvane::data
