// The program's one calendar, the window's and the tool's: days, weekdays,
// ISO 8601 weeks, months and years of the proleptic Gregorian calendar in the
// astronomical numbering that ISO 8601 uses (year 0 is 1 BC, -1 is 2 BC).
//
// A day is a date where the trainings were recorded: the zone offset has been
// applied before a time becomes a day (LocalDay), so a day knows no zone, and
// an offset that changes from date to date changes only that one step.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

// A date as it is written: year, month 1 to 12, day of the month 1 to 31.
struct TDate {
    int64_t year = 0;
    int month = 0, day = 0;
};

// A day of the calendar, counted from 1970-01-01. The calendar runs from
// -9999999999-01-01 to +9999999999-12-31, beyond every date-time the program
// reads; a day beyond is no day.
class TDay {
public:
    static constexpr int64_t kLastYear = 9'999'999'999;

    TDay() = default;  // no day
    static TDay FromDays(int64_t daysSince1970);
    // No day unless the date is one of the calendar: no 31 April, no day 0.
    static TDay FromDate(int64_t year, int month, int day);

    bool IsValid() const { return days_ != kNone; }
    int64_t DaysSince1970() const { return days_; }  // only for a valid day
    TDay AddDays(int64_t n) const;                   // no day past the calendar's ends

    TDate Date() const;  // all zeros for no day
    int64_t Year() const { return Date().year; }
    int Month() const { return Date().month; }
    int DayOfMonth() const { return Date().day; }
    int DayOfWeek() const;  // Monday 1 to Sunday 7; 0 for no day
    // The ISO 8601 week, 1 to 53, and the year it belongs to, that of its
    // Thursday; 0 and year 0 for no day.
    int WeekNumber(int64_t* isoYear) const;

    auto operator<=>(const TDay&) const = default;

private:
    static constexpr int64_t kNone = INT64_MIN;
    int64_t days_ = kNone;
};

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);  // 0 for no month

// ISO 8601's text of a year, also beyond 0 to 9999 in its expanded form:
// 2015, 0005, 0000, -0001, +10000.
std::string YearText(int64_t year);
// ISO 8601's text of a day: 2015-03-01, -0001-12-31, +10000-01-01; no day is
// "0000-00-00".
std::string DayText(const TDay& day);

// A day as a user types it: "14.03.2013", "14.3.2013", "14.3.13" (a year of
// two digits is one of 2000 to 2099) or ISO 8601's "2013-03-14", blanks
// around it ignored. No day for anything else, or for a date the calendar
// lacks (31.04.2013).
TDay ParseDay(const std::string& text);

enum class TPeriodKind { Week, Month, Year };

// A period of the calendar with its first and last day: an ISO 8601 week of
// its ISO year ("2015-W53"), a month ("2015-03") or a year ("2015"), the year
// written as YearText writes it.
struct TPeriod {
    std::string label;
    TDay firstDay, lastDay;
};
TPeriod PeriodOf(const TDay& day, TPeriodKind kind);  // day: a valid day
