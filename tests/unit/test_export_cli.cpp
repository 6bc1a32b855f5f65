// corvela export: whole runs on a small database, in-process under two zone
// offsets and as a separate program under two TZ settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliRun.h"
#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"
#include "export/Fit.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

// Training 1 moves 0.02 degrees (GPS ticked by the window's rule); training 2
// stays within 0.01 degrees; training 3 starts in the same second as training 2.
std::string SmallDbSql() {
    std::ostringstream sql;
    sql << kCompanionSchema;
    const int64_t t1 = UtcMs(2015, 5, 24, 8, 0, 0), t2 = UtcMs(2015, 5, 24, 12, 0, 0);
    // The third value is the duration in seconds. The fractions matter: the exports are expected
    // to show 452.7 as 452 calories and 5234.5 as a distance of 5234.
    sql << "INSERT INTO trainingevent VALUES (" << t1 << ", 1, 10, 452.7, 0, 0, 2.5, 3.1, 0, 0, 0, 5234.5, 0, 0);\n"
        << "INSERT INTO trainingevent VALUES (" << t2 << ", 1, 5, 100.0, 0, 0, 1.0, 1.0, 0, 0, 0, 300.0, 0, 0);\n"
        << "INSERT INTO trainingevent VALUES (" << t2 << ", 1, 3, 50.0, 0, 0, 1.0, 1.0, 0, 0, 0, 200.0, 0, 0);\n";
    // These samples lie 250 ms after the full second, from t1 + 250 to t1 + 4250, with pulses 90
    // to 94.
    for (int s = 0; s < 5; ++s)
        sql << "INSERT INTO fbData VALUES (" << t1 + s * 1000 + 250 << ", " << 90 + s << ", 0, 0);\n";
    // Trainings 2 and 3 share these samples. The 3 seconds of training 3 cover those at 0, 1, 2
    // and 3 s, so it has four while training 2 has all five.
    for (int s = 0; s < 5; ++s) sql << "INSERT INTO fbData VALUES (" << t2 + s * 1000 << ", " << 70 + s << ", 0, 0);\n";
    sql << "INSERT INTO fbData VALUES (" << UtcMs(2015, 5, 24, 9, 0, 0) << ", 200, 0, 0);\n";  // outside both
    // The first two points belong to training 1 and take the latitude from 51.00 to 51.02. The
    // last two belong to training 2 and differ by 0.001 degrees, too little for GPS to be ticked
    // by default.
    sql << "INSERT INTO gpstrack VALUES (" << t1 + 1000 << ", 13.40, 51.00, 35.0, 2.5, 10.0, 90.0, 5.0);\n"
        << "INSERT INTO gpstrack VALUES (" << t1 + 3000 << ", -0.02, 51.02, 0.0, 0.0, 25.0, 90.0, 5.0);\n"
        << "INSERT INTO gpstrack VALUES (" << t2 + 1000 << ", 13.40, 51.000, 100.0, 1.0, 1.0, 0.0, 5.0);\n"
        << "INSERT INTO gpstrack VALUES (" << t2 + 2000 << ", 13.40, 51.001, 101.0, 1.0, 2.0, 0.0, 5.0);\n";
    return sql.str();
}

// GoogleTest builds a new fixture object for each test, so a test may replace the database or fill
// the folder without affecting the others.
class ExportCli : public ::testing::Test {
protected:
    void SetUp() override { MakeDb(db_, SmallDbSql()); }
    // Puts the command and the database in front of the given options. The vector is taken by
    // value, so the caller's list stays as it was.
    std::vector<std::string> Export(std::vector<std::string> options) {
        options.insert(options.begin(), {"export", db_});
        return options;
    }
    // Must stay declared before db_, whose initializer already calls dir_.file.
    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");
};

}  // namespace

