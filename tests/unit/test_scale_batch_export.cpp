// The training index reads each table once and records every training's rows;
// what a selection reads through it must be what the training's own reads
// return, and every file of corvela export --all the one that the training's
// own export writes. Also the databases where the index could differ, and the
// progress line on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "CliRun.h"
#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"
#include "data/Snapshot.h"
#include "data/cl_event.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

std::string SampleDb(const TempDir& dir) {
    const std::string path = dir.file("sample.sqlite");
    const std::string cmd =
        "'" CORVELA_BINARY_DIR "/tools/make_sample_db' --out '" + path + "' --seed 1 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("make_sample_db failed");
    return path;
}

// Trainings listed out of time order; B and C overlap, C and D start in the
// same second, E has no rows, F starts at timestamp 0 (no lower bound), G ends
// before 1970 (no bound at all: every row with a positive timestamp). Rows out
// of order: A's last sample and point come last in their tables, and pairs are
// swapped throughout. Bounds: the first millisecond of the end second belongs to
// the training, the next one does not; timestamps of 0 and below to none.
std::string TrickyDbSql() {
    const int64_t t = UtcMs(2015, 5, 24, 8, 0, 0);
    const int64_t s = 1000, m = 60 * s;
    std::ostringstream sql;
    sql << kCompanionSchema << InsertConfig("weight", "80") << InsertConfig("gender", "0")
        << InsertTraining(t + 60 * m, 600, 300.4, 2, 3, 4000.5)    // A  09:00
        << InsertTraining(t, 1200, 500, 2, 3, 8000)                // B  08:00
        << InsertTraining(t + 10 * m, 1200, 400, 2, 3, 6000)       // C  08:10
        << InsertTraining(t + 10 * m + 400, 300, 100, 1, 1, 1000)  // D  08:10:00.400
        << InsertTraining(t + 120 * m, 300, 50, 1, 1, 0)           // E  10:00
        << InsertTraining(0, 60, 10, 1, 1, 0)                      // F  1970
        << InsertTraining(-100000, 10, 5, 1, 1, 0);                // G  1969
    std::vector<std::string> samples, points;
    for (int64_t k = 0; k <= 80; ++k) samples.push_back(InsertSample(t + k * 15 * s + (k % 3) * 250, 90 + k % 40));
    for (int64_t k = 0; k <= 30; ++k)
        points.push_back(InsertPoint(t + k * m, 13.4 + k * 0.002, 52.5 + k * 0.001, k % 4 == 2 ? 0 : 100 + k,
                                     k % 5 == 0 ? 0 : 2.5 + k * 0.1, k * 10.5, 90));
    for (size_t k = 1; k + 1 < samples.size(); k += 7) std::swap(samples[k], samples[k + 1]);
    for (size_t k = 2; k + 1 < points.size(); k += 5) std::swap(points[k], points[k + 1]);
    for (const int64_t ms :
         {t + 20 * m, t + 20 * m + 1, t + 30 * m, t + 30 * m + 1, int64_t{30000}, int64_t{0}, int64_t{-5}, t + 60 * m})
        samples.push_back(InsertSample(ms, 150));
    for (int64_t k = 0; k < 5; ++k) points.push_back(InsertPoint(t + 60 * m + k * m, 7.1, 50.7 + k * 0.01, 50, 3));
    samples.push_back(InsertSample(t + 65 * m + 250, 111));
    points.push_back(InsertPoint(t + 70 * m, 7.2, 50.8, 0, 4));
    for (const std::string& r : samples) sql << r;
    for (const std::string& r : points) sql << r;
    return sql.str();
}

// --all into one folder, then each training alone into another under the same
// file name (the GPX track is named after it); every pair must be equal.
void ExpectAllMatchesOneByOne(const std::string& db, const std::vector<std::string>& options, const TempDir& dir,
                              const TDateSettings& dates) {
    SCOPED_TRACE(::testing::PrintToString(options));
    const std::string all = dir.file("all"), one = dir.file("one");
    fs::remove_all(all);
    fs::remove_all(one);
    fs::create_directory(all);
    fs::create_directory(one);
    std::vector<std::string> args = {"export", db, "--all", "--dir", all};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun r = RunCorvela(args, dates);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> files = Lines(r.out);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(ListDir(all).size(), files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string single = one + "/" + fs::path(files[k]).filename().string();
        std::vector<std::string> alone = {"export", db, "--training", std::to_string(k + 1), "--out", single};
        alone.insert(alone.end(), options.begin(), options.end());
        const CliRun s = RunCorvela(alone, dates);
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_TRUE(ReadFile(files[k]) == ReadFile(single)) << "training " << k + 1 << ": " << files[k];
    }
}

