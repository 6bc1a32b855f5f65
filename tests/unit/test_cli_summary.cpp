// corvela summary: whole outputs on a small database, the period of a start
// in the zone offset of the run, failed output, and agreement with show.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"

namespace {

// Checks how summary groups trainings into weeks, months and years and adds up their figures. The
// fixture writes a database of three trainings, and its expected tables are spelled out as
// constants that several tests share; other tests replace that database with trainings placed
// close to period limits. Most calls hand over the zone offset through TDateSettings, while one
// test starts the built program to see it take the offset from the environment. The last test
// works on a generated sample database and computes the expected sums itself from the output of
// show.
const int64_t kT1 = UtcMs(2015, 5, 24, 8, 15, 30);  // a Sunday
const int64_t kT2 = UtcMs(2015, 6, 2, 17, 0, 0);
// The offset decides the period: 60 minutes leave the start on 31 May, in 2015-W22, while 120
// would move it to 00:30 on 1 June, in W23.
const int64_t kT3 = UtcMs(2015, 5, 31, 22, 30, 0);  // 23:30 local, Sunday, runs into June

// HRMax 181: zones from 90, 108, 126, 144 and 162.
std::string companionSql() {
    std::string sql = kCompanionSchema;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"gender", "0"}, {"yearOfBirth", "1975"}, {"weight", "80"}})
        sql += InsertConfig(name, value);
    // The fractions .5, .25 and .125 are exact in binary, so the sums in the tables are exact too:
    // 10234.5 + 20000.25 is 30234.75.
    sql += InsertTraining(kT1, 30000, 523.5, 2.5, 3.25, 10234.5);
    sql += InsertTraining(kT2, 600, 0.5, 1.0, 2.0, 0.0);
    // 65535 s are 18:12:15, so this training ends on 1 June. Its whole duration still counts in
    // May, where it starts.
    sql += InsertTraining(kT3, 65535, 812.125, 3.0, 4.0, 20000.25);
    const int t1[] = {80, 90, 100, 95};
    // A sample lasts until the next one and the last counts for one second. 80 gives a second in
    // zone 0; 90, 100 and 95 give three in zone 1.
    for (int i = 0; i < 4; ++i) sql += InsertSample(kT1 + i * 1000, t1[i]);
    // The first sample comes 10 s after the start, and that time falls in no zone: the zones of
    // this training add up to 11 s, not to its 600 s.
    sql += InsertSample(kT2 + 10000, 120);
    sql += InsertSample(kT2 + 20000, 130);
    sql += InsertSample(kT3, 150);
    sql += InsertSample(kT3 + 5000, 170);
    // The point has distance 0 while the tables show 10234.5 m, so summary's distance is that of
    // the training's row, not of the track.
    sql += InsertPoint(kT1 + 1000, 13.4, 52.5, 100, 2.0, 0);
    return sql;
}

class CliSummary : public ::testing::Test {
protected:
    // A test that needs other trainings calls MakeDb again on the same path; its expected lists
    // then hold none of the three written here.
    void SetUp() override { MakeDb(db_, companionSql()); }
    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    std::string db_ = dir_.file("pulsedb.sqlite");
};

// The loads with max 181 and rest 60, worked out by hand (male, k 1.92):
// kT1 1 s each at 80, 90, 100, 95: 0.01870719706795612; kT2 10 s at 120 and
// 1 s at 130: 0.15578602032787478; kT3 5 s at 150 and 1 s at 170:
// 0.22100092226045942. The tables write the program's sums, which differ
// from these in the last of 17 digits.
const char* const kMonthText =
    "Zeitraum  Trainings     Dauer  Strecke km    Kcal    Zone 0    Zone 1    Zone 2    Zone 3    Zone 4    Zone 5"
    "  Belastung\n"
    "2015-05           2  26:32:15        30.2  1335.6  00:00:01  00:00:03  00:00:00  00:00:00  00:00:05  00:00:01"
    "        0.2\n"
    "2015-06           1  00:10:00         0.0     0.5  00:00:00  00:00:00  00:00:10  00:00:01  00:00:00  00:00:00"
    "        0.2\n";

