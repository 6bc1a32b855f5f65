// Synthetic trainings for the sample database: plans, heart rate and GPS.
// Everything is a pure function of the seed, so the same seed gives the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample {

// xoshiro256** seeded through splitmix64; our own so the output never
// depends on the standard library's distributions.
class Rng {
public:
    explicit Rng(uint64_t seed, uint64_t stream = 0);
    uint64_t next();
    double uniform();                      // [0, 1)
    double uniform(double lo, double hi);  // [lo, hi)
    int64_t below(int64_t n);              // [0, n), n > 0
    bool chance(double p) { return uniform() < p; }
    double gauss();  // approximately standard normal

private:
    uint64_t s_[4];
};

uint64_t splitmix64(uint64_t& state);

// Unix seconds of a UTC calendar day at midnight.
int64_t UtcDaySeconds(int year, int month, int day);

enum class Kind { Run, Ride, Indoor, Stationary };

// A stretch of the training with one effort level (0..1 of the heart-rate reserve).
struct Segment {
    int32_t begin;
    int32_t end;
    double effort;
    bool pause;
};

struct Plan {
    Kind kind = Kind::Run;
    uint64_t seed = 0;
    int64_t startMs = 0;
    int32_t durationS = 0;
    bool gps = false;
    bool altitudeGaps = false;
    bool pause = false;
    std::vector<Segment> segments;  // contiguous, covering [0, durationS)
};

// Long: one training of 3 million seconds at one sample a second, with GPS,
// for the memory of an export that does not fit in a buffer. Day: one run of
// 20 hours (72,000 samples) with GPS, for the speed of the chart and a range's figures.
enum class Preset { Sample, Large, Long, Day };

// The trainings of a preset, in time order and without overlap.
std::vector<Plan> MakePlans(Preset preset, int trainings, uint64_t seed);
int DefaultTrainings(Preset preset);

struct HrSample {
    int64_t timestampMs;
    int correctedHr;
    int rawHr;
    int quality;
};

// One heart-rate sample per second from the start of the training.
class HrTrack {
public:
    explicit HrTrack(const Plan& plan);
    bool next(HrSample& out);

private:
    const Plan& plan_;
    Rng rng_;
    size_t seg_ = 0;
    int32_t t_ = 0;
    double rest_, max_, hr_, noise_ = 0;
};

struct GpsPoint {
    int64_t timestampMs;
    double longitude;
    double latitude;
    double altitude;  // 0 where the receiver had no altitude
    double groundspeed;
    double distance;
    double direction;
    double accuracy;
};

// One GPS point per second after the first fix; loops around the start point.
class GpsTrack {
public:
    explicit GpsTrack(const Plan& plan);
    bool next(GpsPoint& out);

private:
    double radius(double theta) const;
    double radiusSlope(double theta) const;
    double altitudeAt(double theta) const;
    bool inAltitudeGap(int32_t t) const;

    const Plan& plan_;
    Rng rng_;
    size_t seg_ = 0;
    int32_t t_;
    double lat0_, lon0_, metresPerDegLon_;
    double scale_ = 0, a_[3], p_[3], sign_, rot_, r0_;
    double altBase_, altAmp_[2], altPhase_[2], altNoise_ = 0;
    double speedBase_, gradeBrake_, v_ = 0, theta_ = 0;
    double jitterX_ = 0, jitterY_ = 0;
    bool started_ = false;
    double prevLat_, prevLon_, prevDir_;
    std::vector<Segment> gaps_;
};

}  // namespace sample
