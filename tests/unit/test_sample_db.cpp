// The sample-database generator: determinism, the promised cases, and its command line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FixtureDb.h"

namespace fs = std::filesystem;

namespace {

// CORVELA_BINARY_DIR must be a string literal, because it is joined to the path by literal
// concatenation. The tests start the built tool as a separate process and judge it by its exit
// code and the files it leaves.
const std::string kTool = CORVELA_BINARY_DIR "/tools/make_sample_db";

// The arguments go through the shell as raw text, so callers must put paths in single quotes
// themselves. The tool's output is discarded. A result of -1 means that the shell did not exit
// normally; a tool that was not built gives the shell's 127, which matches none of the codes
// expected here.
int RunTool(const std::string& args) {
    const std::string cmd = "'" + kTool + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Read-only view of a generated file; every value comes back as a double
// (epoch milliseconds stay exact below 2^53).
class Db {
public:
    // Opening read-only makes a missing file an error instead of creating an empty database, and
    // keeps the checks from changing the file.
    explicit Db(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~Db() { sqlite3_close(h_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // SQLite converts each column to a double, so NULL arrives as 0: an aggregate over no rows
    // cannot be told from a real zero unless the query also returns count(*).
    std::vector<std::vector<double>> rows(const std::string& sql) const {
        std::vector<std::vector<double>> out;
        step(sql, [&](sqlite3_stmt* st) {
            std::vector<double> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) row.push_back(sqlite3_column_double(st, c));
            out.push_back(std::move(row));
        });
        return out;
    }
    // Returns one column of every row, with NULL as an empty string. The text is copied inside the
    // callback because SQLite's pointer is valid only until the next step.
    std::vector<std::string> texts(const std::string& sql, int col = 0) const {
        std::vector<std::string> out;
        step(sql, [&](sqlite3_stmt* st) {
            const auto* t = sqlite3_column_text(st, col);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        });
        return out;
    }
    // A query without rows throws std::out_of_range through at() instead of passing as zero.
    double scalar(const std::string& sql) const { return rows(sql).at(0).at(0); }

private:
    // Runs the first statement in sql and calls onRow for each row. The statement is finalized
    // before the result code is checked, so a query that fails midway releases it too and then
    // throws, rather than returning a short result as if it were complete.
    template <class F>
    void step(const std::string& sql, F onRow) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h_));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h_));
    }
    sqlite3* h_ = nullptr;
};

// A training and the window the readers load for it: whole begin second to end second.
struct Training {
    // The order of these fields must match the SELECT in Trainings(), which fills them by
    // position.
    double startMs, seconds, maxHr, avgHr, distance;
    // Integer division drops the milliseconds: a start of 1420070400400 gives 1420070400000. With
    // 1200 seconds, toMs() is then 1420071600000, counted from the rounded start and not from the
    // real one.
    long long fromMs() const { return static_cast<long long>(startMs) / 1000 * 1000; }
    long long toMs() const { return fromMs() + static_cast<long long>(seconds) * 1000; }
    // Both ends are inclusive. The text begins with a space so that it can follow a table name
    // directly, and further clauses such as ORDER BY can be appended.
    std::string window() const {
        return " WHERE timestamp >= " + std::to_string(fromMs()) + " AND timestamp <= " + std::to_string(toMs());
    }
};

// There is no ORDER BY, so the trainings come in the order the table yields them; the test of
// separate trainings relies on this to check that they are stored in time order.
std::vector<Training> Trainings(const Db& db) {
    std::vector<Training> out;
    for (const auto& r : db.rows("SELECT timestamp, trainingTime, maxHR, avgHR, distance FROM trainingevent"))
        out.push_back({r[0], r[1], r[2], r[3], r[4]});
    return out;
}

