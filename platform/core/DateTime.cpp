/*
 * Converts between calendar dates and day numbers counted from 1899-12-30, with the time of day as
 * the fraction. Encoding counts whole days from 0001-01-01 and subtracts kEpochOffset. Decoding
 * adds the offset back and splits the count into 400-, 100-, 4- and 1-year Gregorian cycles.
 * nowDateTime combines both encoders on the local clock.
 */
#include "platform/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace corvane {

namespace {

// Days from 0001-01-01 to 1899-12-30.
constexpr std::int64_t kEpochOffset = 693593;
constexpr double kMsPerDay = 86400000.0;

// Days from 0001-01-01 to January 1 of the year, counting every leap day before it; year 2 gives
// 365 and year 5 gives 1461.
std::int64_t daysBeforeYear(int year) {
    std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool isValidCalendarDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool tryEncodeDate(int year, int month, int day, double& days) {
    if (!isValidCalendarDate(year, month, day)) return false;
    std::int64_t n = daysBeforeYear(year);
    for (int m = 1; m < month; ++m) n += daysInMonth(year, m);
    n += day - 1;
    // Shifting by kEpochOffset makes 1899-12-30 day 0; 1899-12-31 gives 693594 - 693593 = 1.
    days = static_cast<double>(n - kEpochOffset);
    return true;
}

bool tryEncodeTime(int hour, int minute, int second, int millisecond, double& fraction) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    fraction = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
    return true;
}

bool isCalendarDay(double days) {
    return std::isfinite(days) && days >= kFirstCalendarDay && days < kLastCalendarDay + 1;
}

CalendarDate decodeDate(double days) {
    // Outside 0001-01-01 .. 9999-12-31 there is no calendar date; the
    // arithmetic below would overflow the year and never find the month.
    if (!isCalendarDay(days)) return {};
    std::int64_t n = static_cast<std::int64_t>(std::floor(days)) + kEpochOffset;  // days since 0001-01-01
    std::int64_t n400 = n / 146097, r = n % 146097;
    std::int64_t n100 = r / 36524;
    // The last day of a 400-year cycle (a December 31 of a year divisible by 400) leaves r =
    // 146096, giving n100 = 4. It is clamped to 3 so the day stays in the fourth century.
    if (n100 == 4) n100 = 3;
    r -= n100 * 36524;
    std::int64_t n4 = r / 1461;
    r -= n4 * 1461;
    std::int64_t n1 = r / 365;
    // Clamped for the same reason: December 31 of a leap year gives r = 1460 and n1 = 4. Worked
    // case: day 0 gives n = 693593, year 1600+200+96+2+1 = 1899, and r = 363, which the month loop
    // turns into December 30.
    if (n1 == 4) n1 = 3;
    r -= n1 * 365;
    CalendarDate d;
    d.year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    d.month = 1;
    while (r >= daysInMonth(d.year, d.month)) r -= daysInMonth(d.year, d.month++);
    d.day = static_cast<int>(r + 1);
    return d;
}

ClockTime decodeTime(double days) {
    if (!std::isfinite(days)) return {};
    // A negative value keeps the magnitude of its fraction, so -1.25 decodes as 06:00 just like
    // 1.25.
    double fraction = std::fabs(days - std::trunc(days));
    auto ms = static_cast<std::int64_t>(std::llround(fraction * kMsPerDay));
    // Rounding a fraction just below 1 can reach a full day; it is held at 23:59:59.999 instead of
    // giving hour 24.
    if (ms >= static_cast<std::int64_t>(kMsPerDay)) ms = static_cast<std::int64_t>(kMsPerDay) - 1;
    ClockTime t;
    t.millisecond = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.hour = static_cast<int>(ms / 3600000);
    return t;
}

double nowDateTime() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    double date = 0, time = 0;
    tryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    tryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms), time);
    return date + time;
}

}  // namespace corvane
