/*
 * Converts between what the user types, what is stored and what is shown for time, day, month,
 * month-day, year-month, year, percent and duration fields. Typed text goes through splitOnce and
 * readNumber, which give empty parts or nullopt instead of raising, and the Stored functions build
 * the stored text from those. The Shown functions turn stored text back into display text, and the
 * Valid checks run on the stored form. DateFormat picks the order of the parts and whether years
 * are era years, which are stored as the full year by adding kEraOffset and shown by subtracting
 * it.
 */
#include "data/FieldKinds.h"

#include <charconv>
#include <cstdlib>

#include "config/LibStrs.h"

namespace corvane::data {

using config::GetToken;
using config::IntToZeroStr;
using config::IsValidDateStr;
using config::SecondsToTimeStr;
using config::TokenCount;
using config::TrimStr;

namespace {

// Added to a typed era year when storing and subtracted when showing: era 39 stores as 1950.
constexpr int kEraOffset = 1911;

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A trimmed decimal number; nullopt for anything else.
std::optional<int> readNumber(std::string_view text) {
    std::string t = TrimStr(text);
    // Signs, inner spaces and blank text are refused; the nine-digit cap keeps atoi within int, up
    // to 999999999.
    if (!allDigits(t) || t.size() > 9) return std::nullopt;
    return std::atoi(t.c_str());
}

std::string zeroPadded(int value, int width) { return IntToZeroStr(width, value); }

// The part of text before the first separator, and the rest after it.
std::pair<std::string, std::string> splitOnce(std::string_view text, std::string_view separator) {
    // With no separator found (or an empty one) the whole trimmed text is the first part: "12"
    // gives {"12", ""}.
    std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos) return {TrimStr(text), ""};
    return {TrimStr(text.substr(0, at)), TrimStr(text.substr(at + separator.size()))};
}

// The year part of masks: four digits, or two or three for an era year.
std::string yearMask(const DateFormat& format) {
    if (format.type == 4) return "99";
    if (format.type == 5) return "999";
    return "9999";
}

bool monthFirst(const DateFormat& format) { return format.type == 2 || format.type == 3; }
bool eraYear(const DateFormat& format) { return format.type == 4 || format.type == 5; }

std::string eraShown(const DateFormat& format, int year) {
    // Type 5 pads to three digits and type 4 does not: a stored 1950 shows as "039" and as "39".
    int era = year - kEraOffset;
    return format.type == 5 ? zeroPadded(era, 3) : std::to_string(era);
}

std::string fixed2(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A value whose fixed text needs more than 64 characters fails to_chars and shows as "0.00".
    if (error != std::errc()) return "0.00";
    return std::string(buffer, end);
}

}  // namespace

// ------------------------------------------------------------------ time

std::string timeEditMask() { return "99:99;1; "; }

std::string timeStored(std::string_view typed) {
    // Text without a colon is stored trimmed, as typed. With one, each side is zero-padded when it
    // is a number under 100 and otherwise kept as typed, so timeValid refuses the result: "9:5"
    // stores "0905", "9:abc" stores "09abc".
    if (typed.find(':') == std::string_view::npos) return TrimStr(typed);
    auto [hours, minutes] = splitOnce(typed, ":");
    if (hours.empty() && minutes.empty()) return {};
    auto pad = [](const std::string& part) {
        std::optional<int> n = readNumber(part);
        return n && *n < 100 ? zeroPadded(*n, 2) : part;
    };
    return pad(hours) + pad(minutes);
}

std::string timeShown(std::string_view stored) {
    // Only a four-character value gets the colon; anything else is shown unchanged.
    if (stored.size() != 4) return std::string(stored);
    return std::string(stored.substr(0, 2)) + ":" + std::string(stored.substr(2));
}

bool timeValid(std::string_view stored) {
    if (stored.size() != 4 || !allDigits(stored)) return false;
    int hours = std::atoi(std::string(stored.substr(0, 2)).c_str());
    int minutes = std::atoi(std::string(stored.substr(2)).c_str());
    // The range is checked only after the digit test: "2359" passes, "2400" and "1260" do not.
    return hours <= 23 && minutes <= 59;
}

// ------------------------------------------------------------ day, month

std::string dayEditMask() { return "99;1; "; }
std::string monthEditMask() { return "99;1; "; }

std::string twoDigitStored(std::string_view typed) {
    if (TrimStr(typed).empty()) return {};
    std::optional<int> n = readNumber(typed);
    // Unreadable numbers and numbers of 100 or more store "00", which dayValid and monthValid
    // refuse; "7" stores "07".
    return zeroPadded(n && *n < 100 ? *n : 0, 2);
}

bool dayValid(std::string_view stored) {
    std::optional<int> n = readNumber(stored);
    // No month is known here, so 31 passes for every month.
    return n && *n >= 1 && *n <= 31;
}

bool monthValid(std::string_view stored) {
    std::optional<int> n = readNumber(stored);
    return n && *n >= 1 && *n <= 12;
}

// ------------------------------------------------------------------ date

std::string dateEditMask(const DateFormat& format) {
    const std::string& sep = format.separator;
    // Types 2 and 3 put the year last, e.g. "99/99/9999;1; "; type 5 puts its three-digit year
    // first: "999/99/99;1; ".
    if (monthFirst(format)) return "99" + sep + "99" + sep + yearMask(format) + ";1; ";
    return yearMask(format) + sep + "99" + sep + "99;1; ";
}

// -------------------------------------------------------------- month-day

std::string monthDayEditMask(const DateFormat& format) { return "99" + format.separator + "99;1; "; }