// One database is generated for the whole suite and shared by its tests. They open it read-only,
// so their order does not matter.
class SampleDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder must exist before path() is called, since path() dereferences dir_.
        dir_ = new TempDir;
        ASSERT_EQ(RunTool("--out '" + path() + "' --seed 11"), 0) << "build the make_sample_db target";
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string path() { return dir_->file("pulsedb.sqlite"); }
    static TempDir* dir_;
};
TempDir* SampleDb::dir_ = nullptr;

TEST(SampleDbTool, SameSeedGivesIdenticalBytesAndOtherSeedDiffers) {
    TempDir dir;
    ASSERT_EQ(RunTool("--out '" + dir.file("a.sqlite") + "' --seed 5"), 0);
    ASSERT_EQ(RunTool("--out '" + dir.file("b.sqlite") + "' --seed 5"), 0);
    ASSERT_EQ(RunTool("--out '" + dir.file("c.sqlite") + "' --seed 6"), 0);
    const std::string a = ReadFile(dir.file("a.sqlite"));
    // The size check keeps two empty or nearly empty files from passing as identical. The
    // comparisons below use plain == so that a failure does not print whole databases.
    EXPECT_GT(a.size(), 100000u);
    EXPECT_TRUE(a == ReadFile(dir.file("b.sqlite")));
    EXPECT_FALSE(a == ReadFile(dir.file("c.sqlite")));
}

TEST(SampleDbTool, BadArgumentsExitWithUsageAndWriteNothing) {
    TempDir dir;
    const std::string out = "--out '" + dir.file("x.sqlite") + "'";
    // The first three cases name no output file. The other six give a valid one and a single bad
    // option each, so a file that appears would show that the tool wrote before it had checked its
    // arguments.
    const std::string cases[] = {
        "",
        "--seed 3",
        "--out",
        out + " --preset huge",
        out + " --seed abc",
        out + " --seed -1",
        out + " --trainings -1",
        out + " --trainings 12x",
        out + " --verbose",
    };
    for (const auto& args : cases) {
        EXPECT_EQ(RunTool(args), 2) << args;
        EXPECT_FALSE(fs::exists(dir.file("x.sqlite"))) << args;
    }
}

TEST(SampleDbTool, ReplacesAnExistingFileAndDropsItsStaleJournals) {
    TempDir dir;
    const std::string out = dir.file("pulsedb.sqlite");
    WriteFile(out, "not a database");
    WriteFile(out + "-wal", "stale write-ahead log");
    WriteFile(out + "-journal", "stale journal");
    ASSERT_EQ(RunTool("--out '" + out + "' --trainings 2"), 0);
    EXPECT_FALSE(fs::exists(out + "-wal"));
    EXPECT_FALSE(fs::exists(out + "-journal"));
    // Exactly one entry may remain, which also rules out a leftover temporary file or -shm.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(Db(out).scalar("SELECT count(*) FROM trainingevent"), 2);
}

