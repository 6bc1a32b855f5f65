// Fitness, fatigue and form day by day, from every training's load.
//
// The API the faces build on (all pure, over the figures of the index pass):
// - zones/HeartRateSettings.h: THeartRateSettings, the rows "from date ->
//   maximum, rest" and InForce(day, profileMax), the limits of a training;
// - zones/TrainingLoad.h: TrainingLoad(tally, limits, gender), one training's
//   load from its time per heart rate; TTrainingFigures::load holds it;
// - here: TrainingDay(), the one place a training's day is taken, and the
//   daily series (TrendSeries, or ForEachTrendDay without keeping the days);
// - figures/Records.h: the best values over all years and per year.
//
// L is a day's summed load; fitness F = F'*e^(-1/42) + L*(1 - e^(-1/42)),
// fatigue A = A'*e^(-1/7) + L*(1 - e^(-1/7)), form = F' - A', with F' and A'
// those of the day before, 0 before the first training's day.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/Calendar.h"
#include "figures/TrainingFigures.h"

// The day a training counts on: the local date of its start.
TDay TrainingDay(const TTrainingFigures& t);

// One training's day and load.
struct TTrainingLoad {
    TDay day;
    double load = 0;
};
// Of every training, in their order.
std::vector<TTrainingLoad> TrainingLoads(const std::vector<TTrainingFigures>& trainings);

struct TTrendDay {
    TDay day;
    int64_t trainings = 0;
    double load = 0, fitness = 0, fatigue = 0, form = 0;
    bool operator==(const TTrendDay&) const = default;
};

// The days from `from` to `to`, both included, in order: without `from` (no
// valid day) from the first training's day, without `to` to the last's. A
// `from` before the first training gives days of zeros, a `to` after the last
// the decay. Nothing without trainings unless both are given.
void ForEachTrendDay(const std::vector<TTrainingLoad>& trainings, const TDay& from, const TDay& to,
                     const std::function<void(const TTrendDay&)>& each);
std::vector<TTrendDay> TrendSeries(const std::vector<TTrainingLoad>& trainings, const TDay& from = {},
                                   const TDay& to = {});