// The sums are made before rounding: 96135 s are 26:42:15, and 1336.125 kcal are written as
// 1336.1.
const char* const kYearText =
    "Zeitraum  Trainings     Dauer  Strecke km    Kcal    Zone 0    Zone 1    Zone 2    Zone 3    Zone 4    Zone 5"
    "  Belastung\n"
    "2015              3  26:42:15        30.2  1336.1  00:00:01  00:00:03  00:00:10  00:00:01  00:00:05  00:00:01"
    "        0.4\n";

// CSV gives plain seconds and metres where the text has h:mm:ss and kilometres, and its lines end
// in CR LF. The 95535 s of May are 30000 + 65535.
const char* const kMonthCsv =
    "period,first_day,last_day,trainings,duration_s,distance_m,calories_kcal,zone0_s,zone1_s,zone2_s,zone3_s,"
    "zone4_s,zone5_s,load\r\n"
    "2015-05,2015-05-01,2015-05-31,2,95535,30234.75,1335.625,1,3,0,0,5,1,0.23970811932841557\r\n"
    "2015-06,2015-06-01,2015-06-30,1,600,0,0.5,0,0,10,1,0,0,0.15578602032787475\r\n";

// Weeks run from Monday to Sunday. The first two trainings in time start on the Sundays that close
// W21 and W22, so each of the three gets a week of its own.
const char* const kWeekJson =
    "[\n"
    "{\"period\":\"2015-W21\",\"first_day\":\"2015-05-18\",\"last_day\":\"2015-05-24\",\"trainings\":1,"
    "\"duration_s\":30000,\"distance_m\":10234.5,\"calories_kcal\":523.5,\"zones_s\":[1,3,0,0,0,0],"
    "\"load\":0.01870719706795612},\n"
    "{\"period\":\"2015-W22\",\"first_day\":\"2015-05-25\",\"last_day\":\"2015-05-31\",\"trainings\":1,"
    "\"duration_s\":65535,\"distance_m\":20000.25,\"calories_kcal\":812.125,\"zones_s\":[0,0,0,0,5,1],"
    "\"load\":0.22100092226045945},\n"
    "{\"period\":\"2015-W23\",\"first_day\":\"2015-06-01\",\"last_day\":\"2015-06-07\",\"trainings\":1,"
    "\"duration_s\":600,\"distance_m\":0,\"calories_kcal\":0.5,\"zones_s\":[0,0,10,1,0,0],"
    "\"load\":0.15578602032787475}\n"
    "]\n";

// A stream whose every write fails, as on a full disk.
class FullBuf : public std::streambuf {
protected:
    // The stream has no buffer, so a single character ends up here; end of file reports that it
    // was not taken.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Strings come through this call, and 0 characters written sets the stream's error state. Both
    // overrides are needed to make any way of writing fail.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

}  // namespace

