/*
 * Generates made-up trainings, second by second, from a seed. MakePlans spreads the trainings over
 * a span of time and gives each a kind, a duration, a seed and a list of effort segments. HrTrack
 * and GpsTrack then walk through one plan, yielding one row per second until their next returns
 * false. Both read the same segments, so pulse and speed rise and fall together, but each draws
 * from its own random stream. Every draw counts: adding, dropping or moving one changes all later
 * values for the same seed.
 */
#include "sample_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMetresPerDegLat = 111320.0;
constexpr double kUserMaxHr = 185.0;

// k must be 1 to 63; at 0 the right shift would be by the full 64 bits, which is undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct SampleSlot {
    Kind kind;
    bool gapsAndPause;
};

// The sample preset shows each case the viewer must handle at least once.
constexpr SampleSlot kSampleSlots[] = {
    {Kind::Run, false}, {Kind::Ride, false}, {Kind::Run, false},        {Kind::Indoor, false},
    {Kind::Run, false}, {Kind::Ride, false}, {Kind::Stationary, false}, {Kind::Run, false},
    {Kind::Run, true},  {Kind::Ride, false}, {Kind::Run, false},        {Kind::Ride, false},
};

// Divides 0 to total into warm-up, main part and cool-down, without gap or overlap and in order of
// time. SegmentAt relies on that order.
std::vector<Segment> BuildSegments(Kind kind, int32_t total, bool pause, Rng& rng) {
    std::vector<Segment> segs;
    auto add = [&](int32_t begin, int32_t end, double effort, bool isPause) {
        // Empty stretches are dropped, which can happen when rounding leaves nothing of a short
        // part.
        if (end > begin) segs.push_back({begin, end, effort, isPause});
    };
    // For the shortest training of 60 s this gives 4 to 8 s of warm-up, and the cool-down takes 3
    // to 5 s.
    const auto warm = static_cast<int32_t>(total * rng.uniform(0.08, 0.15));
    const auto cool = static_cast<int32_t>(total * rng.uniform(0.06, 0.10));
    const int32_t mainEnd = total - cool;
    add(0, warm, kind == Kind::Stationary ? 0.3 : 0.5, false);

    const int style = kind == Kind::Stationary ? 3 : static_cast<int>(rng.below(3));
    // The pause starts 35 to 60 percent into the main part.
    const int32_t pauseAt = pause ? warm + static_cast<int32_t>((mainEnd - warm) * rng.uniform(0.35, 0.6)) : -1;
    bool paused = false, work = true;
    int32_t t = warm;
    while (t < mainEnd) {
        if (pause && !paused && t >= pauseAt) {
            // A pause lasts 120 to 240 s, but it ends with the main part at the latest.
            const int32_t end = std::min<int32_t>(t + 120 + static_cast<int32_t>(rng.below(121)), mainEnd);
            add(t, end, 0.0, true);
            paused = true;
            t = end;
            continue;
        }
        int32_t len;
        double effort;
        switch (style) {
        case 0:  // steady
            len = 180 + static_cast<int32_t>(rng.below(301));
            effort = rng.uniform(0.66, 0.80);
            break;
        case 1:  // intervals
            // Work of 120 to 240 s alternates with recovery of 90 to 150 s, work coming first.
            len = work ? 120 + static_cast<int32_t>(rng.below(121)) : 90 + static_cast<int32_t>(rng.below(61));
            effort = work ? rng.uniform(0.90, 0.96) : rng.uniform(0.58, 0.65);
            work = !work;
            break;
        case 2:  // tempo
            len = 240 + static_cast<int32_t>(rng.below(361));
            effort = rng.uniform(0.78, 0.86);
            break;
        default:  // gymnastics on the spot
            len = 120 + static_cast<int32_t>(rng.below(181));
            effort = rng.uniform(0.30, 0.55);
            break;
        }
        int32_t end = std::min(t + len, mainEnd);
        // Cuts the segment that would run over the start of the pause, so that the next round
        // begins exactly at pauseAt. Without it the pause could come several minutes late, or not
        // at all if the segment reached mainEnd.
        if (pause && !paused && t < pauseAt && end > pauseAt) end = pauseAt;
        add(t, end, effort, false);
        t = end;
    }
    add(mainEnd, total, 0.42, false);
    return segs;
}

