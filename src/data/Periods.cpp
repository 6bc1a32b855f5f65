#include "data/Periods.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "data/Conversions.h"

namespace {
std::string padded(int64_t v, size_t digits) {
    std::string s = std::to_string(std::llabs(v));
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return (v < 0 ? "-" : "") + s;
}
}  // namespace

TPeriod PeriodOf(const QDate& day, TPeriodKind kind) {
    switch (kind) {
    case TPeriodKind::Week: {
        int isoYear = 0;
        const int week = day.weekNumber(&isoYear);
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {padded(isoYear, 4) + "-W" + padded(week, 2), monday, monday.addDays(6)};
    }
    case TPeriodKind::Month: {
        const QDate first(day.year(), day.month(), 1);
        return {padded(day.year(), 4) + "-" + padded(day.month(), 2), first, first.addDays(first.daysInMonth() - 1)};
    }
    case TPeriodKind::Year: break;
    }
    return {padded(day.year(), 4), QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

std::string DayText(const QDate& day) {
    return padded(day.year(), 4) + "-" + padded(day.month(), 2) + "-" + padded(day.day(), 2);
}

QDate LocalDay(double localDateTime) {
    // The day as DecodeDateTime rounds it, so a start in the last half
    // millisecond of a day falls where its text says.
    const TDateTimeParts p = DecodeDateTime(localDateTime);
    const double days = std::floor(EncodeDateTime(p.year, p.month, p.day));
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    return day.isValid() ? day : QDate(1899, 12, 30);
}

std::vector<TPeriodTotals> Summarize(const std::vector<TTrainingTotals>& trainings, TPeriodKind kind) {
    std::map<qint64, TPeriodTotals> byFirstDay;
    for (const TTrainingTotals& t : trainings) {
        const TPeriod period = PeriodOf(LocalDay(t.start), kind);
        TPeriodTotals& p = byFirstDay[period.firstDay.toJulianDay()];
        if (p.trainings == 0) p.period = period;
        ++p.trainings;
        p.durationSeconds += t.durationSeconds;
        p.distance += t.distance;
        p.calories += t.calories;
        for (size_t z = 0; z < p.zoneSeconds.size(); ++z) p.zoneSeconds[z] += t.zoneSeconds[z];
    }
    std::vector<TPeriodTotals> periods;
    periods.reserve(byFirstDay.size());
    for (auto& [first, p] : byFirstDay) periods.push_back(std::move(p));
    return periods;
}
