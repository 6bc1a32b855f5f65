// The session both faces load through: what it finds before a selection when
// the file changed since the load, and how often it makes a read that met a
// writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/Session.h"
#include "export/ExportFiles.h"
#include "export/Formats.h"
#include "view/TrainingView.h"

namespace fs = std::filesystem;

namespace {

const int64_t kA = UtcMs(2015, 5, 24, 8, 0, 0), kB = UtcMs(2015, 6, 1, 9, 0, 0), kC = UtcMs(2015, 7, 1, 10, 0, 0);

// Trainings of an hour at the starts, each with one sample of heart rate hr.
std::string TrainingsSql(const std::vector<int64_t>& starts, int hr) {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0");
    for (const int64_t t : starts) sql += InsertTraining(t, 3600) + InsertSample(t + 60000, hr);
    return sql;
}

std::vector<int> Pulses(Session& s, int64_t index) {
    SelectedTraining sel;
    s.Select(index, sel);
    std::vector<int> out;
    for (sel.samples.First(); !sel.samples.Eof(); sel.samples.Next())
        out.push_back(sel.samples.FieldByName("puls").AsInteger());
    return out;
}

}  // namespace

// Loaded through a link with A and B, training B (index 1) shown, then the
// file, or the link, changes.
TEST(Session, RefreshTellsWhatBecameOfTheFileAndFindsTheTrainingAgain) {
    const TDateSettings dates{0, 0};
    using Change = std::function<void(const std::string& file, const std::string& link, const TempDir& dir)>;
    const struct {
        const char* what;
        Change change;
        TFileChange expected;
        int64_t index;                      // training B in the list after, 0 when it is gone
        std::vector<std::string> tabTexts;  // empty when the session is closed
        std::vector<int> pulses;            // of that training, as the file now holds it
    } cases[] = {
        {"untouched",
         [](const std::string&, const std::string&, const TempDir&) {},
         TFileChange::None,
         1,
         {"24-5-15 08:00:00", "1-6-15 09:00:00"},
         {100}},
        {"a sample added in place",
         [](const std::string& f, const std::string&, const TempDir&) { ExecDb(f, InsertSample(kB + 120000, 99)); },
         TFileChange::Written,
         1,
         {"24-5-15 08:00:00", "1-6-15 09:00:00"},
         {100, 99}},
        {"a training added in place",
         [](const std::string& f, const std::string&, const TempDir&) { ExecDb(f, InsertTraining(kC, 60)); },
         TFileChange::Reloaded,
         1,
         {"24-5-15 08:00:00", "1-6-15 09:00:00", "1-7-15 10:00:00"},
         {100}},
        {"the training before it removed in place",
         [](const std::string& f, const std::string&, const TempDir&) {
             ExecDb(f, "DELETE FROM trainingevent WHERE timestamp = " + std::to_string(kA) + ";");
         },
         TFileChange::Reloaded,
         0,
         {"1-6-15 09:00:00"},
         {100}},
        {"replaced by a copy of itself",
         [](const std::string& f, const std::string&, const TempDir& d) {
             fs::copy_file(f, d.file("copy"));
             fs::rename(d.file("copy"), f);
         },
         TFileChange::Reloaded,
         1,
         {"24-5-15 08:00:00", "1-6-15 09:00:00"},
         {100}},
        {"replaced by another database",
         [](const std::string& f, const std::string&, const TempDir& d) {
             MakeDb(d.file("other"), TrainingsSql({kB, kC}, 150));
             fs::rename(d.file("other"), f);
         },
         TFileChange::Reloaded,
         0,
         {"1-6-15 09:00:00", "1-7-15 10:00:00"},
         {150}},
        {"replaced by one without the training",
         [](const std::string& f, const std::string&, const TempDir& d) {
             MakeDb(d.file("other"), TrainingsSql({kC}, 160));
             fs::rename(d.file("other"), f);
         },
         TFileChange::Reloaded,
         0,
         {"1-7-15 10:00:00"},
         {160}},
        {"the link names another file",
         [](const std::string&, const std::string& l, const TempDir& d) {
             MakeDb(d.file("other"), TrainingsSql({kA, kB}, 150));
             fs::remove(l);
             fs::create_symlink(d.file("other"), l);
         },
         TFileChange::Reloaded,
         1,
         {"24-5-15 08:00:00", "1-6-15 09:00:00"},
         {150}},
        {"deleted",
         [](const std::string& f, const std::string&, const TempDir&) { fs::remove(f); },
         TFileChange::Vanished,
         0,
         {},
         {}},
        {"a FIFO in its place",
         [](const std::string& f, const std::string&, const TempDir&) {
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         TFileChange::Vanished,
         0,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = dir.file("real.sqlite"), link = dir.file("pulsedb.sqlite");
        MakeDb(file, TrainingsSql({kA, kB}, 100));
        fs::create_symlink(file, link);
        Session s(dates);
        s.Open(link);
        ASSERT_EQ(Pulses(s, 1), std::vector<int>{100});
        c.change(file, link, dir);

        int64_t index = 1;
        EXPECT_EQ(s.Refresh(index), c.expected);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(s.tabTexts, c.tabTexts);
        EXPECT_EQ(s.IsOpen(), !c.tabTexts.empty());
        if (!s.IsOpen()) continue;
        EXPECT_EQ(s.trainings.RecNo(), index);  // the trainings table rests on the training found
        EXPECT_EQ(Pulses(s, index), c.pulses);
        // A second look finds the file as the session now has it.
        int64_t again = index;
        EXPECT_EQ(s.Refresh(again), TFileChange::None);
        EXPECT_EQ(again, index);
    }
}

// A file that is there but is no longer a database the session can read closes
// it: its trainings are no one's any more.
TEST(Session, AFileThatCannotBeReadAnyMoreClosesTheSession) {
    const TDateSettings dates{0, 0};
    const struct {
        const char* what;
        std::function<void(const std::string& path)> change;
        const char* message;
    } cases[] = {
        {"replaced by a text file",
         [](const std::string& p) {
             fs::remove(p);
             WriteFile(p, "not a database\n" + std::string(600, 'x'));
         },
         "Die Datei ist keine SQLite-Datenbank"},
        {"its trainings dropped in place", [](const std::string& p) { ExecDb(p, "DROP TABLE trainingevent;"); },
         "Tabelle fehlt: trainingevent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, TrainingsSql({kA, kB}, 100));
        Session s(dates);
        s.Open(path);
        c.change(path);
        int64_t index = 1;
        try {
            s.Refresh(index);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(s.IsOpen());
        EXPECT_TRUE(s.tabTexts.empty());
        EXPECT_EQ(s.path, path);
        SelectedTraining sel;
        EXPECT_THROW(s.Select(0, sel), EDatabaseError);
    }
}

TEST(Session, AReadThatMetAWriterIsMadeAsOftenAsThePolicySays) {
    const struct {
        TRetryPolicy policy;
        int changes;  // reads that meet a writer before one does not
        bool ok;
        int reads;
    } cases[] = {
        {TRetryPolicy::WhileChanging(), 0, true, 1},
        {TRetryPolicy::WhileChanging(), 2, true, 3},
        {TRetryPolicy::WhileChanging(), 3, false, 3},
        {TRetryPolicy{}, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.policy.attempts << " attempts, " << c.changes << " changes");
        Session s(TDateSettings{}, c.policy);
        int reads = 0;
        const auto read = [&] {
            if (++reads <= c.changes) throw EDatabaseChanged("Die Datenbank hat sich beim Lesen geändert");
        };
        if (c.ok)
            EXPECT_NO_THROW(s.Read(read));
        else
            EXPECT_THROW(s.Read(read), EDatabaseChanged);
        EXPECT_EQ(reads, c.reads);
    }
    // Any other failure is final at once.
    Session s(TDateSettings{});
    int reads = 0;
    EXPECT_THROW(s.Read([&] {
        ++reads;
        throw EDatabaseError("no such table: fbData");
    }),
                 EDatabaseError);
    EXPECT_EQ(reads, 1);
}

// Each session reads with the date settings it was made with: two open on the
// same file at once, read by turns, show its trainings at their own local times
// and the profile's age in their own year, and write the same UTC into a file.
TEST(Session, TwoSessionsReadTheSameFileWithTheirOwnDateSettings) {
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, TrainingsSql({kA, kB}, 100) + InsertConfig("yearOfBirth", "1975"));
    Session east({120, 2015}), west({-300, 2020});
    east.Open(path);
    west.Open(path);
    EXPECT_EQ(east.tabTexts, (std::vector<std::string>{"24-5-15 10:00:00", "1-6-15 11:00:00"}));
    EXPECT_EQ(west.tabTexts, (std::vector<std::string>{"24-5-15 03:00:00", "1-6-15 04:00:00"}));
    EXPECT_EQ(east.headline, "Männlich (40), Größe: , Gewicht: ");
    EXPECT_EQ(west.headline, "Männlich (45), Größe: , Gewicht: ");
    EXPECT_EQ(east.hrMax, 186);
    EXPECT_EQ(west.hrMax, 181);

    const struct {
        Session& session;
        const char* sample;  // the local time of the training's one sample
        const char* end;
    } cases[] = {
        {east, "24-5-15 10:01:00", "24-5-15 11:00:00"},
        {west, "24-5-15 03:01:00", "24-5-15 04:00:00"},
        {east, "24-5-15 10:01:00", "24-5-15 11:00:00"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        SelectedTraining sel;
        c.session.Select(0, sel);
        sel.samples.First();
        EXPECT_EQ(DateTimeToStr(sel.samples.FieldByName("datum").AsDateTime()), c.sample);
        EXPECT_EQ(ViewOf(c.session, sel).summary.end, c.end);
        TStringOutput tcx;
        WriteTCX({.puls = sel.samples, .gps = sel.track, .zone = c.session.dm.Dates.zone},
                 tcx);
        files.push_back(tcx.Text());
    }
    EXPECT_NE(files[0].find("<Id>2015-05-24T08:01:00.000Z</Id>"), std::string::npos) << files[0];
    EXPECT_NE(files[0].find("<Time>2015-05-24T08:01:00.000Z</Time>"), std::string::npos) << files[0];
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
}

// A whole-file run reads the state it began in: another program rewrites
// every heart rate after the first training is handed out. Read from a
// private copy (WAL, a persistent rollback journal), the run goes on with the
// first state; read in place (rollback journal), it ends with the message
// that the database changed, after what it read of the first state. A run
// begun after the rewrite reads the new state in whole.
TEST(Session, AWholeFileRunReadsOneState) {
    const struct {
        const char* mode;
        const char* sideFile;  // that the writer leaves, and that makes the read a private copy's
        bool completes;
    } cases[] = {{"WAL", "-wal", true}, {"PERSIST", "-journal", true}, {"DELETE", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, TrainingsSql({kA, kB, kC}, 100));
        SqliteConn writer(path);
        writer.Exec(std::string("PRAGMA journal_mode=") + c.mode + "; PRAGMA wal_autocheckpoint=0;");
        writer.Exec("UPDATE fbData SET quality = 1;");
        if (*c.sideFile) {
            ASSERT_GT(fs::file_size(path + c.sideFile), 0u);
        }
        Session s(TDateSettings{0, 0});
        s.Open(path);
        std::vector<int> seen;
        bool completed = false;
        try {
            s.ForEach([&](size_t k, SelectedTraining& sel) {
                for (sel.samples.First(); !sel.samples.Eof(); sel.samples.Next())
                    seen.push_back(sel.samples.FieldByName("puls").AsInteger());
                if (k == 0) writer.Exec("UPDATE fbData SET correctedHr = 150;");
            });
            completed = true;
        } catch (const EDatabaseChanged& e) {
            EXPECT_STREQ(e.what(), "Die Datenbank hat sich beim Lesen geändert");
        }
        EXPECT_EQ(completed, c.completes);
        EXPECT_EQ(seen, c.completes ? std::vector<int>({100, 100, 100}) : std::vector<int>({100}));

        seen.clear();
        s.ForEach([&](size_t, SelectedTraining& sel) {
            for (sel.samples.First(); !sel.samples.Eof(); sel.samples.Next())
                seen.push_back(sel.samples.FieldByName("puls").AsInteger());
        });
        EXPECT_EQ(seen, std::vector<int>({150, 150, 150}));
    }
}
