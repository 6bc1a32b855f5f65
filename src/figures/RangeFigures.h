// The figures of a stretch of one training, and its automatic laps, from its
// series (TrainingSeries.h):
//
//   const TRangeFigures r = RangeFigures(series, 600, 1200);  // elapsed seconds, both inclusive
//   for (const TLap& lap : Laps(series, 1000)) ...             // per kilometre; none without GPS
//   RangeFigureTable(), LapTable(): the rows that show, laps and the window print them by
//
// The heart rate counts the samples in the range, the zone times by the rule
// of the training's zone times (zones/ZoneTimes.h); distance, ascent and
// descent run straight between GPS points, so the laps add up to the whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "figures/TrainingSeries.h"

struct TRangeFigures {
    double fromSec = 0, toSec = 0, durationSec = 0;
    bool heartRate = false;  // a sample with a heart rate in the range
    int32_t hrMin = 0, hrMax = 0, hrAvg = 0;
    std::array<int64_t, 6> zoneSeconds{};  // whole seconds, as the training's
    bool track = false;                    // GPS points in the training
    double distance = 0, ascent = 0, descent = 0;
    double speedKmh = 0, paceSecPerKm = 0;  // over the duration; pace 0 for none
};

// fromSec and toSec in either order; a bound that is not a number gives
// empty figures.
TRangeFigures RangeFigures(const TTrainingSeries& series, double fromSec, double toSec);

struct TLap {
    int32_t number = 0;               // from 1
    double fromSec = 0, toSec = 0;    // elapsed
    double lapSec = 0, splitSec = 0;  // its time, and the elapsed time at its end
    double distance = 0;              // everyMetres, the last one the rest
    bool heartRate = false;
    int32_t hrAvg = 0, hrMax = 0;
    double ascent = 0, paceSecPerKm = 0;
};

// One lap per everyMetres of the track from the start of the training (or of
// its first point, should that come earlier), the last one up to the last
// point. None without distance, or for everyMetres not above 0.
std::vector<TLap> Laps(const TTrainingSeries& series, double everyMetres);

// The texts: "m:ss" of a pace ("" for none); an elapsed time as h:mm:ss.
std::string PaceText(double secPerKm);
std::string ElapsedText(double sec);
// An elapsed time as "h:mm:ss", "mm:ss" or whole or decimal seconds; false
// for anything else, negative or not finite.
bool TryElapsedSeconds(const std::string& text, double& sec);

// A figure's row: its CSV column and JSON key, show's caption, its unit, its
// text (empty while its part is not known) and its number.
template <typename T>
struct TRowOf {
    const char* key;
    const char* caption;
    const char* unit;
    std::string (*text)(const T&);
    double (*number)(const T&);
};
using TRangeFigure = TRowOf<TRangeFigures>;
using TLapFigure = TRowOf<TLap>;
const std::vector<TRangeFigure>& RangeFigureTable();
const std::vector<TLapFigure>& LapTable();
// The text with its unit, as show and the window print it; empty while not known.
std::string RowText(const TRangeFigure& row, const TRangeFigures& f);
std::string RowText(const TLapFigure& row, const TLap& lap);