// The files hold UTC, so they are the same under every zone; only the names,
// taken from the local start as the tabs show it, follow the zone.
TEST_F(ExportCli, AllTrainingsInAllFormatsUnderTwoZones) {
    struct Zone {
        // Minutes east of UTC: with 120 the start at 08:00 UTC becomes 10:00, with -300 it becomes
        // 03:00.
        int minutes;
        const char* start1;
        const char* start2;
        const char* gpxFixture;
        const char* title;
    };
    for (const Zone& z :
         {Zone{120, "24-5-15 10_00_00", "24-5-15 14_00_00", "cli_training1_east.gpx", "24-5-15 10:00:00"},
          Zone{-300, "24-5-15 03_00_00", "24-5-15 07_00_00", "cli_training1_west.gpx", "24-5-15 03:00:00"}}) {
        SCOPED_TRACE(z.minutes);
        const TDateSettings dates{z.minutes, 0};
        const std::string out = dir_.file("out" + std::to_string(z.minutes));
        // The folder has to exist before the run; an export into a missing folder is an error.
        fs::create_directory(out);
        for (const std::string ext : {"tcx", "gpx", "html", "fit"}) {
            const CliRun r = RunCorvela(Export({"--format", ext, "--all", "--dir", out}), dates);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string a = out + "/Activity " + z.start1 + "." + ext;
            const std::string b = out + "/Activity " + z.start2 + "." + ext;
            const std::string c = out + "/Activity " + z.start2 + " (2)." + ext;
            // One path per training, in the order of the trainings. The third starts in the same
            // second as the second, so its name would be the same and it gets " (2)".
            EXPECT_EQ(Lines(r.out), (std::vector<std::string>{a, b, c}));
            for (const std::string& f : {a, b, c}) EXPECT_TRUE(fs::exists(f)) << f;
        }
        const std::string t1 = out + "/Activity " + z.start1;
        const std::string t2 = out + "/Activity " + z.start2;
        // The TCX file is held against a single fixture in both zones, the GPX file against one
        // for each zone.
        EXPECT_TRUE(MatchesFixture(ReadFile(t1 + ".tcx"), "cli_training1.tcx"));
        EXPECT_TRUE(MatchesFixture(ReadFile(t1 + ".gpx"), z.gpxFixture));
        // The page's title is the start in the zone's local time; the rest is the same.
        std::string page = MapPageWithoutLibrary(ReadFile(t1 + ".html"));
        const std::string title = "<title>" + std::string(z.title) + "</title>";
        // This has to stop the test: without the title, find would return npos and the replace
        // below would throw.
        ASSERT_EQ(CountOf(page, title), 1u) << page;
        // The fixture carries the title of the eastern zone, so the replacement changes nothing at
        // 120 minutes and swaps 03:00:00 for 10:00:00 at -300.
        page.replace(page.find(title), title.size(), "<title>24-5-15 10:00:00</title>");
        EXPECT_TRUE(MatchesFixture(page, "cli_training1_osm.html"));
        EXPECT_TRUE(MatchesFixture(ReadFile(t2 + ".tcx"), "cli_training2.tcx"));
        // The later training of the same second is its own, not a copy.
        EXPECT_EQ(CountOf(ReadFile(t2 + " (2).tcx"), "<Trackpoint>"), 4u);
        EXPECT_EQ(CountOf(ReadFile(t2 + ".tcx"), "<Trackpoint>"), 5u);
    }
}

TEST_F(ExportCli, TcxOptionsActAsTheWindowsControls) {
    const TDateSettings dates{60, 0};
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> present;
        // The exact number of <Position> elements, with 0 standing for an export without GPS.
        size_t positions;
    };
    // Without --gps the track decides: training 1 moves far enough and gets positions, training 2
    // does not until "on" is given. The case with --distance names no training and so takes the
    // first. Its --calories 0 must appear as 0 and not fall back to the stored 452.
    const Case cases[] = {
        {{"--training", "1", "--gps", "off"},
         {"<DistanceMeters>5234.0</DistanceMeters>", "<Calories>452</Calories>"},
         0},
        {{"--training", "2"}, {"<DistanceMeters>300.0</DistanceMeters>"}, 0},  // within 0.01 degrees
        {{"--training", "2", "--gps", "on"}, {"<LatitudeDegrees>51.001000</LatitudeDegrees>"}, 2},
        {{"--distance", "1200", "--calories", "0"},
         {"<DistanceMeters>1200.0</DistanceMeters>", "<Calories>0</Calories>"},
         3},
        // One profile point per sample from the start on, the levels stretched over them; GPS ticked.
        {{"--training", "2", "--profile", "100,200"},
         {"<LatitudeDegrees>51.000000</LatitudeDegrees>", "<AltitudeMeters>200.000000</AltitudeMeters>"},
         5},
    };
    for (const Case& c : cases) {
        // Every case writes to the same file, so each run also replaces the result of the one
        // before.
        std::vector<std::string> args = Export({"--format", "tcx", "--out", dir_.file("t.tcx")});
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = RunCorvela(args, dates);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, dir_.file("t.tcx") + "\n");
        const std::string tcx = ReadFile(dir_.file("t.tcx"));
        for (const std::string& p : c.present) EXPECT_NE(tcx.find(p), std::string::npos) << p << "\n" << tcx;
        EXPECT_EQ(CountOf(tcx, "<Position>"), c.positions) << args.back();
    }
}

