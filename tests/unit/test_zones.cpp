/*
 * Checks the heart rate zones derived from a maximum heart rate, and their colours. PulsZoneRange
 * and PulsZone are tested against each other: the ranges must join up, and the zone found for a
 * rate must have a range that holds it. Fixed pairs then pin down the bounds and the values
 * outside them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Conversions.h"
#include "base/Errors.h"
#include "zones/Zones.h"

TEST(Zones, BoundsAndZonesOfAMaximum) {
    struct Case {
        int32_t hrMax;
        int32_t bounds[5];
    };
    // The bounds are 50, 60, 70, 80 and 90 percent of the maximum, cut to whole numbers: 187 gives
    // 93.5, so 93, and 130.9, so 130.
    const Case cases[] = {
        {190, {95, 114, 133, 152, 171}},
        {200, {100, 120, 140, 160, 180}},
        {187, {93, 112, 130, 149, 168}},
        {191, {95, 114, 133, 152, 171}},
        // Where H * 0.7 in floating point lands a hair below the whole number.
        {90, {45, 54, 63, 72, 81}},
        {170, {85, 102, 119, 136, 153}},
        {180, {90, 108, 126, 144, 162}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hrMax);
        // The zones cover 0 to 998 without gap or overlap.
        int32_t low = 0;
        for (int zone = 0; zone <= 5; ++zone) {
            const TbMinMax r = PulsZoneRange(c.hrMax, zone);
            EXPECT_EQ(r.Min, low) << "zone " << zone;
            EXPECT_EQ(r.Max, zone < 5 ? c.bounds[zone] : 999) << "zone " << zone;
            low = r.Max;
        }
        for (int32_t puls = 0; puls < 999; ++puls) {
            const int zone = PulsZone(c.hrMax, puls);
            const TbMinMax r = PulsZoneRange(c.hrMax, zone);
            ASSERT_TRUE(r.Min <= puls && puls < r.Max) << puls;
        }
    }

    // A bound belongs to the zone above it: 132 is in zone 2 and 133 in zone 3. Rates that no
    // range holds, -1 and 999, yield zone 5.
    const std::pair<int32_t, int32_t> zones[] = {{133, 3}, {132, 2}, {94, 0},  {95, 1},  {171, 5}, {998, 5},
                                                 {0, 0},   {-1, 5},  {999, 5}, {170, 4}, {114, 2}};
    for (const auto& [puls, zone] : zones) EXPECT_EQ(PulsZone(190, puls), zone) << puls;
}

TEST(Zones, Colours) {
    // Zone numbers outside 0 to 5 give black.
    const std::pair<int32_t, TColor> colours[] = {{0, 0x00FFFF}, {1, 0x0000FF}, {2, 0x008080}, {3, 0x008000},
                                                  {4, 0x808000}, {5, 0xFF0000}, {6, 0x000000}, {-1, 0x000000}};
    for (const auto& [zone, colour] : colours) EXPECT_EQ(PulsZoneColor(zone), colour) << zone;
}
