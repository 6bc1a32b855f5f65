// The TCX writer: the document line by line, and the merge of GPS points into
// the heart-rate trackpoints with its cursor and end flag.
#include <gtest/gtest.h>

#include "ExportSupport.h"
#include "FixtureDb.h"

using namespace exporttest;

namespace {

// offset: how far the tables' local times stand from UTC, in minutes.
std::string ExportToText(TMemDataSet& puls, TMemDataSet& gps, int offset, bool withGps, int32_t distance = 5234,
                         int32_t calories = 452) {
    TempDir dir;
    ExportTcxFile(puls, gps, offset, dir.file("a.tcx"), withGps, distance, calories);
    return ReadFile(dir.file("a.tcx"));
}

// GPS points at 10:00:02, :05 and :07; heart-rate samples every second from
// 10:00:00 to 10:00:09, so every merge case of the writer is met once.
void FillMergeCase(TMemDataSet& puls, TMemDataSet& gps) {
    FillPuls(puls, {{At(10, 0, 0), 80},
                    {At(10, 0, 1), 81},   // before the first point: no point
                    {At(10, 0, 2), 95},   // at the first point: the next one, 10:00:05
                    {At(10, 0, 3), 101},  // between two points: the later one again
                    {At(10, 0, 4), 110},
                    {At(10, 0, 5), 121},  // at the second point: the third
                    {At(10, 0, 6), 130},
                    {At(10, 0, 7), 140},  // at the last point: the last point, then merging ends
                    {At(10, 0, 8), 150},
                    {At(10, 0, 9), 151}});
    FillGps(gps, {{At(10, 0, 2), -0.127758, 51.507351, 35.5, 1.5, 0.0},
                  {At(10, 0, 5), -0.127700, 51.507400, 36.25, 0.0, 7.25},  // standing still: no speed lines
                  {At(10, 0, 7), -70.5, -33.86882, -12.0, 4.25, 12.5}});
}

}  // namespace

TEST(ExportTcx, MergesGpsPointsIntoTrackpointsAsSpecified) {
    const int offset = 120;
    TMemDataSet puls, gps;
    FillMergeCase(puls, gps);
    EXPECT_TRUE(MatchesFixture(ExportToText(puls, gps, offset, true), "merge.tcx"));
}

TEST(ExportTcx, SpecExampleLeavesCursorOnPointAtOrBeforeTheLastSample) {
    const int offset = 0;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}, {At(10, 0, 1), 91}, {At(10, 0, 2), 92}});
    FillGps(gps, {{At(10, 0, 1), 13.1, 52.1, 40.0, 0.0, 1.0}, {At(10, 0, 3), 13.3, 52.3, 41.0, 0.0, 3.0}});
    const std::string tcx = ExportToText(puls, gps, offset, true);

    EXPECT_EQ(CountOf(tcx, "<Time>2015-05-24T10:00:00.000Z</Time>"), 1u);  // the first sample's own time
    EXPECT_EQ(CountOf(tcx, "<Time>2015-05-24T10:00:03.000Z</Time>"), 2u);  // the next two: the later point
    EXPECT_EQ(CountOf(tcx, "<LatitudeDegrees>52.300000</LatitudeDegrees>"), 2u);
    EXPECT_EQ(CountOf(tcx, "<Time>2015-05-24T10:00:01.000Z</Time>"), 0u);
    EXPECT_DOUBLE_EQ(gps.FieldByName("datum").AsDateTime(), At(10, 0, 1));
    EXPECT_FALSE(gps.Eof());
    EXPECT_TRUE(puls.Eof());
}

TEST(ExportTcx, RowsOutOfTimeOrderFollowTheCursorAsItGoes) {
    const int offset = 120;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 5), 100}, {At(10, 0, 1), 101}, {At(10, 0, 3), 102}, {At(10, 0, 9), 103}});
    FillGps(gps, {{At(10, 0, 4), 13.4, 52.4, 44.0, 2.0, 4.0},
                  {At(10, 0, 2), 13.2, 52.2, 42.0, 2.0, 2.0},
                  {At(10, 0, 6), 13.6, 52.6, 46.0, 2.0, 6.0}});
    EXPECT_TRUE(MatchesFixture(ExportToText(puls, gps, offset, true), "out_of_order.tcx"));
}