// The cursor only moves forward, so t must not decrease between calls with the same cursor; in
// return a whole track needs just one pass over the list. Past the end the last segment is
// returned. The list must not be empty.
const Segment& SegmentAt(const std::vector<Segment>& segs, size_t& cursor, int32_t t) {
    while (cursor + 1 < segs.size() && t >= segs[cursor].end) ++cursor;
    return segs[cursor];
}

}  // namespace

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixes the stream number into the seed, so one seed yields several unrelated sequences. The four
// words come from consecutive steps of splitmix64 and differ from each other, so the state can
// never be all zero, from which next would return only zeros.
Rng::Rng(uint64_t seed, uint64_t stream) {
    uint64_t st = seed ^ (stream * 0xD1B54A32D192ED03ull);
    for (auto& s : s_) s = splitmix64(st);
}

// This is xoshiro256**. The result is taken before the state changes, and the order of the
// exclusive-ors is part of the algorithm.
uint64_t Rng::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// The upper 53 bits fill the precision of a double exactly, so the result is at least 0 and always
// below 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
// Gives 0 to n - 1; n must be positive. The remainder favours small values slightly, which does
// not matter for ranges this far below 2^64.
int64_t Rng::below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }

double Rng::gauss() {
    // Irwin-Hall with 6 terms: cheap, bounded and plenty for sensor noise.
    double sum = 0;
    for (int i = 0; i < 6; ++i) sum += uniform();
    // Six uniform values have a mean of 3 and a variance of 6 / 12, so the factor brings the
    // deviation to 1. The result stays within about 4.24 either side of 0.
    return (sum - 3.0) * std::sqrt(2.0);
}

int64_t UtcDaySeconds(int year, int month, int day) {
    // Days from civil (proleptic Gregorian).
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // The year is counted from March, which puts the leap day at its very end. For 1 April the
    // month becomes 1, and (153 + 2) / 5 = 31 days of March lie before it.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * 86400;
}

namespace {
// About 34.7 days for the long preset and 20 hours for the day preset.
constexpr int32_t kLongTrainingSeconds = 3000000;
constexpr int32_t kDayTrainingSeconds = 72000;
}  // namespace

int DefaultTrainings(Preset preset) { return preset == Preset::Sample ? 12 : preset == Preset::Large ? 2000 : 1; }

