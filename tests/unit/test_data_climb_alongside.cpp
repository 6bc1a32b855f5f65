// Every training's climb made on another thread while the session goes on:
// the same climbs a pass of the session's own gives, taken only where they
// are of the state the session holds, and read from the session's private
// copy rather than a second one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FixtureDb.h"
#include "data/Session.h"

namespace {

const TDateSettings kDates{60, 2015};
const int64_t kT1 = UtcMs(2015, 3, 1, 8, 0, 0);
const int64_t kT3 = UtcMs(2015, 3, 3, 7, 0, 0);

std::string trainingsSql() {
    return std::string(kCompanionSchema) + InsertConfig("gender", "1") + InsertTraining(kT1, 1800) +
           InsertTraining(kT3, 3600) + InsertSample(kT1 + 1000, 150) + InsertSample(kT3 + 1000, 150);
}

std::string pointsSql() { return ClimbPointsSql(kT1, kT3); }

std::vector<double> ascents(const Session& s) {
    std::vector<double> out;
    for (const TTimeSpan& w : s.spans) out.push_back(s.index.ClimbOf(w).ascent);
    return out;
}

// As the window runs it: on a thread of its own, while the session goes on
// with its reads (meanwhile).
bool runBeside(TTrainingIndex::ClimbWork& work, const std::atomic<bool>& stop,
               const std::function<void()>& meanwhile = nullptr) {
    std::thread beside([&] { work.Run(stop); });
    if (meanwhile) meanwhile();
    beside.join();
    return work.Made();
}

std::vector<std::string> copiesIn(const std::string& tmp) { return ListDir(tmp); }

}  // namespace

TEST(ClimbAlongside, MadeBesideAsTheSessionWouldClimbThem) {
    const struct {
        const char* layout;
        std::string sql;
    } layouts[] = {
        {"across stretches", pointsSql()},
        {"in one stretch", UnselectedPointsSql(1000) + pointsSql()},
        {"by own queries", pointsSql() + "CREATE INDEX byTime ON gpstrack (timestamp);\n"},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        TempDir dir;
        const std::string db = dir.file("pulsedb.sqlite");
        MakeDb(db, trainingsSql() + l.sql);
        Session s(kDates);
        EXPECT_EQ(s.ClimbLater(), nullptr);  // nothing loaded
        s.Open(db);
        EXPECT_EQ(s.ClimbLater(), nullptr);  // no index built yet
        ASSERT_EQ(s.Figures().size(), 2U);
        std::unique_ptr<TTrainingIndex::ClimbWork> work = s.ClimbLater();
        ASSERT_NE(work, nullptr);
        EXPECT_FALSE(s.Climbed());
        const std::atomic<bool> stop{false};
        std::vector<int64_t> points;
        ASSERT_TRUE(runBeside(*work, stop, [&] {
            for (int64_t k = 0; k < 2; ++k) {
                SelectedTraining sel;
                s.Select(k, sel);
                points.push_back(sel.track.RecordCount());
            }
        }));
        EXPECT_EQ(points, (std::vector<int64_t>{5, 3}));
        EXPECT_TRUE(s.TakeClimbs(*work));
        EXPECT_TRUE(s.Climbed());
        EXPECT_EQ(ascents(s), (std::vector<double>{40, 50}));
        EXPECT_EQ(s.ClimbLater(), nullptr);  // climbed already
        s.Climb();                           // and no read of its own needed: the same climbs
        EXPECT_EQ(ascents(s), (std::vector<double>{40, 50}));
    }
}

TEST(ClimbAlongside, NothingIsTakenOfAnotherStateOrAStoppedWork) {
    const struct {
        const char* what;
        bool writeBeforeRun, stop, loadAgainBeforeTaking;
    } cases[] = {
        {"file written after the work was handed out", true, false, false},
        {"stopped", false, true, false},
        {"trainings loaded again before the climbs are taken", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string db = dir.file("pulsedb.sqlite");
        MakeDb(db, trainingsSql() + pointsSql());
        Session s(kDates);
        s.Open(db);
        (void)s.Figures();
        std::unique_ptr<TTrainingIndex::ClimbWork> work = s.ClimbLater();
        ASSERT_NE(work, nullptr);
        if (c.writeBeforeRun) ExecDb(db, InsertPoint(kT3 + 3000, 13.4, 52.5, 95, 3));
        const std::atomic<bool> stop{c.stop};
        const bool made = runBeside(*work, stop);
        EXPECT_EQ(made, c.loadAgainBeforeTaking);
        if (c.loadAgainBeforeTaking) s.Open(db);
        EXPECT_FALSE(s.TakeClimbs(*work));
        EXPECT_FALSE(s.Climbed());
        // The session's own read still climbs the file as it is now.
        s.Climb();
        EXPECT_EQ(ascents(s), (std::vector<double>{40, c.writeBeforeRun ? 100.0 : 50.0}));
    }
}

// The file's newest points lie only in its -wal file, so the session reads a
// private copy; the work reads that copy too, and a writer's commit after it
// was taken makes the work give up rather than copy the file a second time.
TEST(ClimbAlongside, ReadsTheSessionsCopyAndTakesNoOther) {
    TempDir dir;
    OwnTmp tmp;
    const std::string db = dir.file("pulsedb.sqlite");
    {
        TempDir work;
        const std::string src = work.file("w.sqlite");
        SqliteConn writer(src);
        writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.Exec(trainingsSql() + "PRAGMA wal_checkpoint(TRUNCATE);");
        writer.Exec("BEGIN;" + pointsSql() + "COMMIT;");
        std::filesystem::copy_file(src, db);
        std::filesystem::copy_file(src + "-wal", db + "-wal");
    }
    for (const bool writtenMeanwhile : {false, true}) {
        SCOPED_TRACE(writtenMeanwhile ? "a writer committed since the copy" : "as copied");
        Session s(kDates);
        s.Open(db);
        (void)s.Figures();
        ASSERT_EQ(copiesIn(tmp.path()).size(), 1U);
        std::unique_ptr<TTrainingIndex::ClimbWork> work = s.ClimbLater();
        ASSERT_NE(work, nullptr);
        std::optional<SqliteConn> writer;  // open, so that its -wal stays
        if (writtenMeanwhile) {
            writer.emplace(db);
            writer->Exec("PRAGMA wal_autocheckpoint=0;" + InsertPoint(kT3 + 3000, 13.4, 52.5, 95, 3));
        }
        const std::atomic<bool> stop{false};
        EXPECT_EQ(runBeside(*work, stop), !writtenMeanwhile);
        EXPECT_EQ(copiesIn(tmp.path()).size(), 1U);
        EXPECT_EQ(s.TakeClimbs(*work), !writtenMeanwhile);
        if (!writtenMeanwhile) {
            EXPECT_EQ(ascents(s), (std::vector<double>{40, 50}));
        }
    }
    EXPECT_TRUE(copiesIn(tmp.path()).empty());
}