std::string monthDayStored(const DateFormat& format, std::string_view typed) {
    auto [first, second] = splitOnce(typed, format.separator);
    if (first.empty() && second.empty()) return {};
    // Only type 3 reads the day first: with "/", "3/7" stores "0307" for types 1 and 2 and "0703"
    // for type 3. A missing side stores "00".
    const std::string& month = format.type == 3 ? second : first;
    const std::string& day = format.type == 3 ? first : second;
    return twoDigitStored(month.empty() ? "0" : month) + twoDigitStored(day.empty() ? "0" : day);
}

std::string monthDayShown(const DateFormat& format, std::string_view stored) {
    if (stored.size() != 4) return std::string(stored);
    std::string month(stored.substr(0, 2)), day(stored.substr(2));
    return format.type == 3 ? day + format.separator + month : month + format.separator + day;
}

bool monthDayValid(std::string_view stored, int currentYear) {
    // The month and day are tested as a date of currentYear, so whether "0229" passes depends on
    // the year passed in.
    return stored.size() == 4 && allDigits(stored) && IsValidDateStr(zeroPadded(currentYear, 4) + std::string(stored));
}

// ------------------------------------------------------------- year-month

std::string yearMonthEditMask(const DateFormat& format) {
    if (monthFirst(format)) return "99" + format.separator + yearMask(format) + ";1; ";
    return yearMask(format) + format.separator + "99;1; ";
}

std::string yearMonthStored(const DateFormat& format, std::string_view typed) {
    auto [first, second] = splitOnce(typed, format.separator);
    std::optional<int> year = readNumber(monthFirst(format) ? second : first);
    std::optional<int> month = readNumber(monthFirst(format) ? first : second);
    // An unreadable or zero year or month stores empty. The month is not range-checked here, so 13
    // is stored and left to yearMonthCheck. For type 4, "39/05" stores "195005".
    if (!year || !month || *year == 0 || *month == 0) return {};
    int stored = eraYear(format) ? *year + kEraOffset : *year;
    return zeroPadded(stored, 4) + zeroPadded(*month, 2);
}

std::string yearMonthShown(const DateFormat& format, std::string_view stored) {
    if (stored.size() != 6 || !allDigits(stored)) return std::string(stored);
    int year = std::atoi(std::string(stored.substr(0, 4)).c_str());
    std::string month(stored.substr(4));
    const std::string& sep = format.separator;
    switch (format.type) {
        case 2:
        case 3:
            // Month-first types show the stored four-digit year; only types 4 and 5 convert it to
            // an era year.
            return month + sep + std::string(stored.substr(0, 4));
        case 4:
        case 5:
            return eraShown(format, year) + sep + month;
        default:
            return std::string(stored.substr(0, 4)) + sep + month;
    }
}

YearMonthCheck yearMonthCheck(std::string_view stored) {
    // Text shorter than six characters reads as year 0 and reports badYear; the year must lie in
    // 1753..9999 before the month is looked at.
    int year = stored.size() >= 6 ? readNumber(stored.substr(0, 4)).value_or(0) : 0;
    if (stored.size() != 6 || year < 1753 || year > 9999) return YearMonthCheck::badYear;
    return monthValid(stored.substr(4)) ? YearMonthCheck::ok : YearMonthCheck::badMonth;
}

// ------------------------------------------------------------------ year

std::string yearEditMask(const DateFormat& format) { return yearMask(format) + ";1; "; }

std::string yearStored(const DateFormat& format, std::string_view typed) {
    std::optional<int> year = readNumber(typed);
    if (!year) return {};
    // Non-era types store the number zero-padded, so "95" stores "0095"; era types add the offset
    // first.
    return zeroPadded(eraYear(format) ? *year + kEraOffset : *year, 4);
}

std::string yearShown(const DateFormat& format, std::string_view stored) {
    std::optional<int> year = readNumber(stored);
    // Non-era formats and unreadable stored text are shown unchanged.
    if (!year || !eraYear(format)) return std::string(stored);
    return eraShown(format, *year);
}

// --------------------------------------------------------------- percent

std::string percentEditMask() { return "###.##%;1; "; }

double percentStored(std::string_view typed) {
    // Everything from the first "%" is dropped and an empty whole part becomes 0, so ".5%" gives
    // 0.005 and "12.5%" gives 0.125. Text that from_chars cannot read to its end gives 0.
    std::string_view text = typed.substr(0, typed.find('%'));
    auto [whole, fraction] = splitOnce(text, ".");
    std::string number = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return value / 100;
}

std::string percentShown(double value) { return fixed2(value * 100) + "%"; }

// -------------------------------------------------------------- duration

std::string secondEditMask() { return "9999:99:99;1; "; }

std::optional<std::int64_t> secondsStored(std::string_view typed) {
    std::string hours = TrimStr(GetToken(typed, ":", 1));
    std::string minutes = TrimStr(GetToken(typed, ":", 2));
    std::string seconds = TrimStr(GetToken(typed, ":", 3));
    // More than three colon-separated parts is no duration. Empty parts count as 0, so "1:30" is
    // 1*3600 + 30*60 = 5400 seconds.
    if (TokenCount(typed, ":") > 3) return std::nullopt;
    auto part = [](const std::string& text) { return text.empty() ? std::optional<int>(0) : readNumber(text); };
    std::optional<int> h = part(hours), m = part(minutes), s = part(seconds);
    if (!h || !m || !s || *h > 9999 || *m > 59 || *s > 59) return std::nullopt;
    return std::int64_t{*h} * 3600 + *m * 60 + *s;
}

std::string secondsShown(std::int64_t seconds) { return SecondsToTimeStr(seconds); }

}  // namespace corvane::data