// Every value of every record, in order.
std::vector<std::string> Dump(TMemDataSet& ds) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::ostringstream row;
        row.precision(17);
        for (int i = 0; i < ds.FieldCount(); ++i) row << ds.FieldByName(ds.FieldDef(i).Name).AsFloat() << ' ';
        out.push_back(row.str());
    }
    return out;
}

std::string Figures(const TfbData& f, const TGpsTrack& g) {
    const TGpsTrackpoint& t = g.TrackPoint;
    std::ostringstream s;
    s.precision(17);
    s << f.PulsCount << ' ' << f.PulsMin << ' ' << f.PulsMax << ' ' << f.PulsAvg << ' ' << t.Count << ' '
      << t.Altitude.Min << ' ' << t.Altitude.Max << ' ' << t.GroundSpeed.Min << ' ' << t.GroundSpeed.Max << ' '
      << t.GroundSpeed.Avg << ' ' << t.Distance.Sum << ' ' << t.Ascent << ' ' << t.Descent << ' ' << t.Latitude.Min
      << ' ' << t.Longitude.Max;
    return s.str();
}

// Every training selected through the index (twice, so the second comes from
// the index built by the first) and by its own reads: the same records and
// figures. Returns whether the index served the selections.
bool IndexMatchesOwnReads(const std::string& path, const TDateSettings& dates) {
    Session db(dates);
    db.Open(path);
    bool served = true;
    for (int round = 0; round < 2; ++round) {
        for (db.trainings.First(); !db.trainings.Eof(); db.trainings.Next()) {
            const TTimeSpan w = TrainingSpan(db.trainings);
            TMemDataSet mds2, mds3, own2, own3;
            TfbData puls, ownPuls;
            TGpsTrack gps, ownGps;
            db.index.SetPulsData(db.dm, w, puls, mds2);
            served = served && db.index.LastServed();
            db.index.SetGpsData(db.dm, w, gps, mds3);
            served = served && db.index.LastServed();
            ownPuls.SetDataSet(db.dm, own2, w.from, w.to);
            ownGps.SetDataSet(db.dm, own3, w.from, w.to);
            EXPECT_EQ(Dump(mds2), Dump(own2)) << w.from;
            EXPECT_EQ(Dump(mds3), Dump(own3)) << w.from;
            EXPECT_EQ(Figures(puls, gps), Figures(ownPuls, ownGps)) << w.from;
        }
    }
    EXPECT_LE(db.index.Builds(), 1);
    return served;
}

const std::vector<std::vector<std::string>> kOptionSets = {
    {"--format", "tcx"},
    {"--format", "tcx", "--gps", "on"},
    {"--format", "tcx", "--profile", "100,200,150"},
    {"--format", "gpx"},
    {"--format", "html"},
};

}  // namespace

TEST(BatchExport, EveryFileOfTheSampleDatabaseIsTheOneTrainingsOwn) {
    const TDateSettings dates{120, 0};
    TempDir dir;
    const std::string db = SampleDb(dir);
    EXPECT_TRUE(IndexMatchesOwnReads(db, dates));
    for (const auto& options : kOptionSets) ExpectAllMatchesOneByOne(db, options, dir, dates);
}

TEST(BatchExport, OutOfOrderRowsOverlapsAndSharedStartsLandAsTheirOwnReadsHaveThem) {
    const TDateSettings dates{-300, 0};
    TempDir dir;
    const std::string db = dir.file("tricky.sqlite");
    MakeDb(db, TrickyDbSql());
    EXPECT_TRUE(IndexMatchesOwnReads(db, dates));
    for (const auto& options : kOptionSets) ExpectAllMatchesOneByOne(db, options, dir, dates);
}

