// The calendar of the periods: days, ISO 8601 weeks, months and years.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

// A day of the proleptic Gregorian calendar. The calendar ends some two billion
// years either side; a day beyond is no day, and its text is "0000-00-00".
class TDay {
public:
    TDay() = default;  // no day
    static TDay FromDays(int64_t daysSince1970);
    // year as the texts count it: the year before 1 is -1
    static TDay FromDate(int64_t year, int month, int day);

    bool IsValid() const { return days_ != kNone; }
    int64_t DaysSince1970() const { return days_; }  // only for a valid day
    TDay AddDays(int64_t n) const;
    int64_t Year() const;  // as FromDate takes it; 0 for no day
    int Month() const;     // 1 to 12; 0 for no day
    int DayOfMonth() const;
    int DayOfWeek() const;                   // Monday 1 to Sunday 7
    int WeekNumber(int64_t* isoYear) const;  // ISO 8601; 0 and year 0 for no day

    auto operator<=>(const TDay&) const = default;

private:
    static constexpr int64_t kNone = INT64_MIN;
    struct Civil {
        int64_t year;  // year 0 the one before 1
        int month, day;
    };
    Civil civil() const;
    int64_t days_ = kNone;
};

enum class TPeriodKind { Week, Month, Year };

// A calendar period: an ISO 8601 week of its ISO year ("2015-W53"), a month
// ("2015-03") or a year ("2015"), with its first and last day.
struct TPeriod {
    std::string label;
    TDay firstDay, lastDay;
};
TPeriod PeriodOf(const TDay& day, TPeriodKind kind);

// ISO 8601, 2015-03-01, also beyond the years 0 to 9999.
std::string DayText(const TDay& day);

// The calendar day of a local date-time, the day its tab text shows.
TDay LocalDay(double localDateTime);