// The FIT file is the writer's output for the training's tables and the options
// as the TCX export reads them.
TEST_F(ExportCli, FitTakesTheTcxOptions) {
    const TDateSettings dates{60, 0};
    struct Case {
        std::vector<std::string> options;
        // An index from 0 for Session::Select, while --training counts from 1: option "2" belongs
        // to index 1.
        int64_t training;
        // What the run should arrive at by itself when the option is absent: true for training 1,
        // false for training 2, whose track stays within 0.01 degrees.
        bool gps;
        int32_t distance, calories;
    };
    const Case cases[] = {
        {{"--training", "1"}, 0, true, 5234, 452},
        {{"--training", "1", "--gps", "off"}, 0, false, 5234, 452},
        {{"--training", "2"}, 1, false, 300, 100},
        {{"--training", "2", "--gps", "on", "--distance", "1200", "--calories", "0"}, 1, true, 1200, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Export({"--format", "fit", "--out", dir_.file("t.fit")});
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = RunCorvela(args, dates);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, dir_.file("t.fit") + "\n");

        // The expected bytes come from a second load of the same database, passed straight to the
        // writer. A difference therefore points to the way the command line selects the training
        // or reads its options.
        Session db(dates);
        db.Open(db_);
        SelectedTraining sel;
        db.Select(c.training, sel);
        std::ostringstream expected;
        WriteFIT(sel.samples, sel.track, dates.zone, expected, c.gps, c.distance, c.calories);
        // Compared inside EXPECT_TRUE, so a mismatch reports the options and does not print two
        // binary files.
        EXPECT_TRUE(ReadFile(dir_.file("t.fit")) == expected.str()) << args.back();
    }
}

TEST_F(ExportCli, ProfileReplacesTheTrackInEveryFormat) {
    const TDateSettings dates{0, 0};
    // An empty value for --profile is valid and selects the default levels.
    const CliRun r =
        RunCorvela(Export({"--format", "gpx", "--training", "2", "--profile", "", "--out", dir_.file("p.gpx")}), dates);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string gpx = ReadFile(dir_.file("p.gpx"));
    // The recorded track of training 2 lies at longitude 13.40, so five points at 13.000000 show
    // that the profile has taken its place.
    EXPECT_EQ(CountOf(gpx, "<trkpt lat=\"51.000000\" lon=\"13.000000\">"), 5u);  // one per sample
    for (const char* level : {"300", "400", "600", "700", "500"})                // the default levels, stretched
        EXPECT_EQ(CountOf(gpx, std::string("<ele>") + level + ".000000</ele>"), 1u) << level;
    // A level that is not a number counts as a wrong call, with status 2, and the message must
    // begin with the name of the option.
    const CliRun bad =
        RunCorvela(Export({"--format", "html", "--profile", "100,x", "--out", dir_.file("p.html")}), dates);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("corvela: --profile ", 0), 0u) << bad.err;
}

// The page that stands alone, with OpenStreetMap's tiles, unless the historical
// page is asked for by name.
TEST_F(ExportCli, MapPageTiles) {
    const TDateSettings dates{120, 0};  // the default page's title is the local start
    // Leaving the option out must give the same page as "osm"; "mapquest" has a fixture of its
    // own.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "cli_training1_osm.html"},
        {{"--tiles", "osm"}, "cli_training1_osm.html"},
        {{"--tiles", "mapquest"}, "cli_training1.html"},
    };
    for (const auto& [options, fixture] : cases) {
        std::vector<std::string> args = Export({"--format", "html", "--training", "1", "--out", dir_.file("m.html")});
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = RunCorvela(args, dates);
        ASSERT_EQ(r.status, 0) << r.err;
        // The check below tests options.empty() before it reads options[1], which the first case
        // does not have. The "mapquest" page is compared whole, without removing anything.
        const std::string page = ReadFile(dir_.file("m.html"));
        // The default page carries its library; the fixture holds the rest.
        EXPECT_TRUE(
            MatchesFixture(options.empty() || options[1] == "osm" ? MapPageWithoutLibrary(page) : page, fixture))
            << args.back();
    }
}

