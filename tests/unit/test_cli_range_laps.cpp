// corvela show --from/--to, corvela laps and corvela chart's stretch and
// height, on a straight run of exactly 2500 m and a training without GPS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"

namespace {

// Builds a database whose track, altitude and heart rate follow simple formulas, so that the
// expected distances, zone times and paces can be worked out by hand. runSql writes the SQL, SetUp
// turns it into a file in a temporary directory, and the tests send their command lines through
// run, which adds the database path and a fixed maximum heart rate. Outputs are compared as text,
// CSV, JSON or PNG size. TearDown compares the file's digest with the one taken in SetUp, so a
// command that changes its input fails the test that ran it.
const int64_t kRun = UtcMs(2016, 4, 10, 7, 0, 0);      // 10 minutes, 2500 m in the first 500 s
const int64_t kIndoor = UtcMs(2016, 4, 11, 18, 0, 0);  // 5 minutes, no GPS

// A point and a sample a second from 0 to 500 s: 5 m a step, up 0.25 m a
// second for 200 s, then down 0.125 m a second; heart rate 120, from 200 s
// 140, from 400 s 160.
std::string runSql() {
    std::string sql = kCompanionSchema;
    sql += InsertConfig("yearOfBirth", "1976");
    // The row says 600 s, but points and samples stop at 500 s. A range over the whole training
    // divides by 600 s and gets 15 km/h, while laps end with the track and keep the 5 m/s of the
    // points.
    sql += InsertTraining(kRun, 600, 100, 1, 2, 2500);
    sql += InsertTraining(kIndoor, 300, 50, 1, 2, 0);
    for (int t = 0; t <= 500; ++t) {
        const int64_t ms = kRun + t * 1000LL;
        sql += InsertSample(ms, t < 200 ? 120 : t < 400 ? 140 : 160);
        // Both branches meet at 150 m when t is 200, and the track ends at 112.5 m: 50 m up and
        // 37.5 m down.
        const double alt = t <= 200 ? 100 + 0.25 * t : 150 - 0.125 * (t - 200);
        // The last two values are the speed and the metres since the point before. The first point
        // has no step, so the 500 others add up to 2500 m.
        sql += InsertPoint(ms, 8.0, 50.0 + t * 0.000045, alt, 5.0, t == 0 ? 0.0 : 5.0);
    }
    for (int t = 0; t < 300; t += 10) sql += InsertSample(kIndoor + t * 1000LL, 100);
    return sql;
}

class RangeLapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = dir_.file("pulsedb.sqlite");
        MakeDb(db_, runSql());
        // The digest has to follow MakeDb, as TearDown compares against the finished file.
        digest_ = FileDigest(db_);
    }
    void TearDown() override { EXPECT_EQ(FileDigest(db_), digest_); }
    CliRun run(std::vector<std::string> args) {
        // The path goes right behind the command name, so args must hold at least that name. With
        // --hr-max 200 a rate of 100 counts in zone 1, 120 in zone 2, 140 in zone 3 and 160 in
        // zone 4.
        args.insert(args.begin() + 1, db_);
        args.insert(args.end(), {"--hr-max", "200"});
        return RunCorvela(args, dates_);
    }

    const TDateSettings dates_{0, 2016};
    TempDir dir_;
    std::string db_, digest_;
};

// The lines after the headline.
std::vector<std::string> figureLines(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE does not leave the function, so without this check an empty output would still
    // reach lines[0].
    if (!lines.empty()) {
        EXPECT_EQ(lines[0].rfind("Person: ", 0), 0u);
        lines.erase(lines.begin());
    }
    return lines;
}

