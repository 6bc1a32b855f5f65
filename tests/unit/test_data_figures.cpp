// Every training's heart-rate figures from the pass that builds the training
// index: pinned on a small file with the cases that matter, the same as each
// training's own selection shows on generated files, and again after a writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "FixtureDb.h"
#include "data/SampleZoneTimes.h"
#include "data/Session.h"
#include "zones/ZoneTimes.h"

namespace {

const int64_t kA = UtcMs(2015, 5, 24, 8, 0, 0), kB = UtcMs(2015, 5, 25, 8, 0, 0), kC = UtcMs(2015, 5, 26, 8, 0, 0),
              kD = UtcMs(2015, 5, 27, 8, 0, 0);

// Profile: gender 0, born 1989, in 2015: HRMax 200, bounds 100, 120, 140, 160, 180.
// A (10 min): out of order to the millisecond, heart rates -1 and 256, a gap of 15.75 s.
// B (1 min): no samples. C (1 min): 30 samples of 100, then one of 150 at its start,
// later than a pass can hold. D (10 s): samples on its end second, 0 and 500 ms into it.
// E (3 s) lies within A, from its third second.
std::string FiguresDbSql() {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertConfig("yearOfBirth", "1989");
    sql += InsertTraining(kA, 600) + InsertTraining(kB, 60) + InsertTraining(kC, 60) + InsertTraining(kD, 10) +
           InsertTraining(kA + 2000, 3);
    for (const auto& [ms, hr] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 90}, {2000, 130}, {999, 110}, {1500, 256}, {3000, -1}, {4500, 150}, {20250, 170}, {21000, 191}})
        sql += InsertSample(kA + ms, hr);
    for (int i = 1; i <= 30; ++i) sql += InsertSample(kC + i * 1000, 100);
    sql += InsertSample(kC, 150);
    sql += InsertSample(kD, 60) + InsertSample(kD + 10000, 255) + InsertSample(kD + 10500, 70);
    return sql;
}

TPulsFigures Figures(int32_t avg, int32_t max, std::array<int64_t, 6> zones) { return {avg, max, zones}; }

std::string Text(const TPulsFigures& f) {
    std::ostringstream s;
    s << "avg " << f.pulsAvg << " max " << f.pulsMax << " zones";
    for (int64_t z : f.zoneSeconds) s << ' ' << z;
    return s.str();
}

// The figures of FiguresDbSql's trainings for a maximum of 200.
std::vector<TPulsFigures> FiguresAt200() {
    return {
        // A: 90 for 999 ms, 110 for 1001, 130 for 2500 (rounded up), 150 for 10 s of 15.75, 170 for 750, 191 1 s.
        Figures(140, 191, {1, 1, 3, 10, 1, 1}), Figures(0, 0, {0, 0, 0, 0, 0, 0}),
        Figures(101, 150, {0, 30, 0, 1, 0, 0}), Figures(157, 255, {10, 0, 0, 0, 0, 1}),
        Figures(140, 150, {0, 0, 3, 1, 0, 0}),
    };
}

std::vector<std::string> Texts(const std::vector<TPulsFigures>& figures) {
    std::vector<std::string> texts;
    for (const TPulsFigures& f : figures) texts.push_back(Text(f));
    return texts;
}

// Every training's figures with the zones of hrMax (0: the profile's); their
// loads are left out here (test_cli_summary checks them against show's).
std::vector<TPulsFigures> FiguresAt(Session& db, int32_t hrMax) {
    db.SetHRMaxOverride(hrMax);
    std::vector<TPulsFigures> figures = db.Figures();
    for (TPulsFigures& f : figures) f.load = 0;
    return figures;
}

