/*
 * Collects helpers for text, dates, durations, numbers and code pages, plus an alert log that
 * appends timestamped lines to files per source and period. The date helpers share a type code: 1
 * is year-month-day, 2 month-day-year and 3 day-month-year. Types 4 and 5 are year-month-day with
 * the year counted from 1911. Floats are rounded and compared through their 15-significant-digit
 * decimal form, so binary noise below that precision is ignored. The variant code-page converters
 * walk the strings inside arrays; when one throws, they log the error and return the input
 * unchanged.
 */
#include "config/LibStrs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Registry.h"

namespace corvane::config {

using os::appendToFile;
using os::executableFolder;
using os::forceDirectories;
using os::kLocalMachine;
using os::RegistryKey;

namespace {

// snprintf returns the length it would have written, so output longer than 127 bytes is cut to
// what fits in the buffer. A negative return gives an empty string.
std::string format(const char* fmt, auto... args) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return n < 0 ? std::string() : std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// Strict decimal integer with an optional sign; false for anything else.
bool readInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    std::string s(text);
    std::size_t start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (start == s.size()) return false;
    // Every byte after the sign is checked first. This makes a lone sign, spaces or hex digits
    // fail, and it lets strtoll consume the whole text, so no end pointer is needed.
    for (std::size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    // errno is cleared first so that an ERANGE left by an earlier call is not taken as an overflow
    // here.
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    value = v;
    return true;
}

// Trims before parsing. Anything that is not a decimal within the 32-bit range gives the fallback:
// " 42 " gives 42, while "4x" and "3000000000" give the fallback.
int readIntOr(std::string_view text, int fallback) {
    std::int64_t v = 0;
    if (!readInteger(TrimStr(text), v) || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

// The first element of args is the target width and the optional second is the pad character,
// passed as an int. Text already at or over the width comes back unchanged. Example: LPadStr("7",
// {3, '0'}) gives "007" and RPadStr gives "700".
std::string padded(std::string_view text, std::initializer_list<int> args, bool left) {
    if (args.size() == 0) return std::string(text);
    int width = *args.begin();
    char pad = args.size() > 1 ? static_cast<char>(*(args.begin() + 1)) : ' ';
    if (width <= static_cast<int>(text.size())) return std::string(text);
    std::string fill(static_cast<std::size_t>(width) - text.size(), pad);
    return left ? fill + std::string(text) : std::string(text) + fill;
}

// The era year (year - 1911) for types 4 and 5, the year itself otherwise.
int writtenYear(int type, int year) { return type == 4 || type == 5 ? year - 1911 : year; }

// The date formatters use only the first byte of the separator. An empty separator joins the
// fields directly.
std::string separatorChar(std::string_view separator) {
    return separator.empty() ? std::string() : std::string(1, separator.front());
}

// The 15-significant-digit decimal form of value as digits and a decimal
// exponent: value = 0.d1d2...d15 * 10^(exponent).
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// "%.14e" gives one digit before the point and 14 after, 15 in all. The exponent gets one added
// because the digits are read as 0.d1d2... Example: 1234.5 prints as 1.23450000000000e+03, giving
// digits "123450000000000" and exponent 4.
DecimalDigits decimalDigits(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    DecimalDigits d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    return d;
}

// Round-trips the value through 15 significant digits, so 0.1 + 0.2 and 0.3 become the same
// double.
double normalised(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::strtod(buf, nullptr);
}

// Uses the path read from the registry, or the executable's folder when that is empty. A separator
// is added only when one is missing. With both empty, the result is the relative "Log".
std::string alertLogFolder() {
    std::string folder = GetTessaroPath();
    if (folder.empty()) folder = executableFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "Log";
}

// A source tag as a file name may hold it: path and drive separators and
// the characters Windows forbids become "_".
std::string safeFileNamePart(std::string_view source) {
    // strchr also matches the terminating NUL of its set, which is why the c != '\0' test is
    // there; without it, a NUL byte in the source would turn into "_".
    std::string safe(source);
    for (char& c : safe)
        if (std::strchr(":/\\*?\"<>|", c) != nullptr && c != '\0') c = '_';
    return safe;
}

// "M" stamps the file name by month and "Y" by year. Any other period stamps it by day, so each
// log file covers one such period.
std::string periodStamp(std::string_view period, const CalendarDate& today) {
    if (period == "M") return format("%04d%02d", today.year, today.month);
    if (period == "Y") return format("%04d", today.year);
    return format("%04d%02d%02d", today.year, today.month, today.day);
}

// Builds a fresh array with the source's bounds, converting string elements and copying the
// others. Values held by reference are dereferenced, both at the top and for each element. Nested
// arrays are walked only when nested is set and the outer array is one-dimensional.
template <typename Convert>
Variant walkStrings(const Variant& value, Convert convert, bool nested) {
    const Variant& v = value.deref();
    if (v.isString()) return convert(v);
    if (!v.isArray()) return v;
    const VarArray& source = v.array();
    Variant result = v.dimCount() == 1 ? Variant::array(source.bounds(1).low, source.bounds(1).high)
                                       : Variant::array2(source.bounds(1).low, source.bounds(1).high,
                                                         source.bounds(2).low, source.bounds(2).high);
    std::vector<Variant>& out = result.mutableArray().elements();
    const std::vector<Variant>& in = source.elements();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Variant& element = in[i].deref();
        if (element.isString()) out[i] = convert(element);
        else if (element.isArray() && nested && v.dimCount() == 1) out[i] = walkStrings(element, convert, nested);
        else out[i] = element;
    }
    return result;
}

}  // namespace

// ------------------------------------------------------------------ text

std::string LPadStr(std::string_view text, std::initializer_list<int> args) { return padded(text, args, true); }

std::string RPadStr(std::string_view text, std::initializer_list<int> args) { return padded(text, args, false); }

// Fields are numbered from 1 and the whole separator string must match. Example: for "a,,b" with
// ",", field 3 is "b", field 2 is "", and field 4 is "" because the separator runs out.
std::string GetToken(std::string_view text, std::string_view separator, int n) {
    if (n < 1) return {};
    if (separator.empty()) return n == 1 ? std::string(text) : std::string();
    std::size_t start = 0;
    for (int field = 1; field < n; ++field) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) return {};
        start = at + separator.size();
    }
    std::size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

int TokenCount(std::string_view text, std::string_view separator) {
    if (text.empty()) return 0;
    if (separator.empty()) return 1;
    // Occurrences are counted by blotting out the first byte of the first
    // one and searching again. The blot never equals the separator's first
    // byte, so every round removes one of those bytes and the count ends.
    const char blot = separator.front() == '#' ? '*' : '#';
    std::string work(text);
    // The result is the number of occurrences plus one, with overlapping occurrences each counted:
    // "a,b," with "," counts 3, and "aaa" with "aa" counts 3.
    int count = 1;
    std::size_t from = 0;
    for (std::size_t at; (at = work.find(separator, from)) != std::string::npos;) {
        work[at] = blot;
        ++count;
        // The blot can only complete an occurrence that overlaps it.
        from = at >= separator.size() ? at - separator.size() + 1 : 0;
    }
    return count;
}

// Removes the first field and its separator from text and returns the field. When no separator is
// found, the whole text is returned and text is left empty. Repeated calls on "1/2" give "1", then
// "2", then "".
std::string CutToken(std::string& text, std::string_view separator) {
    std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
    if (at == std::string::npos) {
        // text is cleared after the move because the contents of a moved-from string are
        // unspecified.
        std::string head = std::move(text);
        text.clear();
        return head;
    }
    std::string head = text.substr(0, at);
    text.erase(0, at + separator.size());
    return head;
}

// The sign comes before the padded digits: width 3 and -7 give "-007".
std::string IntToZeroStr(int width, std::int64_t value) {
    // At least one digit: C's "%.0d" would print nothing for zero.
    return format("%.*lld", std::max(width, 1), static_cast<long long>(value));
}

std::string ReplaceStr(std::string_view text, std::string_view oldText, std::string_view newText, bool trim) {
    std::string result(text);
    // A replacement that differs from the searched text only in ASCII case changes nothing.
    // Example of rescanning: "aab" with "ab" replaced by "b" first gives "ab", then, searching
    // again from 0, "b".
    if (!oldText.empty() && !equalsIgnoringAsciiCase(oldText, newText)) {
        // When the replacement holds the searched text, searching again from
        // the start would never end: then each occurrence is replaced once.
        const bool once = newText.find(oldText) != std::string_view::npos;
        std::size_t from = 0;
        for (std::size_t at; (at = result.find(oldText, from)) != std::string::npos;) {
            result.replace(at, oldText.size(), newText);
            if (once) from = at + newText.size();
            else  // a new occurrence can only start where it touches the replacement
                from = at >= oldText.size() ? at - oldText.size() + 1 : 0;
        }
    }
    return trim ? TrimStr(result) : result;
}

// Each embedded single quote is doubled in SQL style: it's becomes 'it''s'.
std::string QuotedStr(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// Every byte up to space is trimmed, including control characters. The unsigned cast keeps bytes
// of 0x80 and above, so GBK text at the edges is not cut.
std::string TrimStr(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return std::string(text);
}

// Matching is case-sensitive, and an unknown name comes back unchanged.
std::string ButtonCaption(std::string_view buttonName) {
    static constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
        {"Yes", "是(&Y)"},       {"No", "否(&N)"},         {"OK", "确定"},         {"Cancel", "取消"},
        {"Abort", "中断(&A)"},   {"Retry", "重试(&R)"},    {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
    };
    for (const auto& [name, caption] : kCaptions)
        if (name == buttonName) return std::string(caption);
    return std::string(buttonName);
}

// ---------------------------------------------------------------- dates

std::string DateToFmtStr(int type, std::string_view separator, double date) {
    // A zero date means no date and gives an empty text, and so does an unknown type. Under type 4
    // the year 2000 is written as 89, and under type 5 as 089.
    if (date == 0) return {};
    CalendarDate d = decodeDate(date);
    std::string sep = separatorChar(separator);
    const char* s = sep.c_str();
    switch (type) {
        case 1:
            return format("%.4d%s%.2d%s%.2d", d.year, s, d.month, s, d.day);
        case 2:
            return format("%.2d%s%.2d%s%.4d", d.month, s, d.day, s, d.year);
        case 3:
            return format("%.2d%s%.2d%s%.4d", d.day, s, d.month, s, d.year);
        case 4:
            return format("%.2d%s%.2d%s%.2d", writtenYear(type, d.year), s, d.month, s, d.day);
        case 5:
            return format("%.3d%s%.2d%s%.2d", writtenYear(type, d.year), s, d.month, s, d.day);
        default:
            return {};
    }
}

// The time is appended after a space, with the milliseconds as a fourth colon-separated field.
std::string DateTimeToFmtStr(int type, std::string_view separator, double date) {
    ClockTime t = decodeTime(date);
    return DateToFmtStr(type, separator, date) +
           format(" %.2d:%.2d:%.2d:%.3d", t.hour, t.minute, t.second, t.millisecond);
}

// Each field is cut at the separator and must be a positive decimal, and the type must be 1 to 5;
// otherwise 0, meaning no date, is returned.
double FmtStrToDate(std::string_view text, int type, std::string_view separator) {
    std::string rest = TrimStr(text);
    if (rest.empty()) return 0;
    int f[3];
    for (int& field : f) field = readIntOr(CutToken(rest, separator), -1);
    if (f[0] <= 0 || f[1] <= 0 || f[2] <= 0 || type <= 0 || type > 5) return 0;
    int year = 0, month = 0, day = 0;
    switch (type) {
        case 1:
            year = f[0], month = f[1], day = f[2];
            break;
        case 2:
            month = f[0], day = f[1], year = f[2];
            break;
        case 3:
            day = f[0], month = f[1], year = f[2];
            break;
        default:
            year = f[0] + 1911, month = f[1], day = f[2];
            break;
    }
    double first = 0;
    // Only the first of the month is encoded, so this call validates just the year and the month.
    if (!tryEncodeDate(year, month, 1, first)) return 0;
    // A day past the end of its month carries into the next ones.
    return first + (day - 1);
}

// The fields are ordered by type and written as eight digits, with no range check on month or day.
// Example: "1/2/3" with "/" and type 1 gives "00010203". An empty text, or any field that is
// missing or not positive, gives "0".
std::string FmtStrToStr8(std::string_view text, int type, std::string_view separator) {
    std::string rest = TrimStr(text);
    if (rest.empty()) return "0";
    int f[3];
    // With no separator, the text is read by position: four characters, then two, then two.
    if (separator.empty()) {
        auto slice = [&](std::size_t pos, std::size_t len) {
            return pos < rest.size() ? std::string_view(rest).substr(pos, len) : std::string_view();
        };
        f[0] = readIntOr(slice(0, 4), 0);
        f[1] = readIntOr(slice(4, 2), 0);
        f[2] = readIntOr(slice(6, 2), 0);
    } else {
        for (int& field : f) field = readIntOr(CutToken(rest, separator), 0);
    }
    if (f[0] <= 0 || f[1] <= 0 || f[2] <= 0) return "0";
    int year = f[0], month = f[1], day = f[2];
    switch (type) {
        case 2:
            year = f[2], month = f[0], day = f[1];
            break;
        case 3:
            year = f[2], month = f[1], day = f[0];
            break;
        case 4:
        case 5:
            year = f[0] + 1911;
            break;
        default:
            break;
    }
    return IntToZeroStr(4, year) + IntToZeroStr(2, month) + IntToZeroStr(2, day);
}

// Needs exactly eight characters in the form YYYYMMDD. A zero field or an impossible date gives 0.
double Str8ToDate(std::string_view text) {
    if (text.size() != 8) return 0;
    int year = readIntOr(text.substr(0, 4), 0);
    int month = readIntOr(text.substr(4, 2), 0);
    int day = readIntOr(text.substr(6, 2), 0);
    double date = 0;
    if (year == 0 || month == 0 || day == 0 || !tryEncodeDate(year, month, day, date)) return 0;
    return date;
}

// Reads YYYYMMDDhhmmsszzz by position. Fields past the end of the text read as 0, so a shorter
// text keeps its leading fields.
double Str17ToDateTime(std::string_view text) {
    auto field = [&](std::size_t pos, std::size_t len) {
        return pos < text.size() ? readIntOr(text.substr(pos, len), 0) : 0;
    };
    int year = field(0, 4), month = field(4, 2), day = field(6, 2);
    double time = 0;
    if (!tryEncodeTime(field(8, 2), field(10, 2), field(12, 2), field(14, 3), time)) return 0;
    // A zero year, month or day yields the time alone. An invalid time or date yields 0.
    if (year == 0 || month == 0 || day == 0) return time;
    double date = 0;
    if (!tryEncodeDate(year, month, day, date)) return 0;
    return date + time;
}

// An empty text counts as valid. Otherwise the text must be eight digits forming a real date
// within the bounds below, and comparing fixed-width digit strings as text orders them like
// numbers.
bool IsValidDateStr(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int year = readIntOr(text.substr(0, 4), 0);
    int month = readIntOr(text.substr(4, 2), 0);
    int day = readIntOr(text.substr(6, 2), 0);
    return isValidCalendarDate(year, month, day) && text >= "17530101" && text <= "99991231";
}

// ------------------------------------------------------------ durations

Variant AddTimeStr(std::string_view a, std::string_view b, int sign) {
    // The result pairs the total seconds with its text. Malformed input, or a sign other than 1 or
    // -1, returns this zero pair.
    Variant result = Variant::arrayOf({0, "000:00:00"});
    auto wellFormed = [](const std::string& t) {
        // Needs two colons and at least eight characters, all digits or colons. The fields are not
        // range-limited, so "00:90:00" is 5400 seconds.
        if (t.size() < 8 || TokenCount(t, ":") != 3) return false;
        for (char c : t)
            if (!(c >= '0' && c <= '9') && c != ':') return false;
        return true;
    };
    auto seconds = [](const std::string& t, std::int64_t& total) {
        std::int64_t h, m, s;
        if (!readInteger(GetToken(t, ":", 1), h) || !readInteger(GetToken(t, ":", 2), m) ||
            !readInteger(GetToken(t, ":", 3), s))
            return false;
        total = 3600 * h + 60 * m + s;
        return true;
    };
    std::string ta = TrimStr(a), tb = TrimStr(b);
    if (!wellFormed(ta) || !wellFormed(tb) || (sign != 1 && sign != -1)) return result;
    std::int64_t sa = 0, sb = 0;
    if (!seconds(ta, sa) || !seconds(tb, sb)) return result;
    // Example: "001:30:00" and "000:45:00" with sign -1 give 5400 - 2700 = 2700 seconds, written
    // "0000:45:00".
    std::int64_t total = sa + sign * sb;
    return Variant::arrayOf({total, SecondsToTimeStr(total)});
}

// Hours take at least four digits and may use more. Example: -3661 gives "-0001:01:01".
std::string SecondsToTimeStr(std::int64_t seconds) {
    if (seconds == 0) return "0000:00:00";
    // Negating in unsigned arithmetic gives the magnitude even for the most negative int64, whose
    // signed negation would overflow.
    std::uint64_t magnitude =
        seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    return format("%s%.4llu:%.2llu:%.2llu", seconds < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 3600),
                  static_cast<unsigned long long>(magnitude / 60 % 60),
                  static_cast<unsigned long long>(magnitude % 60));
}

// ----------------------------------------------------- numbers, variants

double RoundFloat(int decimals, double value) {
    if (!std::isfinite(value)) return value;
    decimals = std::max(decimals, 0);
    // Rounding works on decimal digits, not on the binary value. Example: RoundFloat(2, 1.005)
    // reads digits "100500000000000" with exponent 1, keeps "100", sees a "5" next, and returns
    // 0.101e1 = 1.01.
    DecimalDigits d = decimalDigits(value);
    // Digits kept before the rounding position.
    long long keep = static_cast<long long>(d.exponent) + decimals;
    // The value already fits within the requested decimals. The == 0 test turns -0 into 0.
    if (keep >= static_cast<long long>(d.digits.size())) {
        double v = normalised(value);
        return v == 0 ? 0.0 : v;
    }
    // The rounding position lies to the left of every digit. Example: RoundFloat(0, 0.004) has
    // exponent -2, so keep is -2.
    if (keep < 0) return 0.0;
    std::string digits = d.digits.substr(0, static_cast<std::size_t>(keep));
    int exponent = d.exponent;
    if (d.digits[static_cast<std::size_t>(keep)] >= '5') {  // half away from zero
        // A carry through nines can empty the kept digits. A leading "1" is then inserted and the
        // exponent raised. RoundFloat(0, 0.6) keeps nothing, rounds up, and returns 0.1e1 = 1.
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) ++digits[static_cast<std::size_t>(i)];
        else {
            digits.insert(digits.begin(), '1');
            ++exponent;
        }
    }
    // Zero reaches this line when decimals is under 14: its digits are all zeros, and the result
    // is 0 without a sign.
    if (digits.find_first_not_of('0') == std::string::npos) return 0.0;
    std::string text = std::string(d.negative ? "-" : "") + "0." + digits + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

// Both values are reduced to 15 significant digits and then treated as equal when they differ by
// less than 1e-10. This tolerance is absolute, whatever the scale of the values.
int CompareFloat(double a, double b) {
    double x = normalised(a), y = normalised(b);
    if (std::fabs(x - y) < 1e-10) return 0;
    return x < y ? -1 : 1;
}

Variant IIF(bool condition, const Variant& whenTrue, const Variant& whenFalse) {
    return condition ? whenTrue : whenFalse;
}

bool VarIsNullOrEmpty(const Variant& value) { return value.deref().isNullOrEmpty(); }

// Only the IPv4 loopback text matches; "localhost" and "::1" do not.
bool IsLocalHost(std::string_view address) { return address == "127.0.0.1"; }

// ------------------------------------------------------------ code pages

std::string WideToCodePage(std::u16string_view text, int codePage) { return utf16ToCodePage(text, codePage); }

std::u16string CodePageToWide(std::string_view bytes, int codePage) { return codePageToUtf16(bytes, codePage); }

// Reads byte strings as codePage into UTF-16. Wide strings are first converted to GBK bytes, then
// read as codePage. On an exception, the error goes to the "libstrs" log, stamped by day, and the
// input is returned unchanged.
Variant VarCodePageToWide(const Variant& value, int codePage) {
    try {
        return walkStrings(
            value,
            [codePage](const Variant& s) -> Variant {
                if (s.type() == VarType::WideString)  // a UTF-16 text goes through the system code page first
                    return CodePageToWide(WideToCodePage(s.asWide(), CP_GBK), codePage);
                return CodePageToWide(s.asString(), codePage);
            },
            true);
    } catch (const std::exception& e) {
        WriteAlertLog("libstrs", std::string("LINE[115] ") + e.what(), "D");
        return value;
    }
}

// Writes wide strings as codePage bytes. Byte strings are first read as GBK into UTF-16. Failures
// are logged and handled as in VarCodePageToWide.
Variant VarWideToCodePage(const Variant& value, int codePage) {
    try {
        return walkStrings(
            value,
            [codePage](const Variant& s) -> Variant {
                if (s.type() == VarType::String)  // a byte text goes through the system code page first
                    return WideToCodePage(CodePageToWide(s.asString(), CP_GBK), codePage);
                return WideToCodePage(s.asWide(), codePage);
            },
            true);
    } catch (const std::exception& e) {
        WriteAlertLog("libstrs", std::string("LINE[2735] ") + e.what(), "D");
        return value;
    }
}

// ------------------------------------------------------------- alert log

namespace {

// Names the file "Alert_", the cleaned source, "_" and the period stamp. The folder from
// alertLogFolder ends without a separator, so one is added here.
std::string alertLogFile(std::string_view source, std::string_view period, double now) {
    std::string name = "Alert_" + safeFileNamePart(source) + "_" + periodStamp(period, decodeDate(now));
    // A source that contains a dot is taken to carry its own extension, so ".log" is not added.
    if (source.find('.') == std::string_view::npos) name += ".log";
    return alertLogFolder() + "\\" + name;
}

}  // namespace

std::string AlertLogFileName(std::string_view source, std::string_view period) {
    return alertLogFile(source, period, nowDateTime());
}

bool WriteAlertLog(std::string_view source, std::string_view message, std::string_view period) {
    try {
        // One clock reading for the file name and the line, so that a line
        // written at midnight lands in the file of its own date.
        const double now = nowDateTime();
        // The folder is created on every call. Any exception in this block returns false, so
        // writing a log line never throws.
        if (!forceDirectories(alertLogFolder())) return false;
        ClockTime t = decodeTime(now);
        std::string line = "[" + DateToFmtStr(1, "/", std::floor(now)) +
                           format(" %.2d:%.2d:%.2d:%.3d] ", t.hour, t.minute, t.second, t.millisecond);
        line.append(message);
        line += "\r\n";
        return appendToFile(alertLogFile(source, period, now), line);
    } catch (...) {
        return false;
    }
}

// Must be called inside a catch block, where the bare throw rethrows the exception being handled;
// outside one, it calls std::terminate. EAbort passes through without a log line, a std::exception
// is logged and rethrown, and any other type propagates from the try.
void WriteAlertLogAndRaise(std::string_view source, std::string_view period) {
    try {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        WriteAlertLog(source, error.what(), period);
        throw;
    }
}

// Reads the client path from the local-machine key, falling back to the server path when that
// value is empty. A key that cannot be opened gives an empty string.
std::string GetTessaroPath() {
    auto key = RegistryKey::openReadOnly(kLocalMachine, "Software\\QVX\\Tessaro");
    if (!key) return {};
    std::string path = key->readString("ClientPath");
    return path.empty() ? key->readString("ServerPath") : path;
}

}  // namespace corvane::config
