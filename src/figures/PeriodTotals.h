// Totals of the trainings per week, month or year, for users with years of
// recordings. A training counts in the period of its start as its tab shows
// it: the local date-time of the one zone offset taken at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/Calendar.h"
#include "base/Conversions.h"
#include "figures/TrainingFigures.h"

struct TPeriodTotals {
    TPeriod period;
    int64_t trainings = 0;
    int64_t durationSeconds = 0;
    double distance = 0, calories = 0;
    std::array<int64_t, 6> zoneSeconds{};
    double load = 0;
};

// One entry per period that holds a training, in ascending order; the sums
// are taken in the order of trainings.
std::vector<TPeriodTotals> Summarize(const std::vector<TTrainingFigures>& trainings, TPeriodKind kind);
