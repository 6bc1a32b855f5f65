// corvela show --all / --format and corvela samples: whole outputs on a small
// database, the one-pass and the per-training reads alike, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ExportSupport.h"
#include "FixtureDb.h"

namespace {

// Compares the complete tables that show and samples write with expected text, on a database of
// two trainings of which the first has a short track. companionSql supplies that database through
// the fixture, and kCsv and kJson hold the same figures in two formats, so a changed column has to
// be changed in both. Two tests write their own rows with values that are no usable heart rate or
// position and follow them through samples, the figures and, in one of them, the summary and a TCX
// export. The last test covers wrong calls and an output path that leads to the database.
const int64_t kT1 = UtcMs(2015, 5, 24, 8, 15, 30);
const int64_t kT2 = UtcMs(2015, 6, 2, 17, 0, 0);

// HRMax 181: zones from 90, 108, 126, 144 and 162.
std::string companionSql() {
    std::string sql = kCompanionSchema;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"gender", "0"}, {"yearOfBirth", "1975"}, {"weight", "80"}})
        sql += InsertConfig(name, value);
    // 523.44 and the 0.1 below have no exact binary form. The tables must still give them in these
    // short digits, not with the tail of the nearest double.
    sql += InsertTraining(kT1, 2700, 523.44, 2.5, 3.25, 10234.5);
    sql += InsertTraining(kT2, 600, 0.1, 1.0, 2.0, 0.0);
    const int t1[] = {80, 90, 100, 95};
    // The mean of the four is 91.25, which show gives as 91. Each lasts a second, so zone 0 gets 1
    // s and zone 1 gets 3 s.
    for (int i = 0; i < 4; ++i) sql += InsertSample(kT1 + i * 1000, t1[i]);
    sql += InsertSample(kT2 + 10000, 120);
    sql += InsertSample(kT2 + 20000, 130);
    sql += InsertPoint(kT1 + 1000, 13.4, 52.5, 100, 2.0, 0);
    // Against the point before, this one is 20 m higher, which gives the ascent of 20. Its 5 m do
    // not reach show's distance, which stays at the 10234.5 of the training's row.
    sql += InsertPoint(kT1 + 2000, 13.41, 52.51, 120, 4.5, 5);
    return sql;
}

// tab, start and end are local time at the offset of 60 minutes, so 08:15:30 UTC reads 09:15:30.
// The second training has no points, and its speeds and altitudes are written as 0, not as empty
// cells.
const char* const kCsv =
    "number,tab,start,end,duration_s,intensity,effect,calories_kcal,distance_m,hr_min,hr_max,hr_avg,speed_min,"
    "speed_max,speed_avg,altitude_min_m,altitude_max_m,altitude_diff_m,ascent_m,descent_m,zone0_s,zone1_s,zone2_s,"
    "zone3_s,zone4_s,zone5_s,load\r\n"
    "1,24-5-15 09:15:30,2015-05-24T09:15:30+01:00,2015-05-24T10:00:30+01:00,2700,2.5,3.25,523.44,10234.5,80,100,91,"
    "2,4.5,3.25,100,120,20,20,0,1,3,0,0,0,0,0.01870719706795612\r\n"
    "2,2-6-15 18:00:00,2015-06-02T18:00:00+01:00,2015-06-02T18:10:00+01:00,600,1,2,0.1,0,120,130,125,0,0,0,0,0,0,0,"
    "0,0,0,10,1,0,0,0.15578602032787475\r\n";

// The six zone columns of the CSV become one array here; the other names are the same.
const char* const kJson =
    "[\n"
    "{\"number\":1,\"tab\":\"24-5-15 09:15:30\",\"start\":\"2015-05-24T09:15:30+01:00\",\"end\":"
    "\"2015-05-24T10:00:30+01:00\",\"duration_s\":2700,\"intensity\":2.5,\"effect\":3.25,\"calories_kcal\":523.44,"
    "\"distance_m\":10234.5,\"hr_min\":80,\"hr_max\":100,\"hr_avg\":91,\"speed_min\":2,\"speed_max\":4.5,"
    "\"speed_avg\":3.25,\"altitude_min_m\":100,\"altitude_max_m\":120,\"altitude_diff_m\":20,\"ascent_m\":20,"
    "\"descent_m\":0,\"zones_s\":[1,3,0,0,0,0],\"load\":0.01870719706795612},\n"
    "{\"number\":2,\"tab\":\"2-6-15 18:00:00\",\"start\":\"2015-06-02T18:00:00+01:00\",\"end\":"
    "\"2015-06-02T18:10:00+01:00\",\"duration_s\":600,\"intensity\":1,\"effect\":2,\"calories_kcal\":0.1,"
    "\"distance_m\":0,\"hr_min\":120,\"hr_max\":130,\"hr_avg\":125,\"speed_min\":0,\"speed_max\":0,\"speed_avg\":0,"
    "\"altitude_min_m\":0,\"altitude_max_m\":0,\"altitude_diff_m\":0,\"ascent_m\":0,\"descent_m\":0,"
    "\"zones_s\":[0,0,10,1,0,0],\"load\":0.15578602032787475}\n"
    "]\n";

