/*
 * Works out the figures of a time span and of equal-distance laps from a training's series, and
 * turns them into texts and numbers. Both calculations share addHeartRate for the samples and take
 * the ascent as the difference of two running totals. The results are shown through two tables,
 * whose rows pair a text function with a number function, and RowText adds the unit. The helpers
 * that format pace and elapsed time or parse the latter keep no state.
 */
#include "figures/RangeFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/Conversions.h"
#include "data/ReadDouble.h"
#include "figures/FigureTable.h"
#include "zones/ZoneTimes.h"
#include "zones/Zones.h"

namespace {
// The heart-rate figures of the samples from fromMs to toMs, both inclusive.
void addHeartRate(TRangeFigures& f, const TTrainingSeries& series, int64_t fromMs, int64_t toMs) {
    size_t first = 0, last = 0;
    series.SampleRange(fromMs, toMs, first, last);
    const TZoneOf zoneOf(series.hrMax);
    TZoneCounter zones(zoneOf);
    int64_t sum = 0, count = 0;
    int32_t low = 0, high = 0;
    for (size_t i = first; i < last; ++i) {
        const int32_t hr = series.heartRate[i];
        // Skipped values count neither for the average nor for low, high or the zones.
        if (!IsHeartRate(hr)) continue;
        // The first accepted sample sets both low and high, so their start value of 0 never passes
        // for a minimum.
        if (count == 0 || hr < low) low = hr;
        if (count == 0 || hr > high) high = hr;
        sum += hr;
        ++count;
        zones.Add(series.sampleMs[i], hr);
    }
    // Without an accepted sample f keeps its initial values, so callers pass a fresh one.
    if (count == 0) return;
    f.heartRate = true;
    f.hrMin = low;
    f.hrMax = high;
    // Truncated, as the training's own average.
    f.hrAvg = static_cast<int32_t>(sum / count);
    const TZoneTimes times = zones.Finish();
    for (int z = 0; z < 6; ++z) f.zoneSeconds[static_cast<size_t>(z)] = times.Seconds(z);
}

// These two round inwards, to whole milliseconds inside the span: 1.2345 s gives 1235 as a start
// and 1234 as an end. The argument must be finite and its milliseconds must fit int64_t.
int64_t msAtOrAfter(double sec) { return static_cast<int64_t>(std::ceil(sec * 1000.0)); }
int64_t msAtOrBefore(double sec) { return static_cast<int64_t>(std::floor(sec * 1000.0)); }
}  // namespace

TRangeFigures RangeFigures(const TTrainingSeries& series, double fromSec, double toSec) {
    TRangeFigures f;
    // Checked before the clamp, which lets NaN through.
    if (!std::isfinite(fromSec) || !std::isfinite(toSec)) return f;
    if (fromSec > toSec) std::swap(fromSec, toSec);
    // Beyond any clock a training can have: the milliseconds stay in range.
    constexpr double kFar = 1e12;
    fromSec = std::clamp(fromSec, -kFar, kFar);
    toSec = std::clamp(toSec, -kFar, kFar);
    f.fromSec = fromSec;
    f.toSec = toSec;
    f.durationSec = toSec - fromSec;
    addHeartRate(f, series, msAtOrAfter(fromSec), msAtOrBefore(toSec));

    f.track = !series.pointSec.empty();
    if (f.track) {
        f.distance = series.DistanceAt(toSec) - series.DistanceAt(fromSec);
        f.ascent = series.AscentAt(toSec) - series.AscentAt(fromSec);
        f.descent = series.DescentAt(toSec) - series.DescentAt(fromSec);
        // A span of no length keeps the initial speed, which avoids a division by zero. 1000 m in
        // 300 s give 12 km/h.
        if (f.durationSec > 0) f.speedKmh = f.distance / f.durationSec * 3.6;
        f.paceSecPerKm = PaceOfSpeed(f.speedKmh);
    }
    return f;
}

