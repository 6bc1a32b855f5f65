// The heart-rate figures of every training from one pass over the samples
// table, for any maximum heart rate: a training's time is kept per heart rate,
// and the zones of a maximum are applied when its figures are asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The heart-rate figures of a training that the training list shows beside
// The trainings table's own fields.
struct TPulsFigures {
    int32_t pulsAvg = 0, pulsMax = 0;      // as the summary of its selection shows them
    std::array<int64_t, 6> zoneSeconds{};  // time in zones 0 to 5, whole seconds
    double load = 0;                       // zones/TrainingLoad.h, for the limits the zones are of
    bool operator==(const TPulsFigures&) const = default;
};

// What a training's samples give: the sum, count and largest of their heart
// rates, and the time at each heart rate by the rules of ZoneTimes.
struct TPulsTally {
    int64_t sum = 0, count = 0;
    int32_t max = 0;
    int32_t lowest = 0;       // the heart rate of ms[0]
    std::vector<int64_t> ms;  // per heart rate from lowest on, to the millisecond
    TPulsFigures Figures(int32_t hrMax) const;
};

// One training's samples as a pass meets them, in table order, each at its
// ZoneClockMs. Samples out of time order are put in their place while they
// lie among the latest few; one that comes later still leaves the tally
// unordered, and its time per heart rate must be counted from the samples
// sorted (Tally of them all).
class TPulsTallier {
public:
    void Add(int64_t clockMs, int64_t puls) {  // a stored heart rate outside 0 to 255 is none
        if (puls < 0 || puls > 255) return;
        sum_ += puls;
        ++count_;
        if (puls > max_) max_ = static_cast<int32_t>(puls);
        // In time order after the latest held, as nearly every row comes.
        if (heldCount_ > 0 && heldCount_ < kHeld && held_[heldCount_ - 1].ms <= clockMs)
            held_[heldCount_++] = {clockMs, static_cast<int32_t>(puls)};
        else
            place(clockMs, static_cast<int32_t>(puls));
    }
    bool Ordered() const { return ordered_; }
    // The figures; the time per heart rate only where Ordered().
    TPulsTally Finish();

    struct Sample {
        int64_t ms;
        int64_t puls;  // as stored
    };
    // The samples of a training in the order its query returns them.
    static TPulsTally Tally(std::vector<Sample> samples);

private:
    struct Held {
        int64_t ms;
        int32_t puls;
    };
    void count(const Held& s);
    void place(int64_t clockMs, int32_t bpm);

    static constexpr size_t kHeld = 16;
    std::array<Held, kHeld> held_{};  // the latest samples in time order, not yet counted
    size_t heldCount_ = 0;
    Held last_{};  // the last sample counted
    bool any_ = false, ordered_ = true;
    int64_t sum_ = 0, count_ = 0;
    int32_t max_ = 0;
    std::array<int64_t, 256> ms_{};
};
