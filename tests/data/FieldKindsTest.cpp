// The field kinds' conversions: what a typed text stores, what a stored
// value shows, and which stored values pass their check.

#include "data/FieldKinds.h"

#include <gtest/gtest.h>

namespace corvane::data {
namespace {

// Types 1 to 5 give the five layouts shown by the mask test, for example type 3 with a dot gives
// 99.99.9999. Types 4 and 5 show a shifted year, so 2024 shows as 113 and 1920 shows as 009.
const DateFormat ymd{1, "/"}, mdy{2, "-"}, dmy{3, "."}, era2{4, "/"}, era3{5, "/"};

// A time is stored as four digits without the colon; a space-padded hour is zero-filled, and an
// all-blank mask stores empty text.
TEST(FieldKinds, TimeOfDay) {
    EXPECT_EQ(timeEditMask(), "99:99;1; ");
    EXPECT_EQ(timeStored("09:30"), "0930");
    EXPECT_EQ(timeStored(" 9:30"), "0930");
    EXPECT_EQ(timeStored("  :  "), "");
    EXPECT_EQ(timeShown("0930"), "09:30");
    EXPECT_TRUE(timeValid("2359"));
    EXPECT_TRUE(timeValid("0000"));
    // Hours of 24 or more, minutes of 60 or more, the wrong length, a non-digit, or empty text all
    // fail.
    for (const char* bad : {"2500", "1260", "930", "09a0", ""}) EXPECT_FALSE(timeValid(bad)) << bad;
    // 25:00 is still stored as 2500, and only the separate check refuses it.
    EXPECT_FALSE(timeValid(timeStored("25:00")));
}

TEST(FieldKinds, DayAndMonth) {
    // Day and month are zero-padded to two digits; a day must be 01 to 31 and a month at most 12.
    EXPECT_EQ(twoDigitStored("5"), "05");
    EXPECT_EQ(twoDigitStored(" 7"), "07");
    EXPECT_EQ(twoDigitStored("  "), "");
    EXPECT_EQ(twoDigitStored("ab"), "00");  // unreadable: fails its check
    EXPECT_TRUE(dayValid("31"));
    EXPECT_FALSE(dayValid("32"));
    EXPECT_FALSE(dayValid("00"));
    EXPECT_TRUE(monthValid("12"));
    EXPECT_FALSE(monthValid("13"));
}

TEST(FieldKinds, DateMasksFollowTheCompanysFormat) {
    EXPECT_EQ(dateEditMask(ymd), "9999/99/99;1; ");
    EXPECT_EQ(dateEditMask(mdy), "99-99-9999;1; ");
    EXPECT_EQ(dateEditMask(dmy), "99.99.9999;1; ");
    EXPECT_EQ(dateEditMask(era2), "99/99/99;1; ");
    EXPECT_EQ(dateEditMask(era3), "999/99/99;1; ");
}

TEST(FieldKinds, MonthAndDay) {
    EXPECT_EQ(monthDayEditMask(ymd), "99/99;1; ");
    // Month-day is always stored as MMDD; for the day-first format the two parts are swapped both
    // on entry and on display.
    EXPECT_EQ(monthDayStored(ymd, "02/29"), "0229");
    EXPECT_EQ(monthDayStored(dmy, "29.02"), "0229");  // day first
    EXPECT_EQ(monthDayStored(ymd, "  /  "), "");
    EXPECT_EQ(monthDayShown(dmy, "0229"), "29.02");
    EXPECT_EQ(monthDayShown(ymd, "0229"), "02/29");
    // 0229 passes only when the year passed in is a leap year.
    EXPECT_TRUE(monthDayValid("0229", 2024));
    EXPECT_FALSE(monthDayValid("0229", 2023));
    EXPECT_FALSE(monthDayValid("1301", 2024));
}

TEST(FieldKinds, YearAndMonth) {
    EXPECT_EQ(yearMonthEditMask(ymd), "9999/99;1; ");
    EXPECT_EQ(yearMonthEditMask(mdy), "99-9999;1; ");
    struct Case {
        DateFormat format;
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // Each case is typed, stored and then shown again, so the round trip is checked; era2 113/05
    // stores 202405 and shows back as 113/05.
    const Case cases[] = {
        {ymd, "2024/5", "202405", "2024/05"},
        {mdy, "05-2024", "202405", "05-2024"},
        {era2, "113/05", "202405", "113/05"},
        {era3, "099/12", "201012", "099/12"},
        {ymd, "0/05", "", ""},
        {ymd, "2024/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yearMonthStored(c.format, c.typed), c.stored) << c.typed;
        EXPECT_EQ(yearMonthShown(c.format, c.stored), c.shown) << c.typed;
    }
    // The check names the failing part: month 13 fails as a month, and year 1700 fails as a year.
    EXPECT_EQ(yearMonthCheck(yearMonthStored(ymd, "2024/13")), YearMonthCheck::badMonth);
    EXPECT_EQ(yearMonthCheck(yearMonthStored(ymd, "1700/05")), YearMonthCheck::badYear);
    EXPECT_EQ(yearMonthCheck("2024"), YearMonthCheck::badYear);  // too short: year 0
    EXPECT_EQ(yearMonthCheck("202412"), YearMonthCheck::ok);
}

TEST(FieldKinds, Year) {
    EXPECT_EQ(yearEditMask(era2), "99;1; ");
    EXPECT_EQ(yearStored(ymd, "2024"), "2024");
    // Era formats convert the year both ways; ymd keeps it as typed.
    EXPECT_EQ(yearStored(era2, "113"), "2024");
    EXPECT_EQ(yearStored(ymd, " "), "");
    EXPECT_EQ(yearShown(era2, "2024"), "113");
    EXPECT_EQ(yearShown(era3, "1920"), "009");
    EXPECT_EQ(yearShown(ymd, "2024"), "2024");
}

TEST(FieldKinds, Percent) {
    // Spaces and the percent sign are dropped and the number is divided by 100; unreadable text
    // gives 0. Shown values always have two decimals.
    EXPECT_DOUBLE_EQ(percentStored("12.5%"), 0.125);
    EXPECT_DOUBLE_EQ(percentStored(" 12 . 50 %"), 0.125);
    EXPECT_DOUBLE_EQ(percentStored("7%"), 0.07);
    EXPECT_DOUBLE_EQ(percentStored("abc"), 0);
    EXPECT_EQ(percentShown(0.125), "12.50%");
    EXPECT_EQ(percentShown(0), "0.00%");
}

TEST(FieldKinds, Durations) {
    // Hours:minutes:seconds with a four-digit hour field; 0001:00:05 is 3600 + 5 = 3605. Minutes
    // or seconds over 59, a fifth hour digit, or a fourth part are refused.
    EXPECT_EQ(secondsStored("0001:00:05"), 3605);
    EXPECT_EQ(secondsStored("9999:59:59"), 9999LL * 3600 + 59 * 60 + 59);
    EXPECT_EQ(secondsStored("0"), 0);
    EXPECT_EQ(secondsStored("    :  :  "), 0);
    EXPECT_FALSE(secondsStored("0001:60:00"));
    EXPECT_FALSE(secondsStored("0001:00:61"));
    EXPECT_FALSE(secondsStored("10000:00:00"));
    EXPECT_FALSE(secondsStored("1:2:3:4"));
    EXPECT_EQ(secondsShown(3605), "0001:00:05");
}

}  // namespace
}  // namespace corvane::data