// Cuts at whole multiples of everyMetres, the last lap taking the rest: 2500 m by 1000 give laps
// of 1000, 1000 and 500. A series without distance, or a length that is not finite and positive,
// gives no laps.
std::vector<TLap> Laps(const TTrainingSeries& series, double everyMetres) {
    std::vector<TLap> laps;
    if (!series.HasDistance() || !std::isfinite(everyMetres) || everyMetres <= 0) return laps;
    const double total = series.distance.back();
    // The first lap starts at clock 0 even if the first point comes later, or at that point if its
    // time is negative.
    double from = std::min(0.0, series.pointSec.front());
    for (int32_t k = 1;; ++k) {
        // Multiplied anew each round, so rounding errors do not add up over many laps.
        const double target = everyMetres * k;
        // An exact multiple ends without an empty extra lap: 2000 m by 1000 give two.
        const bool final = target >= total;
        const double to = final ? series.pointSec.back() : series.TimeAtDistance(target);
        // A sample on the border between two laps is the next one's.
        TRangeFigures r;
        // With a border at 300 s this lap ends at 299999 ms and the next starts at 300000; the
        // final lap includes its end.
        addHeartRate(r, series, msAtOrAfter(from), final ? msAtOrBefore(to) : msAtOrAfter(to) - 1);
        TLap lap;
        lap.number = k;
        lap.fromSec = from;
        lap.toSec = to;
        lap.lapSec = to - from;
        lap.splitSec = to;
        lap.distance = (final ? total : target) - everyMetres * (k - 1);
        lap.heartRate = r.heartRate;
        lap.hrAvg = r.hrAvg;
        lap.hrMax = r.hrMax;
        lap.ascent = series.AscentAt(to) - series.AscentAt(from);
        if (lap.lapSec > 0) lap.paceSecPerKm = PaceOfSpeed(lap.distance / lap.lapSec * 3.6);
        laps.push_back(lap);
        if (final) break;
        from = to;
    }
    return laps;
}

std::string PaceText(double secPerKm) {
    if (!std::isfinite(secPerKm) || secPerKm <= 0) return {};
    // Rounded before the split, so 299.6 gives "5:00" and not "4:60". Minutes do not turn into
    // hours: 3725 gives "62:05".
    const auto whole = static_cast<int64_t>(std::llround(secPerKm));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return buf;
}

std::string ElapsedText(double sec) {
    if (!std::isfinite(sec)) return {};
    // The clamp keeps the value within what llround and int64_t can hold.
    return DurationText(static_cast<int64_t>(std::llround(std::clamp(sec, -1e15, 1e15))));
}

// Sets sec only on success; on false the caller's value stands.
bool TryElapsedSeconds(const std::string& text, double& sec) {
    if (text.empty()) return false;
    if (text.find(':') == std::string::npos) {
        // Whole or decimal seconds; no sign, exponent or blank.
        if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
        double v = 0;
        if (!ReadDouble(text, v) || !std::isfinite(v)) return false;
        sec = v;
        return true;
    }
    // h:mm:ss or mm:ss: minutes and seconds of two digits below 60, whole hours.
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t colon; (colon = text.find(':', at)) != std::string::npos; at = colon + 1)
        parts.push_back(text.substr(at, colon - at));
    // The text after the last colon is a part too, so "5:" ends in an empty one and fails below.
    parts.push_back(text.substr(at));
    if (parts.size() > 3) return false;
    double total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const bool lead = i == 0;
        // At most nine digits and nothing else, so stod cannot throw and the double holds the
        // value exactly.
        if (p.empty() || p.size() > (lead ? 9 : 2) || p.find_first_not_of("0123456789") != std::string::npos)
            return false;
        if (!lead && p.size() != 2) return false;
        const double v = std::stod(p);
        if (!lead && v >= 60) return false;
        // "1:02:03" runs through 1, 62 and 3723. The leading part has no limit of 60, so "90:00"
        // gives 5400.
        total = total * 60 + v;
    }
    sec = total;
    return true;
}