// Cuts the span into equal slots with one training each, so the plans come out in order of time
// and do not overlap. For 12 sample trainings a slot is 366 / 12 = 30.5 days.
std::vector<Plan> MakePlans(Preset preset, int trainings, uint64_t seed) {
    std::vector<Plan> plans;
    if (trainings <= 0) return plans;
    Rng rng(seed, 0);
    const bool sampleSet = preset == Preset::Sample;
    const int64_t spanBegin = sampleSet ? UtcDaySeconds(2015, 4, 1) : UtcDaySeconds(2010, 1, 1);
    const int64_t spanEnd = sampleSet ? UtcDaySeconds(2016, 4, 1) : UtcDaySeconds(2016, 1, 1);
    const int64_t slot = (spanEnd - spanBegin) / trainings;
    plans.reserve(static_cast<size_t>(trainings));
    for (int i = 0; i < trainings; ++i) {
        Plan p;
        // Exactly one draw per training from the outer generator; the rest comes from pr. However
        // many draws one training uses, the seed of the next stays the same.
        p.seed = rng.next();
        Rng pr(p.seed, 0);
        if (sampleSet) {
            // More than 12 trainings start again at the first entry.
            const SampleSlot& s = kSampleSlots[static_cast<size_t>(i) % std::size(kSampleSlots)];
            p.kind = s.kind;
            p.altitudeGaps = p.pause = s.gapsAndPause;
            p.durationS = 1200 + static_cast<int32_t>(pr.below(3001));
        } else {
            const double u = pr.uniform();
            // The thresholds give 45 percent runs, 28 percent rides, 2 percent stationary and 25
            // percent indoor.
            p.kind = u < 0.45 ? Kind::Run : u < 0.73 ? Kind::Ride : u < 0.75 ? Kind::Stationary : Kind::Indoor;
            const bool outdoor = p.kind == Kind::Run || p.kind == Kind::Ride;
            p.altitudeGaps = outdoor && pr.chance(0.05);
            p.pause = outdoor && pr.chance(0.10);
            // Skewed toward shorter sessions: mean about an hour.
            p.durationS = 1200 + static_cast<int32_t>(6000.0 * std::pow(pr.uniform(), 1.5));
        }
        // Overrides what was drawn above; both presets are runs without gaps or pause.
        if (preset == Preset::Long || preset == Preset::Day) {
            p.kind = Kind::Run;
            p.altitudeGaps = p.pause = false;
            p.durationS = preset == Preset::Long ? kLongTrainingSeconds : kDayTrainingSeconds;
        }
        p.gps = p.kind != Kind::Indoor;
        // Many trainings in a short span: shorten them so they never overlap.
        p.durationS = static_cast<int32_t>(std::max<int64_t>(60, std::min<int64_t>(p.durationS, slot - 120)));

        // The start is drawn so that the training ends at least 60 s before its slot does. With
        // 100 trainings of the long preset a slot is 1893024 s, and the duration was cut to
        // 1892904 s to fit.
        const int64_t room = std::max<int64_t>(1, slot - p.durationS - 60);
        const int64_t slotBegin = spanBegin + i * slot;
        int64_t start = slotBegin + pr.below(room);
        // Looks for a start between 5:00 and 18:59 UTC. A short slot may lie wholly in the night,
        // so after 64 tries the last draw is taken.
        for (int tries = 0; tries < 64; ++tries) {
            const int64_t hour = (start % 86400) / 3600;
            if (hour >= 5 && hour <= 18) break;
            start = slotBegin + pr.below(room);
        }
        // Three quarters of the trainings start off the whole second, by 1 to 999 ms; all their
        // rows carry the same offset.
        p.startMs = start * 1000 + (pr.chance(0.75) ? 1 + pr.below(999) : 0);
        p.segments = BuildSegments(p.kind, p.durationS, p.pause, pr);
        plans.push_back(std::move(p));
    }
    return plans;
}

// The initial values of rest_ and hr_ are drawn from rng_, so rng_ has to be declared before them
// in the class.
HrTrack::HrTrack(const Plan& plan)
    : plan_(plan),
      rng_(plan.seed, 1),
      rest_(56 + rng_.uniform(0, 8)),
      max_(kUserMaxHr),
      hr_(78 + rng_.uniform(0, 15)) {}

bool HrTrack::next(HrSample& out) {
    if (t_ >= plan_.durationS) return false;
    const Segment& s = SegmentAt(plan_.segments, seg_, t_);
    // With a resting rate of 60, an effort of 0.8 aims at 60 + 0.8 * 125 = 160 bpm. The last term
    // adds a slow rise of up to 6 bpm over the training, so 163 at half time.
    double target = s.pause ? 98.0 : rest_ + s.effort * (max_ - rest_) + 6.0 * t_ / plan_.durationS;
    target = std::min(target, max_ + 3);
    // The heart speeds up faster than it calms down.
    hr_ += (target - hr_) * (target > hr_ ? 1.0 / 22 : 1.0 / 38);
    // Most of the noise carries over from one second to the next, so the curve wanders instead of
    // jumping.
    noise_ = 0.92 * noise_ + 0.7 * rng_.gauss();
    const int hr = std::clamp(static_cast<int>(std::lround(hr_ + noise_)), 40, 220);
    out.timestampMs = plan_.startMs + int64_t{t_} * 1000;
    out.correctedHr = hr;
    out.rawHr = std::clamp(hr + static_cast<int>(std::lround(2.0 * rng_.gauss())), 30, 240);
    out.quality = 70 + static_cast<int>(rng_.below(31));
    ++t_;
    return true;
}

