// One training on one elapsed-time axis, as the chart reads it: the heart-rate
// samples and the GPS points, each with its seconds since the start, the
// distance covered and a speed smoothed over a few seconds.
#pragma once

#include <cstdint>
#include <vector>

class TMemDataSet;

struct TChartSeries {
    double startLocal = 0;  // local date-time of second 0
    int32_t hrMax = 0;      // for the zone of a heart rate
    // Seconds since the start never fall: a record older than the one before
    // keeps the time before, so a search by time finds each once.
    std::vector<double> hrTime;
    std::vector<int32_t> hr;
    std::vector<double> trackTime;
    std::vector<double> altitude;  // m; 0 (none) keeps the altitude before
    std::vector<double> distance;  // m since the start, from the positions
    std::vector<double> speed;     // km/h, the median of the steps within a few seconds
    bool positioned = false;       // a track with positions: distance, speed and laps exist
};

// samples: "datum", "puls"; track: "datum", "longitude", "latitude", "altitude".
TChartSeries MakeChartSeries(TMemDataSet& samples, TMemDataSet& track, double startLocal, int32_t hrMax);

// What the chart shows at one moment.
struct TChartPoint {
    double elapsed = 0;
    bool hasHr = false;
    int32_t hr = 0;
    int32_t zone = 0;
    bool hasTrack = false;
    double altitude = 0;
    double distance = 0;  // m
    double speed = 0;     // km/h
};
TChartPoint ChartPointAt(const TChartSeries& s, double elapsed);

// The distance covered at a moment (m), linear between two points.
double DistanceAt(const TChartSeries& s, double elapsed);
// The first moment at which distance m is reached; the end when never.
double ElapsedAtDistance(const TChartSeries& s, double m);

// The figures of the stretch from to to (seconds since the start).
struct TChartRange {
    double from = 0, to = 0;
    double distance = 0;  // m
    bool hasHr = false;
    int32_t hrMin = 0, hrAvg = 0, hrMax = 0;
    int64_t zoneSeconds[6] = {};
    bool hasTrack = false;
    double ascent = 0, descent = 0;  // m
    double speed = 0;                // km/h; 0 without distance
    double pace = 0;                 // s per km; 0 without distance
};
TChartRange ChartRangeOf(const TChartSeries& s, double from, double to);

// Automatic laps of every metres each, the last one shorter; none without positions.
std::vector<TChartRange> ChartLapsOf(const TChartSeries& s, double every);