TEST_F(ExportCli, WrongCallsPrintTheUsage) {
    // Besides missing, unknown and malformed values, the list has options that exclude each other,
    // such as --all with --training or --out with --dir, and options that belong to another
    // format, such as --gps with gpx.
    const std::vector<std::vector<std::string>> calls = {
        {"export"},
        Export({}),
        Export({"--format", "kml"}),
        Export({"--format", "tcx", "--all", "--training", "1"}),
        Export({"--format", "tcx", "--all", "--out", "x.tcx"}),
        Export({"--format", "tcx", "--out", "x.tcx", "--dir", "."}),
        Export({"--format", "gpx", "--gps", "on"}),
        Export({"--format", "html", "--calories", "5"}),
        Export({"--format", "tcx", "--gps", "maybe"}),
        Export({"--format", "tcx", "--tiles", "osm"}),
        Export({"--format", "gpx", "--tiles", "mapquest"}),
        Export({"--format", "html", "--tiles", "google"}),
        Export({"--format", "tcx", "--training", "one"}),
        Export({"--format", "tcx", "--distance"}),
        Export({"--format", "tcx", "--verbose"}),
    };
    for (const auto& call : calls) {
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 2) << call.back();
        // The line break at the start of the searched text requires some output before the usage.
        EXPECT_NE(r.err.find("\nAufruf: corvela export DB"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ExportCli, FailuresReportFehlerAndWriteNothing) {
    // These calls are well formed and fail on the data: no such database, a training 4 where there
    // are three, and a folder that does not exist. Hence status 1 and not the 2 of a wrong call.
    const std::vector<std::vector<std::string>> calls = {
        {"export", dir_.file("none.sqlite"), "--format", "tcx"},
        Export({"--format", "tcx", "--training", "4"}),
        Export({"--format", "gpx", "--all", "--dir", dir_.file("missing")}),
    };
    for (const auto& call : calls) {
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A count of 1 also shows that neither "none.sqlite" nor the folder "missing" was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);  // the database
}

TEST_F(ExportCli, DatabaseWithoutTrainingsNeedsAFileName) {
    // Replaces the database made by SetUp with one that has a single sample and no training.
    MakeDb(db_, std::string(kCompanionSchema) + "INSERT INTO fbData VALUES (1432454400000, 80, 0, 0);\n");
    // With nothing to export, --all succeeds and prints no path.
    const CliRun all = RunCorvela(Export({"--format", "tcx", "--all", "--dir", dir_.path()}));
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, "");
    // The proposed file name comes from the start of a training, so without a training and without
    // --out there is no name to write to.
    EXPECT_EQ(RunCorvela(Export({"--format", "tcx"})).status, 1);
    // Without a training the window loads every sample; so does an export to a named file.
    const CliRun one = RunCorvela(Export({"--format", "tcx", "--out", dir_.file("all.tcx")}));
    ASSERT_EQ(one.status, 0) << one.err;
    // The single sample puts its value into the file three times, so this is not a count of
    // samples.
    EXPECT_EQ(CountOf(ReadFile(dir_.file("all.tcx")), "<Value>80</Value>"), 3u);
}

// The program takes its zone offset from TZ at start-up; progress stays off
// when standard error is not a terminal.
TEST_F(ExportCli, ProgramUnderTwoTimeZones) {
    const std::string exe = std::string(CORVELA_BINARY_DIR) + "/src/corvela";
    struct Zone {
        const char* tz;
        const char* name;
        const char* fixture;
    };
    // In a POSIX TZ string the sign is the reverse of the usual one: "UTC-2" is two hours east and
    // "UTC+5" five hours west. The fixtures are therefore those of the offsets 120 and -300.
    for (const Zone& z : {Zone{"UTC-2", "Activity 24-5-15 10_00_00.gpx", "cli_training1_east.gpx"},
                          Zone{"UTC+5", "Activity 24-5-15 03_00_00.gpx", "cli_training1_west.gpx"}}) {
        SCOPED_TRACE(z.tz);
        const std::string out = dir_.file(z.tz);
        fs::create_directory(out);
        const ProcessResult r =
            RunProcess({exe, "export", db_, "--format", "gpx", "--all", "--dir", out}, {std::string("TZ=") + z.tz});
        EXPECT_EQ(r.status, 0);
        // One path for each of the three trainings; only the first file is compared with a
        // fixture.
        EXPECT_EQ(Lines(r.out).size(), 3u);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(MatchesFixture(ReadFile(out + "/" + z.name), z.fixture));
    }
}

// A recording of 20 hours, one sample a second: the duration is read whole, so
// every sample is in the training and in every export, and the texts count
// hours past 24.
TEST(LongRecording, TwentyHoursKeepEverySample) {
    const TDateSettings dates{0, 0};
    TempDir dir;
    const std::string db = dir.file("long.sqlite");
    // The second training has no samples. Its 90061 seconds are 25 hours, 1 minute and 1 second,
    // so its duration passes 24 hours as well.
    const int64_t t = UtcMs(2015, 5, 24, 6, 0, 0), later = UtcMs(2015, 6, 1, 6, 0, 0);
    // The recursive query counts i from 0 to 71999 and so yields 72000 samples, one per second,
    // with pulses from 100 to 149. The extra sample with pulse 99 lies at 72001 s, one second
    // after the end.
    MakeDb(db, std::string(kCompanionSchema) + InsertTraining(t, 72000) + InsertTraining(later, 90061) +
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 71999) "
                   "INSERT INTO fbData (timestamp, correctedHr) SELECT " +
                   std::to_string(t) + " + i * 1000, 100 + i % 50 FROM n;\n" + InsertSample(t + 72001000, 99) +
                   InsertPoint(t + 71999000, 13.4, 52.5, 40, 1, 5));

    EXPECT_EQ(RunCorvela({"list", db}, dates).out,
              "1\t24-5-15 06:00:00\t25-5-15 02:00:00\t20:00:00\n"
              "2\t1-6-15 06:00:00\t2-6-15 07:01:01\t25:01:01\n");
    EXPECT_EQ(LineOf(RunCorvela({"show", db}, dates).out, "Dauer:"), "Dauer: 20:00:00");
    EXPECT_EQ(LineOf(RunCorvela({"show", db, "--training", "2"}, dates).out, "Dauer:"), "Dauer: 25:01:01");
    const std::string csv = RunCorvela({"show", db, "--all", "--format", "csv"}, dates).out;
    // The CSV gives the duration as plain seconds, and the end falls on the next day: 06:00 plus
    // 72000 s is 02:00.
    EXPECT_NE(csv.find(",2015-05-25T02:00:00+00:00,72000,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2015-06-02T07:01:01+00:00,90061,"), std::string::npos) << csv;

    // The last sample 71999 s after the start; the one a second past the end stays out.
    const std::vector<std::string> samples = Lines(RunCorvela({"samples", db}, dates).out);
    // One line more than the 72000 samples; the last sample is the final line.
    ASSERT_EQ(samples.size(), 72001u);
    // The first 28 characters are the time, the comma and the pulse. The last i is 71999, and 100
    // + 71999 % 50 is 149.
    EXPECT_EQ(samples.back().substr(0, 28), "2015-05-25T01:59:59.000Z,149");
    // With "-" as the file name the export goes to standard output, where the test reads it.
    const CliRun tcx = RunCorvela({"export", db, "--format", "tcx", "--out", "-"}, dates);
    ASSERT_EQ(tcx.status, 0) << tcx.err;
    EXPECT_EQ(CountOf(tcx.out, "<Trackpoint>"), 72000u);
    // The total is the span from the first sample to the last, one second less than the stored
    // duration of 72000.
    EXPECT_NE(tcx.out.find("<TotalTimeSeconds>71999.000000</TotalTimeSeconds>"), std::string::npos);
    // GPX has one entry per track point and not per sample, and the recording has a single point.
    EXPECT_EQ(CountOf(RunCorvela({"export", db, "--format", "gpx", "--out", "-"}, dates).out, "<trkpt "), 1u);
}
