/*
 * Sums a tally's time per heart rate into one load, with harder minutes weighing exponentially
 * more.
 */
#include "zones/TrainingLoad.h"

#include <algorithm>
#include <cmath>

double LoadFactor(int32_t gender) { return gender == 0 ? 1.92 : 1.67; }

double HeartRateReserve(int32_t puls, const THeartRateLimits& limits) {
    if (puls <= limits.rest) return 0;
    // Must come before the division, whose divisor would be zero or negative here.
    if (limits.max <= limits.rest) return 1;
    return std::clamp(static_cast<double>(puls - limits.rest) / (limits.max - limits.rest), 0.0, 1.0);
}

double TrainingLoad(const TPulsTally& tally, const THeartRateLimits& limits, int32_t gender) {
    const double k = LoadFactor(gender);
    double load = 0;
    for (size_t i = 0; i < tally.ms.size(); ++i) {
        if (tally.ms[i] == 0) continue;
        const double hrr = HeartRateReserve(tally.lowest + static_cast<int32_t>(i), limits);
        // Ten minutes at 125 with limits 190 and 60 and gender 0: the share is 0.5, so 10 * 0.5 *
        // 0.64 * e^0.96 is about 8.4.
        load += static_cast<double>(tally.ms[i]) / 60000.0 * hrr * 0.64 * std::exp(k * hrr);
    }
    return load;
}