namespace {
// Marks a missing value in the number functions, where the text is empty. NaN does not even equal
// itself, so test with std::isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::string whole(int64_t v) { return std::to_string(v); }

template <size_t Z>
std::string zoneText(const TRangeFigures& f) {
    return f.heartRate ? DurationText(f.zoneSeconds[Z]) : std::string();
}
template <size_t Z>
double zoneNumber(const TRangeFigures& f) {
    return f.heartRate ? static_cast<double>(f.zoneSeconds[Z]) : kNone;
}

using R = TRangeFigures;
// Fields in order: key, caption, unit, text, number. A row's two functions must agree on when
// there is no value: without heart-rate data hr_min gives "" and NaN, not 0. The pace row tests
// the pace itself, as PaceText is empty for values not above 0.
const std::vector<TRangeFigure> kRange = {
    {"from_s", "Von", "", [](const R& f) { return ElapsedText(f.fromSec); }, [](const R& f) { return f.fromSec; }},
    {"to_s", "Bis", "", [](const R& f) { return ElapsedText(f.toSec); }, [](const R& f) { return f.toSec; }},
    {"duration_s", "Dauer", "", [](const R& f) { return ElapsedText(f.durationSec); },
     [](const R& f) { return f.durationSec; }},
    {"distance_m", "Strecke", "m", [](const R& f) { return f.track ? Fmt1(f.distance) : ""; },
     [](const R& f) { return f.track ? f.distance : kNone; }},
    {"hr_min", "Puls min", "", [](const R& f) { return f.heartRate ? whole(f.hrMin) : ""; },
     [](const R& f) { return f.heartRate ? f.hrMin : kNone; }},
    {"hr_max", "Puls max", "", [](const R& f) { return f.heartRate ? whole(f.hrMax) : ""; },
     [](const R& f) { return f.heartRate ? f.hrMax : kNone; }},
    {"hr_avg", "Puls durchschn.", "", [](const R& f) { return f.heartRate ? whole(f.hrAvg) : ""; },
     [](const R& f) { return f.heartRate ? f.hrAvg : kNone; }},
    {"zone0_s", "Zone 0", "", zoneText<0>, zoneNumber<0>},
    {"zone1_s", "Zone 1", "", zoneText<1>, zoneNumber<1>},
    {"zone2_s", "Zone 2", "", zoneText<2>, zoneNumber<2>},
    {"zone3_s", "Zone 3", "", zoneText<3>, zoneNumber<3>},
    {"zone4_s", "Zone 4", "", zoneText<4>, zoneNumber<4>},
    {"zone5_s", "Zone 5", "", zoneText<5>, zoneNumber<5>},
    {"ascent_m", "Aufstieg", "m", [](const R& f) { return f.track ? Fmt1(f.ascent) : ""; },
     [](const R& f) { return f.track ? f.ascent : kNone; }},
    {"descent_m", "Abstieg", "m", [](const R& f) { return f.track ? Fmt1(f.descent) : ""; },
     [](const R& f) { return f.track ? f.descent : kNone; }},
    {"speed_kmh", "Geschw. durchschn.", "km/h", [](const R& f) { return f.track ? Fmt1(f.speedKmh) : ""; },
     [](const R& f) { return f.track ? f.speedKmh : kNone; }},
    {"pace_s_per_km", "Pace", "min/km", [](const R& f) { return PaceText(f.paceSecPerKm); },
     [](const R& f) { return f.paceSecPerKm > 0 ? f.paceSecPerKm : kNone; }},
};

// No row tests for a track, since Laps needs a series with distance; heart rate can still be
// missing from a single lap.
const std::vector<TLapFigure> kLap = {
    {"lap", "Runde", "", [](const TLap& l) { return whole(l.number); }, [](const TLap& l) { return 1.0 * l.number; }},
    {"time_s", "Zeit", "", [](const TLap& l) { return ElapsedText(l.lapSec); }, [](const TLap& l) { return l.lapSec; }},
    {"split_s", "Gesamtzeit", "", [](const TLap& l) { return ElapsedText(l.splitSec); },
     [](const TLap& l) { return l.splitSec; }},
    {"distance_m", "Strecke", "m", [](const TLap& l) { return Fmt1(l.distance); },
     [](const TLap& l) { return l.distance; }},
    {"hr_avg", "Puls durchschn.", "", [](const TLap& l) { return l.heartRate ? whole(l.hrAvg) : ""; },
     [](const TLap& l) { return l.heartRate ? l.hrAvg : kNone; }},
    {"hr_max", "Puls max", "", [](const TLap& l) { return l.heartRate ? whole(l.hrMax) : ""; },
     [](const TLap& l) { return l.heartRate ? l.hrMax : kNone; }},
    {"ascent_m", "Aufstieg", "m", [](const TLap& l) { return Fmt1(l.ascent); }, [](const TLap& l) { return l.ascent; }},
    {"pace_s_per_km", "Pace", "min/km", [](const TLap& l) { return PaceText(l.paceSecPerKm); },
     [](const TLap& l) { return l.paceSecPerKm > 0 ? l.paceSecPerKm : kNone; }},
};

// Serves both row types, as it needs just text and unit. An empty text stays empty, without a lone
// unit; a lap of 500 m gives "500.0 m".
template <typename Row, typename T>
std::string withUnit(const Row& row, const T& v) {
    std::string text = row.text(v);
    if (!text.empty() && *row.unit) text += std::string(" ") + row.unit;
    return text;
}
}  // namespace

const std::vector<TRangeFigure>& RangeFigureTable() { return kRange; }
const std::vector<TLapFigure>& LapTable() { return kLap; }
std::string RowText(const TRangeFigure& row, const TRangeFigures& f) { return withUnit(row, f); }
std::string RowText(const TLapFigure& row, const TLap& lap) { return withUnit(row, lap); }