// Draws the starting point, speed, hills and shape of the loop. The path is a closed curve around
// a centre, walked by its angle.
GpsTrack::GpsTrack(const Plan& plan) : plan_(plan), rng_(plan.seed, 2) {
    t_ = 1 + static_cast<int32_t>(rng_.below(6));  // time to the first fix
    lat0_ = 51.05 + rng_.uniform(-0.03, 0.03);
    lon0_ = 13.74 + rng_.uniform(-0.05, 0.05);
    // A degree of longitude shrinks with the cosine of the latitude, to about 70 km here.
    metresPerDegLon_ = kMetresPerDegLat * std::cos(lat0_ * kPi / 180);
    int laps = 1;
    if (plan.kind == Kind::Ride) {
        speedBase_ = rng_.uniform(5.5, 8.0);
        gradeBrake_ = 7;
        laps = 1 + static_cast<int>(rng_.below(2));
        altAmp_[0] = rng_.uniform(30, 100);
        altAmp_[1] = rng_.uniform(5, 30);
    } else if (plan.kind == Kind::Run) {
        speedBase_ = rng_.uniform(2.6, 3.6);
        gradeBrake_ = 3;
        laps = 1 + static_cast<int>(rng_.below(3));
        altAmp_[0] = rng_.uniform(15, 60);
        altAmp_[1] = rng_.uniform(3, 20);
    } else {
        speedBase_ = gradeBrake_ = 0;
        altAmp_[0] = altAmp_[1] = 0;
    }
    // Leaves room for both waves and 5 m of noise, so the altitude keeps within 100 to 400 m. The
    // largest ride has a swing of 135, which still leaves a base of 235 to 265.
    const double swing = altAmp_[0] + altAmp_[1] + 5;
    altBase_ = rng_.uniform(100 + swing, 400 - swing);
    altPhase_[0] = rng_.uniform(0, 2 * kPi);
    altPhase_[1] = rng_.uniform(0, 2 * kPi);
    // The three amplitudes add up to less than 0.53, so the radius stays positive and the loop
    // cannot pass through its centre.
    a_[0] = rng_.uniform(0.10, 0.30);
    a_[1] = rng_.uniform(0.00, 0.15);
    a_[2] = rng_.uniform(0.00, 0.08);
    for (double& p : p_) p = rng_.uniform(0, 2 * kPi);
    sign_ = rng_.chance(0.5) ? 1.0 : -1.0;
    rot_ = rng_.uniform(0, 2 * kPi);

    // Scale the loop so the laps add up to the distance the runner will cover.
    scale_ = 1;
    // Measures the loop at scale 1, since radius and radiusSlope both multiply by scale_. The
    // length of each small step is hypot(r, r') times the step in angle.
    constexpr int kSteps = 2048;
    double perimeter = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double th = 2 * kPi * i / kSteps;
        perimeter += std::hypot(radius(th), radiusSlope(th)) * 2 * kPi / kSteps;
    }
    const double expected = speedBase_ * 0.95 * std::max(1, plan.durationS - t_);
    // At 3 m/s a run of 3600 s is expected to cover 10260 m; in 2 laps of a unit loop of length
    // 6.5 the scale becomes about 789. A stationary plan expects 0 m and keeps 1.
    scale_ = std::max(1.0, expected / laps / perimeter);
    // Has to follow the final scale, because next subtracts the point at angle 0 to place it on
    // lat0_ and lon0_.
    r0_ = radius(0);

    // The least duration keeps the range of the draw below well above 0. The 3 to 5 gaps last 5 to
    // 40 s each and may overlap.
    if (plan.altitudeGaps && plan.durationS > 180) {
        const int count = 3 + static_cast<int>(rng_.below(3));
        for (int i = 0; i < count; ++i) {
            const auto begin = 60 + static_cast<int32_t>(rng_.below(plan.durationS - 120));
            gaps_.push_back({begin, begin + 5 + static_cast<int32_t>(rng_.below(36)), 0, false});
        }
    }
    prevLat_ = lat0_;
    prevLon_ = lon0_;
    prevDir_ = rng_.uniform(0, 360);
}

double GpsTrack::radius(double th) const {
    double r = 1;
    for (int k = 0; k < 3; ++k) r += a_[k] * std::cos((k + 1) * th - p_[k]);
    return scale_ * r;
}

// The derivative of radius by the angle; a change to one needs the same change in the other.
double GpsTrack::radiusSlope(double th) const {
    double d = 0;
    for (int k = 0; k < 3; ++k) d -= a_[k] * (k + 1) * std::sin((k + 1) * th - p_[k]);
    return scale_ * d;
}

