/*
 * Keeps dated limits sorted with one row per day, which lets InForce find a training's row by
 * binary search before the overrides replace single values.
 */
#include "zones/HeartRateSettings.h"

#include <algorithm>
#include <utility>

THeartRateSettings::THeartRateSettings(std::vector<THeartRateRow> rows) {
    std::erase_if(rows, [](const THeartRateRow& r) { return !r.from.IsValid(); });
    // Stable, so rows of the same day keep their given order and the loop below lets the last one
    // win.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const THeartRateRow& a, const THeartRateRow& b) { return a.from < b.from; });
    for (const THeartRateRow& r : rows) {
        if (!rows_.empty() && rows_.back().from == r.from)
            rows_.back() = r;
        else
            rows_.push_back(r);
    }
}

THeartRateLimits THeartRateSettings::InForce(const TDay& day, int32_t profileMax) const {
    THeartRateLimits limits{profileMax, kDefaultHRRest};
    if (day.IsValid()) {
        // The last row that starts on or before the day.
        const auto after = std::upper_bound(rows_.begin(), rows_.end(), day,
                                            [](const TDay& d, const THeartRateRow& r) { return d < r.from; });
        // With rows from 1 March and 1 June, 31 May takes the March row, 1 June the June row, and
        // 28 February keeps the defaults.
        if (after != rows_.begin()) limits = {std::prev(after)->max, std::prev(after)->rest};
    }
    if (maxOverride_ > 0) limits.max = maxOverride_;
    if (restOverride_ > 0) limits.rest = restOverride_;
    return limits;
}
