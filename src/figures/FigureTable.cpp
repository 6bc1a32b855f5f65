/*
 * Holds the one table of a training's figures and the lookups and texts made from it. Each row
 * carries two function pointers, one for the display text without its unit and one for the typed
 * cell. A caller finds a row by key or walks the table, and FigureText tests the row's part
 * against the training's flags before it calls the text function. The cell functions make no such
 * test and leave it to their caller.
 */
#include "figures/FigureTable.h"

#include <stdexcept>

#include "base/Conversions.h"

std::string Fmt1(double value, const char* suffix) { return FormatFixed(value, 1) + suffix; }

// Takes any number: 7 gives "zone7_s", which has no row, so FigureOf throws for it.
std::string ZoneKey(int zone) { return "zone" + std::to_string(zone) + "_s"; }

namespace {
using Part = TFigure::Part;
using Kind = TFigureCell::Kind;

// These three fill the member that belongs to the kind and zero the other one.
TFigureCell number(double v) { return {Kind::Number, 0, v}; }
TFigureCell integer(int64_t v) { return {Kind::Integer, v, 0}; }
TFigureCell localTime(double v) { return {Kind::LocalTime, 0, v}; }

// The text and the cell of a figure that is one member.
template <double TTrainingFigures::*M>
std::string fixed1(const TTrainingFigures& f) {
    return Fmt1(f.*M);
}
// A speed stored in metres a second, shown in km/h; its cell keeps the stored
// number, as scripts read it.
template <double TTrainingFigures::*M>
std::string kmh(const TTrainingFigures& f) {
    // 2.5 m/s becomes "9.0".
    return Fmt1(f.*M * 3.6);
}
// With the member as a template argument each instance is a plain function, whose address fits the
// pointer in a row.
template <double TTrainingFigures::*M>
TFigureCell numberOf(const TTrainingFigures& f) {
    return number(f.*M);
}
template <int32_t TTrainingFigures::*M>
std::string whole(const TTrainingFigures& f) {
    return std::to_string(f.*M);
}
template <int32_t TTrainingFigures::*M>
TFigureCell integerOf(const TTrainingFigures& f) {
    return integer(f.*M);
}
// Z is not checked against the size at run time; the rows use 0 to 5.
template <size_t Z>
std::string zoneText(const TTrainingFigures& f) {
    return DurationText(f.zoneSeconds[Z]);
}
template <size_t Z>
TFigureCell zoneCell(const TTrainingFigures& f) {
    return integer(f.zoneSeconds[Z]);
}
using F = TTrainingFigures;

// Fields in order: key, caption, label, unit, list, part, text, cell. unit must not be null, as
// FigureText dereferences it; label and list may be. The vector is filled during static
// initialisation, so initialisers of globals in other source files must not count on its rows.
const std::vector<TFigure> kFigures = {
    {"start", "Start", nullptr, "", nullptr, Part::Record,
     [](const TTrainingFigures& f) { return DateTimeToStr(f.start); },
     [](const TTrainingFigures& f) { return localTime(f.start); }},
    {"end", "Ende", nullptr, "", nullptr, Part::Record, [](const TTrainingFigures& f) { return DateTimeToStr(f.end); },
     [](const TTrainingFigures& f) { return localTime(f.end); }},
    {"duration_s", "Dauer", nullptr, "", nullptr, Part::Record,
     [](const TTrainingFigures& f) { return DurationText(f.durationSeconds); },
     [](const TTrainingFigures& f) { return integer(f.durationSeconds); }},
    {"intensity", "Intensität", nullptr, "", nullptr, Part::Record, fixed1<&F::intensity>, numberOf<&F::intensity>},
    {"effect", "Effekt", nullptr, "", nullptr, Part::Record, fixed1<&F::effect>, numberOf<&F::effect>},
    // The window keeps its inherited field caption; the tool's line is German.
    {"calories_kcal", "Kalorien", "Calories", "Kcal", nullptr, Part::Record, fixed1<&F::calories>,
     numberOf<&F::calories>},
    {"distance_m", "Strecke", nullptr, "m", nullptr, Part::Record, fixed1<&F::distance>, numberOf<&F::distance>},
    {"hr_min", "Puls min", "Puls     min", "", nullptr, Part::HeartRate, whole<&F::hrMin>, integerOf<&F::hrMin>},
    {"hr_max", "Puls max", "max", "", nullptr, Part::HeartRate, whole<&F::hrMax>, integerOf<&F::hrMax>},
    {"hr_avg", "Puls durchschn.", "durchschn.", "", nullptr, Part::HeartRate, whole<&F::hrAvg>, integerOf<&F::hrAvg>},
    {"speed_min", "Geschw. min", "Geschw.   min", "km/h", nullptr, Part::Track, kmh<&F::speedMin>,
     numberOf<&F::speedMin>},
    {"speed_max", "Geschw. max", "max", "km/h", nullptr, Part::Track, kmh<&F::speedMax>, numberOf<&F::speedMax>},
    {"speed_avg", "Geschw. durchschn.", "durchschn.", "km/h", nullptr, Part::Track, kmh<&F::speedAvg>,
     numberOf<&F::speedAvg>},
    {"altitude_min_m", "Höhe min", "Höhe    min", "m", nullptr, Part::Track, fixed1<&F::altitudeMin>,
     numberOf<&F::altitudeMin>},
    {"altitude_max_m", "Höhe max", "max", "m", nullptr, Part::Track, fixed1<&F::altitudeMax>,
     numberOf<&F::altitudeMax>},
    {"altitude_diff_m", "Differenz", nullptr, "m", nullptr, Part::Track, fixed1<&F::altitudeDiff>,
     numberOf<&F::altitudeDiff>},
    {"ascent_m", "Aufstieg", "... davon Aufstieg", "m", nullptr, Part::Track, fixed1<&F::ascent>, numberOf<&F::ascent>},
    {"descent_m", "Abstieg", nullptr, "m", nullptr, Part::Track, fixed1<&F::descent>, numberOf<&F::descent>},
    {"zone0_s", "Zone 0", nullptr, "", "zones_s", Part::Zones, zoneText<0>, zoneCell<0>},
    {"zone1_s", "Zone 1", nullptr, "", "zones_s", Part::Zones, zoneText<1>, zoneCell<1>},
    {"zone2_s", "Zone 2", nullptr, "", "zones_s", Part::Zones, zoneText<2>, zoneCell<2>},
    {"zone3_s", "Zone 3", nullptr, "", "zones_s", Part::Zones, zoneText<3>, zoneCell<3>},
    {"zone4_s", "Zone 4", nullptr, "", "zones_s", Part::Zones, zoneText<4>, zoneCell<4>},
    {"zone5_s", "Zone 5", nullptr, "", "zones_s", Part::Zones, zoneText<5>, zoneCell<5>},
    {"load", "Belastung", nullptr, "", nullptr, Part::Zones, fixed1<&F::load>, numberOf<&F::load>},
};

// Maps a row's part to the flag that says whether the training has that data. A new Part needs a
// case here, or its figures stay without text.
bool known(TFigure::Part part, const TTrainingFigures& f) {
    switch (part) {
    case Part::Record: return f.record;
    case Part::HeartRate: return f.heartRate;
    case Part::Zones: return f.zones;
    case Part::Track: return f.track;
    }
    return false;
}
}  // namespace

const std::vector<TFigure>& TrainingFigureTable() { return kFigures; }

// Compares the keys' characters row by row; the reference stays valid because the table is const
// and lives as long as the program.
const TFigure& FigureOf(const std::string& key) {
    for (const TFigure& figure : kFigures)
        if (key == figure.key) return figure;
    throw std::out_of_range("no figure " + key);
}

std::string FigureText(const TFigure& figure, const TTrainingFigures& f) {
    // Tested first, so a missing part gives an empty string and not a lone unit.
    if (!known(figure.part, f)) return {};
    std::string text = figure.text(f);
    // Calories of 12 give "12.0 Kcal"; a pulse of 60, whose unit is "", gives "60" with no
    // trailing blank.
    if (*figure.unit) text += std::string(" ") + figure.unit;
    return text;
}

std::string FigureText(const std::string& key, const TTrainingFigures& f) { return FigureText(FigureOf(key), f); }

const char* FigureLabel(const std::string& key) {
    const TFigure& figure = FigureOf(key);
    // "hr_max" gives "max"; "load" has no label and gives its caption "Belastung".
    return figure.label ? figure.label : figure.caption;
}