// Depends only on the angle, so every lap crosses the same hills. Its derivative is written out in
// next and must be kept in step.
double GpsTrack::altitudeAt(double th) const {
    return altBase_ + altAmp_[0] * std::sin(th + altPhase_[0]) + altAmp_[1] * std::sin(2 * th + altPhase_[1]);
}

bool GpsTrack::inAltitudeGap(int32_t t) const {
    return std::any_of(gaps_.begin(), gaps_.end(), [t](const Segment& g) { return t >= g.begin && t < g.end; });
}

bool GpsTrack::next(GpsPoint& out) {
    if (t_ >= plan_.durationS) return false;
    const Segment& s = SegmentAt(plan_.segments, seg_, t_);
    const bool first = !started_;
    started_ = true;
    double east, north;
    if (plan_.kind == Kind::Stationary) {
        // Receiver drift around one spot, pulled back toward it.
        jitterX_ = std::clamp(0.97 * jitterX_ + 0.5 * rng_.gauss(), -60.0, 60.0);
        jitterY_ = std::clamp(0.97 * jitterY_ + 0.5 * rng_.gauss(), -60.0, 60.0);
        east = jitterX_;
        north = jitterY_;
    } else {
        if (s.pause) {
            // The angle stays as it is, so the position stands still during a pause, and the speed
            // has to build up again from 0 afterwards.
            v_ = 0;
        } else {
            // The metres covered per radian at this point of the loop. It turns the change of
            // altitude per radian into a grade, and the speed into a step in angle.
            const double arc = std::hypot(radius(theta_), radiusSlope(theta_));
            const double altSlope =
                altAmp_[0] * std::cos(theta_ + altPhase_[0]) + 2 * altAmp_[1] * std::cos(2 * theta_ + altPhase_[1]);
            const double grade = sign_ * altSlope / arc;
            // A run up a 10 percent slope is slowed to 1 - 3 * 0.1 = 0.7 of its speed. The limits
            // keep steep ground from stopping it or pushing it beyond 1.25.
            const double target = speedBase_ * (0.65 + 0.5 * s.effort) * std::clamp(1 - gradeBrake_ * grade, 0.6, 1.25);
            // Closes 15 percent of the gap to the target each second; the noise must not push the
            // speed below 0.
            v_ = std::max(0.0, v_ + (target - v_) * 0.15 + 0.04 * rng_.gauss());
            theta_ += sign_ * v_ / arc;
        }
        const double r = radius(theta_);
        east = r * std::cos(theta_ + rot_) - r0_ * std::cos(rot_);
        north = r * std::sin(theta_ + rot_) - r0_ * std::sin(rot_);
    }
    const double lat = lat0_ + north / kMetresPerDegLat;
    const double lon = lon0_ + east / metresPerDegLon_;
    const double dx = (lon - prevLon_) * metresPerDegLon_;
    const double dy = (lat - prevLat_) * kMetresPerDegLat;
    // The first point has no predecessor to measure from.
    const double dist = first ? 0.0 : std::hypot(dx, dy);
    // Below 5 cm the angle would be mere noise, so the last direction is kept. With the east part
    // as the first argument the angle runs clockwise from north: due east is 90.
    if (dist > 0.05) prevDir_ = std::fmod(std::atan2(dx, dy) * 180 / kPi + 360, 360);
    altNoise_ = 0.9 * altNoise_ + 0.15 * rng_.gauss();
    const double alt = std::clamp(std::round((altitudeAt(theta_) + altNoise_) * 10) / 10, 100.0, 400.0);

    out.timestampMs = plan_.startMs + int64_t{t_} * 1000;
    out.longitude = lon;
    out.latitude = lat;
    // A gap is stored as 0, which no real altitude can be, as they are held to at least 100.
    out.altitude = inAltitudeGap(t_) ? 0.0 : alt;
    // Points are one second apart, so the drift in metres is also the speed in m/s.
    out.groundspeed = plan_.kind == Kind::Stationary ? dist : v_;
    out.distance = dist;
    out.direction = prevDir_;
    out.accuracy = static_cast<double>(3 + rng_.below(8));
    prevLat_ = lat;
    prevLon_ = lon;
    ++t_;
    return true;
}

}  // namespace sample