class CliTables : public ::testing::Test {
protected:
    void SetUp() override { MakeDb(db_, companionSql()); }
    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    // Uses dir_ and must stay declared after it.
    std::string db_ = dir_.file("pulsedb.sqlite");
};

}  // namespace

// With an index on the samples the training index gives way to each training's own reads: the same output.
TEST_F(CliTables, EveryTrainingAsTextCsvAndJson) {
    // The pass without the index has to come first, as the index created in the second one stays
    // in the file.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        if (indexed) ExecDb(db_, "CREATE INDEX fb_time ON fbData (timestamp);");
        const CliRun csv = RunCorvela({"show", db_, "--all", "--format", "csv"}, dates_);
        EXPECT_EQ(csv.status, 0) << csv.err;
        EXPECT_EQ(csv.out, kCsv);
        EXPECT_EQ(RunCorvela({"show", db_, "--all", "--format", "json"}, dates_).out, kJson);
        const CliRun text = RunCorvela({"show", db_, "--all"}, dates_);
        // With two trainings, show without a number gives the first. The text for both is the two
        // single outputs with an empty line between them, and no empty line at the end.
        EXPECT_EQ(text.out, RunCorvela({"show", db_}, dates_).out + "\n" +
                                RunCorvela({"show", db_, "--training", "2"}, dates_).out);
        EXPECT_EQ(RunCorvela({"show", db_, "--all", "--format", "text"}, dates_).out, text.out);
    }
    // One training in a table: the header and its row.
    const std::vector<std::string> all = Lines(kCsv);
    EXPECT_EQ(Lines(RunCorvela({"show", db_, "--training", "2", "--format", "csv"}, dates_).out),
              (std::vector<std::string>{all[0], all[2]}));
}

TEST_F(CliTables, ADatabaseWithoutTrainingsGivesAnEmptyTable) {
    ExecDb(db_, "DELETE FROM trainingevent;");
    // Lines keeps the carriage return of the header, so "\n" completes the line end.
    EXPECT_EQ(RunCorvela({"show", db_, "--all", "--format", "csv"}, dates_).out, Lines(kCsv)[0] + "\n");
    EXPECT_EQ(RunCorvela({"show", db_, "--all", "--format", "json"}, dates_).out, "[]\n");
    const CliRun text = RunCorvela({"show", db_, "--all"}, dates_);
    EXPECT_EQ(text.status, 0);
    // Text has no header to print, so nothing at all is written, and the status is still 0.
    EXPECT_EQ(text.out, "");
}

TEST_F(CliTables, SamplesOfATraining) {
    // Times are UTC here, unlike in show. The samples at 31 and 32 s both get the point of 32 s.
    // The one at 30 s lies before the first point and the one at 33 s after the last, so their
    // track cells are empty.
    const char* const csv =
        "time,hr,zone,latitude,longitude,altitude_m,speed,distance_m\r\n"
        "2015-05-24T08:15:30.000Z,80,0,,,,,\r\n"
        "2015-05-24T08:15:31.000Z,90,1,52.51,13.41,120,4.5,5\r\n"
        "2015-05-24T08:15:32.000Z,100,1,52.51,13.41,120,4.5,5\r\n"
        "2015-05-24T08:15:33.000Z,95,1,,,,,\r\n";
    EXPECT_EQ(RunCorvela({"samples", db_}, dates_).out, csv);
    EXPECT_EQ(RunCorvela({"samples", db_, "--out", "-"}, dates_).out, csv);
    const CliRun json = RunCorvela({"samples", db_, "--training", "2", "--format", "json"}, dates_);
    EXPECT_EQ(json.status, 0) << json.err;
    // This training has no points, so the track's values are null, and the keys are written all
    // the same.
    EXPECT_EQ(json.out,
              "[\n{\"time\":\"2015-06-02T17:00:10.000Z\",\"hr\":120,\"zone\":2,\"latitude\":null,\"longitude\":null,"
              "\"altitude_m\":null,\"speed\":null,\"distance_m\":null},\n"
              "{\"time\":\"2015-06-02T17:00:20.000Z\",\"hr\":130,\"zone\":3,\"latitude\":null,\"longitude\":null,"
              "\"altitude_m\":null,\"speed\":null,\"distance_m\":null}\n]\n");

    const std::string file = dir_.file("samples.csv");
    // The old content shows that an existing file is replaced and not added to.
    WriteFile(file, "old");
    const CliRun written = RunCorvela({"samples", db_, "--out", file}, dates_);
    EXPECT_EQ(written.status, 0) << written.err;
    // With a file as target, standard output carries just its path.
    EXPECT_EQ(written.out, file + "\n");
    EXPECT_EQ(ReadFile(file), csv);
    // Nothing else may remain in the directory, such as a partly written file.
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"pulsedb.sqlite", "samples.csv"}));
}