TEST(SampleDbTool, MissingFolderFailsWithoutCreatingIt) {
    TempDir dir;
    // Exit code 1 is for a failure while running, as opposed to 2 for bad usage.
    EXPECT_EQ(RunTool("--out '" + dir.file("missing/pulsedb.sqlite") + "'"), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(SampleDbTool, LargePresetKeepsRowsMostlyInTimeOrder) {
    TempDir dir;
    const std::string full = dir.file("full.sqlite"), empty = dir.file("empty.sqlite");
    ASSERT_EQ(RunTool("--out '" + full + "' --preset large --trainings 48 --seed 3"), 0);
    ASSERT_EQ(RunTool("--out '" + empty + "' --preset large --trainings 48 --seed 3 --empty-events"), 0);
    const Db db(full);
    const auto trainings = Trainings(db);
    ASSERT_EQ(trainings.size(), 48u);
    for (const auto& t : trainings) {
        EXPECT_GE(t.seconds, 20 * 60);
        EXPECT_LE(t.seconds, 120 * 60);
    }
    // One pass: a new track begins wherever the time order jumps by more than ten minutes.
    const double withGps = db.scalar(
        "SELECT count(*) FROM (SELECT timestamp - lag(timestamp) OVER (ORDER BY timestamp) AS step FROM gpstrack)"
        " WHERE step IS NULL OR step > 600000");
    // Three quarters of 48 trainings are 36, so the bounds allow eight either way.
    EXPECT_GE(withGps, 28);  // about three of four
    EXPECT_LE(withGps, 44);
    for (const char* table : {"fbData", "gpstrack"}) {
        const double rows = db.scalar(std::string("SELECT count(*) FROM ") + table);
        // Compares each row with the one stored before it. The first row has no predecessor, so
        // its comparison is NULL and WHERE drops it. Some rows must be out of order, but fewer
        // than one in a thousand.
        const double backwards = db.scalar(std::string("SELECT count(*) FROM (SELECT timestamp < lag(timestamp) ") +
                                           "OVER (ORDER BY rowid) AS back FROM " + table + ") WHERE back");
        EXPECT_GT(backwards, 0) << table;
        EXPECT_LT(backwards, rows / 1000) << table;
    }
    const Db noEvents(empty);
    EXPECT_EQ(noEvents.scalar("SELECT count(*) FROM trainingevent"), 0);
    // The same seed with --empty-events must leave the samples and points as they were. Equal
    // counts and sums show this without comparing row by row.
    for (const char* sql : {"SELECT count(*), sum(timestamp), sum(correctedHr) FROM fbData",
                            "SELECT count(*), sum(timestamp), sum(latitude) FROM gpstrack"})
        EXPECT_EQ(noEvents.rows(sql), db.rows(sql)) << sql;
}

TEST_F(SampleDb, HasTheAppsTablesWithoutIndexesInRollbackMode) {
    const Db db(path());
    EXPECT_EQ(db.texts("SELECT name FROM pragma_table_info('trainingevent')"),
              (std::vector<std::string>{"timestamp", "eventType", "trainingTime", "caloriesBurned", "maxHR", "avgHR",
                                        "trainingIntensity", "trainingEffect", "recoveryAfterSports", "avgSpeed",
                                        "maxSpeed", "distance", "trainingLoadPeak", "eventClass"}));
    const auto gps = db.texts("SELECT name FROM pragma_table_info('gpstrack')");
    for (const char* col : {"timestamp", "longnitude", "latitude", "altitude", "groundspeed", "distance", "direction"})
        EXPECT_NE(std::find(gps.begin(), gps.end(), col), gps.end()) << col;
    const auto fb = db.texts("SELECT name FROM pragma_table_info('fbData')");
    EXPECT_EQ(std::vector<std::string>(fb.begin(), fb.begin() + 2),
              (std::vector<std::string>{"timestamp", "correctedHr"}));
    // This also excludes the automatic indexes that SQLite creates for UNIQUE constraints, as they
    // are listed in sqlite_master too.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 0);
    const std::string bytes = ReadFile(path());
    // Bytes 18 and 19 of the SQLite header are the write and read format versions; WAL mode would
    // set both to 2.
    EXPECT_EQ(bytes[18], 1);  // rollback journal, not WAL
    EXPECT_EQ(bytes[19], 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_->path()), fs::directory_iterator()), 1);
}

TEST_F(SampleDb, HasAProfileWithUnits) {
    const Db db(path());
    // The query runs once per column and the results are paired by position, which works because
    // the file does not change in between.
    const auto names = db.texts("SELECT confName, confVal FROM config", 0);
    const auto values = db.texts("SELECT confName, confVal FROM config", 1);
    std::map<std::string, std::string> config;
    for (size_t i = 0; i < names.size(); ++i) config.emplace(names[i], values[i]);
    EXPECT_EQ(config["heightUnit"], "cm");
    EXPECT_EQ(config["weightUnit"], "kg");
    EXPECT_GT(config.size(), 6u);
    for (const char* name : {"gender", "yearOfBirth", "height", "weight"}) {
        const std::string& v = config[name];
        // The check for empty is needed because all_of is true for an empty range, and a missing
        // name yields an empty string from the map.
        EXPECT_TRUE(!v.empty() && std::all_of(v.begin(), v.end(), ::isdigit)) << name << "=" << v;
    }
    const int year = std::stoi(config["yearOfBirth"]);
    EXPECT_GT(year, 1930);
    EXPECT_LT(year, 2000);
}

