// The best values of the trainings ("Bestwerte"), over all years and per
// year: each with its value, its day and its training, the first training to
// reach it in time order. A training counts in the year of its day
// (TrainingDay), a week (ISO 8601) in the year of its Thursday.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Calendar.h"
#include "figures/TrainingFigures.h"

enum class TRecordKind {
    LongestDuration,   // seconds
    FarthestDistance,  // metres
    MostCalories,      // kcal
    HighestLoad,
    HighestHRAvg,  // of trainings of 10 minutes or more
    HighestHRMax,
    MostAscent,    // metres, of trainings whose track is known
    FastestSpeed,  // km/h, the distance over the duration, of trainings of 5 km or more
    WeekDuration,  // seconds in a week
    WeekLoad,      // load in a week
};

struct TRecordRule {
    TRecordKind kind;
    const char* key;      // the CSV column, JSON key: "duration_s"
    const char* caption;  // the German name: "Längste Dauer"
    const char* unit;     // after the value's text; "" for none
};
// Every record, in the order the faces show them.
const std::vector<TRecordRule>& RecordRules();

struct TRecord {
    TRecordKind kind = TRecordKind::LongestDuration;
    bool found = false;  // no training qualifies: no value, day or training
    double value = 0;
    TDay day;               // the training's day; a week's Monday
    int64_t training = -1;  // its index in the trainings given; -1 for a week
    std::string week;       // a week's label, "2015-W03"; empty for a training
};

// A record per rule, in their order.
struct TRecordSet {
    int64_t year = 0;  // of the set per year
    std::vector<TRecord> records;
};

// Over all trainings.
TRecordSet Records(const std::vector<TTrainingFigures>& trainings);
// One set per year that holds a training, in ascending order.
std::vector<TRecordSet> RecordsByYear(const std::vector<TTrainingFigures>& trainings);

// The value's text as the faces show it, with its unit; empty for none found.
std::string RecordText(const TRecord& record);