// What the database holds that is no heart rate, no position or no year of
// four digits: empty cells (JSON null), and ISO 8601's expanded year.
TEST_F(CliTables, OddValuesAreEmptyCellsAndYearsPast9999AreExpanded) {
    const int64_t t = 253402300800000;  // 10000-01-01T00:00:00Z
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                      InsertConfig("yearOfBirth", "1975") + InsertConfig("weight", "80") + InsertTraining(t, 5);
    // 4294967446 is 2^32 + 150 and would read as a believable 150 if cut to 32 bits; 2^40 would
    // become 0. Only the third value is a heart rate, and -5 covers the negative side.
    const int64_t hr[] = {4294967446, 1099511627776, 150, -5};
    for (int i = 0; i < 4; ++i) sql += InsertSample(t + i * 1000, hr[i]);
    // The merge gives a sample the point after it.
    sql += InsertPoint(t, 13.3, 52.3, 90, 1);
    // Written as plain SQL, since one point needs a NULL latitude and the other a text as
    // longitude. The odd column name is the one in the table.
    sql += "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance) VALUES (" +
           std::to_string(t + 1000) + ", 13.4, NULL, 100, 2, 5), (" + std::to_string(t + 2000) +
           ", 'x', 52.5, 110, 3, 7);\n";
    sql += InsertPoint(t + 3000, 13.5, 52.6, 120, 4, 9);
    MakeDb(db_, sql);

    const CliRun samples = RunCorvela({"samples", db_}, dates_);
    ASSERT_EQ(samples.status, 0) << samples.err;
    // The first two samples get the points with a broken coordinate. Both position cells are then
    // empty, even though one of the two was stored as a number, while altitude, speed and distance
    // remain. The last sample has no point after it and takes the one at its own time.
    EXPECT_EQ(samples.out,
              "time,hr,zone,latitude,longitude,altitude_m,speed,distance_m\r\n"
              "+10000-01-01T00:00:00.000Z,,,,,100,2,5\r\n"
              "+10000-01-01T00:00:01.000Z,,,,,110,3,7\r\n"
              "+10000-01-01T00:00:02.000Z,150,4,52.6,13.5,120,4,9\r\n"
              "+10000-01-01T00:00:03.000Z,,,52.6,13.5,120,4,9\r\n");
    const std::vector<std::string> json = Lines(RunCorvela({"samples", db_, "--format", "json"}, dates_).out);
    // A line each for the brackets and one for each of the four samples; json[1] is the first
    // sample.
    ASSERT_EQ(json.size(), 6u);
    EXPECT_EQ(json[1],
              "{\"time\":\"+10000-01-01T00:00:00.000Z\",\"hr\":null,\"zone\":null,\"latitude\":null,"
              "\"longitude\":null,\"altitude_m\":100,\"speed\":2,\"distance_m\":5},");

    // The figures and the zone times know only the one heart rate.
    const CliRun show = RunCorvela({"show", db_, "--format", "json"}, dates_);
    ASSERT_EQ(show.status, 0) << show.err;
    for (const char* part : {"\"start\":\"+10000-01-01T01:00:00+01:00\",\"end\":\"+10000-01-01T01:00:05+01:00\"",
                             "\"hr_min\":150,\"hr_max\":150,\"hr_avg\":150", "\"zones_s\":[0,0,0,0,1,0]"})
        EXPECT_NE(show.out.find(part), std::string::npos) << part << "\n" << show.out;
    const std::string text = RunCorvela({"show", db_}, dates_).out;
    EXPECT_EQ(LineOf(text, "Puls min:"), "Puls min: 150");
    EXPECT_EQ(LineOf(text, "Puls durchschn.:"), "Puls durchschn.: 150");
}

