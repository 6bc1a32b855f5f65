#include "base/Calendar.h"

namespace {
// Days since 1970-01-01 and the date, both ways, in eras of 400 years; exact
// for every year of the calendar.
constexpr int64_t daysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr TDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    TDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = yoe + era * 400 + (date.month <= 2);
    return date;
}

constexpr int64_t kFirstDay = daysFromCivil(-TDay::kLastYear, 1, 1);
constexpr int64_t kLastDay = daysFromCivil(TDay::kLastYear, 12, 31);

// Monday 1 to Sunday 7 of any day count.
int weekday(int64_t days) {
    // 1970-01-01 was a Thursday; days before it leave a negative remainder.
    const int64_t r = (days + 3) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

std::string padded(int64_t v, size_t digits) {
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
