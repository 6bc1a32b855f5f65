// Which trainings' spans hold a stored timestamp, for the pass that
// indexes every training's rows at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/Selection.h"

// Which of many time spans hold a stored timestamp: the stored bounds that
// each span's query selects, looked up in time order.
class TSpanRouter {
public:
    explicit TSpanRouter(const std::vector<TTimeSpan>& spans);
    // False when a bound lies beyond 64 bits (SQLite would compare with a float).
    bool Representable() const { return representable_; }
    // Calls f(index) for every span whose query selects the timestamp t, and
    // returns the last timestamp up to which, from t on, the same spans and
    // only they select: a pass may reuse the answer for rows up to it.
    template <typename F>
    int64_t Route(int64_t t, F&& f);

private:
    struct Range {
        int64_t lo, hi;  // the stored timestamps a training's query selects, inclusive
        uint32_t training;
    };
    std::vector<Range> ranges_;   // by lo
    std::vector<int64_t> maxHi_;  // greatest hi of ranges_[0..i]
    std::vector<Range> wide_;     // ranges longer than any training, checked for every row
    size_t last_ = 0;
    bool representable_ = true;
};

// Rows come mostly in time order, so the place among the ranges is looked for
// next to the last one first.
template <typename F>
int64_t TSpanRouter::Route(int64_t t, F&& f) {
    const size_t n = ranges_.size();
    size_t end;  // ranges_[0, end) begin at or before t
    auto endsAt = [&](size_t e) { return e > 0 && e <= n && ranges_[e - 1].lo <= t && (e == n || ranges_[e].lo > t); };
    if (endsAt(last_ + 1))
        end = last_ + 1;
    else if (endsAt(last_ + 2))
        end = last_ + 2;
    else
        end = static_cast<size_t>(
            std::upper_bound(ranges_.begin(), ranges_.end(), t, [](int64_t v, const Range& r) { return v < r.lo; }) -
            ranges_.begin());
    if (end > 0) last_ = end - 1;
    // Ranges that end before t select nothing later; the next one to begin, or
    // the first selecting one to end, changes the answer.
    int64_t same = end < n ? ranges_[end].lo - 1 : INT64_MAX;
    for (size_t j = end; j-- > 0 && maxHi_[j] >= t;)
        if (ranges_[j].hi >= t) {
            f(ranges_[j].training);
            same = std::min(same, ranges_[j].hi);
        }
    for (const Range& r : wide_)
        if (r.lo <= t && t <= r.hi) {
            f(r.training);
            same = std::min(same, r.hi);
        } else if (r.lo > t) {
            same = std::min(same, r.lo - 1);
        }
    return same;
}