TEST_F(SampleDb, HasAboutADozenSeparateTrainingsOverMonthsOf2015And2016) {
    const auto trainings = Trainings(Db(path()));
    ASSERT_GE(trainings.size(), 10u);
    ASSERT_LE(trainings.size(), 14u);
    const double from = 1420070400000.0, to = 1483228800000.0;  // 2015-01-01 .. 2017-01-01 UTC
    bool someMilliseconds = false;
    for (size_t i = 0; i < trainings.size(); ++i) {
        const auto& t = trainings[i];
        EXPECT_GE(t.startMs, from);
        EXPECT_LT(t.startMs + t.seconds * 1000, to);
        EXPECT_GE(t.seconds, 20 * 60);
        EXPECT_LE(t.seconds, 70 * 60);
        // At least one start must lie off the whole second, or the rounding in fromMs() would
        // never matter.
        someMilliseconds |= std::fmod(t.startMs, 1000) != 0;
        if (i > 0) {
            EXPECT_GT(t.startMs, trainings[i - 1].startMs + trainings[i - 1].seconds * 1000) << "training " << i;
        }
    }
    EXPECT_TRUE(someMilliseconds);
    // The 120.0 makes the product a double: 120 days are 10368000000 ms, too many for a 32-bit
    // int.
    EXPECT_GT(trainings.back().startMs - trainings.front().startMs, 120.0 * 86400 * 1000);
}

TEST_F(SampleDb, HeartRateCoversEachTrainingAtOneHertzThroughTheZones) {
    const Db db(path());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM fbData WHERE correctedHr NOT BETWEEN 40 AND 220"), 0);
    for (const auto& t : Trainings(db)) {
        const auto hr = db.rows("SELECT timestamp, correctedHr FROM fbData" + t.window() + " ORDER BY rowid");
        // One sample per second, none at the inclusive end. With 1200 seconds and a first sample
        // 400 ms in, the last lies at 1199400 ms; one more would fall at 1200400, outside the
        // window.
        ASSERT_EQ(hr.size(), static_cast<size_t>(t.seconds)) << "training at " << t.startMs;
        EXPECT_LT(hr.front()[0] - t.fromMs(), 1000);
        double sum = 0, max = 0;
        for (size_t i = 0; i < hr.size(); ++i) {
            if (i > 0) {
                ASSERT_EQ(hr[i][0] - hr[i - 1][0], 1000) << "sample " << i;
            }
            sum += hr[i][1];
            max = std::max(max, hr[i][1]);
        }
        EXPECT_EQ(t.maxHr, max);
        // The tolerance leaves room for an average rounded to one decimal, at most 0.05 off, plus
        // a little for floating point.
        EXPECT_NEAR(t.avgHr, sum / hr.size(), 0.051);
    }
    // Zone bounds for a maximum near 185: 92, 111, 129, 148, 166.
    const double total = db.scalar("SELECT count(*) FROM fbData");
    // The bounds are 50, 60, 70, 80 and 90 percent of 185, cut to whole numbers. Each range
    // excludes its upper end, so 111 counts only in the second. Samples below 92 are in no range
    // but still in the total.
    for (const auto& [lo, hi] : {std::pair{92, 111}, {111, 129}, {129, 148}, {148, 166}, {166, 221}}) {
        const double share = db.scalar("SELECT count(*) FROM fbData WHERE correctedHr >= " + std::to_string(lo) +
                                       " AND correctedHr < " + std::to_string(hi)) /
                             total;
        EXPECT_GT(share, 0.02) << lo << ".." << hi;
    }
}

