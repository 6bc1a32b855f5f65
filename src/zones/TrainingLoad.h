// The load of a training (Banister's TRIMP) from its time per heart rate:
// each minute at a heart rate weighs its share of the heart-rate reserve,
// HRr = (HR - rest) / (max - rest) within 0 to 1, as HRr * 0.64 * e^(k * HRr),
// k = 1.92 for a man (the profile's gender 0) and 1.67 for a woman.
#pragma once

#include <cstdint>

#include "zones/HeartRateSettings.h"
#include "zones/PulsTally.h"

double LoadFactor(int32_t gender);
// The reserve's share of a heart rate; a maximum not above the rest counts
// every heart rate above the rest as the maximum.
double HeartRateReserve(int32_t puls, const THeartRateLimits& limits);
// The load of a tally's time per heart rate; 0 for a tally without it.
double TrainingLoad(const TPulsTally& tally, const THeartRateLimits& limits, int32_t gender);
