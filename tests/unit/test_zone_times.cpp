// Time in zones: gaps, pauses, the last sample, table order and the zone bounds.
#include <gtest/gtest.h>

#include <vector>

#include "ExportSupport.h"
#include "data/SampleZoneTimes.h"
#include "data/cl_config.h"
#include "data/cl_fbData.h"
#include "zones/ZoneTimes.h"

using namespace exporttest;

// The maximum of 200 puts the bounds at 100, 120, 140, 160 and 180, so the zone of each heart rate
// can be read off the rows.
TEST(ZoneTimes, EachSampleCountsUntilTheNextCappedAtAPause) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        // One total per zone, 0 to 5, in milliseconds.
        std::array<int64_t, 6> ms;
    };
    // In the late rows case the order by time is 90, 110, 170, 150, 130, 190 at seconds 0, 3, 3,
    // 5, 5, 9. The 110 and the 150 share their second with a successor and count nothing, 170
    // counts 2 s, 130 counts 4 s, and 190 as the last sample counts 1 s. In the case with a
    // missing heart rate the 90 runs on over both unusable rows, from second 0 to 6.
    const Case cases[] = {
        {"no samples", {}, {0, 0, 0, 0, 0, 0}},
        {"one sample counts 1 s", {{At(10, 0, 0), 130}}, {0, 0, 1000, 0, 0, 0}},
        {"gaps up to 10 s count whole",
         {{At(10, 0, 0), 99}, {At(10, 0, 4), 100}, {At(10, 0, 14), 181}},
         {4000, 10000, 0, 0, 0, 1000}},
        {"a longer gap counts 10 s",
         {{At(10, 0, 0), 150}, {At(10, 5, 0), 150}, {At(10, 5, 11), 170}},
         {0, 0, 0, 20000, 1000, 0}},
        {"rows out of time order are sorted first",
         {{At(10, 0, 6), 60}, {At(10, 0, 0), 119}, {At(10, 0, 3), 120}},
         {1000, 3000, 3000, 0, 0, 0}},
        {"samples sharing a second count nothing until the last of them",
         {{At(10, 0, 0), 90}, {At(10, 0, 0), 190}, {At(10, 0, 2), 190}},
         {0, 0, 0, 0, 0, 3000}},
        {"late rows take their place, after those of the same time before them",
         {{At(10, 0, 0), 90},
          {At(10, 0, 5), 150},
          {At(10, 0, 9), 190},
          {At(10, 0, 3), 110},
          {At(10, 0, 5), 130},
          {At(10, 0, 3), 170}},
         {3000, 0, 4000, 0, 2000, 1000}},
        {"a sample without a heart rate is as if missing",
         {{At(10, 0, 0), 90}, {At(10, 0, 2), kNoHeartRate}, {At(10, 0, 4), 300}, {At(10, 0, 6), 150}},
         {6000, 0, 0, 1000, 0, 0}},
        {"only samples without a heart rate", {{At(10, 0, 0), -1}, {At(10, 0, 1), 256}}, {0, 0, 0, 0, 0, 0}},
        {"every bound opens the next zone",
         {{At(10, 0, 0), 0},
          {At(10, 0, 1), 100},
          {At(10, 0, 2), 120},
          {At(10, 0, 3), 140},
          {At(10, 0, 4), 160},
          {At(10, 0, 5), 180},
          {At(10, 0, 6), 255}},
         {1000, 1000, 1000, 1000, 1000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case; column 0 takes the time and column 1 the heart rate.
        TMemDataSet puls;
        TfbData::DefineFields(puls);
        for (const Sample& s : c.samples) {
            puls.Append();
            puls.SetDateTime(0, s.datum);
            puls.SetInteger(1, s.puls);
        }
        // This TfbData has read no database, so the times can only come from the table itself.
        EXPECT_EQ(ZoneTimes(puls, TfbData(), TZoneOf(200)).ms, c.ms);
        // Appending moves through the table, but after the calculation it has to stand on its
        // first row, or on -1 when it is empty.
        EXPECT_EQ(puls.RecNo(), c.samples.empty() ? -1 : 0);
    }
}

TEST(ZoneTimes, ZonesFollowTheProfileOfTheDatabase) {
    TempDir dir;
    const std::string db = dir.file("z.sqlite");
    // Weight 0, gender 1, age 30: HRMax 223 - 27 = 196; bounds 98, 117, 137, 156, 176.
    MakeDb(db, std::string(kCompanionSchema) + InsertConfig("gender", "1") + InsertConfig("yearOfBirth", "1985"));
    // The year 2015 passed here less the birth year 1985 gives the age of 30.
    FixtureDms dms(db, {0, 2015});
    TMemDataSet puls;
    // The rates lie just below the first bound, on it, and on the last bound. Bounds from any
    // other maximum heart rate would be likely to move one of them to another zone.
    FillPuls(puls, {{At(10, 0, 0), 97}, {At(10, 0, 1), 98}, {At(10, 0, 2), 176}});
    EXPECT_EQ(ZoneTimes(puls, TfbData(), TZoneOf(TConfig(dms).GetHRMax())).ms,
              (std::array<int64_t, 6>{1000, 1000, 0, 0, 0, 1000}));
}

// Rounding is to the nearest second with halves going up: 499 ms gives 0 and 500 ms gives 1. Hours
// do not wrap at a day, so 90061 s reads 25:01:01.
TEST(ZoneTimes, TextsAreWholeSecondsAsHoursMinutesSeconds) {
    TZoneTimes t;
    t.ms = {0, 499, 500, 3599499, 3600500, 90061000};
    const char* const expected[] = {"00:00:00", "00:00:00", "00:00:01", "00:59:59", "01:00:01", "25:01:01"};
    for (int z = 0; z < 6; ++z) EXPECT_EQ(DurationText(t.Seconds(z)), expected[z]) << z;
}

// The milliseconds of the timestamps count, as stored: the table's date-times
// drop them, so 0.999 s and 1.001 s apart would count 0 s and 2 s.
TEST(ZoneTimes, EachSampleAtItsOwnMillisecond) {
    TempDir dir;
    const std::string db = dir.file("ms.sqlite");
    // The heart rate 4294967446 below is 2^32 + 150. Cut to 32 bits it would pass for an ordinary
    // 150, so it has to be rejected at full width.
    const int64_t t0 = UtcMs(2015, 5, 24, 8, 0, 0);
    // Stored out of order, one without a heart rate, one 10.5 s after its predecessor.
    MakeDb(db, std::string(kCompanionSchema) + InsertSample(t0, 90) + InsertSample(t0 + 2000, 130) +
                   InsertSample(t0 + 999, 110) + InsertSample(t0 + 1500, 4294967446) + InsertSample(t0 + 12500, 150) +
                   InsertSample(t0 + 13250, 170));
    FixtureDms dms(db, {60, 0});
    TMemDataSet puls;
    TfbData reader;
    reader.SetDataSet(dms, puls, 0, 0);
    // In time order 90 counts 999 ms, 110 runs past the unusable row from 999 to 2000 for 1001 ms,
    // 130 is capped at 10000, 150 counts 750 and the last sample 1000.
    EXPECT_EQ(ZoneTimes(puls, reader, TZoneOf(200)).ms, (std::array<int64_t, 6>{999, 1001, 10000, 750, 1000, 0}));
    // A second calculation on the same table must give the same result. Each zone is rounded by
    // itself, so the seconds add up to 14 although the milliseconds make 13.75 s.
    const TZoneTimes t = ZoneTimes(puls, reader, TZoneOf(200));
    const int64_t seconds[] = {1, 1, 10, 1, 1, 0};
    for (int z = 0; z < 6; ++z) EXPECT_EQ(t.Seconds(z), seconds[z]) << z;
    EXPECT_EQ(puls.RecNo(), 0);
}

// The first sample off a whole second keeps its milliseconds too, also when it
// is the first of the table: 250 ms into a second, then a second later.
TEST(ZoneTimes, TheFirstSampleKeepsItsMillisecondsToo) {
    TempDir dir;
    const std::string db = dir.file("first.sqlite");
    const int64_t t0 = UtcMs(2015, 5, 24, 8, 0, 0);
    // Were the first sample cut to its whole second, zone 0 would get 1250 ms instead of 1000.
    MakeDb(db, std::string(kCompanionSchema) + InsertSample(t0 + 250, 90) + InsertSample(t0 + 1250, 130) +
                   InsertSample(t0 + 2000, 150));
    FixtureDms dms(db, {0, 0});
    TMemDataSet puls;
    TfbData reader;
    reader.SetDataSet(dms, puls, 0, 0);
    EXPECT_EQ(ZoneTimes(puls, reader, TZoneOf(200)).ms, (std::array<int64_t, 6>{1000, 0, 750, 1000, 0, 0}));
}