// Where the index could deliver other rows or another order than a training's
// own query, each training is read alone, and the files stay the same.
TEST(BatchExport, DatabasesThatNeedTheirOwnReadsPerTraining) {
    const TDateSettings dates{0, 0};
    const struct {
        const char* what;
        std::string extra;
    } cases[] = {
        // The planner picks a plan per statement: with an index a bounded query
        // may walk it in time order while the whole table goes by rowid.
        {"index on fbData", "CREATE INDEX byTime ON fbData (timestamp);\n"},
        {"index on gpstrack", "CREATE INDEX byTime ON gpstrack (timestamp, altitude);\n"},
        // Half a millisecond after the end of B: outside B, whatever its whole part says.
        {"real timestamp", "INSERT INTO gpstrack VALUES (" + std::to_string(UtcMs(2015, 5, 24, 8, 20)) +
                               ".5, 13.5, 52.6, 120, 3, 1, 90, 5);\n"},
        // Text sorts after every number: in G's window, which has no upper bound, only.
        {"text timestamp", "INSERT INTO fbData (timestamp, correctedHr) VALUES ('soon', 70);\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string db = dir.file("db.sqlite");
        MakeDb(db, TrickyDbSql() + c.extra);
        EXPECT_FALSE(IndexMatchesOwnReads(db, dates));
        ExpectAllMatchesOneByOne(db, {"--format", "tcx"}, dir, dates);
    }
}

// Columns that take the names the reads give their own values: a time2 whose
// values differ, and the names of the rowid (the index then uses another, or
// leaves the reads to each training when all three are taken).
TEST(TrainingIndex, ColumnsNamedLikeComputedValuesChangeNothing) {
    const TDateSettings dates{60, 0};
    TempDir dir;
    const std::string plain = dir.file("plain.sqlite");
    MakeDb(plain, TrickyDbSql());
    Session reference(dates);
    reference.Open(plain);
    const struct {
        const char* what;
        std::string extra;
        bool served;
    } cases[] = {
        {"time2",
         "ALTER TABLE trainingevent ADD COLUMN time2 INTEGER DEFAULT 86400000;"
         "ALTER TABLE gpstrack ADD COLUMN time2 INTEGER DEFAULT 5;"
         "ALTER TABLE fbData ADD COLUMN time2 INTEGER DEFAULT 7;",
         true},
        {"rowid",
         "ALTER TABLE fbData ADD COLUMN rowid INTEGER DEFAULT 1;"
         "ALTER TABLE gpstrack ADD COLUMN _rowid_ INTEGER DEFAULT 1;",
         true},
        {"every rowid name",
         "ALTER TABLE gpstrack ADD COLUMN rowid INTEGER DEFAULT 1;"
         "ALTER TABLE gpstrack ADD COLUMN _rowid_ INTEGER DEFAULT 1;"
         "ALTER TABLE gpstrack ADD COLUMN oid INTEGER DEFAULT 1;",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(std::string(c.what) + ".sqlite");
        MakeDb(path, TrickyDbSql() + c.extra);
        Session db(dates);
        db.Open(path);
        EXPECT_EQ(Dump(db.trainings), Dump(reference.trainings));
        EXPECT_EQ(IndexMatchesOwnReads(path, dates), c.served);
        for (int64_t k = 0; k < static_cast<int64_t>(db.tabTexts.size()); ++k) {
            SelectedTraining a, b;
            db.Select(k, a);
            reference.Select(k, b);
            EXPECT_EQ(Dump(a.samples), Dump(b.samples)) << k;
            EXPECT_EQ(Dump(a.track), Dump(b.track)) << k;
        }
    }
}

// The index belongs to one version of the file: replaced, grown by a writer
// (also one that keeps its rows in the -wal file), the next selection reads
// the rows that are there now.
TEST(TrainingIndex, AChangedFileIsIndexedAgainBeforeTheNextSelection) {
    const TDateSettings dates{0, 0};
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, TrickyDbSql());
    Session db(dates);
    db.Open(path);
    SelectedTraining first;
    db.Select(1, first);
    ASSERT_TRUE(db.index.LastServed());
    EXPECT_EQ(db.index.Builds(), 1);
    db.Select(2, first);
    EXPECT_EQ(db.index.Builds(), 1);

    const int64_t b = UtcMs(2015, 5, 24, 8, 0, 0);  // training 2 (B) starts here
    const auto pulses = [&](int64_t k) {
        SelectedTraining sel;
        db.Select(k, sel);
        EXPECT_TRUE(db.index.LastServed());
        std::vector<int> out;
        for (sel.samples.First(); !sel.samples.Eof(); sel.samples.Next())
            out.push_back(sel.samples.FieldByName("puls").AsInteger());
        return out;
    };
    MakeDb(path, std::string(kCompanionSchema) + InsertSample(b + 5000, 171) + InsertSample(b + 1000, 172));
    EXPECT_EQ(pulses(1), (std::vector<int>{171, 172}));
    EXPECT_EQ(db.index.Builds(), 2);

    {
        SqliteConn writer(path);
        writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.Exec(InsertSample(b + 3000, 173));
        EXPECT_EQ(pulses(1), (std::vector<int>{171, 172, 173}));
        EXPECT_EQ(db.index.Builds(), 3);
        EXPECT_EQ(pulses(1), (std::vector<int>{171, 172, 173}));
        EXPECT_EQ(db.index.Builds(), 3);
    }
}

namespace {

// Four trainings of ten minutes a day apart, each in one block of rows: 12
// samples of 60 + 10k + i and 6 points at altitude 100k + i. Every record of a
// table has the same size, so moving timestamps between trainings keeps the
// file's size.
int64_t StateStart(int k) { return UtcMs(2015, 5, 24, 8) + (k - 1) * int64_t{86400000}; }

std::string StateDbSql() {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0");
    for (int k = 1; k <= 4; ++k) sql += InsertTraining(StateStart(k), 600, 100 * k);
    for (int k = 1; k <= 4; ++k)
        for (int i = 1; i <= 12; ++i) sql += InsertSample(StateStart(k) + i * 10000, 60 + 10 * k + i);
    for (int k = 1; k <= 4; ++k)
        for (int i = 1; i <= 6; ++i)
            sql += InsertPoint(StateStart(k) + i * 60000, 13.5, 52.5, 100 * k + i, 2.5, 10, 90);
    return sql;
}

// Sample count, lowest, highest and average heart rate; point count, lowest and highest altitude.
std::string Brief(const TfbData& f, const TGpsTrackpoint& t) {
    std::ostringstream s;
    s << f.PulsCount << ' ' << f.PulsMin << ' ' << f.PulsMax << ' ' << f.PulsAvg << " | " << t.Count << ' '
      << t.Altitude.Min << ' ' << t.Altitude.Max;
    return s.str();
}

// As cp --preserve=timestamps over an open file: the same inode, size and mtime, other bytes.
void OverwriteKeepingMtime(const std::string& from, const std::string& to) {
    struct stat st {};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    const std::string bytes = ReadFile(from);
    const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
}

}  // namespace

// The index belongs to the data it was built from: through a link (whose side
// files lie beside the real file), in either journal mode, after another
// program deleted and vacuumed (rowids move) or appended (in WAL mode only to
// the -wal), or after a copy changed in place was put over the file with the
// same size, header and mtime, every selection is what the file holds now.
TEST(TrainingIndex, EverySelectionAfterAChangeIsWhatTheFileHoldsNow) {
    const TDateSettings dates{0, 0};
    const std::vector<std::string> before = {"12 71 82 76 | 6 101 106", "12 81 92 86 | 6 201 206",
                                             "12 91 102 96 | 6 301 306", "12 101 112 106 | 6 401 406"};
    const std::string s2 = std::to_string(StateStart(2)), s3 = std::to_string(StateStart(3)),
                      s4 = std::to_string(StateStart(4)), day = std::to_string(StateStart(3) - StateStart(2));
    const std::string deleteVacuum =
        "DELETE FROM fbData WHERE timestamp <= " + std::to_string(StateStart(1) + 60000) +
        "; DELETE FROM gpstrack WHERE timestamp <= " + std::to_string(StateStart(1) + 180000) + "; VACUUM;";
    const std::string append = "BEGIN;" + InsertSample(StateStart(3) + 5000, 120) +
                               InsertSample(StateStart(3) + 595000, 30) +
                               InsertPoint(StateStart(3) + 30000, 13.5, 52.5, 350, 2.5, 10, 90) + "COMMIT;";
    // Trainings 2 and 3 trade timestamps, each row keeping its place and its size.
    const std::string swap = "SET timestamp = CASE WHEN timestamp >= " + s3 + " THEN timestamp - " + day +
                             " ELSE timestamp + " + day + " END WHERE timestamp >= " + s2 + " AND timestamp < " + s4 +
                             ";";
    const struct {
        const char* what;
        bool overFile;  // run on a copy that is then put over the file, else by another connection
        std::string sql;
        std::vector<std::string> after;
    } kinds[] = {
        {"delete and vacuum", false, deleteVacuum, {"6 77 82 79 | 3 104 106", before[1], before[2], before[3]}},
        {"append", false, append, {before[0], before[1], "14 30 120 93 | 7 301 350", before[3]}},
        {"reordered copy",
         true,
         "UPDATE fbData " + swap + "UPDATE gpstrack " + swap,
         {before[0], before[2], before[1], before[3]}},
        // Into the free room of the last pages: only the rows at the end tell.
        {"appended copy", true, append, {before[0], before[1], "14 30 120 93 | 7 301 350", before[3]}},
    };
    for (const bool wal : {false, true}) {
        for (const bool link : {false, true}) {
            for (const auto& kind : kinds) {
                SCOPED_TRACE(std::string(kind.what) + (wal ? ", WAL" : ", journal") +
                             (link ? ", through a link" : ", real path"));
                TempDir dir;
                const std::string real = dir.file("w.sqlite");
                MakeDb(real, StateDbSql());
                if (wal) ExecDb(real, "PRAGMA journal_mode=WAL;");
                const std::string path = link ? dir.file("link.sqlite") : real;
                if (link) fs::create_symlink(real, path);

                const std::string copy = dir.file("copy.sqlite");
                std::unique_ptr<SqliteConn> writer;
                if (kind.overFile) {
                    fs::copy_file(real, copy);
                    ExecDb(copy, kind.sql);
                    std::string bytes = ReadFile(copy);
                    const std::string original = ReadFile(real);
                    ASSERT_EQ(bytes.size(), original.size());
                    bytes.replace(24, 4, original, 24, 4);  // change counter
                    bytes.replace(92, 4, original, 92, 4);  // the counter the page count is valid for
                    ASSERT_EQ(bytes.substr(0, 100), original.substr(0, 100));
                    ASSERT_NE(bytes, original);
                    WriteFile(copy, bytes);
                } else {
                    // In WAL mode the writer keeps a -wal from before the load,
                    // so that the index is built from a private copy.
                    writer = std::make_unique<SqliteConn>(real);
                    writer->Exec("PRAGMA wal_autocheckpoint=0;" + InsertSample(UtcMs(2030, 1, 1), 50));
                    ASSERT_EQ(wal, fs::exists(real + "-wal"));
                }

                Session db(dates);
                db.Open(path);
                for (int k = 0; k < 4; ++k) {
                    SelectedTraining sel;
                    db.Select(k, sel);
                    EXPECT_TRUE(db.index.LastServed());
                    EXPECT_EQ(Brief(*sel.puls, sel.trackRecord), before[static_cast<size_t>(k)]) << k + 1;
                }
                ASSERT_EQ(db.index.Builds(), 1);

                if (kind.overFile)
                    OverwriteKeepingMtime(copy, real);
                else
                    writer->Exec(kind.sql);
                ASSERT_EQ(wal && !kind.overFile, fs::exists(real + "-wal"));

                for (int k = 0; k < 4; ++k) {
                    SelectedTraining sel;
                    db.Select(k, sel);
                    EXPECT_TRUE(db.index.LastServed()) << k + 1;
                    EXPECT_EQ(Brief(*sel.puls, sel.trackRecord), kind.after[static_cast<size_t>(k)]) << k + 1;
                    const TTimeSpan w = TrainingSpan(db.trainings);
                    FixtureDms fresh(path, dates);
                    TMemDataSet own2, own3;
                    TfbData ownPuls;
                    TGpsTrack ownGps;
                    ownPuls.SetDataSet(fresh, own2, w.from, w.to);
                    ownGps.SetDataSet(fresh, own3, w.from, w.to);
                    EXPECT_EQ(Brief(ownPuls, ownGps.TrackPoint), kind.after[static_cast<size_t>(k)]) << k + 1;
                    EXPECT_EQ(Dump(sel.samples), Dump(own2)) << k + 1;
                    EXPECT_EQ(Dump(sel.track), Dump(own3)) << k + 1;
                }
                // Built again once, not at every selection.
                EXPECT_EQ(db.index.Builds(), 2);
            }
        }
    }
}

// Rowids 1-3 of training A, 4-6 of B, 7-9 of A, 10-12 of B; then, in a copy
// put over the file with its header, size and mtime, row 5 moves into A, row 2
// out of it and row 11 into A. The index's count for A still matches the rows
// between its first and its last run (1, 3, 5, 7, 8, 9), but row 5 lies
// outside its runs: the selection reads the file again and holds all 7 rows.
TEST(TrainingIndex, ARowBetweenATrainingsRunsIsNoRowOfThoseRuns) {
    const TDateSettings dates{0, 0};
    const int64_t a = UtcMs(2015, 5, 24, 8), b = UtcMs(2015, 5, 25, 8), none = UtcMs(2015, 5, 26, 8);
    std::string sql = std::string(kCompanionSchema) + InsertTraining(a, 600) + InsertTraining(b, 600);
    for (int row = 1; row <= 12; ++row) {
        const bool inA = (row - 1) / 3 % 2 == 0;
        sql += InsertSample((inA ? a : b) + row * 10000, 60 + row);
    }
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite"), copy = dir.file("copy.sqlite");
    MakeDb(path, sql);
    const auto pulsesOfA = [&](Session& db) {
        SelectedTraining sel;
        db.Select(0, sel);
        std::vector<int> out;
        for (sel.samples.First(); !sel.samples.Eof(); sel.samples.Next())
            out.push_back(sel.samples.FieldByName("puls").AsInteger());
        return out;
    };
    Session db(dates);
    db.Open(path);
    ASSERT_EQ(pulsesOfA(db), (std::vector<int>{61, 62, 63, 67, 68, 69}));
    ASSERT_TRUE(db.index.LastServed());

    fs::copy_file(path, copy);
    ExecDb(copy, "UPDATE fbData SET timestamp = " + std::to_string(a + 50000) + " WHERE rowid = 5;" +
                     "UPDATE fbData SET timestamp = " + std::to_string(none + 20000) + " WHERE rowid = 2;" +
                     "UPDATE fbData SET timestamp = " + std::to_string(a + 110000) + " WHERE rowid = 11;");
    std::string bytes = ReadFile(copy);
    const std::string original = ReadFile(path);
    ASSERT_EQ(bytes.size(), original.size());
    bytes.replace(0, 100, original, 0, 100);  // the header, with its change counter, as it was
    ASSERT_NE(bytes, original);
    WriteFile(copy, bytes);
    const snapshot::SourceState stamp = snapshot::StateOf(path);
    OverwriteKeepingMtime(copy, path);
    ASSERT_EQ(snapshot::StateOf(path), stamp);  // the stamp does not show it

    EXPECT_EQ(pulsesOfA(db), (std::vector<int>{61, 63, 65, 67, 68, 69, 71}));
    EXPECT_EQ(db.index.Builds(), 2);
}

// The program itself with standard error on a pseudo-terminal: a progress line
// rewritten in place and ended with a line feed; with standard output on the
// same terminal each file's line first clears it. Nothing on a pipe.
TEST(BatchExport, ProgressLineOnlyOnATerminal) {
    TempDir dir;
    const std::string db = dir.file("tricky.sqlite");
    MakeDb(db, TrickyDbSql());
    const std::string exe = CORVELA_BINARY_DIR "/src/corvela";

    const ProcessResult piped = RunProcess({exe, "export", db, "--format", "gpx", "--all", "--dir", dir.path()});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(Lines(piped.out).size(), 7u);

    for (const bool stdoutToo : {false, true}) {
        SCOPED_TRACE(stdoutToo ? "stdout on the terminal" : "stdout to a file");
        const std::string listing = dir.file("listing.txt");
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!stdoutToo) {
                const int fd = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, 1);
            }
            ::execl(exe.c_str(), exe.c_str(), "export", db.c_str(), "--format", "tcx", "--all", "--dir",
                    dir.path().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::string screen;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) break;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;  // EIO once the child has gone
            screen.append(buf, static_cast<size_t>(n));
        }
        ::close(master);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << screen;

        EXPECT_EQ(screen.rfind("\r[1/7] ", 0), 0u) << screen;
        const size_t last = screen.rfind("\r[7/7] ");
        ASSERT_NE(last, std::string::npos) << screen;
        const std::string finalLine = screen.substr(last);
        EXPECT_NE(finalLine.find(" Trainings/s"), std::string::npos) << screen;
        EXPECT_EQ(finalLine.substr(finalLine.size() - 2), "\r\n") << screen;  // the terminal adds the \r
        const std::vector<std::string> files = stdoutToo ? std::vector<std::string>{} : Lines(ReadFile(listing));
        if (!stdoutToo) {
            EXPECT_EQ(files.size(), 7u);
            EXPECT_EQ(screen.find("Activity"), std::string::npos) << screen;
        } else {
            size_t count = 0;
            for (size_t at = screen.find(dir.path() + "/Activity"); at != std::string::npos;
                 at = screen.find(dir.path() + "/Activity", at + 1)) {
                ++count;
                EXPECT_TRUE((at >= 4 && screen.compare(at - 4, 4, "\r\033[K") == 0) ||
                            (at >= 2 && screen.compare(at - 2, 2, "\r\n") == 0))
                    << "a file's line glued to the progress line:\n"
                    << screen;
            }
            EXPECT_EQ(count, 7u) << screen;
        }
    }
}
