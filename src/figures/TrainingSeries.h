// One training on one time axis: its heart-rate samples and its GPS points at
// elapsed seconds from the training's start, for the chart's curves and
// read-out, a marked range's figures and the laps (RangeFigures.h).
//
//   const TTrainingSeries s = TrainingSeries(db.trainings, sel);  // after Session::Select
//   const TSeriesValue v = s.ValueAt(754.0);  // heart rate, zone, altitude, distance, speed there
//   s.DistanceAt(600.0), s.LocalTimeAt(600.0), s.StartSec(), s.EndSec()
//
// The distance is the metres along the track up to a moment, the sum of the
// points' stored distances; the speed is in km/h, smoothed over
// kSpeedWindowSec. Lookups are binary searches; nothing here reads a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TMemDataSet;
struct SelectedTraining;

// A heart-rate sample: its instant in milliseconds after the training's start,
// and its heart rate, or kNoHeartRate.
struct TSeriesSample {
    int64_t ms = 0;
    int32_t hr = 0;
};
// A GPS point: seconds after the start, the altitude as the track table holds
// it (a point without one repeats the last), the metres since the point
// before as stored, and its position (kNoPosition for none).
struct TSeriesPoint {
    double sec = 0;
    double altitude = 0;
    double stepMetres = 0;
    double latitude = 0, longitude = 0;
};

// What the curves show at one moment; a part is false where nothing is known there.
struct TSeriesValue {
    double sec = 0;
    bool heartRate = false;  // a sample at or before it, no pause between
    int32_t hr = 0, zone = 0;
    bool track = false;  // within the GPS points' span
    double altitude = 0, distance = 0, speedKmh = 0;
    double paceSecPerKm = 0;  // 0 where the speed gives none
};

// The window of the speed's median: one GPS jump there moves it not at all.
constexpr double kSpeedWindowSec = 5.0;

// Seconds per kilometre at a speed; 0 below 1 km/h, where a pace means nothing.
double PaceOfSpeed(double kmh);

struct TTrainingSeries {
    double startLocal = 0;  // the local date-time of elapsed second 0
    int32_t hrMax = 0;      // the maximum heart rate whose zones count

    // The samples in time order.
    std::vector<int64_t> sampleMs;
    std::vector<int32_t> heartRate;
    // The GPS points in time order, with the cumulative metres, ascent and
    // descent up to each and the smoothed speed at each.
    std::vector<double> pointSec, altitude, distance, ascent, descent, speedKmh, latitude, longitude;

    // Where the samples and points begin and end; 0 for none.
    double StartSec() const;
    double EndSec() const;
    // Whether the track moved: a training without it has no distance, speed or laps.
    bool HasDistance() const { return !distance.empty() && distance.back() > 0; }
    double LocalTimeAt(double sec) const { return startLocal + sec / 86400.0; }

    TSeriesValue ValueAt(double sec) const;
    // The cumulative metres, ascent and descent at a moment, straight between
    // points: 0 before the first, the whole after the last.
    double DistanceAt(double sec) const { return along(distance, sec); }
    double AscentAt(double sec) const { return along(ascent, sec); }
    double DescentAt(double sec) const { return along(descent, sec); }
    // The first moment the distance reaches metres; the last point's for more than the whole.
    double TimeAtDistance(double metres) const;
    // The indices [first, last) of the samples from fromMs to toMs, both inclusive.
    void SampleRange(int64_t fromMs, int64_t toMs, size_t& first, size_t& last) const;

private:
    double along(const std::vector<double>& cumulative, double sec) const;
};

// The series of samples and points in any order (kept in time order, equal
// times as given). A track whose stored distances are all 0 but whose points
// have positions takes the great-circle distances between them.
TTrainingSeries MakeSeries(std::vector<TSeriesSample> samples, std::vector<TSeriesPoint> points, int32_t hrMax,
                           double startLocal = 0);
// The selected training's: elapsed 0 at the start of the trainings table's
// current record, or at the earliest sample or point without one. The tables'
// cursors end on their first records.
TTrainingSeries TrainingSeries(const TMemDataSet& trainings, SelectedTraining& sel);
