#pragma once

// The field kinds the kernel data module offers its programs, as plain
// conversions: the edit mask of each kind, the value stored for a typed
// text, the text shown for a stored value, and the check of a stored
// value. The data module's handlers wrap them with the field, the
// company's date format and the messages. Parsers of typed text never
// raise: what cannot be read stores empty (or 0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::data {

// The company's date format: type 1 y/m/d, 2 m/d/y, 3 d/m/y, 4 and 5 an
// era year (year - 1911, two and three digits), and the separator.
struct DateFormat {
    int type = 1;
    std::string separator = "/";
};

// ---- time of day "HHMM"
std::string timeEditMask();
std::string timeStored(std::string_view typed);
std::string timeShown(std::string_view stored);
bool timeValid(std::string_view stored);

// ---- day of month and month "DD", "MM"
std::string dayEditMask();
std::string monthEditMask();
// The typed number zero-padded to two digits; blank stores empty.
std::string twoDigitStored(std::string_view typed);
bool dayValid(std::string_view stored);
bool monthValid(std::string_view stored);

// ---- dates (the stored text is "YYYYMMDD")
std::string dateEditMask(const DateFormat& format);

// ---- month and day "MMDD"
std::string monthDayEditMask(const DateFormat& format);
std::string monthDayStored(const DateFormat& format, std::string_view typed);
std::string monthDayShown(const DateFormat& format, std::string_view stored);
bool monthDayValid(std::string_view stored, int currentYear);

// ---- year and month "YYYYMM"
std::string yearMonthEditMask(const DateFormat& format);
std::string yearMonthStored(const DateFormat& format, std::string_view typed);
std::string yearMonthShown(const DateFormat& format, std::string_view stored);
enum class YearMonthCheck { ok, badYear, badMonth };
YearMonthCheck yearMonthCheck(std::string_view stored);

// ---- year "YYYY"
std::string yearEditMask(const DateFormat& format);
std::string yearStored(const DateFormat& format, std::string_view typed);
std::string yearShown(const DateFormat& format, std::string_view stored);

// ---- percent: the value is the typed number / 100
std::string percentEditMask();
double percentStored(std::string_view typed);
std::string percentShown(double value);

// ---- duration in whole seconds, typed "HHHH:MM:SS"
std::string secondEditMask();
// nullopt when the typed text is no duration (hours above 9999, minutes
// or seconds above 59).
std::optional<std::int64_t> secondsStored(std::string_view typed);
std::string secondsShown(std::int64_t seconds);

}  // namespace corvane::data
