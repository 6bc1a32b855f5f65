// The user's heart-rate settings over the years: rows "from this date on,
// this maximum and this resting heart rate". A training is judged by the row
// in force on its day; before the first row, and without rows, by the
// profile's maximum and a resting heart rate of 60. The tool's --hr-max and
// --hr-rest stand over every row.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Calendar.h"

// A resting heart rate that a user may set: from a trained athlete's to a
// restless one's.
constexpr int32_t kLowestHRRest = 30;
constexpr int32_t kHighestHRRest = 120;
constexpr int32_t kDefaultHRRest = 60;
constexpr bool IsHRRestSetting(int64_t bpm) { return bpm >= kLowestHRRest && bpm <= kHighestHRRest; }

// The maximum and the resting heart rate that judge one training.
struct THeartRateLimits {
    int32_t max = 0;
    int32_t rest = kDefaultHRRest;
    bool operator==(const THeartRateLimits&) const = default;
};

struct THeartRateRow {
    TDay from;  // in force from this day on, until the next row's
    int32_t max = 0;
    int32_t rest = kDefaultHRRest;
    bool operator==(const THeartRateRow&) const = default;
};

class THeartRateSettings {
public:
    THeartRateSettings() = default;
    // Rows in any order; of two rows from the same day the later one stands.
    // A row without a valid day is left out.
    explicit THeartRateSettings(std::vector<THeartRateRow> rows);

    // Sorted by their first day, one per day.
    const std::vector<THeartRateRow>& Rows() const { return rows_; }

    // Over every row and the defaults; 0 for none.
    void OverrideMax(int32_t bpm) { maxOverride_ = bpm > 0 ? bpm : 0; }
    void OverrideRest(int32_t bpm) { restOverride_ = bpm > 0 ? bpm : 0; }
    int32_t MaxOverride() const { return maxOverride_; }
    int32_t RestOverride() const { return restOverride_; }

    // The limits of a training on day, a row's from its own first day on.
    // profileMax stands where no row is in force (also for no valid day).
    THeartRateLimits InForce(const TDay& day, int32_t profileMax) const;

    bool operator==(const THeartRateSettings&) const = default;

private:
    std::vector<THeartRateRow> rows_;
    int32_t maxOverride_ = 0, restOverride_ = 0;
};