// Merging off by the flag, by a closed and by an empty GPS table: the same file.
TEST(ExportTcx, WithoutMergingEveryTrackpointHasItsOwnTime) {
    const int offset = 120;
    struct Case {
        const char* name;
        bool flag;
        void (*prepareGps)(TMemDataSet&);
    };
    const Case cases[] = {
        {"flag cleared", false, [](TMemDataSet&) {}},
        {"closed table", true, [](TMemDataSet& gps) { gps.Close(); }},
        {"empty table", true, [](TMemDataSet& gps) { TGpsTrack::InitDataSet(gps); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemDataSet puls, gps;
        FillMergeCase(puls, gps);
        c.prepareGps(gps);
        const double gpsBefore = gps.Active() ? gps.FieldByName("datum").AsDateTime() : 0;
        EXPECT_TRUE(MatchesFixture(ExportToText(puls, gps, offset, c.flag), "no_merge.tcx"));
        if (gps.Active()) {
            EXPECT_DOUBLE_EQ(gps.FieldByName("datum").AsDateTime(), gpsBefore);
        }
    }
}

// The schema wants a track of one trackpoint at least and heart rates from 1:
// what is empty is left out, and the lap starts with the training.
TEST(ExportTcx, EmptyHeartRateTableGivesALapWithoutTrackAtTheTrainingsStart) {
    TMemDataSet puls, gps;
    FillPuls(puls, {});
    FillGps(gps, {{At(10, 0, 2), 13.0, 52.0, 40.0, 1.0, 1.0}});
    TStringOutput out;
    WriteTCX({.puls = puls, .gps = gps, .zone = 120, .withGps = true, .startTime = At(10, 0, 2)}, out);
    EXPECT_TRUE(MatchesFixture(out.Text(), "empty.tcx"));
}

TEST(ExportTcx, SamplesWithoutAHeartRateGiveALapWithoutOne) {
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), kNoHeartRate}, {At(10, 0, 1), kNoHeartRate}});
    FillGps(gps, {});
    TStringOutput out;
    WriteTCX({.puls = puls, .gps = gps, .startTime = At(9, 0, 0)}, out);
    EXPECT_NE(out.Text().find("      <Id>2015-05-24T10:00:00.000Z</Id>\n"
                              "      <Lap StartTime=\"2015-05-24T10:00:00.000Z\">\n"
                              "        <TotalTimeSeconds>1.000000</TotalTimeSeconds>\n"
                              "        <DistanceMeters>0.0</DistanceMeters>\n"
                              "        <MaximumSpeed>0.0</MaximumSpeed>\n"
                              "        <Calories>0</Calories>\n"
                              "        <Intensity>Active</Intensity>\n"
                              "        <TriggerMethod>Manual</TriggerMethod>\n"
                              "        <Track>\n"
                              "          <Trackpoint>\n"),
              std::string::npos)
        << out.Text();
    EXPECT_EQ(CountOf(out.Text(), "HeartRateBpm>"), 0u);
}

// A latitude beyond a pole or a longitude beyond 180 degrees is no position:
// the sample keeps its trackpoint without the point. 180 degrees east is the
// meridian of 180 west, which the schema takes.
TEST(ExportTcx, PointsOffTheGlobeLeaveTheirSamplesWithoutAPoint) {
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90},
                    {At(10, 0, 1), 91},
                    {At(10, 0, 2), 92},
                    {At(10, 0, 3), 93},
                    {At(10, 0, 4), 94},
                    {At(10, 0, 5), 95},
                    {At(10, 0, 6), 96},
                    {At(10, 0, 7), 97}});
    // Each sample takes the point of the next second.
    FillGps(gps, {{At(10, 0, 0), 0, 0, 0, 0, 0},
                  {At(10, 0, 1), 13.0, 91.0, 11, 1, 1},
                  {At(10, 0, 2), 13.0, -1e308, 12, 1, 2},
                  {At(10, 0, 3), 181.0, 52.0, 13, 1, 3},
                  {At(10, 0, 4), -180.5, 52.0, 14, 1, 4},
                  {At(10, 0, 5), 180.0, 90.0, 15, 1, 5},
                  {At(10, 0, 6), 179.9999996, -90.0, 16, 1, 6},
                  {At(10, 0, 7), 13.5, 52.25, 17, 1, 7},
                  {At(10, 0, 8), 13.5, 52.25, 18, 1, 8}});
    TStringOutput out;
    WriteTCX({.puls = puls, .gps = gps, .withGps = true}, out);
    const std::string& tcx = out.Text();
    EXPECT_EQ(CountOf(tcx, "<Trackpoint>"), 8u);
    EXPECT_EQ(CountOf(tcx, "<Position>"), 4u) << tcx;
    EXPECT_EQ(CountOf(tcx, "<DistanceMeters>0.000000</DistanceMeters>"), 4u);
    EXPECT_NE(tcx.find("              <LatitudeDegrees>90.000000</LatitudeDegrees>\n"
                       "              <LongitudeDegrees>-180.000000</LongitudeDegrees>\n"),
              std::string::npos)
        << tcx;
    EXPECT_NE(tcx.find("              <LatitudeDegrees>-90.000000</LatitudeDegrees>\n"
                       "              <LongitudeDegrees>-180.000000</LongitudeDegrees>\n"),
              std::string::npos)
        << tcx;
    for (const char* gone : {">91.000000", ">181.000000", ">-180.500000", "0000000000000000", ">180.000000<"})
        EXPECT_EQ(tcx.find(gone), std::string::npos) << gone;
}

