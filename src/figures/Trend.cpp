/*
 * Turns trainings into loads per day and walks the calendar one day at a time, carrying two
 * decaying averages from each day into the next. TrainingLoads reduces figures to day and load,
 * ForEachTrendDay sorts these and hands each day shown to a callback, and TrendSeries collects the
 * days in a vector.
 */
#include "figures/Trend.h"

#include <algorithm>
#include <cmath>

#include "base/Conversions.h"

TDay TrainingDay(const TTrainingFigures& t) { return LocalDay(t.start); }

std::vector<TTrainingLoad> TrainingLoads(const std::vector<TTrainingFigures>& trainings) {
    std::vector<TTrainingLoad> loads;
    loads.reserve(trainings.size());
    for (const TTrainingFigures& t : trainings) loads.push_back({TrainingDay(t), t.load});
    return loads;
}

void ForEachTrendDay(const std::vector<TTrainingLoad>& trainings, const TDay& from, const TDay& to,
                     const std::function<void(const TTrendDay&)>& each) {
    std::vector<TTrainingLoad> sorted;
    sorted.reserve(trainings.size());
    for (const TTrainingLoad& t : trainings)
        if (t.day.IsValid()) sorted.push_back(t);
    // Sums in the order of the trainings within a day.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TTrainingLoad& a, const TTrainingLoad& b) { return a.day < b.day; });
    const TDay first = from.IsValid() ? from : sorted.empty() ? TDay() : sorted.front().day;
    const TDay last = to.IsValid() ? to : sorted.empty() ? TDay() : sorted.back().day;
    if (!first.IsValid() || !last.IsValid() || last < first) return;

    static const double kFitnessKeep = std::exp(-1.0 / 42), kFatigueKeep = std::exp(-1.0 / 7);
    // Before the first training every value is 0: the walk starts at the
    // earlier of it and the first day shown.
    TDay day = sorted.empty() || first < sorted.front().day ? first : sorted.front().day;
    size_t next = 0;
    double fitness = 0, fatigue = 0;
    for (;;) {
        TTrendDay d;
        d.day = day;
        // The list is sorted and the walk starts no later than its first day, so next never has to
        // skip an entry; a training after the last day is not reached.
        for (; next < sorted.size() && sorted[next].day == day; ++next) {
            ++d.trainings;
            d.load += sorted[next].load;
        }
        // Taken before the day's own load enters. From 0, a load of 100 gives form 0 that day with
        // fitness about 2.35 and fatigue about 13.3, so form is about -11 the day after.
        d.form = fitness - fatigue;
        fitness = fitness * kFitnessKeep + d.load * (1 - kFitnessKeep);
        fatigue = fatigue * kFatigueKeep + d.load * (1 - kFatigueKeep);
        d.fitness = fitness;
        d.fatigue = fatigue;
        // Earlier days are walked but not handed out, since their loads must still reach the
        // averages.
        if (!(day < first)) each(d);
        if (!(day < last)) break;
        day = day.AddDays(1);
        if (!day.IsValid()) break;
    }
}

std::vector<TTrendDay> TrendSeries(const std::vector<TTrainingLoad>& trainings, const TDay& from, const TDay& to) {
    std::vector<TTrendDay> days;
    ForEachTrendDay(trainings, from, to, [&](const TTrendDay& d) { days.push_back(d); });
    return days;
}
