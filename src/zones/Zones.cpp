// Heart-rate zones: six bands bounded by tenths of the user's maximum heart rate.
#include "zones/Zones.h"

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