// What each training's selection shows, as corvela show computes it.
std::vector<std::string> SelectedTexts(Session& db, int32_t hrMax) {
    std::vector<std::string> texts;
    for (size_t k = 0; k < db.spans.size(); ++k) {
        SelectedTraining sel;
        db.Select(static_cast<int64_t>(k), sel);
        const TZoneTimes zones = ZoneTimes(sel.samples, *sel.puls, TZoneOf(hrMax != 0 ? hrMax : db.hrMax));
        TPulsFigures f{sel.puls->PulsAvg, sel.puls->PulsMax, {}};
        for (int z = 0; z < 6; ++z) f.zoneSeconds[static_cast<size_t>(z)] = zones.Seconds(z);
        texts.push_back(Text(f));
    }
    return texts;
}

void ExpectFiguresAsSelected(const std::string& path, const TDateSettings& dates) {
    for (const int32_t hrMax : {0, 150}) {
        SCOPED_TRACE(hrMax);
        Session first(dates);
        first.Open(path);
        const std::vector<std::string> figures = Texts(FiguresAt(first, hrMax));
        Session second(dates);
        second.Open(path);
        EXPECT_EQ(figures, SelectedTexts(second, hrMax));
    }
}

std::string Generated(const TempDir& dir, const std::string& name, const std::string& options) {
    const std::string path = dir.file(name);
    const std::string cmd =
        "'" CORVELA_BINARY_DIR "/tools/make_sample_db' --out '" + path + "' " + options + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("make_sample_db failed; build its target");
    return path;
}

}  // namespace

TEST(PulsFigures, EveryTrainingsFiguresFromOnePass) {
    const TDateSettings dates{60, 2015};
    TempDir dir;
    const std::string plain = dir.file("plain.sqlite"), indexed = dir.file("indexed.sqlite");
    MakeDb(plain, FiguresDbSql());
    // An index on the timestamps leaves every training to its own query.
    MakeDb(indexed, FiguresDbSql() + "CREATE INDEX byTime ON fbData (timestamp);");
    const std::vector<TPulsFigures> at200 = FiguresAt200();
    // Bounds 75, 90, 105, 120, 135.
    const std::vector<TPulsFigures> at150 = {
        Figures(140, 191, {0, 0, 1, 1, 3, 12}), Figures(0, 0, {0, 0, 0, 0, 0, 0}),
        Figures(101, 150, {0, 0, 30, 0, 0, 1}), Figures(157, 255, {10, 0, 0, 0, 0, 1}),
        Figures(140, 150, {0, 0, 0, 0, 3, 1}),
    };
    for (const std::string& path : {plain, indexed}) {
        SCOPED_TRACE(path);
        Session db(dates);
        db.Open(path);
        ASSERT_EQ(db.hrMax, 200);
        EXPECT_EQ(FiguresAt(db, 0), at200);
        EXPECT_EQ(FiguresAt(db, 150), at150);
        EXPECT_EQ(FiguresAt(db, 200), at200);
        EXPECT_EQ(db.index.Builds(), 1);
        EXPECT_EQ(Texts(FiguresAt(db, 0)), SelectedTexts(db, 0));
        EXPECT_EQ(db.index.Builds(), 1) << "the selections use the index the figures were read with";
    }

    // A selection first: the figures come from its pass, without another.
    Session db(dates);
    db.Open(plain);
    SelectedTraining sel;
    db.Select(0, sel);
    ASSERT_TRUE(db.index.LastServed());
    EXPECT_EQ(FiguresAt(db, 0), at200);
    EXPECT_EQ(db.index.Builds(), 1);

    // A session whose selections do not tally makes one pass for the figures.
    Session spare(dates);
    spare.index.TallyInPass(false);
    spare.Open(plain);
    spare.Select(0, sel);
    ASSERT_TRUE(spare.index.LastServed());
    EXPECT_EQ(FiguresAt(spare, 0), at200);
    EXPECT_EQ(FiguresAt(spare, 150), at150);
    EXPECT_EQ(spare.index.Builds(), 2);
    spare.Select(2, sel);
    EXPECT_EQ(spare.index.Builds(), 2);

    // Without trainings there is nothing to read, nor to fail at.
    const std::string none = dir.file("none.sqlite");
    MakeDb(none, std::string(kCompanionSchema) + "DROP TABLE fbData;");
    Session empty(dates);
    empty.Open(none);
    EXPECT_TRUE(FiguresAt(empty, 0).empty());
}