TEST_F(SampleDb, GpsCoversTheIndoorStationaryGappedAndMovingCases) {
    const Db db(path());
    int indoor = 0, stationary = 0, gappedWithPause = 0, moving = 0;
    for (const auto& t : Trainings(db)) {
        // A comparison is 1 or 0 in SQLite, so sum(altitude = 0) counts the points at altitude 0
        // and sum(groundspeed = 0) those standing still.
        const auto r = db.rows(
            "SELECT count(*), max(latitude) - min(latitude), max(longnitude) - min(longnitude),"
            " sum(altitude = 0), sum(groundspeed = 0), sum(distance) FROM gpstrack" +
            t.window())[0];
        // This must come first: without points the spans are NULL, read as 0, and the training
        // would count as stationary.
        if (r[0] == 0) {
            ++indoor;
            EXPECT_EQ(t.distance, 0);
            continue;
        }
        EXPECT_GT(r[0], t.seconds - 10);
        EXPECT_NEAR(t.distance, r[5], 0.051);
        // Judged by the area covered, not the distance: 0.005 degrees of latitude are about 557 m,
        // and of longitude about 350 m at this latitude. A training with points is either
        // stationary or moving, while the pause check below counts independently of that.
        if (r[1] < 0.005 && r[2] < 0.005)
            ++stationary;
        else
            ++moving;
        if (r[3] >= 5 && r[4] >= 30) ++gappedWithPause;
    }
    EXPECT_GE(indoor, 1);
    EXPECT_GE(stationary, 1);
    EXPECT_GE(gappedWithPause, 1);
    EXPECT_GE(moving, 6);
}

TEST_F(SampleDb, GpsMovesSmoothlyAtOneHertz) {
    const Db db(path());
    constexpr double kPi = 3.14159265358979323846;
    for (const auto& t : Trainings(db)) {
        const auto pts = db.rows(
            "SELECT timestamp, longnitude, latitude, altitude, groundspeed, distance, direction"
            " FROM gpstrack" +
            t.window() + " ORDER BY rowid");
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& p = pts[i];
            // Names the training and point in any failure below; the ASSERTs then end the test at
            // the first bad point.
            SCOPED_TRACE("training at " + std::to_string(t.fromMs()) + ", point " + std::to_string(i));
            ASSERT_NEAR(p[2], 51.05, 0.2);
            ASSERT_NEAR(p[1], 13.74, 0.2);
            ASSERT_GE(p[4], 0);
            ASSERT_LT(p[4], 20);
            ASSERT_GE(p[6], 0);
            ASSERT_LT(p[6], 360);
            // Altitude 0 is exempt from the range, and below from the slope on both sides: in 120,
            // 0, 121 neither step is compared.
            if (p[3] != 0) {
                ASSERT_GE(p[3], 100);
                ASSERT_LE(p[3], 400);
            }
            if (i == 0) continue;
            const auto& q = pts[i - 1];
            ASSERT_EQ(p[0] - q[0], 1000);
            if (p[3] != 0 && q[3] != 0) {
                ASSERT_LT(std::abs(p[3] - q[3]), 3);
            }
            // A degree of latitude is taken as 111320 m; a degree of longitude shrinks with the
            // cosine of the latitude, to about 70000 m here. A step of 0.0001 degrees is thus 11.1
            // m north or 7.0 m east.
            const double dy = (p[2] - q[2]) * 111320;
            const double dx = (p[1] - q[1]) * 111320 * std::cos(p[2] * kPi / 180);
            // The tolerance grows with the step: 0.08 m for a step of 3 m. Since points are
            // exactly one second apart, metres per point equal metres per second, which lets the
            // next check compare speed with distance directly.
            ASSERT_NEAR(p[5], std::hypot(dx, dy), 0.05 + 0.01 * p[5]);  // metres per point
            ASSERT_LT(std::abs(p[4] - p[5]), 1.5);                      // speed fits the step
        }
    }
}

}  // namespace
