#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "figures/RangeFigures.h"
#include "figures/TrainingSeries.h"

namespace {

// A straight run of exactly 2500 m: a point a second from 0 to 500 s, 5 m
// each; up 0.1 m a second for 200 s, then down 0.05 m a second. Heart rate
// 120 in the first 200 s, 140 up to 400 s, 160 after; hrMax 200.
TTrainingSeries straightRun() {
    std::vector<TSeriesSample> samples;
    std::vector<TSeriesPoint> points;
    for (int t = 0; t <= 500; ++t) {
        samples.push_back({t * 1000LL, t < 200 ? 120 : t < 400 ? 140 : 160});
        const double alt = t <= 200 ? 100 + 0.1 * t : 120 - 0.05 * (t - 200);
        points.push_back({1.0 * t, alt, t == 0 ? 0.0 : 5.0, 50.0, 8.0});
    }
    return MakeSeries(samples, points, 200);
}

TEST(Laps, StraightRunOf2500MetresGivesTwoKilometresAndTheRest) {
    const std::vector<TLap> laps = Laps(straightRun(), 1000);
    ASSERT_EQ(laps.size(), 3u);
    struct Expected {
        double from, to, lapSec, distance;
        int32_t hrAvg, hrMax;
        double ascent;
        const char* pace;
    };
    const Expected expected[] = {
        {0, 200, 200, 1000, 120, 120, 20.0, "3:20"},
        {200, 400, 200, 1000, 140, 140, 0.0, "3:20"},
        {400, 500, 100, 500, 160, 160, 0.0, "3:20"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TLap& lap = laps[i];
        EXPECT_EQ(lap.number, static_cast<int32_t>(i + 1));
        EXPECT_NEAR(lap.fromSec, expected[i].from, 1e-9);
        EXPECT_NEAR(lap.toSec, expected[i].to, 1e-9);
        EXPECT_NEAR(lap.splitSec, expected[i].to, 1e-9);
        EXPECT_NEAR(lap.lapSec, expected[i].lapSec, 1e-9);
        EXPECT_NEAR(lap.distance, expected[i].distance, 1e-9);
        EXPECT_TRUE(lap.heartRate);
        EXPECT_EQ(lap.hrAvg, expected[i].hrAvg);
        EXPECT_EQ(lap.hrMax, expected[i].hrMax);
        EXPECT_NEAR(lap.ascent, expected[i].ascent, 1e-9);
        EXPECT_EQ(PaceText(lap.paceSecPerKm), expected[i].pace);
    }
}

TEST(Laps, OtherLengthsAndNone) {
    const TTrainingSeries run = straightRun();
    // A mile: one lap of 1609.344 m at 321.8688 s, then the rest.
    const std::vector<TLap> miles = Laps(run, 1609.344);
    ASSERT_EQ(miles.size(), 2u);
    EXPECT_NEAR(miles[0].toSec, 321.8688, 1e-9);
    EXPECT_NEAR(miles[1].distance, 890.656, 1e-9);
    EXPECT_NEAR(miles[1].splitSec, 500, 1e-9);
    // A lap that ends exactly at the last point is the last: no empty lap after it.
    EXPECT_EQ(Laps(run, 2500).size(), 1u);
    EXPECT_EQ(Laps(run, 1250).size(), 2u);
    for (const double every :
         {0.0, -1000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(Laps(run, every).empty()) << every;

    // Samples but no track, or a track that never moved (the profile track): no laps.
    const TTrainingSeries noGps = MakeSeries({{0, 100}, {1000, 110}}, {}, 200);
    EXPECT_TRUE(Laps(noGps, 1000).empty());
    const TTrainingSeries standing =
        MakeSeries({}, {{0, 100, 0, 51.0, 13.0}, {1, 110, 0, 51.0, 13.0}, {2, 120, 0, 51.0, 13.0}}, 200);
    EXPECT_FALSE(standing.HasDistance());
    EXPECT_TRUE(Laps(standing, 1000).empty());
}

TEST(RangeFigures, WholeAndPartsOfTheStraightRun) {
    const TTrainingSeries run = straightRun();
    struct Case {
        double from, to;
        double duration, distance, ascent, descent, speed;
        int32_t hrMin, hrMax, hrAvg;
        std::array<int64_t, 6> zones;
        const char* pace;
    };
    const Case cases[] = {
        // The whole: 200 samples at 120 (zone 2), 200 at 140 (3), 101 at 160 (4), the last counting 1 s;
        // 68160 / 501 beats on average.
        {0, 500, 500, 2500, 20, 15, 18, 120, 160, 136, {0, 0, 200, 200, 101, 0}, "3:20"},
        // Reversed bounds are the same range.
        {500, 0, 500, 2500, 20, 15, 18, 120, 160, 136, {0, 0, 200, 200, 101, 0}, "3:20"},
        // From 150.5 s to 250 s: samples 151 to 250, straight between points.
        {150.5, 250, 99.5, 497.5, 4.95, 2.5, 18, 120, 140, 130, {0, 0, 49, 51, 0, 0}, "3:20"},
        // Beyond the track: the distance stops at its end.
        {450, 1000, 550, 250, 0, 2.5, 250.0 / 550 * 3.6, 160, 160, 160, {0, 0, 0, 0, 51, 0}, "36:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to));
        const TRangeFigures f = RangeFigures(run, c.from, c.to);
        EXPECT_NEAR(f.durationSec, c.duration, 1e-9);
        EXPECT_TRUE(f.track);
        EXPECT_NEAR(f.distance, c.distance, 1e-9);
        EXPECT_NEAR(f.ascent, c.ascent, 1e-9);
        EXPECT_NEAR(f.descent, c.descent, 1e-9);
        EXPECT_NEAR(f.speedKmh, c.speed, 1e-9);
        EXPECT_EQ(PaceText(f.paceSecPerKm), c.pace);
        ASSERT_TRUE(f.heartRate);
        EXPECT_EQ(f.hrMin, c.hrMin);
        EXPECT_EQ(f.hrMax, c.hrMax);
        EXPECT_EQ(f.hrAvg, c.hrAvg);
        EXPECT_EQ(f.zoneSeconds, c.zones);
    }
}

TEST(RangeFigures, ZoneGapsMissingHeartRatesAndEmptyRanges) {
    // hrMax 150: zone 1 from 75, zone 3 from 105. A pause of 60 s counts 10 s;
    // a sample without heart rate is left out as if missing.
    const TTrainingSeries s =
        MakeSeries({{0, 80}, {2000, 80}, {3500, kNoHeartRate}, {5000, 110}, {65000, 112}, {66000, 200}}, {}, 150);
    const TRangeFigures f = RangeFigures(s, 0, 66);
    ASSERT_TRUE(f.heartRate);
    EXPECT_EQ(f.hrMin, 80);
    EXPECT_EQ(f.hrMax, 200);
    EXPECT_EQ(f.hrAvg, 116);  // 582 / 5, truncated
    EXPECT_EQ(f.zoneSeconds, (std::array<int64_t, 6>{0, 5, 0, 11, 0, 1}));
    EXPECT_FALSE(f.track);
    EXPECT_EQ(RowText(RangeFigureTable().at(3), f), "");  // no distance without GPS

    // No sample inside, or bounds that are not numbers: nothing is known.
    EXPECT_FALSE(RangeFigures(s, 5.5, 60).heartRate);
    const TRangeFigures none = RangeFigures(s, std::nan(""), 10);
    EXPECT_FALSE(none.heartRate);
    EXPECT_EQ(none.durationSec, 0);
}

TEST(TrainingSeries, ValueAtAPoint) {
    const TTrainingSeries run = straightRun();
    const TSeriesValue v = run.ValueAt(150.5);
    ASSERT_TRUE(v.heartRate);
    EXPECT_EQ(v.hr, 120);
    EXPECT_EQ(v.zone, 2);
    ASSERT_TRUE(v.track);
    EXPECT_NEAR(v.altitude, 115.05, 1e-9);
    EXPECT_NEAR(v.distance, 752.5, 1e-9);
    EXPECT_NEAR(v.speedKmh, 18.0, 1e-9);
    EXPECT_EQ(PaceText(v.paceSecPerKm), "3:20");
    EXPECT_NEAR(run.LocalTimeAt(43200), 0.5, 1e-12);

    // Before the first sample and point, after a pause, after the last point.
    EXPECT_FALSE(run.ValueAt(-1).heartRate);
    EXPECT_FALSE(run.ValueAt(-1).track);
    EXPECT_TRUE(run.ValueAt(510).heartRate);
    EXPECT_FALSE(run.ValueAt(510.001).heartRate);
    EXPECT_FALSE(run.ValueAt(500.5).track);
    EXPECT_FALSE(run.ValueAt(std::nan("")).track);
    EXPECT_EQ(run.StartSec(), 0);
    EXPECT_EQ(run.EndSec(), 500);
}

TEST(TrainingSeries, OneGpsJumpDoesNotMoveTheSpeed) {
    // 5 m a second, but one point jumps 100 m aside and back.
    std::vector<TSeriesPoint> points;
    for (int t = 0; t <= 10; ++t) points.push_back({1.0 * t, 0, t == 0 ? 0 : t == 5 || t == 6 ? 105.0 : 5.0, 0, 0});
    const TTrainingSeries s = MakeSeries({}, points, 200);
    for (int t = 0; t <= 10; ++t) EXPECT_NEAR(s.speedKmh[static_cast<size_t>(t)], 18.0, 1e-9) << t;
    EXPECT_NEAR(s.distance.back(), 250.0, 1e-9);
}

TEST(TrainingSeries, PositionsGiveTheDistanceWhereNoneIsStored) {
    // 0.01 degrees of latitude on the mean sphere, twice; a point without position between.
    const TTrainingSeries s = MakeSeries(
        {}, {{0, 0, 0, 50.00, 8.0}, {1, 0, 0, kNoPosition, kNoPosition}, {2, 0, 0, 50.01, 8.0}, {3, 0, 0, 50.02, 8.0}},
        200);
    EXPECT_NEAR(s.distance.back(), 2223.9016, 1e-3);
    EXPECT_NEAR(s.distance[2], 1111.9508, 1e-3);
}

TEST(RangeTexts, ElapsedTimesReadAndWritten) {
    struct Case {
        const char* text;
        bool ok;
        double sec;
    };
    const Case cases[] = {
        {"0", true, 0},      {"90", true, 90},        {"12.5", true, 12.5},      {"1:30", true, 90},
        {"01:30", true, 90}, {"1:02:03", true, 3723}, {"25:00:00", true, 90000}, {"", false, 0},
        {"-5", false, 0},    {"1:60", false, 0},      {"1:2:03", false, 0},      {"1:02:03:04", false, 0},
        {"abc", false, 0},   {"1e3", false, 0},       {" 5", false, 0},          {"1:", false, 0},
        {":30", false, 0},   {"inf", false, 0},       {"1.5:00", false, 0},      {"1..2", false, 0},
    };
    for (const Case& c : cases) {
        double sec = -1;
        EXPECT_EQ(TryElapsedSeconds(c.text, sec), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(sec, c.sec) << c.text;
        }
    }
    EXPECT_EQ(ElapsedText(3723.4), "01:02:03");
    EXPECT_EQ(PaceText(299.6), "5:00");
    EXPECT_EQ(PaceText(0), "");
    EXPECT_EQ(PaceOfSpeed(0.5), 0);
    EXPECT_EQ(PaceOfSpeed(12), 300);
}

}  // namespace