// A heart rate stored as NULL, text or blob is none, in the pass as in a
// selection: no 0 bpm in the average, the maximum or zone 0. T: 100, then
// four samples without one, then 120. U: 100 each second from 1 to 20 but
// for two without, and 150 on its start stored last, later than a pass can
// hold, so that its rows are read again in time order.
TEST(PulsFigures, StoredValuesWithoutAHeartRateCountNowhere) {
    const TDateSettings dates{60, 2015};
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                      InsertConfig("yearOfBirth", "1989") + InsertTraining(kA, 60) + InsertTraining(kC, 60);
    const auto insert = [&](int64_t ms, const std::string& value) {
        sql += "INSERT INTO fbData (timestamp, correctedHr) VALUES (" + std::to_string(ms) + ", " + value + ");";
    };
    insert(kA, "100");
    insert(kA + 1000, "NULL");
    insert(kA + 2000, "'abc'");
    insert(kA + 3000, "'90 bpm'");
    insert(kA + 4000, "x'5a'");
    insert(kA + 5000, "120");
    for (int i = 1; i <= 20; ++i) insert(kC + i * 1000, i == 5 ? "NULL" : i == 6 ? "'x'" : "100");
    insert(kC, "150");
    TempDir dir;
    const std::string plain = dir.file("plain.sqlite"), indexed = dir.file("indexed.sqlite");
    MakeDb(plain, sql);
    MakeDb(indexed, sql + "CREATE INDEX byTime ON fbData (timestamp);");
    // T: 100 for the 5 s until 120, which counts 1 s; U: 150 for 1 s, 100 from 1 s to 20 s and 1 s after.
    const std::vector<std::string> expected = {"avg 110 max 120 zones 0 5 1 0 0 0",
                                               "avg 102 max 150 zones 0 20 0 1 0 0"};
    for (const std::string& path : {plain, indexed}) {
        SCOPED_TRACE(path);
        Session db(dates);
        db.Open(path);
        ASSERT_EQ(db.hrMax, 200);
        EXPECT_EQ(Texts(db.Figures()), expected);
        EXPECT_EQ(SelectedTexts(db, 0), expected);
    }
}

// The pass cuts each table into stretches of rowids read side by side; a
// training's rows may lie in several, and rowids anywhere in their range.
TEST(PulsFigures, RowsInEveryStretchOfTheRowidsCountOnce) {
    const TDateSettings dates{60, 2015};
    const struct {
        const char* what;
        const char* sql;
    } layouts[] = {
        {"as inserted", ""},
        {"far apart", "UPDATE fbData SET rowid = rowid * 100000000000000000;"},
        {"at both ends", "UPDATE fbData SET rowid = rowid + 9000000000000000000 WHERE rowid > 20;"},
        // A's first sample moves to the far end: out of time order, and the whole range of rowids.
        {"the widest range",
         "UPDATE fbData SET rowid = -9223372036854775808 WHERE rowid = 2;"
         "UPDATE fbData SET rowid = 9223372036854775807 WHERE rowid = 1;"},
        {"one row", "DELETE FROM fbData WHERE rowid <> 2;"},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        TempDir dir;
        const std::string path = dir.file("db.sqlite");
        MakeDb(path, FiguresDbSql() + l.sql);
        Session db(dates);
        db.Open(path);
        if (std::string(l.what) == "one row")
            EXPECT_EQ(Texts(FiguresAt(db, 0)),
                      (std::vector<std::string>{"avg 130 max 130 zones 0 0 1 0 0 0", "avg 0 max 0 zones 0 0 0 0 0 0",
                                                "avg 0 max 0 zones 0 0 0 0 0 0", "avg 0 max 0 zones 0 0 0 0 0 0",
                                                "avg 130 max 130 zones 0 0 1 0 0 0"}));
        else
            EXPECT_EQ(FiguresAt(db, 0), FiguresAt200());
        EXPECT_EQ(Texts(FiguresAt(db, 0)), SelectedTexts(db, 0));
        EXPECT_TRUE(db.index.LastServed()) << "the selections came through the index";
        EXPECT_EQ(db.index.Builds(), 1);
    }
}

