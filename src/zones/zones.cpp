// Heart-rate zones: six bands bounded by tenths of the user's maximum heart rate.
#include "zones/Zones.h"

#include "data/cl_config.h"
#include "data/cl_fbData.h"

TbMinMax PulsZoneRange(int32_t hrMax, int32_t zone) {
    // Exact integers: a floating product such as 90 * 0.7 lands a hair below the bound.
    auto bound = [hrMax](int k) { return static_cast<int32_t>(static_cast<int64_t>(hrMax) * k / 10); };
    switch (zone) {
    case 0: return {0, bound(5)};
    case 1: return {bound(5), bound(6)};
    case 2: return {bound(6), bound(7)};
    case 3: return {bound(7), bound(8)};
    case 4: return {bound(8), bound(9)};
    case 5: return {bound(9), 999};
    default: return {0, 0};
    }
}

int32_t PulsZone(int32_t hrMax, int32_t puls) {
    for (int32_t zone = 0; zone <= 5; ++zone) {
        const TbMinMax r = PulsZoneRange(hrMax, zone);
        if (r.Min <= puls && puls < r.Max) return zone;
    }
    return 5;
}

TColor PulsZoneColor(int32_t zone) {
    switch (zone) {
    case 0: return 0x00FFFF;  // aqua
    case 1: return 0x0000FF;  // blue
    case 2: return 0x008080;  // teal
    case 3: return 0x008000;  // green
    case 4: return 0x808000;  // olive
    case 5: return 0xFF0000;  // red
    default: return 0x000000;
    }
}

int32_t TfbData::ComputeHRMax(int32_t weight, int32_t gender, int32_t age) {
    // Integer arithmetic: a floating product a hair below a whole number must not lose 1.
    const int64_t a = age, w = weight;
    int64_t h;
    if (weight > 0)
        h = ((gender == 1 ? 21400 : 21000) - 50 * a - 11 * w) / 100;
    else
        h = gender == 1 ? (2230 - 9 * a) / 10 : 226 - a;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h)));
}

void TfbData::SetHRMax(TDMS& dm) {
    TConfig config(dm);
    config.FillData();
    const int32_t weight = config.GetWeight();
    const int32_t gender = config.GetGender();
    const int32_t age = config.GetAge();
    HRMax = ComputeHRMax(weight, gender, age);
}

TbMinMax TfbData::GetPulsZoneRange(int32_t zone) { return PulsZoneRange(HRMax, zone); }

int32_t TfbData::GetPulsZone(int32_t puls) { return PulsZone(HRMax, puls); }

TColor TfbData::GetPulsZoneColor(int32_t zone) { return PulsZoneColor(zone); }
