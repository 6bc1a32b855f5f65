#include "data/SpanRouter.h"

#include <limits>

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// Longer than any training (its duration is at most 65535 s); a longer range is
// one without a bound and is tested for every row rather than indexed.
constexpr int64_t kWideRange = int64_t{1} << 31;
}  // namespace

TSpanRouter::TSpanRouter(const std::vector<TTimeSpan>& spans) {
    for (size_t k = 0; k < spans.size(); ++k) {
        const TTimeSpan& w = spans[k];
        // The readers append "000" to the seconds; beyond 64 bits SQLite would
        // compare with a float.
        if (w.from > kMax / 1000 || w.to > kMax / 1000) {
            representable_ = false;
            return;
        }
        const Range r{w.from > 0 ? w.from * 1000 : 1, w.to > 0 ? w.to * 1000 : kMax, static_cast<uint32_t>(k)};
        if (r.lo > r.hi) continue;  // selects nothing
        (r.hi - r.lo > kWideRange ? wide_ : ranges_).push_back(r);
    }
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
    maxHi_.resize(ranges_.size());
    for (size_t i = 0; i < ranges_.size(); ++i)
        maxHi_[i] = std::max(ranges_[i].hi, i > 0 ? maxHi_[i - 1] : ranges_[i].hi);
}
