/*
 * Collects the time spent at each heart rate in one pass, holding back the latest samples so that
 * slightly late ones can still be sorted in. Add passes what it can't simply append to place,
 * which calls count on the older samples once the buffer is full; Finish counts the rest and trims
 * the table to the rates used. Figures then applies the zones of a given maximum.
 */
#include "zones/PulsTally.h"

#include <algorithm>

#include "zones/ZoneTimes.h"

TPulsFigures TPulsTally::Figures(int32_t hrMax) const {
    TPulsFigures f;
    // Truncates: 491 over 4 samples gives 122, not 123.
    if (count > 0) f.pulsAvg = static_cast<int32_t>(sum / count);
    f.pulsMax = max;
    const TZoneOf zoneOf(hrMax);
    TZoneTimes zones;
    for (size_t i = 0; i < ms.size(); ++i)
        zones.ms[static_cast<size_t>(zoneOf(lowest + static_cast<int32_t>(i)))] += ms[i];
    for (int z = 0; z < 6; ++z) f.zoneSeconds[static_cast<size_t>(z)] = zones.Seconds(z);
    return f;
}

// Each sample counts until the next, as ZoneTimes counts them.
void TPulsTallier::count(const Held& s) {
    if (any_) ms_[static_cast<size_t>(last_.puls)] += std::min(s.ms - last_.ms, kZonePauseMs);
    last_ = s;
    any_ = true;
}

void TPulsTallier::place(int64_t clockMs, int32_t bpm) {
    if (!ordered_) return;
    // Of 16 held samples the oldest 8 are counted and the latest 8 stay, so a late sample still
    // finds neighbours to be placed among.
    if (heldCount_ == kHeld) {
        constexpr size_t half = kHeld / 2;
        for (size_t i = 0; i < half; ++i) count(held_[i]);
        std::copy(held_.begin() + half, held_.end(), held_.begin());
        heldCount_ -= half;
    }
    // A sample on the time of one counted comes after it, as in a stable sort.
    if (any_ && clockMs < last_.ms) {
        // Time already counted can't be split again, so the time per heart rate is given up from
        // here on; sum, count and maximum go on in Add.
        ordered_ = false;
        return;
    }
    size_t at = heldCount_;
    // Strictly greater, so samples of equal time keep the order they came in.
    for (; at > 0 && held_[at - 1].ms > clockMs; --at) held_[at] = held_[at - 1];
    held_[at] = {clockMs, bpm};
    ++heldCount_;
}

TPulsTally TPulsTallier::Finish() {
    TPulsTally t;
    t.sum = sum_;
    t.count = count_;
    t.max = max_;
    if (!ordered_) return t;
    for (size_t i = 0; i < heldCount_; ++i) count(held_[i]);
    heldCount_ = 0;
    if (any_) ms_[static_cast<size_t>(last_.puls)] += 1000;
    const auto used = [](int64_t v) { return v != 0; };
    const auto first = std::find_if(ms_.begin(), ms_.end(), used);
    if (first == ms_.end()) return t;
    const auto last = std::find_if(ms_.rbegin(), ms_.rend(), used).base();
    t.lowest = static_cast<int32_t>(first - ms_.begin());
    t.ms.assign(first, last);
    return t;
}

// Sorting everything first means no sample can come late, so the result always has its time per
// heart rate.
TPulsTally TPulsTallier::Tally(std::vector<Sample> samples) {
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    TPulsTallier tallier;
    for (const Sample& s : samples) tallier.Add(s.ms, s.puls);
    return tallier.Finish();
}
