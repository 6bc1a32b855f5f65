/*
 * Turns the samples and GPS points of a training into parallel arrays sorted by elapsed time, and
 * answers lookups on them. TrainingSeries reads the tables and moves their times onto the axis;
 * MakeSeries sorts, sums distance and climb and smooths the speed. The lookups rest on two rules
 * set up there: times ascend, and the cumulative arrays never fall. Code that fills a series
 * another way has to keep both, and the arrays of one kind equally long.
 */
#include "figures/TrainingSeries.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/MemDataSet.h"
#include "data/Selection.h"
#include "data/Session.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "zones/ZoneTimes.h"
#include "zones/Zones.h"

// 12 km/h gives 300 s, five minutes per kilometre. A speed that is NaN or infinite gives 0 as
// well.
double PaceOfSpeed(double kmh) { return std::isfinite(kmh) && kmh >= 1.0 ? 3600.0 / kmh : 0.0; }

namespace {
double greatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371008.8;  // the mean radius
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::pow(std::sin(dLon / 2), 2);
    // Rounding can lift the root just above 1 for opposite points of the globe, where asin would
    // return NaN; the min prevents that.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Each point's metres since the one before: as stored, or, where nothing is
// stored at all, between the positions.
std::vector<double> steps(const std::vector<TSeriesPoint>& points) {
    // One stored distance above 0 is enough to use the stored ones throughout, so the two sources
    // are never mixed within a track.
    std::vector<double> step(points.size(), 0.0);
    bool stored = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = points[i].stepMetres;
        // A distance that goes back would let the laps' search run backwards.
        step[i] = std::isfinite(d) && d > 0 ? d : 0.0;
        stored = stored || step[i] > 0;
    }
    if (stored) return step;
    const TSeriesPoint* last = nullptr;
    for (size_t i = 0; i < points.size(); ++i) {
        const TSeriesPoint& p = points[i];
        // last stays on the latest point with a position, so the step after a gap spans the whole
        // gap and no metres are lost. The first such point keeps a step of 0.
        if (!IsPosition(p.latitude, p.longitude)) continue;
        if (last) step[i] = greatCircleMetres(last->latitude, last->longitude, p.latitude, p.longitude);
        last = &p;
    }
    return step;
}

// The median of the raw speeds within half the window on either side.
std::vector<double> smoothedSpeeds(const std::vector<double>& sec, const std::vector<double>& distance) {
    const size_t n = sec.size();
    std::vector<double> raw(n, 0.0), smooth(n, 0.0);
    for (size_t i = 1; i < n; ++i) {
        const double dt = sec[i] - sec[i - 1];
        // 3 m in 1 s are 10.8 km/h. Points of equal time would divide by zero, so they repeat the
        // speed before them.
        raw[i] = dt > 0 ? (distance[i] - distance[i - 1]) / dt * 3.6 : raw[i - 1];
    }
    if (n > 1) raw[0] = raw[1];
    std::vector<double> window;
    // As the times ascend, both ends only move forward. Point i itself lies in [lo, hi), so the
    // window is never empty, even with a single point.
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        while (sec[lo] < sec[i] - kSpeedWindowSec / 2) ++lo;
        while (hi < n && sec[hi] <= sec[i] + kSpeedWindowSec / 2) ++hi;
        window.assign(raw.begin() + static_cast<ptrdiff_t>(lo), raw.begin() + static_cast<ptrdiff_t>(hi));
        // With points 1 s apart, the speeds 10, 11, 90, 10 and 12 sort to 10, 10, 11, 12, 90, and
        // the middle one, 11, is free of the jump. For an even count this is the upper of the two
        // middle values. nth_element reorders its input, hence the copy of raw.
        const auto mid = window.begin() + static_cast<ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        smooth[i] = *mid;
    }
    return smooth;
}
}  // namespace