TEST_F(RangeLapsTest, TheWholeRangeHasTheTrainingsFigures) {
    const CliRun whole = run({"show", "--from", "0", "--to", "0:10:00"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    // Zone 4 has samples from 400 to 500 s: 100 gaps of a second plus one second for the last
    // sample, 1:41. The average is 68160 / 501, and 600 s over 2.5 km give a pace of 4:00.
    const std::vector<std::string> expected = {
        "Von: 00:00:00",     "Bis: 00:10:00",    "Dauer: 00:10:00",      "Strecke: 2500.0 m",
        "Puls min: 120",     "Puls max: 160",    "Puls durchschn.: 136", "Zone 0: 00:00:00",
        "Zone 1: 00:00:00",  "Zone 2: 00:03:20", "Zone 3: 00:03:20",     "Zone 4: 00:01:41",
        "Zone 5: 00:00:00",  "Aufstieg: 50.0 m", "Abstieg: 37.5 m",      "Geschw. durchschn.: 15.0 km/h",
        "Pace: 4:00 min/km",
    };
    EXPECT_EQ(figureLines(whole.out), expected);
    // Without a bound the range is the whole training as well.
    EXPECT_EQ(run({"show", "--from", "0"}).out, whole.out);
    EXPECT_EQ(run({"show", "--to", "600"}).out, whole.out);

    // Each figure that show prints for the whole training reads the same.
    const CliRun show = run({"show"});
    ASSERT_EQ(show.status, 0);
    const std::vector<std::string> shown = figureLines(show.out);
    // Duration, average speed and pace are not in this list; the captions here are expected to
    // agree between the two forms of show.
    for (const char* caption : {"Strecke", "Puls min", "Puls max", "Puls durchschn.", "Zone 0", "Zone 1", "Zone 2",
                                "Zone 3", "Zone 4", "Zone 5", "Aufstieg", "Abstieg"}) {
        const std::string prefix = std::string(caption) + ": ";
        // A caption that show does not print comes back as "none" and fails, because expected
        // holds a line for each of them.
        const auto find = [&](const std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                if (line.rfind(prefix, 0) == 0) return line;
            return std::string("none");
        };
        EXPECT_EQ(find(expected), find(shown)) << caption;
    }
}

TEST_F(RangeLapsTest, APartOfTheRunAsTextAndTable) {
    const CliRun text = run({"show", "--from", "1:40", "--to", "300"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Both bounds count: seconds 100 to 199 give 100 samples at 120, and 200 to 300 give 101 at
    // 140. The climb runs to 200 s for 25 m, the descent after it gives 12.5 m.
    const std::vector<std::string> expected = {
        "Von: 00:01:40",        "Bis: 00:05:00",    "Dauer: 00:03:20",
        "Strecke: 1000.0 m",    "Puls min: 120",    "Puls max: 140",
        "Puls durchschn.: 130",  // 26140 / 201
        "Zone 0: 00:00:00",     "Zone 1: 00:00:00", "Zone 2: 00:01:40",
        "Zone 3: 00:01:41",     "Zone 4: 00:00:00", "Zone 5: 00:00:00",
        "Aufstieg: 25.0 m",     "Abstieg: 12.5 m",  "Geschw. durchschn.: 18.0 km/h",
        "Pace: 3:20 min/km",
    };
    EXPECT_EQ(figureLines(text.out), expected);

    const CliRun csv = run({"show", "--from", "100", "--to", "300", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "from_s,to_s,duration_s,distance_m,hr_min,hr_max,hr_avg,zone0_s,zone1_s,zone2_s,zone3_s,zone4_s,zone5_s,"
              "ascent_m,descent_m,speed_kmh,pace_s_per_km\r\n"
              "100,300,200,1000,120,140,130,0,0,100,101,0,0,25,12.5,18,200\r\n");

    // Without GPS the track's figures stay empty, as show leaves an unknown part.
    const CliRun indoor = run({"show", "--training", "2", "--from", "0:00:30", "--to", "0:01:00"});
    ASSERT_EQ(indoor.status, 0) << indoor.err;
    const std::vector<std::string> lines = figureLines(indoor.out);
    // The lines without a value are still printed, so the positions stay fixed; the assertion
    // keeps lines[16] within bounds.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[3], "Strecke: ");
    EXPECT_EQ(lines[6], "Puls durchschn.: 100");
    EXPECT_EQ(lines[8], "Zone 1: 00:00:31");  // three gaps of 10 s and the last sample's second
    EXPECT_EQ(lines[16], "Pace: ");
}

TEST_F(RangeLapsTest, WrongRangesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The list is not const because the chart cases are added below. CORVELA_WITH_CHART is used
    // there in a plain if, so it must be defined as a value even in a build without charts.
    std::vector<Case> cases = {
        {{"show", "--from", "0:10:01"}, "--from 00:10:01 liegt nach dem Ende des Trainings (00:10:00)"},
        {{"show", "--from", "1", "--to", "601"}, "--to 00:10:01 liegt nach dem Ende des Trainings (00:10:00)"},
        {{"show", "--from", "300", "--to", "100"}, "--from 00:05:00 liegt nach --to 00:01:40"},
        {{"show", "--from", "1:75"}, "--from erwartet eine Zeit ab Trainingsbeginn als h:mm:ss oder Sekunden"},
        {{"show", "--to", "ten"}, "--to erwartet eine Zeit"},
        {{"show", "--to", "1e3"}, "--to erwartet eine Zeit"},
        {{"show", "--all", "--from", "0"}, "--from und --to gelten für ein Training, nicht mit --all"},
        {{"laps", "--every", "5"}, "--every"},
        {{"laps", "--every", "1km"}, "--every"},
        {{"laps", "--format", "xml"}, "--format nimmt text, csv oder json"},
    };
    // A build without Qt paints no chart at all.
    if (CORVELA_WITH_CHART)
        cases.insert(cases.end(), {
            {{"chart", "--from", "0:11:00", "--out", "c.png"}, "--from 00:11:00 liegt nach dem Ende des Trainings"},
            {{"chart", "--from", "2", "--to", "1", "--out", "c.png"}, "--from 00:00:02 liegt nach --to 00:00:01"},
            {{"chart", "--height", "0", "--out", "c.png"}, "--height"},
        });
    for (const Case& c : cases) {
        // The table can't know the temporary directory, so c.png stands for a path in it and is
        // replaced in a copy.
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "c.png") a = dir_.file("c.png");
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
        // Only the start of the message is compared, which lets a case give just the option's
        // name.
        EXPECT_EQ(r.err.rfind(std::string("corvela: ") + c.says, 0), 0u) << r.err;
    }
    // A refused chart must not leave a picture behind.
    EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"pulsedb.sqlite"});
}

TEST_F(RangeLapsTest, LapsPerKilometreAndPerMile) {
    const CliRun csv = run({"laps", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // A lap is 1000 m unless --every says otherwise. The sample at 200 s, already 140, belongs to
    // lap 2, so lap 1 keeps a maximum of 120. The last lap holds the remaining 500 m.
    EXPECT_EQ(csv.out,
              "lap,time_s,split_s,distance_m,hr_avg,hr_max,ascent_m,pace_s_per_km\r\n"
              "1,200,200,1000,120,120,50,200\r\n"
              "2,200,400,1000,140,140,0,200\r\n"
              "3,100,500,500,160,160,0,200\r\n");

    const CliRun text = run({"laps", "--training", "1", "--every", "1609.344"});
    ASSERT_EQ(text.status, 0) << text.err;
    // 1609.344 m at 5 m/s take 321.9 s. Lap 1 has the samples 0 to 321, and 41080 / 322 is 127.6:
    // the average is cut to 127, not rounded.
    EXPECT_EQ(text.out,
              "Runde      Zeit  Gesamtzeit   Strecke  Puls durchschn.  Puls max  Aufstieg         Pace\n"
              "    1  00:05:22    00:05:22  1609.3 m              127       140    50.0 m  3:20 min/km\n"
              "    2  00:02:58    00:08:20   890.7 m              151       160     0.0 m  3:20 min/km\n");

    const CliRun json = run({"laps", "--every", "2500", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // A track that is an exact multiple of the lap length ends with its last full lap, with no
    // empty one after it.
    EXPECT_EQ(json.out,
              "[\n{\"lap\":1,\"time_s\":500,\"split_s\":500,\"distance_m\":2500,\"hr_avg\":136,\"hr_max\":160,"
              "\"ascent_m\":50,\"pace_s_per_km\":200}\n]\n");
}

TEST_F(RangeLapsTest, NoGpsNoLaps) {
    const CliRun text = run({"laps", "--training", "2"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "Keine Runden: das Training hat keine GPS-Strecke\n");
    const CliRun csv = run({"laps", "--training", "2", "--format", "csv"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out, "lap,time_s,split_s,distance_m,hr_avg,hr_max,ascent_m,pace_s_per_km\r\n");
    // In CSV the notice goes to the error stream, so that standard output stays a valid table with
    // just its header.
    EXPECT_EQ(csv.err, "Keine Runden: das Training hat keine GPS-Strecke\n");
}

#if CORVELA_WITH_CHART
// The width and height of a PNG, from its header.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png) {
    // Reads four bytes, highest first. The cast to unsigned char keeps bytes from 0x80 from
    // turning negative, and at() throws if the output is too short for a header.
    auto at = [&](size_t i) {
        return static_cast<uint32_t>(
            static_cast<unsigned char>(png.at(i)) << 24 | static_cast<unsigned char>(png.at(i + 1)) << 16 |
            static_cast<unsigned char>(png.at(i + 2)) << 8 | static_cast<unsigned char>(png.at(i + 3)));
    };
    // The signature, the length and the type of the first chunk take 16 bytes; width and height
    // follow.
    return {at(16), at(20)};
}

TEST_F(RangeLapsTest, ChartOfAStretchAndOfAHeight) {
    const CliRun whole = run({"chart", "--out", "-"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(pngSize(whole.out), (std::pair<uint32_t, uint32_t>{1095, 192}));
    // The stretch of the whole training is the training's picture, byte for byte.
    EXPECT_EQ(run({"chart", "--from", "0", "--to", "10:00", "--out", "-"}).out, whole.out);
    const CliRun part = run({"chart", "--from", "100", "--to", "200", "--out", "-"});
    ASSERT_EQ(part.status, 0) << part.err;
    // Only a difference is checked here, not what the picture of the stretch shows.
    EXPECT_NE(part.out, whole.out);
    const CliRun high = run({"chart", "--from", "100", "--height", "400", "--width", "800", "--out", "-"});
    ASSERT_EQ(high.status, 0) << high.err;
    EXPECT_EQ(pngSize(high.out), (std::pair<uint32_t, uint32_t>{800, 400}));
}
#endif

}  // namespace