// The pass takes every timestamp as the selection's date-times do, also
// where those lose milliseconds: after the year 3084, in any zone offset.
TEST(PulsFigures, AsEachSelectionShowsThemOnAnyFile) {
    TempDir dir;
    const std::string sample = Generated(dir, "sample.sqlite", "--seed 1");
    // Six years, trainings of 20 to 120 minutes, a few rows one place late.
    const std::string years = Generated(dir, "years.sqlite", "--preset large --trainings 30 --seed 5");

    const int64_t far = UtcMs(3100, 1, 1, 8, 0, 0), before = (int64_t{1} << 45) - 3500;
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "1") + InsertTraining(far, 60) +
                      InsertTraining(before, 10) + InsertTraining(UtcMs(2015, 1, 1), 30);
    for (const int64_t ms : {0, 1999, 999, 3001, 14500, 15001}) sql += InsertSample(far + ms, 100 + ms % 97);
    for (const int64_t ms : {0, 999, 1998, 2997, 3996, 4995}) sql += InsertSample(before + ms, 120 + ms % 89);
    for (int i = 0; i < 40; ++i) sql += InsertSample(UtcMs(2015, 1, 1) + (i * 7919) % 30000, 60 + i * 4);
    const std::string odd = dir.file("odd.sqlite");
    MakeDb(odd, sql);

    // Timestamps that no index can take: each training by its own query.
    std::string farOut = kCompanionSchema;
    for (const char* ts : {"9000000000000000000", "-9000000000000000000", "1e19"})
        farOut += "INSERT INTO trainingevent (timestamp, trainingTime) VALUES (" + std::string(ts) + ", 65535);";
    farOut +=
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (9000000000000000000, 75);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (9000000000000000999, 175);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (-9000000000000000000, 76);";
    const std::string farPath = dir.file("far.sqlite");
    MakeDb(farPath, farOut);

    for (const int offset : {0, 60, -570, 33000}) {
        SCOPED_TRACE(offset);
        for (const std::string& path : {sample, years, odd, farPath}) {
            SCOPED_TRACE(path);
            ExpectFiguresAsSelected(path, {offset, 0});
        }
    }
}

// The figures belong to the file as it is: a sample written in place, or by a
// writer that keeps it in its -wal file, is in the next figures.
TEST(PulsFigures, AWrittenFileIsReadAgain) {
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, FiguresDbSql());
    Session db({0, 2015});
    db.Open(path);
    ASSERT_EQ(Text(FiguresAt(db, 0)[1]), "avg 0 max 0 zones 0 0 0 0 0 0");

    ExecDb(path, InsertSample(kB + 5000, 185));
    EXPECT_EQ(Text(FiguresAt(db, 0)[1]), "avg 185 max 185 zones 0 0 0 0 0 1");
    EXPECT_EQ(Text(FiguresAt(db, 150)[1]), "avg 185 max 185 zones 0 0 0 0 0 1");
    EXPECT_EQ(db.index.Builds(), 2);
    {
        SqliteConn writer(path);
        writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.Exec(InsertSample(kB + 6000, 125));
        EXPECT_EQ(Text(FiguresAt(db, 0)[1]), "avg 155 max 185 zones 0 0 1 0 0 1");
    }
}
