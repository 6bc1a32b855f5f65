// A training's load from its time per heart rate, and the heart-rate settings
// row that judges it.
#include <gtest/gtest.h>

#include <vector>

#include "zones/HeartRateSettings.h"
#include "zones/PulsTally.h"
#include "zones/TrainingLoad.h"

namespace {
TDay day(int64_t y, int m, int d) { return TDay::FromDate(y, m, d); }
}  // namespace

// Five samples worked out by hand with max 190 and rest 60: 5 s at 40 (below
// the rest: 0), 5 s at 60 (the rest: 0), 5 s at 190 (the maximum: HRr 1),
// 30 s at 125 of which 10 s count (HRr 0.5), the last 1 s at 200 (clamped to
// 1). A stored rate of 300 is no heart rate and leaves the gap to the next.
// Male:   (5/60 + 1/60)*0.64*e^1.92 + 10/60*0.5*0.64*e^0.96 = 0.5758318206...
// Female: (5/60 + 1/60)*0.64*e^1.67 + 10/60*0.5*0.64*e^0.835 = 0.4629021549...
TEST(TrainingLoad, HandWorkedLoadOfBothGenders) {
    const TPulsTally tally = TPulsTallier::Tally({
        {45000, 200},
        {0, 40},
        {5000, 60},
        {7000, 300},
        {10000, 190},
        {15000, 125},
    });
    const THeartRateLimits limits{190, 60};
    const struct {
        int32_t gender;
        double load;
    } cases[] = {{0, 0.5758318206171742}, {1, 0.4629021549282353}, {2, 0.4629021549282353}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        EXPECT_NEAR(TrainingLoad(tally, limits, c.gender), c.load, 1e-12);
    }
    EXPECT_EQ(TrainingLoad(TPulsTally(), limits, 0), 0.0);
}

TEST(TrainingLoad, HeartRateReserveIsClampedAtRestAndMaximum) {
    const struct {
        int32_t puls, max, rest;
        double hrr;
    } cases[] = {
        {0, 190, 60, 0.0},
        {59, 190, 60, 0.0},
        {60, 190, 60, 0.0},
        {61, 190, 60, 1.0 / 130},
        {125, 190, 60, 0.5},
        {190, 190, 60, 1.0},
        {255, 190, 60, 1.0},
        {120, 200, 40, 0.5},
        // A maximum not above the rest: every rate above the rest is at the maximum.
        {100, 100, 120, 0.0},
        {121, 100, 120, 1.0},
        {61, 60, 60, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.puls << " " << c.max << " " << c.rest);
        EXPECT_DOUBLE_EQ(HeartRateReserve(c.puls, {c.max, c.rest}), c.hrr);
    }
}

// Rows given out of order, two on one day (the later stands), one without a day.
TEST(HeartRateSettings, RowInForceFromItsOwnFirstDay) {
    const THeartRateSettings settings({
        {day(2013, 6, 1), 180, 50},
        {day(2011, 1, 1), 195, 65},
        {TDay(), 120, 30},
        {day(2013, 6, 1), 178, 48},
    });
    ASSERT_EQ(settings.Rows().size(), 2u);
    EXPECT_EQ(settings.Rows()[0].from, day(2011, 1, 1));
    const struct {
        TDay day;
        THeartRateLimits limits;
    } cases[] = {
        {day(2010, 12, 31), {186, 60}},  // before the first row: the profile's and 60
        {day(2011, 1, 1), {195, 65}},    // on its own first day
        {day(2013, 5, 31), {195, 65}},  {day(2013, 6, 1), {178, 48}}, {day(2099, 1, 1), {178, 48}}, {TDay(), {186, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DayText(c.day));
        EXPECT_EQ(settings.InForce(c.day, 186), c.limits);
    }
    EXPECT_EQ(THeartRateSettings().InForce(day(2015, 1, 1), 186), (THeartRateLimits{186, 60}));
}

// The tool's --hr-max and --hr-rest stand over every row, each alone.
TEST(HeartRateSettings, OverridesStandOverEveryRow) {
    THeartRateSettings settings({{day(2011, 1, 1), 195, 65}});
    settings.OverrideRest(45);
    EXPECT_EQ(settings.InForce(day(2010, 1, 1), 186), (THeartRateLimits{186, 45}));
    EXPECT_EQ(settings.InForce(day(2012, 1, 1), 186), (THeartRateLimits{195, 45}));
    settings.OverrideMax(170);
    settings.OverrideRest(0);
    EXPECT_EQ(settings.InForce(day(2012, 1, 1), 186), (THeartRateLimits{170, 65}));
    EXPECT_EQ(settings.InForce(day(2010, 1, 1), 186), (THeartRateLimits{170, 60}));
}
