// The one calendar: days, weekdays, ISO 8601 weeks, months and years, at its
// edges, and the periods of a day with their labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/Calendar.h"

namespace {
// The ISO year comes back through the pointer and may differ from the day's calendar year:
// 1969-12-31 gives 1970-W1. The week is not padded here, unlike in the labels of PeriodOf.
std::string WeekText(const TDay& day) {
    int64_t isoYear = 0;
    const int week = day.WeekNumber(&isoYear);
    return std::to_string(isoYear) + "-W" + std::to_string(week);
}
}  // namespace

// Each date with its text, its count of days from 1970-01-01, its weekday
// (Monday 1) and its ISO week; a date that is none has the text "".
TEST(Calendar, DaysAtTheEdges) {
    // An empty text marks a date that does not exist. The days, weekday and week of such a row are
    // placeholders that the loop does not reach.
    struct Case {
        int64_t year;
        int month, day;
        const char* text;
        int64_t days;
        int weekday;
        const char* week;
    };
    const Case cases[] = {
        // Before 1970 the count of days is negative, and so is its remainder by 7.
        {1969, 12, 28, "1969-12-28", -4, 7, "1969-W52"},
        {1969, 12, 31, "1969-12-31", -1, 3, "1970-W1"},
        {1970, 1, 1, "1970-01-01", 0, 4, "1970-W1"},
        {1955, 11, 5, "1955-11-05", -5171, 6, "1955-W44"},
        {1900, 1, 1, "1900-01-01", -25567, 1, "1900-W1"},
        {1000, 6, 15, "1000-06-15", -354120, 7, "1000-W24"},
        {1, 1, 1, "0001-01-01", -719162, 1, "1-W1"},
        // Astronomical years: 0 is 1 BC, a leap year; -1 is 2 BC.
        {0, 1, 1, "0000-01-01", -719528, 6, "-1-W52"},
        {0, 2, 29, "0000-02-29", -719469, 2, "0-W9"},
        {-1, 12, 31, "-0001-12-31", -719529, 5, "-1-W52"},
        {-1, 1, 1, "-0001-01-01", -719893, 5, "-2-W53"},
        {-1, 2, 29, "", 0, 0, ""},
        {-4, 2, 29, "-0004-02-29", -720930, 4, "-4-W9"},
        // Leap years: every fourth, but not 1900 nor 2100, which 400 does not divide.
        {1900, 2, 28, "1900-02-28", -25509, 3, "1900-W9"},
        {1900, 2, 29, "", 0, 0, ""},
        {1900, 3, 1, "1900-03-01", -25508, 4, "1900-W9"},
        {2000, 2, 29, "2000-02-29", 11016, 2, "2000-W9"},
        {2100, 2, 28, "2100-02-28", 47540, 7, "2100-W8"},
        {2100, 2, 29, "", 0, 0, ""},
        {2100, 3, 1, "2100-03-01", 47541, 1, "2100-W9"},
        {2016, 2, 29, "2016-02-29", 16860, 1, "2016-W9"},
        // No day 0, no 31 April, no month 0 or 13.
        {2015, 3, 0, "", 0, 0, ""},
        {2015, 3, -1, "", 0, 0, ""},
        {2015, 4, 31, "", 0, 0, ""},
        {2015, 0, 10, "", 0, 0, ""},
        {2015, 13, 1, "", 0, 0, ""},
        // ISO weeks at the turn of the year: week 53, and a week 1 that starts in December.
        {2015, 12, 31, "2015-12-31", 16800, 4, "2015-W53"},
        {2016, 1, 3, "2016-01-03", 16803, 7, "2015-W53"},
        {2016, 1, 4, "2016-01-04", 16804, 1, "2016-W1"},
        {2014, 12, 28, "2014-12-28", 16432, 7, "2014-W52"},
        {2014, 12, 29, "2014-12-29", 16433, 1, "2015-W1"},
        {2008, 12, 29, "2008-12-29", 14242, 1, "2009-W1"},
        {2010, 1, 3, "2010-01-03", 14612, 7, "2009-W53"},
        {2020, 12, 31, "2020-12-31", 18627, 4, "2020-W53"},
        {2021, 1, 3, "2021-01-03", 18630, 7, "2020-W53"},
        {2027, 1, 3, "2027-01-03", 20821, 7, "2026-W53"},
        // Past 9999, and the calendar's ends.
        {9999, 12, 31, "9999-12-31", 2932896, 5, "9999-W52"},
        {10000, 1, 1, "+10000-01-01", 2932897, 6, "9999-W52"},
        {9999999999, 12, 31, "+9999999999-12-31", 3652424280471, 5, "9999999999-W52"},
        {10000000000, 1, 1, "", 0, 0, ""},
        {-9999999999, 1, 1, "-9999999999-01-01", -3652425719162, 1, "-9999999999-W1"},
        {-10000000000, 12, 31, "", 0, 0, ""},
        {INT64_MAX, 12, 31, "", 0, 0, ""},
        {INT64_MIN, 1, 1, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Built from the numbers, as DayText would print the same "0000-00-00" for each date that
        // does not exist.
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        const TDay day = TDay::FromDate(c.year, c.month, c.day);
        ASSERT_EQ(day.IsValid(), c.text[0] != '\0');
        EXPECT_EQ(DayText(day), day.IsValid() ? c.text : "0000-00-00");
        if (!day.IsValid()) continue;
        EXPECT_EQ(day.DaysSince1970(), c.days);
        // The way back: the count alone has to lead to the same day as year, month and day did.
        EXPECT_EQ(TDay::FromDays(c.days), day);
        EXPECT_EQ(day.Year(), c.year);
        EXPECT_EQ(day.Month(), c.month);
        EXPECT_EQ(day.DayOfMonth(), c.day);
        // Day 0 is a Thursday, so the weekday is (days + 3) mod 7 + 1 with a remainder that is not
        // negative. For 1969-12-28, -4 + 3 is -1, which becomes 6 and gives 7, a Sunday; the plain
        // % of C++ would leave -1 and give 0.
        EXPECT_EQ(day.DayOfWeek(), c.weekday);
        // A week belongs to the year of its Thursday. Sunday 2016-01-03 has the Thursday
        // 2015-12-31, day 365 of its year, and (365 - 1) / 7 + 1 = 53, hence 2015-W53. Monday
        // 2014-12-29 has the Thursday 2015-01-01 and so is in 2015-W1.
        EXPECT_EQ(WeekText(day), c.week);
    }

    // Nothing past the ends, and no day of no day.
    const TDay last = TDay::FromDate(9999999999, 12, 31);
    const TDay first = TDay::FromDate(-9999999999, 1, 1);
    EXPECT_FALSE(last.AddDays(1).IsValid());
    EXPECT_FALSE(first.AddDays(-1).IsValid());
    // One day beyond the counts that the table gives for the last and the first day.
    EXPECT_FALSE(TDay::FromDays(3652424280472).IsValid());
    EXPECT_FALSE(TDay::FromDays(-3652425719163).IsValid());
    EXPECT_FALSE(last.AddDays(INT64_MAX).IsValid());  // no overflow on the way
    EXPECT_FALSE(first.AddDays(INT64_MIN).IsValid());
    // The two ends lie 3652424280471 + 3652425719162 days apart, so this crosses the whole
    // calendar in one step.
    EXPECT_EQ(DayText(first.AddDays(7304849999633)), "+9999999999-12-31");
    // A default TDay is no day: weekday 0 and week 0 lie outside the real ranges, and adding to it
    // does not make it a day.
    EXPECT_EQ(TDay().DayOfWeek(), 0);
    EXPECT_EQ(WeekText(TDay()), "0-W0");
    EXPECT_FALSE(TDay().AddDays(1).IsValid());
}

// At least four digits, a minus for years before 0 and a plus only from 10000 on. YearText also
// takes years that TDay refuses, down to INT64_MIN, whose digits cannot come from negating it in
// int64_t: the positive value is one more than INT64_MAX.
TEST(Calendar, YearsAsIso8601WritesThem) {
    const struct {
        int64_t year;
        const char* text;
    } cases[] = {
        {2015, "2015"},
        {987, "0987"},
        {5, "0005"},
        {0, "0000"},
        {-1, "-0001"},
        {-5, "-0005"},
        {-12345, "-12345"},
        {9999, "9999"},
        {10000, "+10000"},
        {123456, "+123456"},
        {9999999999, "+9999999999"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(YearText(c.year), c.text) << c.year;
}

// The first and last day both belong to the period. One day can carry different years by kind:
// 2014-12-29 lies in week 2015-W01, but in the year 2014.
TEST(Calendar, PeriodOfADay) {
    struct Case {
        TDay day;
        TPeriodKind kind;
        const char *label, *first, *last;
    };
    const auto day = [](int64_t y, int m, int d) { return TDay::FromDate(y, m, d); };
    // A week runs from the Monday at or before the day: 2022-01-01 is a Saturday, weekday 6, so
    // its week starts five days earlier on 2021-12-27 and ends on 2022-01-02. Its Thursday,
    // 2021-12-30, is day 364 of the year, and 363 / 7 + 1 = 52 in whole numbers, hence 2021-W52.
    // For a month the leap year decides the last day: 28 February in 1900, 29 in 2000.
    const Case cases[] = {
        // ISO 8601 weeks: Monday to Sunday, in the ISO year of their Thursday.
        {day(2015, 12, 31), TPeriodKind::Week, "2015-W53", "2015-12-28", "2016-01-03"},
        {day(2016, 1, 1), TPeriodKind::Week, "2015-W53", "2015-12-28", "2016-01-03"},
        {day(2016, 1, 3), TPeriodKind::Week, "2015-W53", "2015-12-28", "2016-01-03"},
        {day(2016, 1, 4), TPeriodKind::Week, "2016-W01", "2016-01-04", "2016-01-10"},
        {day(2014, 12, 29), TPeriodKind::Week, "2015-W01", "2014-12-29", "2015-01-04"},
        {day(2014, 12, 28), TPeriodKind::Week, "2014-W52", "2014-12-22", "2014-12-28"},
        {day(2021, 1, 1), TPeriodKind::Week, "2020-W53", "2020-12-28", "2021-01-03"},
        {day(2022, 1, 1), TPeriodKind::Week, "2021-W52", "2021-12-27", "2022-01-02"},
        {day(2015, 3, 4), TPeriodKind::Week, "2015-W10", "2015-03-02", "2015-03-08"},
        // Months, leap years included.
        {day(2015, 3, 1), TPeriodKind::Month, "2015-03", "2015-03-01", "2015-03-31"},
        {day(2015, 3, 31), TPeriodKind::Month, "2015-03", "2015-03-01", "2015-03-31"},
        {day(2015, 4, 30), TPeriodKind::Month, "2015-04", "2015-04-01", "2015-04-30"},
        {day(2015, 2, 28), TPeriodKind::Month, "2015-02", "2015-02-01", "2015-02-28"},
        {day(2016, 2, 29), TPeriodKind::Month, "2016-02", "2016-02-01", "2016-02-29"},
        {day(2000, 2, 10), TPeriodKind::Month, "2000-02", "2000-02-01", "2000-02-29"},
        {day(1900, 2, 10), TPeriodKind::Month, "1900-02", "1900-02-01", "1900-02-28"},
        {day(2015, 12, 31), TPeriodKind::Month, "2015-12", "2015-12-01", "2015-12-31"},
        {day(2016, 1, 1), TPeriodKind::Month, "2016-01", "2016-01-01", "2016-01-31"},
        // Calendar years, not ISO years.
        {day(2015, 12, 31), TPeriodKind::Year, "2015", "2015-01-01", "2015-12-31"},
        {day(2016, 1, 1), TPeriodKind::Year, "2016", "2016-01-01", "2016-12-31"},
        {day(2014, 12, 29), TPeriodKind::Year, "2014", "2014-01-01", "2014-12-31"},
        {day(987, 6, 5), TPeriodKind::Year, "0987", "0987-01-01", "0987-12-31"},
        // Years outside 1 to 9999 as ISO 8601 writes them: year 0, -1, +10000.
        {day(0, 2, 10), TPeriodKind::Month, "0000-02", "0000-02-01", "0000-02-29"},
        {day(0, 1, 1), TPeriodKind::Year, "0000", "0000-01-01", "0000-12-31"},
        {day(0, 1, 1), TPeriodKind::Week, "-0001-W52", "-0001-12-27", "0000-01-02"},
        {day(-1, 12, 31), TPeriodKind::Year, "-0001", "-0001-01-01", "-0001-12-31"},
        {day(-1, 1, 1), TPeriodKind::Week, "-0002-W53", "-0002-12-28", "-0001-01-03"},
        {day(-1, 2, 3), TPeriodKind::Month, "-0001-02", "-0001-02-01", "-0001-02-28"},
        {day(10000, 1, 1), TPeriodKind::Week, "9999-W52", "9999-12-27", "+10000-01-02"},
        {day(10000, 1, 3), TPeriodKind::Week, "+10000-W01", "+10000-01-03", "+10000-01-09"},
        {day(10000, 1, 1), TPeriodKind::Month, "+10000-01", "+10000-01-01", "+10000-01-31"},
        {day(12345, 6, 7), TPeriodKind::Year, "+12345", "+12345-01-01", "+12345-12-31"},
    };
    for (const Case& c : cases) {
        // Names both the day and the label, as the same day stands in several rows with different
        // kinds.
        SCOPED_TRACE(DayText(c.day) + " " + c.label);
        const TPeriod p = PeriodOf(c.day, c.kind);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(DayText(p.firstDay), c.first);
        EXPECT_EQ(DayText(p.lastDay), c.last);
    }
    EXPECT_EQ(DayText(TDay::FromDate(12345, 6, 7)), "+12345-06-07");
}

// A day as a user types it; anything else, or a date the calendar lacks, is no day ("0000-00-00").
TEST(Calendar, DaysAsUsersTypeThem) {
    // Two orders are taken: day.month.year with a year of two or four digits, and year-month-day
    // with four. So 14.3.13 is 2013-03-14, but 13-03-14, 14.3.213 and 14.3.20133 are refused.
    // Leading zeros of day and month are optional and blanks around the text are dropped, but a
    // part left out, a sign or a letter after the date makes it no day.
    const struct {
        const char* text;
        const char* day;
    } cases[] = {
        {"14.03.2013", "2013-03-14"},
        {"14.3.2013", "2013-03-14"},
        {"14.3.13", "2013-03-14"},
        {"1.1.00", "2000-01-01"},
        {"2013-03-14", "2013-03-14"},
        {"2013-3-4", "2013-03-04"},
        {"  29.02.2016 ", "2016-02-29"},
        {"29.02.2015", "0000-00-00"},
        {"31.04.2013", "0000-00-00"},
        {"0.3.2013", "0000-00-00"},
        {"14.13.2013", "0000-00-00"},
        {"14.3.213", "0000-00-00"},
        {"14.3.20133", "0000-00-00"},
        {"14.3.", "0000-00-00"},
        {"14.03", "0000-00-00"},
        {"3.2013", "0000-00-00"},
        {"2013-03", "0000-00-00"},
        {"13-03-14", "0000-00-00"},
        {"2013-03-14x", "0000-00-00"},
        {"14.-3.2013", "0000-00-00"},
        {"", "0000-00-00"},
        {"März 2013", "0000-00-00"},
    };
    // "0000-00-00" has month 0 and so cannot be the text of a real date, which lets a refusal be
    // compared like any other result.
    for (const auto& c : cases) EXPECT_EQ(DayText(ParseDay(c.text)), c.day) << c.text;
}
