/*
 * Converts between counts of days since 1970-01-01 and dates, weeks, periods and text.
 * daysFromCivil and civilFromDays do the arithmetic without checking their input; FromDays and
 * FromDate stand in front of them and accept only days from kFirstDay to kLastDay. Input that
 * names no such day gives an invalid TDay, which AddDays passes on. ParseDay only splits its text
 * into numbers and leaves the check of month and day to FromDate.
 */
#include "base/Calendar.h"

namespace {
// Days since 1970-01-01 and the date, both ways, in eras of 400 years; exact
// for every year of the calendar.
constexpr int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so that a leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division that rounds down for negative years too: -1 gives era -1 and year 399 within it,
    // where plain division would give era 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since March 1, from the lengths of the months in groups of five with 153 days: April 1
    // gives 155 / 5 = 31, January 1 gives 1532 / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For the
    // latter, 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

constexpr TDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. Day 135080 of an era gives (135080 - 92 + 3)
    // / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    TDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the shift to March: January and February go back to the following year.
    date.year = yoe + era * 400 + (date.month <= 2);
    return date;
}

constexpr int64_t kFirstDay = daysFromCivil(-TDay::kLastYear, 1, 1);
constexpr int64_t kLastDay = daysFromCivil(TDay::kLastYear, 12, 31);

// Monday 1 to Sunday 7 of any day count.
int weekday(int64_t days) {
    // 1970-01-01 was a Thursday; days before it leave a negative remainder.
    const int64_t r = (days + 3) % 7;
    // Day 0 gives 3 + 1 = 4, Thursday; day -4 gives a remainder of -1, raised to 6, and so 7,
    // Sunday.
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

std::string padded(int64_t v, size_t digits) {
    // Negated as unsigned, since the smallest int64_t has no positive counterpart. The zeros go in
    // before the sign, so -44 with four digits becomes -0044.
    std::string s = std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return (v < 0 ? "-" : "") + s;
}
}  // namespace

TDay TDay::FromDays(int64_t daysSince1970) {
    TDay d;
    if (daysSince1970 >= kFirstDay && daysSince1970 <= kLastDay) d.days_ = daysSince1970;
    return d;
}

TDay TDay::FromDate(int64_t year, int month, int day) {
    // The year is tested first to keep the day arithmetic within bounds. A month outside 1 to 12
    // needs no test of its own: DaysInMonth gives 0 for it, and no day passes.
    if (year < -kLastYear || year > kLastYear || day < 1 || day > DaysInMonth(year, month)) return {};
    return FromDays(daysFromCivil(year, month, day));
}

TDay TDay::AddDays(int64_t n) const {
    // Both within the calendar's ends: the sum cannot overflow.
    if (!IsValid() || n < kFirstDay - kLastDay || n > kLastDay - kFirstDay) return {};
    return FromDays(days_ + n);
}

TDate TDay::Date() const { return IsValid() ? civilFromDays(days_) : TDate(); }

int TDay::DayOfWeek() const { return IsValid() ? weekday(days_) : 0; }

int TDay::WeekNumber(int64_t* isoYear) const {
    if (!IsValid()) {
        if (isoYear) *isoYear = 0;
        return 0;
    }
    // The week belongs to the year of its Thursday, which at the calendar's
    // ends may lie just beyond them.
    const int64_t thursday = days_ + 4 - weekday(days_);
    const int64_t year = civilFromDays(thursday).year;
    if (isoYear) *isoYear = year;
    return static_cast<int>((thursday - daysFromCivil(year, 1, 1)) / 7 + 1);
}

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Years past 9999 get a plus sign, as in +10000, and short ones are filled up, as in 0099.
std::string YearText(int64_t year) { return (year > 9999 ? "+" : "") + padded(year, 4); }

std::string DayText(const TDay& day) {
    if (!day.IsValid()) return "0000-00-00";
    const TDate d = day.Date();
    return YearText(d.year) + "-" + padded(d.month, 2) + "-" + padded(d.day, 2);
}

TPeriod PeriodOf(const TDay& day, TPeriodKind kind) {
    switch (kind) {
    case TPeriodKind::Week: {
        int64_t isoYear = 0;
        const int week = day.WeekNumber(&isoYear);
        const TDay monday = day.AddDays(1 - day.DayOfWeek());
        // The label carries the year of the week, not of the day: 2021-01-01 falls into 2020-W53,
        // from 2020-12-28 to 2021-01-03.
        return {YearText(isoYear) + "-W" + padded(week, 2), monday, monday.AddDays(6)};
    }
    case TPeriodKind::Month: {
        const TDate d = day.Date();
        return {YearText(d.year) + "-" + padded(d.month, 2), TDay::FromDate(d.year, d.month, 1),
                TDay::FromDate(d.year, d.month, DaysInMonth(d.year, d.month))};
    }
    case TPeriodKind::Year: break;
    }
    const int64_t year = day.Year();
    return {YearText(year), TDay::FromDate(year, 1, 1), TDay::FromDate(year, 12, 31)};
}

namespace {
// The digits from text[at] on, at least least and at most most of them; the
// position after them, or npos.
size_t digitsAt(const std::string& text, size_t at, size_t least, size_t most, int64_t& value) {
    size_t end = at;
    value = 0;
    while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9')
        value = value * 10 + (text[end++] - '0');
    // A further digit after the longest run allowed is a failure, so 123 is not read as 12 with a
    // 3 left over.
    if (end - at < least || (end < text.size() && text[end] >= '0' && text[end] <= '9')) return std::string::npos;
    return end;
}
}  // namespace

TDay ParseDay(const std::string& raw) {
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::string text = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    int64_t a = 0, b = 0, c = 0;
    size_t at = 0;
    // A dot anywhere settles the order as day, month, year; a text that then fails is not tried
    // the other way.
    if (text.find('.') != std::string::npos) {
        // Day, month, year.
        if ((at = digitsAt(text, 0, 1, 2, a)) == std::string::npos || at >= text.size() || text[at] != '.') return {};
        if ((at = digitsAt(text, at + 1, 1, 2, b)) == std::string::npos || at >= text.size() || text[at] != '.')
            return {};
        const size_t yearAt = at + 1;
        // The year must end the text and have two or four digits. A failed digitsAt returns npos,
        // which differs from the size as well.
        if ((at = digitsAt(text, yearAt, 2, 4, c)) != text.size() || at - yearAt == 3) return {};
        if (at - yearAt == 2) c += 2000;
        return TDay::FromDate(c, static_cast<int>(b), static_cast<int>(a));
    }
    // Year, month, day.
    if ((at = digitsAt(text, 0, 4, 4, a)) == std::string::npos || at >= text.size() || text[at] != '-') return {};
    if ((at = digitsAt(text, at + 1, 1, 2, b)) == std::string::npos || at >= text.size() || text[at] != '-') return {};
    if ((at = digitsAt(text, at + 1, 1, 2, c)) != text.size()) return {};
    // Impossible dates such as 2023-02-29 are turned down here. Years that YearText writes with a
    // sign have already failed at the four digits asked for.
    return TDay::FromDate(a, static_cast<int>(b), static_cast<int>(c));
}
