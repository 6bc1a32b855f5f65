/*
 * Turns the heart-rate and GPS data sets into arrays over one axis of elapsed seconds and answers
 * the chart's questions from them. MakeChartSeries does the single pass over the records; the
 * other functions only read its result. They find their places by binary search, which relies on
 * times and distances that never fall and on arrays of equal length within each of the two groups.
 * The functions build on each other: laps are cut at the moments ElapsedAtDistance gives, each is
 * measured by ChartRangeOf, and that takes its distance from DistanceAt.
 */
#include "app/ChartSeries.h"

#include <algorithm>
#include <cmath>

#include "data/MemDataSet.h"
#include "zones/Zones.h"

namespace {

constexpr double kEarthRadius = 6371000.0;  // m, the mean radius
constexpr double kSmoothSeconds = 5.0;      // on either side of a point
constexpr double kPauseSeconds = 30.0;      // a longer gap between samples counts as no time

// The point 0/0 counts as no position, as do non-finite values and degrees out of range.
bool IsPositioned(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180 &&
           !(lat == 0 && lon == 0);
}

double Haversine(double lat1, double lon1, double lat2, double lon2) {
    constexpr double rad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root a little above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Date-times count in days, so half a day gives 43200; rounding removes the small error of the day
// fraction.
double Seconds(double local, double start) { return std::round((local - start) * 86400.0); }

// The index of the last time not after t, or -1.
int64_t IndexAt(const std::vector<double>& times, double t) {
    // Among equal times the last one wins: for 0, 5, 5, 9 and t = 5 the upper bound is 3 and the
    // result 2.
    return static_cast<int64_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
}

double Linear(const std::vector<double>& times, const std::vector<double>& values, double t) {
    if (times.empty()) return 0;
    const int64_t i = IndexAt(times, t);
    if (i < 0) return values.front();
    const auto k = static_cast<size_t>(i);
    // From the last point on its value holds. Between two points it is interpolated: with times 10
    // and 20 and values 100 and 140, t = 15 gives f = 0.5 and 120.
    if (k + 1 >= times.size() || times[k + 1] <= times[k]) return values[k];
    const double f = (t - times[k]) / (times[k + 1] - times[k]);
    return values[k] + f * (values[k + 1] - values[k]);
}

}  // namespace

TChartSeries MakeChartSeries(TMemDataSet& samples, TMemDataSet& track, double startLocal, int32_t hrMax) {
    TChartSeries s;
    s.startLocal = startLocal;
    s.hrMax = hrMax;
    if (samples.Active() && samples.RecordCount() > 0) {
        const int datum = samples.FieldIndex("datum"), puls = samples.FieldIndex("puls");
        const auto n = static_cast<size_t>(samples.RecordCount());
        s.hrTime.reserve(n);
        s.hr.reserve(n);
        // The loop moves the data set's cursor, so its position is noted here and restored
        // afterwards.
        const int64_t at = samples.RecNo();
        double last = -INFINITY;
        for (samples.First(); !samples.Eof(); samples.Next()) {
            last = std::max(last, Seconds(samples.AsFloat(datum), startLocal));
            s.hrTime.push_back(last);
            s.hr.push_back(samples.AsInteger(puls));
        }
        samples.MoveTo(at);
    }
    if (track.Active() && track.RecordCount() > 0) {
        const int datum = track.FieldIndex("datum"), lon = track.FieldIndex("longitude"),
                  lat = track.FieldIndex("latitude"), alt = track.FieldIndex("altitude");
        const auto n = static_cast<size_t>(track.RecordCount());
        for (auto* v : {&s.trackTime, &s.altitude, &s.distance}) v->reserve(n);
        const int64_t at = track.RecNo();
        double last = -INFINITY, lastAlt = 0, lastLat = 0, lastLon = 0, covered = 0;
        bool placed = false;
        for (track.First(); !track.Eof(); track.Next()) {
            last = std::max(last, Seconds(track.AsFloat(datum), startLocal));
            const double a = track.AsFloat(alt), la = track.AsFloat(lat), lo = track.AsFloat(lon);
            if (a != 0 && std::isfinite(a)) lastAlt = a;
            if (IsPositioned(la, lo)) {
                // A point without a position adds no distance, and the next one with a position is
                // measured straight from the last good one. The first position only sets the
                // start.
                if (placed) covered += Haversine(lastLat, lastLon, la, lo);
                lastLat = la;
                lastLon = lo;
                placed = true;
            }
            s.trackTime.push_back(last);
            s.altitude.push_back(lastAlt);
            s.distance.push_back(covered);
        }
        track.MoveTo(at);
        s.positioned = placed;
    }
    // Each step's speed, then per point the median of the steps within a few
    // seconds: one jump of the position moves a median little.
    const size_t n = s.trackTime.size();
    std::vector<double> steps(n, 0.0);
    for (size_t k = 1; k < n; ++k) {
        const double dt = s.trackTime[k] - s.trackTime[k - 1];
        // Step k leads from point k - 1 to point k, so 10 m in 4 s give 9 km/h. Without elapsed
        // time the step before is repeated instead of dividing by zero.
        steps[k] = dt > 0 ? (s.distance[k] - s.distance[k - 1]) / dt * 3.6 : steps[k - 1];
    }
    s.speed.assign(n, 0.0);
    std::vector<double> window;
    // The window [lo, hi) starts at 1 because steps[0] is no real step. Both ends only move
    // forward, which works because the times never fall.
    size_t lo = 1, hi = 1;
    for (size_t k = 0; k < n && s.positioned; ++k) {
        while (lo < n && s.trackTime[lo] < s.trackTime[k] - kSmoothSeconds) ++lo;
        hi = std::max(hi, lo);
        while (hi < n && s.trackTime[hi] <= s.trackTime[k] + kSmoothSeconds) ++hi;
        // Only the first point can have no step near it, when the second is more than
        // kSmoothSeconds later or missing; its speed stays 0.
        if (hi <= lo) continue;
        window.assign(steps.begin() + static_cast<ptrdiff_t>(lo), steps.begin() + static_cast<ptrdiff_t>(hi));
        // With an even count this is the upper of the two middle values: 8, 9, 10, 40 give 10.
        auto mid = window.begin() + static_cast<ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        s.speed[k] = *mid;
    }
    return s;
}

double DistanceAt(const TChartSeries& s, double elapsed) { return Linear(s.trackTime, s.distance, elapsed); }

double ElapsedAtDistance(const TChartSeries& s, double m) {
    if (s.distance.empty()) return 0;
    const auto it = std::lower_bound(s.distance.begin(), s.distance.end(), m);
    if (it == s.distance.end()) return s.trackTime.back();
    const auto k = static_cast<size_t>(it - s.distance.begin());
    // lower_bound finds the arrival at a distance, not the departure after a stop. Distances 0,
    // 100, 100, 200 at 0, 30, 60, 90 s give 30 s for 100 m and 75 s for 150 m.
    if (k == 0 || s.distance[k] <= s.distance[k - 1]) return s.trackTime[k];
    const double f = (m - s.distance[k - 1]) / (s.distance[k] - s.distance[k - 1]);
    return s.trackTime[k - 1] + f * (s.trackTime[k] - s.trackTime[k - 1]);
}

TChartPoint ChartPointAt(const TChartSeries& s, double elapsed) {
    TChartPoint p;
    p.elapsed = elapsed;
    if (!s.hrTime.empty()) {
        // A moment before the first sample takes the first one, as IndexAt gives -1 there.
        const int64_t i = std::max<int64_t>(0, IndexAt(s.hrTime, elapsed));
        p.hasHr = true;
        p.hr = s.hr[static_cast<size_t>(i)];
        p.zone = PulsZone(s.hrMax, p.hr);
    }
    if (!s.trackTime.empty()) {
        const int64_t i = std::max<int64_t>(0, IndexAt(s.trackTime, elapsed));
        p.hasTrack = true;
        p.altitude = s.altitude[static_cast<size_t>(i)];
        p.distance = DistanceAt(s, elapsed);
        p.speed = s.speed[static_cast<size_t>(i)];
    }
    return p;
}

TChartRange ChartRangeOf(const TChartSeries& s, double from, double to) {
    TChartRange r;
    if (to < from) std::swap(from, to);
    r.from = from;
    r.to = to;
    // Both ends belong to the range, so a sample exactly on a lap border enters the minimum,
    // average and maximum of both laps. It adds no zone time to the earlier one, where its gap is
    // 0.
    const auto first = static_cast<size_t>(std::lower_bound(s.hrTime.begin(), s.hrTime.end(), from) - s.hrTime.begin());
    const auto end = static_cast<size_t>(std::upper_bound(s.hrTime.begin(), s.hrTime.end(), to) - s.hrTime.begin());
    int64_t sum = 0;
    for (size_t k = first; k < end; ++k) {
        const int32_t v = s.hr[k];
        if (!r.hasHr) r.hrMin = r.hrMax = v;
        r.hrMin = std::min(r.hrMin, v);
        r.hrMax = std::max(r.hrMax, v);
        r.hasHr = true;
        sum += v;
        // A sample stands for the seconds up to the next one, within the range.
        const double next = k + 1 < s.hrTime.size() ? std::min(s.hrTime[k + 1], to) : to;
        const double gap = next - s.hrTime[k];
        // For samples at 0, 5 and 60 s and a range up to 70 s the gaps are 5, 55 and 10; the 55 is
        // a pause, so 15 s are counted. The clamp keeps the index within the six zones.
        if (gap > 0 && gap <= kPauseSeconds) r.zoneSeconds[std::clamp(PulsZone(s.hrMax, v), 0, 5)] += std::llround(gap);
    }
    if (r.hasHr) r.hrAvg = static_cast<int32_t>(sum / static_cast<int64_t>(end - first));

    const auto tFirst =
        static_cast<size_t>(std::lower_bound(s.trackTime.begin(), s.trackTime.end(), from) - s.trackTime.begin());
    const auto tEnd =
        static_cast<size_t>(std::upper_bound(s.trackTime.begin(), s.trackTime.end(), to) - s.trackTime.begin());
    r.hasTrack = tFirst < tEnd;
    // Climbs count only between two points inside the range, hence the start at the second one;
    // distance below is interpolated at the range's exact ends.
    for (size_t k = tFirst + 1; k < tEnd; ++k) {
        const double d = s.altitude[k] - s.altitude[k - 1];
        (d > 0 ? r.ascent : r.descent) += std::fabs(d);
    }
    if (s.positioned) {
        r.distance = DistanceAt(s, to) - DistanceAt(s, from);
        const double seconds = to - from;
        if (r.distance > 0 && seconds > 0) {
            r.speed = r.distance / seconds * 3.6;
            // 2500 m in 750 s give 12 km/h and a pace of 300 s per km.
            r.pace = seconds / (r.distance / 1000.0);
        }
    }
    return r;
}

std::vector<TChartRange> ChartLapsOf(const TChartSeries& s, double every) {
    std::vector<TChartRange> laps;
    // Written as a negation so that NaN is refused too; a length of 0 would never move the mark
    // on.
    if (!s.positioned || !(every > 0) || s.distance.empty()) return laps;
    const double total = s.distance.back();
    double from = s.trackTime.front();
    for (double mark = every; from < s.trackTime.back(); mark += every) {
        // With 2300 m and laps of 1000 m the marks 1000 and 2000 are looked up, and 3000 ends the
        // last lap at the final point. A total of exactly 2000 m gives two laps, the second
        // including any standing time at the end.
        const double to = mark < total ? ElapsedAtDistance(s, mark) : s.trackTime.back();
        laps.push_back(ChartRangeOf(s, from, to));
        from = to;
        if (mark >= total) break;
    }
    return laps;
}