// A sample's time to the millisecond as stored; a heart rate stored as NULL
// or text is none, in the table, the figures, the zone times and the files.
TEST_F(CliTables, SamplesKeepTheirMillisecondsAndStoredNonNumbersAreNoHeartRate) {
    const int64_t t = 1428068726000;  // 2015-04-03T13:45:26Z
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                      InsertConfig("yearOfBirth", "1975") + InsertTraining(t, 5);
    // The times fall between full seconds, and the second and third sample hold NULL and a text,
    // so the rows are written as plain SQL.
    sql += "INSERT INTO fbData (timestamp, correctedHr) VALUES (" + std::to_string(t + 145) + ", 100), (" +
           std::to_string(t + 1145) + ", NULL), (" + std::to_string(t + 2000) + ", 'abc'), (" +
           std::to_string(t + 2999) + ", 120);\n";
    MakeDb(db_, sql);

    const CliRun csv = RunCorvela({"samples", db_}, dates_);
    ASSERT_EQ(csv.status, 0) << csv.err;
    // A sample without a heart rate keeps its row and its time; just the rate and the zone are
    // empty.
    EXPECT_EQ(csv.out,
              "time,hr,zone,latitude,longitude,altitude_m,speed,distance_m\r\n"
              "2015-04-03T13:45:26.145Z,100,1,,,,,\r\n"
              "2015-04-03T13:45:27.145Z,,,,,,,\r\n"
              "2015-04-03T13:45:28.000Z,,,,,,,\r\n"
              "2015-04-03T13:45:28.999Z,120,2,,,,,\r\n");
    const std::vector<std::string> json = Lines(RunCorvela({"samples", db_, "--format", "json"}, dates_).out);
    ASSERT_EQ(json.size(), 6u);
    EXPECT_EQ(json[1],
              "{\"time\":\"2015-04-03T13:45:26.145Z\",\"hr\":100,\"zone\":1,\"latitude\":null,"
              "\"longitude\":null,\"altitude_m\":null,\"speed\":null,\"distance_m\":null},");
    EXPECT_EQ(json[2],
              "{\"time\":\"2015-04-03T13:45:27.145Z\",\"hr\":null,\"zone\":null,\"latitude\":null,"
              "\"longitude\":null,\"altitude_m\":null,\"speed\":null,\"distance_m\":null},");

    // 100 from 26.145 s to 28.999 s, 120 for the last second.
    const CliRun show = RunCorvela({"show", db_, "--format", "json"}, dates_);
    ASSERT_EQ(show.status, 0) << show.err;
    for (const char* part : {"\"hr_min\":100,\"hr_max\":120,\"hr_avg\":110", "\"zones_s\":[0,3,1,0,0,0]"})
        EXPECT_NE(show.out.find(part), std::string::npos) << part << "\n" << show.out;
    // summary must come to the same zone times as show.
    EXPECT_EQ(RunCorvela({"summary", db_, "--format", "csv"}, dates_).out,
              "period,first_day,last_day,trainings,duration_s,distance_m,calories_kcal,zone0_s,zone1_s,zone2_s,"
              "zone3_s,zone4_s,zone5_s,load\r\n"
              "2015-04,2015-04-01,2015-04-30,1,5,0,0,0,3,1,0,0,0,0.030451062147172525\r\n");
    const CliRun tcx = RunCorvela({"export", db_, "--format", "tcx", "--out", "-"}, dates_);
    ASSERT_EQ(tcx.status, 0) << tcx.err;
    EXPECT_EQ(exporttest::CountOf(tcx.out, "<Value>"), 4u) << tcx.out;  // the lap's two and the samples' two
    // A missing rate written as 0 would look like a measured value in the exported file.
    EXPECT_EQ(exporttest::CountOf(tcx.out, "<Value>0</Value>"), 0u);
}

TEST_F(CliTables, WrongCallsAndTheDatabaseAsTarget) {
    // In turn: an unknown format, --all together with a single training, a format that samples
    // lacks, an option that it does not take, and no database.
    const std::vector<std::vector<std::string>> usage = {
        {"show", db_, "--format", "xml"},
        {"show", db_, "--all", "--training", "1"},
        {"samples", db_, "--format", "text"},
        {"samples", db_, "--all"},
        {"samples"},
    };
    for (const auto& call : usage) {
        const CliRun r = RunCorvela(call, dates_);
        EXPECT_EQ(r.status, 2) << call.back();
        EXPECT_EQ(r.out, "");
    }
    const std::string digest = FileDigest(db_);
    const std::string link = dir_.file("link.csv");
    // The link has another name than the database but leads to the same file, so comparing the two
    // paths as text would not notice it.
    ASSERT_EQ(::symlink(db_.c_str(), link.c_str()), 0);
    for (const std::string& target : {db_, link}) {
        const CliRun r = RunCorvela({"samples", db_, "--out", target}, dates_);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
    }
    // Checked after both attempts: a refusal that came after opening the target for writing would
    // already have changed the file.
    EXPECT_EQ(FileDigest(db_), digest);
    // The database has two trainings. A number past the last is a failure at run time with status
    // 1, not a wrong call with 2.
    const CliRun beyond = RunCorvela({"samples", db_, "--training", "3"}, dates_);
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.out, "");
}
