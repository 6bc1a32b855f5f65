// Totals of the trainings per week, month or year, for users with years of
// recordings. A training counts in the period of its start as its tab shows
// it: the local date-time of the one zone offset taken at start-up.
#pragma once

#include <QDate>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What one training adds to its period.
struct TTrainingTotals {
    double start = 0;  // local date-time, the training's datum
    int64_t durationSeconds = 0;
    double distance = 0;  // m
    double calories = 0;  // kcal
    std::array<int64_t, 6> zoneSeconds{};
};

enum class TPeriodKind { Week, Month, Year };

// A calendar period: an ISO 8601 week of its ISO year ("2015-W53"), a month
// ("2015-03") or a year ("2015"), with its first and last day.
struct TPeriod {
    std::string label;
    QDate firstDay, lastDay;
};
TPeriod PeriodOf(const QDate& day, TPeriodKind kind);

// ISO 8601, 2015-03-01, also beyond the years 0 to 9999 where Qt's text stays empty.
std::string DayText(const QDate& day);

// The calendar day of a local date-time, the day its tab text shows.
QDate LocalDay(double localDateTime);

struct TPeriodTotals {
    TPeriod period;
    int64_t trainings = 0;
    int64_t durationSeconds = 0;
    double distance = 0, calories = 0;
    std::array<int64_t, 6> zoneSeconds{};
};

// One entry per period that holds a training, in ascending order; the sums
// are taken in the order of trainings.
std::vector<TPeriodTotals> Summarize(const std::vector<TTrainingTotals>& trainings, TPeriodKind kind);
