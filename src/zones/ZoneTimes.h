// Time spent in each of the six heart-rate zones during one training: the
// rule over samples in time order, and the clock the samples are counted by.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/LocalZone.h"
#include "zones/Zones.h"

// PulsZone with the bounds worked out once, for questions per sample.
class TZoneOf {
public:
    explicit TZoneOf(int32_t hrMax);
    int32_t operator()(int32_t puls) const;

private:
    std::array<TbMinMax, 6> ranges_;
};

struct TZoneTimes {
    std::array<int64_t, 6> ms{};
    // Whole seconds, as every output shows them: the zone's milliseconds
    // rounded to the nearest second, halves up.
    int64_t Seconds(int zone) const { return (ms[static_cast<size_t>(zone)] + 500) / 1000; }
};

// The heart-rate samples in time order, each at its time to the millisecond:
// each counts the time until the next, at most kZonePauseMs (a longer gap is
// a pause), and the last counts 1 s, in the zone of its heart rate.
constexpr int64_t kZonePauseMs = 10000;
class TZoneCounter {
public:
    explicit TZoneCounter(const TZoneOf& zoneOf) : zoneOf_(zoneOf) {}
    // The next sample in time order; puls a heart rate (IsHeartRate).
    void Add(int64_t ms, int32_t puls) {
        if (any_) times_.ms[static_cast<size_t>(zoneOf_(last_.puls))] += std::min(ms - last_.ms, kZonePauseMs);
        last_ = {ms, puls};
        any_ = true;
    }
    TZoneTimes Finish() {
        if (any_) times_.ms[static_cast<size_t>(zoneOf_(last_.puls))] += 1000;
        return times_;
    }

private:
    struct Sample {
        int64_t ms;
        int32_t puls;
    };
    const TZoneOf& zoneOf_;
    TZoneTimes times_;
    Sample last_{};
    bool any_ = false;
};

// A sample's instant on the clock that the zone times count by, in
// milliseconds: the samples table's date-time of it with the milliseconds it drops added
// back. Only differences count.
int64_t ZoneClockMs(double datum, int32_t subSecondMs);

// The same clock for a stored time2, as its sample would stand in the samples table, for a
// pass that reads the table itself, whose local times stand from UTC as zone
// has them. Where the offset changes from date to date, the clock is UTC's,
// and the samples table's times are taken back to it (SampleZoneTimes).
class TZoneClock {
public:
    explicit TZoneClock(const TLocalZone& zone);
    int64_t operator()(int64_t time2) const {
        // Near the present the date-time holds every millisecond exactly, and
        // the clock is time2 moved by the offset; far from it the date-time's
        // own rounding counts, as it does for the samples table.
        if (time2 > 0 && time2 < kExactBelow && exact_) return time2 + shift_;
        return far(time2);
    }

private:
    static constexpr int64_t kExactBelow = int64_t{1} << 45;  // ms, the year 3084
    int64_t far(int64_t time2) const;
    TLocalZone zone_;
    bool exact_;
    int64_t shift_;
};
