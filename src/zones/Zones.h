// The heart-rate zones of a maximum heart rate: six bands 0 to 5 bounded by
// tenths of it, each with its colour. Whoever knows the maximum asks here;
// TfbData's zone questions answer with its HRMax through these.
#pragma once

#include <cstdint>

using TColor = uint32_t;  // 0xRRGGBB

// The heart rates of a zone: Min inclusive, Max exclusive.
struct TbMinMax {
    int32_t Min = 0;
    int32_t Max = 0;
};

// Zones 0 to 5 cover 0 to 998 without gap or overlap; any other zone is {0, 0}.
TbMinMax PulsZoneRange(int32_t hrMax, int32_t zone);
// The zone whose range holds the rate; 5 for a rate in none (below 0, from 999).
int32_t PulsZone(int32_t hrMax, int32_t puls);
// The zone's colour; black for a number other than 0 to 5.
TColor PulsZoneColor(int32_t zone);
// The colour of a heart rate's zone.
inline TColor PulsColor(int32_t hrMax, int32_t puls) { return PulsZoneColor(PulsZone(hrMax, puls)); }
