/*
 * Sums trainings into one record per calendar period, keyed by the period's first day in a sorted
 * map, whose order becomes the result's ascending order.
 */
#include "figures/PeriodTotals.h"

#include <map>
#include <utility>

std::vector<TPeriodTotals> Summarize(const std::vector<TTrainingFigures>& trainings, TPeriodKind kind) {
    std::map<TDay, TPeriodTotals> byFirstDay;
    for (const TTrainingFigures& t : trainings) {
        const TPeriod period = PeriodOf(LocalDay(t.start), kind);
        TPeriodTotals& p = byFirstDay[period.firstDay];
        // operator[] has just made a zeroed entry if the day is new; a count of 0 tells that.
        if (p.trainings == 0) p.period = period;
        ++p.trainings;
        p.durationSeconds += t.durationSeconds;
        p.distance += t.distance;
        p.calories += t.calories;
        for (size_t z = 0; z < p.zoneSeconds.size(); ++z) p.zoneSeconds[z] += t.zoneSeconds[z];
        p.load += t.load;
    }
    std::vector<TPeriodTotals> periods;
    periods.reserve(byFirstDay.size());
    for (auto& [first, p] : byFirstDay) periods.push_back(std::move(p));
    return periods;
}
