// The table of figures: every figure of a training that is shown, one row
// each, in the order "corvela show" prints them and its CSV and JSON columns
// stand. The window's fields, show's lines and the tables' columns are all
// made from these rows: a new figure is one row here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "figures/TrainingFigures.h"

// A figure's value in a table for other programs.
struct TFigureCell {
    enum class Kind { Integer, Number, LocalTime } kind = Kind::Number;
    int64_t integer = 0;
    double number = 0;  // also the local date-time of a LocalTime
};

struct TFigure {
    enum class Part { Record, HeartRate, Zones, Track };
    const char* key;      // the CSV column and JSON key: "calories_kcal"
    const char* caption;  // show's line: "Kalorien: 12.0 Kcal"
    const char* label;    // the window's field, where it differs from caption: "max"
    const char* unit;     // after the text, as "Kcal"; "" for none
    const char* list;     // the JSON key of the list it is an element of ("zones_s"); nullptr for none
    Part part;            // from where it comes: its texts are empty while that is not known
    std::string (*text)(const TTrainingFigures& f);  // without the unit
    TFigureCell (*cell)(const TTrainingFigures& f);
};

// Every figure, in order.
const std::vector<TFigure>& TrainingFigureTable();
// The figure of a key; throws std::out_of_range for none.
const TFigure& FigureOf(const std::string& key);
// Its text with the unit, as the window and show show it; empty while its part is not known.
std::string FigureText(const TFigure& figure, const TTrainingFigures& f);
std::string FigureText(const std::string& key, const TTrainingFigures& f);
// The window's caption of a figure.
const char* FigureLabel(const std::string& key);

// The key of zone z's time ("zone0_s" to "zone5_s").
std::string ZoneKey(int zone);

// "%.1f" plus a unit, under the fixed format settings.
std::string Fmt1(double value, const char* suffix = "");