// A table of one point: samples before it get none, the first at or after it gets
// it, and the later ones none, as with any last point.
TEST(ExportTcx, SinglePointTableGoesToTheFirstSampleAtOrAfterIt) {
    const int offset = 0;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}, {At(10, 0, 5), 91}, {At(10, 0, 9), 92}});
    FillGps(gps, {{At(10, 0, 4), 13.0, 52.0, 40.0, 1.0, 1.0}});
    const std::string tcx = ExportToText(puls, gps, offset, true);
    EXPECT_EQ(CountOf(tcx, "<Position>"), 1u);
    EXPECT_EQ(CountOf(tcx, "<DistanceMeters>0.000000</DistanceMeters>"), 2u);
    const size_t second = tcx.find("<Trackpoint>", tcx.find("<Trackpoint>") + 1);
    const size_t third = tcx.find("<Trackpoint>", second + 1);
    const size_t position = tcx.find("<Position>");
    EXPECT_LT(second, position);
    EXPECT_LT(position, third);
    EXPECT_NE(tcx.find("<Time>2015-05-24T10:00:04.000Z</Time>"), std::string::npos);
}

// The lap's figures come from the heart rates of the table; a sample without
// one keeps its trackpoint, without a heart rate.
TEST(ExportTcx, LapFiguresAreRecomputedFromTheHeartRatesOfTheTable) {
    const int offset = 0;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 2000000000},
                    {At(10, 0, 1), 150},
                    {At(10, 0, 2), kNoHeartRate},
                    {At(10, 0, 3), 255},
                    {At(10, 0, 4), 100}});
    FillGps(gps, {});
    // The writer sees the table only; the reader's figures are not its to change.
    const std::string tcx = ExportToText(puls, gps, offset, false, 0, 0);
    EXPECT_NE(tcx.find("        <AverageHeartRateBpm>\n          <Value>168</Value>\n"), std::string::npos);
    EXPECT_NE(tcx.find("        <MaximumHeartRateBpm>\n          <Value>255</Value>\n"), std::string::npos);
    EXPECT_EQ(CountOf(tcx, "<Trackpoint>"), 5u);
    EXPECT_EQ(CountOf(tcx, "<HeartRateBpm>"), 3u);
    EXPECT_NE(tcx.find("            <Time>2015-05-24T10:00:02.000Z</Time>\n"
                       "            <DistanceMeters>0.000000</DistanceMeters>\n"
                       "          </Trackpoint>\n"),
              std::string::npos);
}

TEST(ExportTcx, LapNumbersKeepTheirForms) {
    const int offset = 0;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}, {At(11, 0, 0), 91}});
    FillGps(gps, {});
    struct Case {
        int32_t distance, calories;
        const char* distanceLine;
        const char* caloriesLine;
    };
    for (const Case& c : {Case{0, 0, "<DistanceMeters>0.0</DistanceMeters>", "<Calories>0</Calories>"},
                          Case{5234, 452, "<DistanceMeters>5234.0</DistanceMeters>", "<Calories>452</Calories>"},
                          Case{-3, 70000, "<DistanceMeters>-3.0</DistanceMeters>", "<Calories>70000</Calories>"}}) {
        const std::string tcx = ExportToText(puls, gps, offset, false, c.distance, c.calories);
        EXPECT_NE(tcx.find(std::string("        ") + c.distanceLine + "\n"), std::string::npos) << c.distanceLine;
        EXPECT_NE(tcx.find(std::string("        ") + c.caloriesLine + "\n"), std::string::npos) << c.caloriesLine;
        // One hour computed from date-times: at or next to 3600.
        EXPECT_TRUE(tcx.find("<TotalTimeSeconds>3600.000000<") != std::string::npos ||
                    tcx.find("<TotalTimeSeconds>3599.999999<") != std::string::npos ||
                    tcx.find("<TotalTimeSeconds>3600.000001<") != std::string::npos);
    }
}