TEST_F(CliSummary, TextCsvAndJson) {
    // Without options the result is the monthly text table, the same as with both options given.
    const struct {
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {{}, kMonthText},
        {{"--by", "month", "--format", "text"}, kMonthText},
        {{"--by", "year"}, kYearText},
        {{"--format", "csv"}, kMonthCsv},
        {{"--by", "week", "--format", "json"}, kWeekJson},
        // The names in any letter case.
        {{"--by", "Month", "--format", "TEXT"}, kMonthText},
        {{"--by", "YEAR"}, kYearText},
        {{"--format", "Csv"}, kMonthCsv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> call = {"summary", db_};
        call.insert(call.end(), c.options.begin(), c.options.end());
        const CliRun r = RunCorvela(call, dates_);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(CliSummary, ADatabaseWithoutTrainings) {
    // The samples and the point stay in the database; without a training they make no period.
    ExecDb(db_, "DELETE FROM trainingevent;");
    // The header alone, each column as wide as its title.
    EXPECT_EQ(RunCorvela({"summary", db_}, dates_).out,
              "Zeitraum  Trainings  Dauer  Strecke km  Kcal  Zone 0  Zone 1  Zone 2  Zone 3  Zone 4  Zone 5  Belastung\n");
    // Lines splits at the line feed and leaves the carriage return on the header, so adding "\n"
    // restores the full line end.
    EXPECT_EQ(RunCorvela({"summary", db_, "--format", "csv"}, dates_).out, Lines(kMonthCsv)[0] + "\n");
    const CliRun json = RunCorvela({"summary", db_, "--by", "week", "--format", "json"}, dates_);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
}

// One zone offset for every date of the run: a summer date seen in winter time
// keeps the winter offset, and the night of a change counts by that offset.
TEST_F(CliSummary, PeriodsFollowTheOneZoneOffsetOfTheRun) {
    std::string sql = kCompanionSchema;
    // At 22:30 UTC on 29 March, a Sunday, 60 minutes give 23:30 the same day and W13, 120 give
    // 00:30 on Monday and W14. The second start crosses from March into April in the same way, and
    // the last one is in November with either offset.
    for (const int64_t ms : {UtcMs(2015, 3, 29, 22, 30), UtcMs(2015, 3, 31, 22, 30), UtcMs(2015, 10, 25, 22, 30),
                             UtcMs(2015, 10, 31, 23, 30)})
        sql += InsertTraining(ms, 600);
    MakeDb(db_, sql);
    // Offsets are in minutes east of UTC. With -600 the four starts move back ten hours to around
    // noon, which keeps two in March and two in October.
    const struct {
        int offset;
        const char* by;
        std::vector<std::string> periods;  // label and trainings
    } cases[] = {
        {60, "month", {"2015-03,2", "2015-10,1", "2015-11,1"}},
        {120, "month", {"2015-03,1", "2015-04,1", "2015-10,1", "2015-11,1"}},
        {60, "week", {"2015-W13,1", "2015-W14,1", "2015-W43,1", "2015-W44,1"}},
        {120, "week", {"2015-W14,2", "2015-W44,2"}},
        {0, "week", {"2015-W13,1", "2015-W14,1", "2015-W43,1", "2015-W44,1"}},
        {-600, "month", {"2015-03,2", "2015-10,2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.by);
        const CliRun r = RunCorvela({"summary", db_, "--by", c.by, "--format", "csv"}, {c.offset, dates_.year});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> periods;
        for (const std::string& line : Lines(r.out)) {
            const QStringList cells = QString::fromStdString(line).split(',');
            // Cell 0 is the label and cell 3 the number of trainings. The header goes through the
            // same cut and comes out as "period,trainings".
            periods.push_back((cells[0] + "," + cells[3]).toStdString());
        }
        // Stops the test before front() and begin() + 1 are used on an empty list.
        ASSERT_FALSE(periods.empty());
        EXPECT_EQ(periods.front(), "period,trainings");
        EXPECT_EQ(std::vector<std::string>(periods.begin() + 1, periods.end()), c.periods);
    }
}

// Years outside 1 to 9999 as show writes them, in ISO 8601's numbering: year 0
// (1 BC) exists, -1 is 2 BC, and a year past 9999 carries its "+". A training
// counts in the year that show gives its start.
TEST_F(CliSummary, YearsOutside1To9999AsShowWritesThem) {
    std::string sql = kCompanionSchema;
    // The second start is earlier than the first, on purpose for the order: show lists them as
    // inserted, summary by time. Sorting the labels as text would also fail, as "+" comes before
    // "-" and the digits.
    for (const int64_t ms : {
             -62161992000000LL,  // 0000-03-01 12:00 UTC
             -62167222800000LL,  // -0001-12-31 23:00
             253402297200000LL,  // 9999-12-31 23:00
             253402300800000LL,  // +10000-01-01 00:00
         })
        sql += InsertTraining(ms, 600);
    MakeDb(db_, sql);
    const TDateSettings utc{0, 2015};
    const CliRun show = RunCorvela({"show", db_, "--all", "--format", "csv"}, utc);
    ASSERT_EQ(show.status, 0) << show.err;
    std::vector<std::string> starts;
    for (const std::string& line : Lines(show.out))
        starts.push_back(QString::fromStdString(line).section(',', 2, 2).toStdString());
    EXPECT_EQ(starts, (std::vector<std::string>{"start", "0000-03-01T12:00:00+00:00", "-0001-12-31T23:00:00+00:00",
                                                "9999-12-31T23:00:00+00:00", "+10000-01-01T00:00:00+00:00"}));

    // The last week of 9999 runs into +10000 and takes both starts around that New Year, so its
    // row counts 2 and its last day has the longer year.
    const struct {
        const char* by;
        std::vector<std::string> periods;  // label, first and last day, trainings
    } cases[] = {
        {"year",
         {"-0001,-0001-01-01,-0001-12-31,1", "0000,0000-01-01,0000-12-31,1", "9999,9999-01-01,9999-12-31,1",
          "+10000,+10000-01-01,+10000-12-31,1"}},
        {"month",
         {"-0001-12,-0001-12-01,-0001-12-31,1", "0000-03,0000-03-01,0000-03-31,1", "9999-12,9999-12-01,9999-12-31,1",
          "+10000-01,+10000-01-01,+10000-01-31,1"}},
        {"week",
         {"-0001-W52,-0001-12-27,0000-01-02,1", "0000-W09,0000-02-28,0000-03-05,1",
          "9999-W52,9999-12-27,+10000-01-02,2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        const CliRun r = RunCorvela({"summary", db_, "--by", c.by, "--format", "csv"}, utc);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> periods;
        for (const std::string& line : Lines(r.out))
            periods.push_back(QString::fromStdString(line).section(',', 0, 3).toStdString());
        ASSERT_FALSE(periods.empty());
        EXPECT_EQ(periods.front(), "period,first_day,last_day,trainings");
        EXPECT_EQ(std::vector<std::string>(periods.begin() + 1, periods.end()), c.periods);
    }
    // The aligned table writes the same labels.
    const CliRun text = RunCorvela({"summary", db_, "--by", "year"}, utc);
    std::vector<std::string> labels;
    // Cuts at the first blank, which leaves the period's label and, from the header, its title.
    for (const std::string& line : Lines(text.out)) labels.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(labels, (std::vector<std::string>{"Zeitraum", "-0001", "0000", "9999", "+10000"}));
}

// The program takes the computer's zone: midnight of New Year in
// Berlin, winter or summer time, is still the old year in UTC.
TEST_F(CliSummary, TheProgramCountsInTheComputersZone) {
    MakeDb(db_, std::string(kCompanionSchema) + InsertTraining(UtcMs(2015, 12, 31, 23, 30), 600));
    // The real program is started because the calls inside the test are given their offset and
    // would never look at TZ.
    const std::string binary = CORVELA_BINARY_DIR "/src/corvela";
    // 23:30 UTC is 00:30 on 1 January in Berlin, so the same training moves to another month and
    // year. The database has no samples, hence the zeros for zones and load.
    const struct {
        const char* tz;
        const char* line;
    } cases[] = {
        {"TZ=Europe/Berlin", "2016-01,2016-01-01,2016-01-31,1,600,0,0,0,0,0,0,0,0,0\r"},
        {"TZ=UTC", "2015-12,2015-12-01,2015-12-31,1,600,0,0,0,0,0,0,0,0,0\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const ProcessResult r = RunProcess({binary, "summary", db_, "--format", "csv"}, {c.tz});
        EXPECT_EQ(r.status, 0) << r.err;
        // The expected rows end in a carriage return for the same reason as the header taken from
        // kMonthCsv: Lines leaves it in place.
        EXPECT_EQ(Lines(r.out), (std::vector<std::string>{Lines(kMonthCsv)[0], c.line}));
    }
}

TEST_F(CliSummary, WrongCallsFailedOutputAndAMissingFile) {
    // In turn: no database, an unknown period, an unknown format, an option that summary does not
    // take, and an option without its value.
    const std::vector<std::vector<std::string>> usage = {
        {"summary"},
        {"summary", db_, "--by", "day"},
        {"summary", db_, "--format", "xml"},
        {"summary", db_, "--training", "1"},
        {"summary", db_, "--by"},
    };
    for (const auto& call : usage) {
        SCOPED_TRACE(testing::PrintToString(call));
        const CliRun r = RunCorvela(call, dates_);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("\nAufruf: corvela summary DB"), std::string::npos) << r.err;
    }
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        // The buffer is declared before the stream that points to it and so outlives it.
        FullBuf full;
        std::ostream out(&full);
        std::ostringstream err;
        // RunCli is called directly because it takes the output stream as an argument. A failed
        // write gives status 1, unlike the 2 of a wrong call.
        EXPECT_EQ(RunCli({"summary", db_, "--format", format}, out, err, dates_), 1);
        EXPECT_EQ(err.str(), "Fehler: Die Tabelle kann nicht geschrieben werden\n");
    }
    const CliRun missing = RunCorvela({"summary", dir_.file("missing.sqlite")}, dates_);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Fehler: ", 0), 0u) << missing.err;
    EXPECT_EQ(missing.out, "");
}

// Each period's totals are the sums of show's figures for the trainings that
// start in it, the period worked out here from show's local start. The sample
// database with a few trainings in most months.
TEST(CliSummarySample, TotalsAreTheSumsOfShowsFigures) {
    const TDateSettings dates{120, 0};
    const TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    // The command goes through a shell. The single quotes keep paths with blanks whole, but a path
    // that itself has a single quote would break it.
    const std::string cmd =
        "'" CORVELA_BINARY_DIR "/tools/make_sample_db' --out '" + db + "' --trainings 40 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "build the make_sample_db target";
    const CliRun show = RunCorvela({"show", db, "--all", "--format", "json"}, dates);
    ASSERT_EQ(show.status, 0) << show.err;
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(show.out)).array();
    // With too few rows the comparison of sums would prove little or pass on nothing.
    ASSERT_GE(rows.size(), 10);

    struct Sum {
        int64_t trainings = 0, seconds = 0;
        double distance = 0, calories = 0, load = 0;
        // The braces set the six counters to zero, which the += below relies on when the map
        // creates a new entry.
        std::array<int64_t, 6> zones{};
    };
    for (const char* by : {"week", "month", "year"}) {
        SCOPED_TRACE(by);
        // The map is walked in the order of its keys. With four-digit years and padded months and
        // weeks, text order is also order in time, the order in which summary lists its periods.
        std::map<QString, Sum> expected;
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            const QString start = row["start"].toString();
            const QDate day = QDate::fromString(start.left(10), Qt::ISODate);
            int isoYear = 0;
            // The ISO week can belong to another year than the date: 1 January 2016 is in week 53
            // of 2015. The label must therefore use isoYear and not the year of the start.
            const int week = day.weekNumber(&isoYear);
            // by is a char pointer, so comparing it with a bare literal would compare addresses;
            // std::string makes it a comparison of the text. For months and years the label is the
            // start of the date, as 2015-05 or 2015.
            const QString label = by == std::string("week")
                                      ? QString("%1-W%2").arg(isoYear).arg(week, 2, 10, QLatin1Char('0'))
                                      : start.left(by == std::string("month") ? 7 : 4);
            Sum& s = expected[label];
            ++s.trainings;
            s.seconds += row["duration_s"].toInteger();
            s.distance += row["distance_m"].toDouble();
            s.calories += row["calories_kcal"].toDouble();
            s.load += row["load"].toDouble();
            for (size_t z = 0; z < 6; ++z)
                s.zones[z] += row["zones_s"].toArray()[static_cast<qsizetype>(z)].toInteger();
        }
        const CliRun summary = RunCorvela({"summary", db, "--by", by, "--format", "json"}, dates);
        ASSERT_EQ(summary.status, 0) << summary.err;
        const QJsonArray periods = QJsonDocument::fromJson(QByteArray::fromStdString(summary.out)).array();
        // Equal sizes are required before the loop, as e moves on with each row and would
        // otherwise run past the end of the map.
        ASSERT_EQ(static_cast<size_t>(periods.size()), expected.size());
        auto e = expected.begin();
        for (const QJsonValue& v : periods) {
            const QJsonObject p = v.toObject();
            SCOPED_TRACE(p["period"].toString().toStdString());
            EXPECT_EQ(p["period"].toString(), e->first);
            EXPECT_EQ(p["trainings"].toInteger(), e->second.trainings);
            EXPECT_EQ(p["duration_s"].toInteger(), e->second.seconds);
            // Sums of doubles depend on the order of adding, so a difference in the last digits is
            // allowed.
            EXPECT_DOUBLE_EQ(p["distance_m"].toDouble(), e->second.distance);
            EXPECT_DOUBLE_EQ(p["calories_kcal"].toDouble(), e->second.calories);
            // show's load from each training's own samples, summary's from the index pass.
            EXPECT_GT(p["load"].toDouble(), 0.0);
            // The tolerance is wider than for distance and calories because the two loads come
            // from different ways of reading the samples.
            EXPECT_NEAR(p["load"].toDouble(), e->second.load, 1e-9);
            for (size_t z = 0; z < 6; ++z)
                EXPECT_EQ(p["zones_s"].toArray()[static_cast<qsizetype>(z)].toInteger(), e->second.zones[z]) << z;
            ++e;
        }
    }
}
