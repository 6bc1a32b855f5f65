// The heart-rate zones of a maximum heart rate: six bands 0 to 5 bounded by
// tenths of it, each with its colour. Pure rules: whoever knows the maximum
// (the session: the profile's, or the user's own) asks here.
#pragma once

#include <cstdint>

using TColor = uint32_t;  // 0xRRGGBB

// A stored heart rate outside 0 to 255 is none: a negative number, or one that
// a 32-bit read would wrap into range (4294967446 into 150).
constexpr bool IsHeartRate(int64_t bpm) { return bpm >= 0 && bpm <= 255; }

// A maximum heart rate that a user may set in place of the profile's, in the
// window as in the tool's --hr-max: what a heart can reach, from a child to an
// old man.
constexpr int32_t kLowestHRMax = 100;
constexpr int32_t kHighestHRMax = 250;
constexpr bool IsHRMaxSetting(int64_t bpm) { return bpm >= kLowestHRMax && bpm <= kHighestHRMax; }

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
