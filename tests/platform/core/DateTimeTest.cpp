/*
 * Tests the calendar arithmetic on day numbers, where day 0 is 30 December 1899 and the fraction
 * is the time of day: encoding and decoding dates from year 1 to 9999, times to the millisecond,
 * and numbers outside the calendar, which decode to a zero year and month.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

TEST(DateTimeTest, EncodesAndDecodesAcrossTheCalendar) {
    const struct {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0},  {1900, 1, 1, 2},         {2024, 3, 5, 45356},
        {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585},
    };
    for (const auto& c : cases) {
        // Set to -1 so a success that leaves days unwritten fails the check.
        double days = -1;
        ASSERT_TRUE(tryEncodeDate(c.y, c.m, c.d, days));
        EXPECT_EQ(days, c.days);
        CalendarDate back = decodeDate(days);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
    }
    double days = 0;
    // 2023 is no leap year and 10000 is past the last year, so both encodings fail.
    EXPECT_FALSE(tryEncodeDate(2023, 2, 29, days));
    EXPECT_FALSE(tryEncodeDate(10000, 1, 1, days));
}

TEST(DateTimeTest, TimeOfDayToTheMillisecond) {
    double fraction = 0;
    ASSERT_TRUE(tryEncodeTime(14, 7, 9, 42, fraction));
    // The whole days added in front do not affect the time of day decoded.
    ClockTime t = decodeTime(45356 + fraction);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 7);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.millisecond, 42);
    EXPECT_FALSE(tryEncodeTime(24, 0, 0, 0, fraction));
}

TEST(DateTimeTest, ValuesOutsideTheCalendarDecodeToNoDate) {
    // Far outside the calendar, not finite, or just beyond either end: no
    // date, and no endless search for a month.
    const double outside[] = {1568703935540.0,
                              -1568703935540.0,
                              1e300,
                              kLastCalendarDay + 1,
                              kFirstCalendarDay - 1,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double days : outside) {
        EXPECT_FALSE(isCalendarDay(days)) << days;
        CalendarDate d = decodeDate(days);
        EXPECT_EQ(d.year, 0) << days;
        EXPECT_EQ(d.month, 0) << days;
        ClockTime t = decodeTime(days);
        // Even for NaN and infinity the decoded hour stays below 24.
        EXPECT_LT(t.hour, 24) << days;
    }
    EXPECT_TRUE(isCalendarDay(kLastCalendarDay + 0.999));
    EXPECT_EQ(decodeDate(kLastCalendarDay + 0.999).year, 9999);
    EXPECT_EQ(decodeDate(kFirstCalendarDay).year, 1);
}

}  // namespace
}  // namespace corvane