TTrainingSeries MakeSeries(std::vector<TSeriesSample> samples, std::vector<TSeriesPoint> points, int32_t hrMax,
                           double startLocal) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TSeriesSample& a, const TSeriesSample& b) { return a.ms < b.ms; });
    // A point's time may be NaN only in a hand-made series; it has no place on the axis.
    points.erase(
        std::remove_if(points.begin(), points.end(), [](const TSeriesPoint& p) { return !std::isfinite(p.sec); }),
        points.end());
    // The points without a finite time have to be gone by now, as NaN would break the order the
    // sort relies on.
    std::stable_sort(points.begin(), points.end(),
                     [](const TSeriesPoint& a, const TSeriesPoint& b) { return a.sec < b.sec; });

    TTrainingSeries s;
    s.startLocal = startLocal;
    s.hrMax = hrMax;
    s.sampleMs.reserve(samples.size());
    s.heartRate.reserve(samples.size());
    for (const TSeriesSample& sample : samples) {
        s.sampleMs.push_back(sample.ms);
        s.heartRate.push_back(sample.hr);
    }

    const std::vector<double> step = steps(points);
    const size_t n = points.size();
    for (auto* v : {&s.pointSec, &s.altitude, &s.distance, &s.ascent, &s.descent, &s.latitude, &s.longitude})
        v->reserve(n);
    // Running totals, so the figure of a stretch is the difference of two lookups. Altitudes of
    // 100, 103 and 101 give ascents of 0, 3, 3 and descents of 0, 0, 2, the descent counted as
    // positive.
    double along = 0, up = 0, down = 0;
    for (size_t i = 0; i < n; ++i) {
        const TSeriesPoint& p = points[i];
        // Repeating the last altitude keeps a gap from counting as a fall and a rise.
        const double alt = std::isfinite(p.altitude) ? p.altitude : (i > 0 ? s.altitude.back() : 0.0);
        if (i > 0) {
            const double rise = alt - s.altitude.back();
            if (rise > 0) up += rise;
            if (rise < 0) down -= rise;
        }
        along += step[i];
        s.pointSec.push_back(p.sec);
        s.altitude.push_back(alt);
        s.distance.push_back(along);
        s.ascent.push_back(up);
        s.descent.push_back(down);
        s.latitude.push_back(p.latitude);
        s.longitude.push_back(p.longitude);
    }
    // Needs the finished distances, so it comes after the loop.
    s.speedKmh = smoothedSpeeds(s.pointSec, s.distance);
    return s;
}

TTrainingSeries TrainingSeries(const TMemDataSet& trainings, SelectedTraining& sel) {
    double start = TrainingStartTime(trainings);
    TMemDataSet& samples = sel.samples;
    TMemDataSet& track = sel.track;
    const bool withSamples = samples.Active() && samples.FieldCount() >= 2;
    const bool withTrack = track.Active() && track.FieldCount() >= 7;
    // A start of 0 means none is known. Each table's first record is taken as its earliest, and
    // the smaller of the two becomes elapsed 0, so both curves keep their offset to each other.
    if (start == 0) {
        // No record: the axis starts at whatever came first.
        double first = 0;
        for (TMemDataSet* table : {&samples, &track}) {
            if (!table->Active() || table->RecordCount() == 0) continue;
            table->First();
            const double at = table->AsFloat(0);
            if (first == 0 || at < first) first = at;
        }
        start = first;
    }
    // Start, samples and points all go through ZoneClockMs before subtracting, so elapsed times
    // are differences of whole milliseconds. Anything before the start comes out negative.
    const int64_t startMs = ZoneClockMs(start, 0);

    std::vector<TSeriesSample> hr;
    if (withSamples) {
        hr.reserve(static_cast<size_t>(samples.RecordCount()));
        for (int64_t k = 0; samples.MoveTo(k); ++k) {
            const int32_t sub = sel.puls ? sel.puls->SubSecondMs(k) : 0;
            hr.push_back({ZoneClockMs(samples.AsFloat(0), sub) - startMs, samples.AsInteger(1)});
        }
        samples.First();
    }
    std::vector<TSeriesPoint> points;
    if (withTrack) {
        // The fields as TGpsTrack::InitDataSet lays them out.
        const int lon = track.FieldIndex("longitude"), lat = track.FieldIndex("latitude"),
                  alt = track.FieldIndex("altitude"), dist = track.FieldIndex("distance");
        points.reserve(static_cast<size_t>(track.RecordCount()));
        for (int64_t k = 0; track.MoveTo(k); ++k)
            points.push_back({static_cast<double>(ZoneClockMs(track.AsFloat(0), 0) - startMs) / 1000.0,
                              track.AsFloat(alt), track.AsFloat(dist), track.AsFloat(lat), track.AsFloat(lon)});
        track.First();
    }
    return MakeSeries(std::move(hr), std::move(points), sel.hrMax, start);
}

double TTrainingSeries::StartSec() const {
    // Samples count in milliseconds and points in seconds, so the samples are converted before the
    // two are compared.
    const bool s = !sampleMs.empty(), p = !pointSec.empty();
    if (s && p) return std::min(static_cast<double>(sampleMs.front()) / 1000.0, pointSec.front());
    if (s) return static_cast<double>(sampleMs.front()) / 1000.0;
    return p ? pointSec.front() : 0.0;
}

