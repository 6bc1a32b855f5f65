/*
 * Turns day numbers into calendar dates and into the labelled week, month or year around a day. A
 * TDay holds only a day count, from which civil() derives the date parts. An invalid day passes
 * through the arithmetic as an invalid day, so PeriodOf and DayText need no check of their own.
 */
#include "data/Periods.h"

#include <cmath>
#include <cstdlib>

#include "data/Conversions.h"

namespace {
std::string padded(int64_t v, size_t digits) {
    std::string s = std::to_string(std::llabs(v));
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    // The sign does not count towards the digits: -5 with 4 digits becomes "-0005".
    return (v < 0 ? "-" : "") + s;
}

// year as TDay::FromDate takes it
int64_t daysInMonth(int64_t year, int month) {
    // Closes the gap at the missing year 0: -1 becomes 0, -2 becomes -1.
    const int64_t y = year < 0 ? year + 1 : year;
    // The distance between two firsts of a month includes leap days: February 2016 gives 29.
    // December ends at the first of January of the next year.
    return (month == 12 ? DaysFromCivil(y + 1, 1, 1) : DaysFromCivil(y, month + 1, 1)) - DaysFromCivil(y, month, 1);
}

// The calendar's ends, 1970-01-01 being day 0.
constexpr int64_t kFirstDay = -784350574879 - 2440588;
constexpr int64_t kLastDay = 784354017364 - 2440588;
}  // namespace

TDay TDay::FromDays(int64_t daysSince1970) {
    TDay d;
    if (daysSince1970 >= kFirstDay && daysSince1970 <= kLastDay) d.days_ = daysSince1970;
    return d;
}

TDay TDay::FromDate(int64_t year, int month, int day) {
    // Month and year must pass before daysInMonth is asked.
    if (year == 0 || month < 1 || month > 12 || day < 1) return {};
    if (day > daysInMonth(year, month)) return {};
    return FromDays(DaysFromCivil(year < 0 ? year + 1 : year, month, day));
}

// The check keeps the marker for no day from being shifted into an ordinary number.
TDay TDay::AddDays(int64_t n) const { return IsValid() ? FromDays(days_ + n) : TDay(); }

TDay::Civil TDay::civil() const {
    if (!IsValid()) return {0, 0, 0};
    Civil c{};
    CivilFromDays(days_, c.year, c.month, c.day);
    return c;
}

int64_t TDay::Year() const {
    const int64_t y = civil().year;
    return IsValid() && y <= 0 ? y - 1 : y;
}

int TDay::Month() const { return civil().month; }

int TDay::DayOfMonth() const { return civil().day; }

int TDay::DayOfWeek() const {
    if (!IsValid()) return 0;
    // 1970-01-01 was a Thursday.
    const int64_t r = (days_ + 3) % 7;
    // The remainder is negative for days before 1970: day -4 gives -1, then 6, then 7, a Sunday.
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

int TDay::WeekNumber(int64_t* isoYear) const {
    // The week belongs to the year of its Thursday.
    const TDay thursday = AddDays(4 - DayOfWeek());
    // For Friday 2016-01-01 the Thursday is 2015-12-31, day 365, so the result is (365 + 6) / 7 =
    // 53 of 2015. isoYear may be null.
    if (isoYear) *isoYear = thursday.Year();
    if (!thursday.IsValid()) return 0;
    const int64_t dayOfYear = thursday.days_ - DaysFromCivil(thursday.civil().year, 1, 1) + 1;
    return static_cast<int>((dayOfYear + 6) / 7);
}

// No day gives a label of zeros, such as "0000-W00", with both ends invalid.
TPeriod PeriodOf(const TDay& day, TPeriodKind kind) {
    switch (kind) {
    case TPeriodKind::Week: {
        int64_t isoYear = 0;
        const int week = day.WeekNumber(&isoYear);
        const TDay monday = day.AddDays(1 - day.DayOfWeek());
        return {padded(isoYear, 4) + "-W" + padded(week, 2), monday, monday.AddDays(6)};
    }
    case TPeriodKind::Month: {
        const TDay first = TDay::FromDate(day.Year(), day.Month(), 1);
        const TDay last = first.IsValid() ? first.AddDays(daysInMonth(day.Year(), day.Month()) - 1) : TDay();
        return {padded(day.Year(), 4) + "-" + padded(day.Month(), 2), first, last};
    }
    case TPeriodKind::Year: break;
    }
    return {padded(day.Year(), 4), TDay::FromDate(day.Year(), 1, 1), TDay::FromDate(day.Year(), 12, 31)};
}

std::string DayText(const TDay& day) {
    return padded(day.Year(), 4) + "-" + padded(day.Month(), 2) + "-" + padded(day.DayOfMonth(), 2);
}

TDay LocalDay(double localDateTime) {
    // The day as DecodeDateTime rounds it, so a start in the last half
    // millisecond of a day falls where its text says.
    const TDateTimeParts p = DecodeDateTime(localDateTime);
    const auto days = static_cast<int64_t>(std::floor(EncodeDateTime(p.year, p.month, p.day)));
    const TDay day = TDay::FromDays(days - static_cast<int64_t>(UnixDateDelta));
    // A day outside the calendar falls back to 1899-12-30, so the result is a valid day.
    return day.IsValid() ? day : TDay::FromDays(-25569);
}
