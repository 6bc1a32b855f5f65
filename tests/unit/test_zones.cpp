#include <gtest/gtest.h>

#include <string>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/cl_config.h"
#include "zones/Zones.h"

TEST(Zones, MaximumHeartRateInExactIntegers) {
    struct Case {
        int32_t weight, gender, age, hrMax;
    };
    const Case cases[] = {
        {70, 1, 30, 191},                      // 214 - 15 - 7.7 = 191.3
        {70, 0, 30, 187},                      // 210 - 15 - 7.7 = 187.3
        {0, 1, 30, 196},                       // 223 - 27
        {0, 2, 30, 196},                       // 226 - 30
        {100, 1, 20, 193},                     // exactly 193: a floating product lands a hair below
        {100, 0, 20, 189},                     // exactly 189
        {0, 1, 10, 214},                       // 223 - 9, exactly
        {0, 0, 0, 226},                        // an empty profile
        {0, 1, 0, 223},     {-5, 1, 30, 196},  // weight 0 or less: the age-only formulas
        {50, 2, 40, 184},                      // gender codes other than 1 take the second formula: 210 - 20 - 5.5
        {300, 1, 100, 131},                    // 214 - 50 - 33
        {0, 0, 226, 0},     {0, 1, 300, -47},  // 223 - 270 = -47, toward zero
        {80, 1, 500, -44},                     // 214 - 250 - 8.8 = -44.8, toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << " gender " << c.gender << " age " << c.age);
        EXPECT_EQ(ComputeHRMax(c.weight, c.gender, c.age), c.hrMax);
    }
}

TEST(Zones, BoundsAndZonesOfAMaximum) {
    struct Case {
        int32_t hrMax;
        int32_t bounds[5];
    };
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

    const std::pair<int32_t, int32_t> zones[] = {{133, 3}, {132, 2}, {94, 0},  {95, 1},  {171, 5}, {998, 5},
                                                 {0, 0},   {-1, 5},  {999, 5}, {170, 4}, {114, 2}};
    for (const auto& [puls, zone] : zones) EXPECT_EQ(PulsZone(190, puls), zone) << puls;
}

TEST(Zones, Colours) {
    const std::pair<int32_t, TColor> colours[] = {{0, 0x00FFFF}, {1, 0x0000FF}, {2, 0x008080}, {3, 0x008000},
                                                  {4, 0x808000}, {5, 0xFF0000}, {6, 0x000000}, {-1, 0x000000}};
    for (const auto& [zone, colour] : colours) EXPECT_EQ(PulsZoneColor(zone), colour) << zone;
}

namespace {

std::string profileDb(const TempDir& dir, const std::string& rows) {
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + rows);
    return path;
}

}  // namespace

TEST(Zones, MaximumComesFromTheProfileOfTheDataModuleGiven) {
    const TDateSettings dates{0, 2015};
    TempDir dir;
    const std::string path = profileDb(
        dir, InsertConfig("gender", "1") + InsertConfig("yearOfBirth", "1985") + InsertConfig("weight", "70"));
    FixtureDms dms(path, dates);
    int32_t hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 191);
    EXPECT_EQ(PulsZone(hrMax, 150), 3);
    EXPECT_EQ(PulsZoneRange(hrMax, 5).Min, 171);

    // A changed profile is read when the maximum is asked for again.
    ExecDb(path, "UPDATE config SET confVal = '0' WHERE confName = 'weight';");
    EXPECT_EQ(PulsZoneRange(hrMax, 5).Min, 171);
    hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 196);  // 223 - 0.9 * 30

    // No profile at all: 226.
    TempDir other;
    FixtureDms none(profileDb(other, ""), dates);
    const int32_t fresh = TConfig(none).GetHRMax();
    EXPECT_EQ(PulsZoneRange(fresh, 0).Max, 113);
    EXPECT_EQ(fresh, 226);
}

TEST(Zones, AMaximumOfZeroPutsEveryRateInTheTopZoneAndAFailedReadKeepsIt) {
    TempDir dir;
    // Born 1789: 226 - 226 = 0, so every bound is 0 and only zone 5 matches.
    const std::string path = profileDb(dir, InsertConfig("yearOfBirth", "1789"));
    FixtureDms dms(path, {0, 2015});
    const int32_t hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 0);
    EXPECT_EQ(PulsZone(hrMax, 10), 5);

    MakeDb(path, "CREATE TABLE other (x);");
    int32_t broken = 150;
    EXPECT_THROW(broken = TConfig(dms).GetHRMax(), EDatabaseError);
    EXPECT_EQ(broken, 150);
    EXPECT_EQ(PulsZoneColor(3), 0x008000u);  // needs no profile
}
