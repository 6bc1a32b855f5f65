// Heart-rate zones: six bands bounded by tenths of the user's maximum heart rate.
#include "data/cl_config.h"
#include "data/cl_fbData.h"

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

TbMinMax TfbData::GetPulsZoneRange(int32_t zone) {
    auto bound = [this](int k) { return static_cast<int32_t>(static_cast<int64_t>(HRMax) * k / 10); };
    TbMinMax r;
    switch (zone) {
    case 0: r = {0, bound(5)}; break;
    case 1: r = {bound(5), bound(6)}; break;
    case 2: r = {bound(6), bound(7)}; break;
    case 3: r = {bound(7), bound(8)}; break;
    case 4: r = {bound(8), bound(9)}; break;
    case 5: r = {bound(9), 999}; break;
    default: r = {0, 0}; break;
    }
    return r;
}

int32_t TfbData::GetPulsZone(int32_t puls) {
    for (int32_t zone = 0; zone <= 5; ++zone) {
        const TbMinMax r = GetPulsZoneRange(zone);
        if (r.Min <= puls && puls < r.Max) return zone;
    }
    return 5;
}

TColor TfbData::GetPulsZoneColor(int32_t zone) {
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