double TTrainingSeries::EndSec() const {
    const bool s = !sampleMs.empty(), p = !pointSec.empty();
    if (s && p) return std::max(static_cast<double>(sampleMs.back()) / 1000.0, pointSec.back());
    if (s) return static_cast<double>(sampleMs.back()) / 1000.0;
    return p ? pointSec.back() : 0.0;
}

// Straight interpolation in an array with one value per point. The comparison is negated so that
// NaN also ends here and gives 0.
double TTrainingSeries::along(const std::vector<double>& cumulative, double sec) const {
    if (pointSec.empty() || !(sec >= pointSec.front())) return 0.0;
    if (sec >= pointSec.back()) return cumulative.back();
    // The two returns above leave a moment from the first point up to, but not at, the last, so i
    // lies between 1 and the last index. With 20 m at 10 s and 40 m at 14 s, 11 s is a quarter of
    // the way: 25 m.
    const size_t i = static_cast<size_t>(std::upper_bound(pointSec.begin(), pointSec.end(), sec) - pointSec.begin());
    const double t0 = pointSec[i - 1], t1 = pointSec[i];
    const double f = t1 > t0 ? (sec - t0) / (t1 - t0) : 1.0;
    return cumulative[i - 1] + f * (cumulative[i] - cumulative[i - 1]);
}

double TTrainingSeries::TimeAtDistance(double metres) const {
    if (distance.empty()) return 0.0;
    // The first point at or beyond metres, so where the track stood still the moment of arrival is
    // returned, not that of leaving.
    const auto it = std::lower_bound(distance.begin(), distance.end(), metres);
    if (it == distance.end()) return pointSec.back();
    const size_t i = static_cast<size_t>(it - distance.begin());
    if (i == 0) return pointSec.front();
    // The point before lies below metres and this one does not, so d1 - d0 is above 0. With 100 m
    // at 20 s and 120 m at 24 s, 115 m is reached at 23 s.
    const double d0 = distance[i - 1], d1 = distance[i];
    return pointSec[i - 1] + (metres - d0) / (d1 - d0) * (pointSec[i] - pointSec[i - 1]);
}

void TTrainingSeries::SampleRange(int64_t fromMs, int64_t toMs, size_t& first, size_t& last) const {
    first = static_cast<size_t>(std::lower_bound(sampleMs.begin(), sampleMs.end(), fromMs) - sampleMs.begin());
    last = static_cast<size_t>(std::upper_bound(sampleMs.begin(), sampleMs.end(), toMs) - sampleMs.begin());
    // Bounds in reverse order would put last before first; the range becomes empty instead. With
    // samples at 0, 1000, 2000 and 3000 ms, 1000 to 2000 gives [1, 3).
    if (last < first) last = first;
}

TSeriesValue TTrainingSeries::ValueAt(double sec) const {
    TSeriesValue v;
    v.sec = sec;
    // Casting NaN or infinity to an integer below would be undefined.
    if (!std::isfinite(sec)) return v;
    // Rounds to the nearest millisecond, so a product that falls just short of a sample's time
    // still finds that sample.
    const auto ms = static_cast<int64_t>(std::floor(sec * 1000.0 + 0.5));
    const auto after = std::upper_bound(sampleMs.begin(), sampleMs.end(), ms);
    if (after != sampleMs.begin()) {
        // The last sample at or before the moment. If it holds no heart rate, none is shown;
        // earlier samples are not searched.
        const size_t i = static_cast<size_t>(after - sampleMs.begin()) - 1;
        // After a pause, as the zone times count it, the last heart rate no longer holds.
        if (ms - sampleMs[i] <= kZonePauseMs && IsHeartRate(heartRate[i])) {
            v.heartRate = true;
            v.hr = heartRate[i];
            v.zone = PulsZone(hrMax, v.hr);
        }
    }
    // Outside the points' span along would return 0 or the last value as if it were measured, so
    // the track part stays unknown there.
    if (!pointSec.empty() && sec >= pointSec.front() && sec <= pointSec.back()) {
        v.track = true;
        v.altitude = along(altitude, sec);
        v.distance = DistanceAt(sec);
        v.speedKmh = along(speedKmh, sec);
        // Derived from the interpolated speed; interpolating paces instead would mix in the 0 that
        // stands for no pace.
        v.paceSecPerKm = PaceOfSpeed(v.speedKmh);
    }
    return v;
}
