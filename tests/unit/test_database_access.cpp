// The database changing under the command-line tool: deleted or replaced
// between the load and the selection of a training, and locked by another
// program that is writing to it while `corvela list` and `show` run; files
// the user may not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

// The two starts lie more than a week apart, so the 600-second trainings cannot overlap and a
// sample falls into one of them at most. The values are milliseconds: kT1 + 1000 is one second
// into the first training.
const int64_t kT1 = UtcMs(2015, 5, 24, 8, 0, 0);
const int64_t kT2 = UtcMs(2015, 6, 1, 5, 0, 0);

// The checks below depend on these rows: training 1 has two samples with a maximum of 120,
// training 2 has one sample and the single track point. A change here must be carried over to the
// expected "120", "Puls max: 120" and the record count of 2.
std::string TwoTrainingsSql() {
    return std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertTraining(kT1, 600, 100) +
           InsertTraining(kT2, 600, 50) + InsertSample(kT1 + 1000, 100) + InsertSample(kT1 + 2000, 120) +
           InsertSample(kT2 + 1000, 90) + InsertPoint(kT2 + 1000, 13.4, 52.5, 40, 2);
}

}  // namespace

TEST(DatabaseAccess, ChangedBetweenLoadAndSelection) {
    const struct {
        const char* name;
        // Runs after the file has been removed, so the "deleted" case has nothing left to do.
        std::function<void(const std::string&)> change;
        // Searched for within the error text, so "Tabelle fehlt: " matches whichever table is
        // named after it.
        const char* message;
    } cases[] = {
        {"deleted", [](const std::string&) {},
         "Die Datenbank kann nicht geöffnet werden: Datei oder Ordner nicht gefunden"},
        {"replaced by a text file",
         [](const std::string& p) { WriteFile(p, "not a database\n" + std::string(600, 'x')); },
         "Die Datei ist keine SQLite-Datenbank"},
        {"replaced by an empty database", [](const std::string& p) { MakeDb(p, "CREATE TABLE t (x);"); },
         "Tabelle fehlt: "},
    };
    const TDateSettings dates{0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, TwoTrainingsSql());
        Session db(dates);
        db.Open(path);
        ASSERT_EQ(db.tabTexts.size(), 2u);
        fs::remove(path);
        c.change(path);
        SelectedTraining sel;
        try {
            // The index counts from 0, so this is the second training. Open has already succeeded
            // outside the try block, which ties the expected error to the selection.
            db.Select(1, sel);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The file back in place: the same loaded trainings select again.
        MakeDb(path, TwoTrainingsSql());
        // A fresh object, so rows left by the failed selection cannot be counted. The expected 2
        // are the samples at kT1 + 1000 and kT1 + 2000.
        SelectedTraining again;
        db.Select(0, again);
        EXPECT_EQ(again.samples.RecordCount(), 2);
    }
}

// Another program holds the write lock with changes not yet committed; the
// tool, a separate process, reads the committed state without waiting.
TEST(DatabaseAccess, ListAndShowReadADatabaseLockedForWriting) {
    const struct {
        const char* name;
        const char* journal;
        // With a cache of one page SQLite can write changed pages to the database file before the
        // commit, and then the rollback journal is needed to get back the committed rows. In WAL
        // mode such changes stay out of the main file.
        const char* lock;
    } cases[] = {
        {"rollback journal, exclusive with pending writes", "PRAGMA journal_mode=DELETE;",
         "PRAGMA cache_size=1; BEGIN EXCLUSIVE; UPDATE fbData SET correctedHr = 222; DELETE FROM trainingevent;"},
        {"WAL, open write transaction", "PRAGMA journal_mode=WAL;",
         "BEGIN IMMEDIATE; UPDATE fbData SET correctedHr = 222; DELETE FROM trainingevent;"},
    };
    const std::string binary = CORVELA_BINARY_DIR "/src/corvela";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, TwoTrainingsSql());
        // Both outputs are taken before the writer opens the file and serve as the expected text
        // for the runs under the lock.
        const ProcessResult listed = RunProcess({binary, "list", path}, {"TZ=UTC"});
        const ProcessResult shown = RunProcess({binary, "show", path, "--training", "1"}, {"TZ=UTC"});
        ASSERT_EQ(listed.status, 0) << listed.err;
        ASSERT_EQ(shown.status, 0) << shown.err;
        ASSERT_NE(shown.out.find("120"), std::string::npos) << shown.out;

        SqliteConn writer(path);
        // The journal mode comes before the lock because SQLite cannot switch to or from WAL
        // inside a transaction.
        writer.Exec(c.journal);
        writer.Exec(c.lock);
        const ProcessResult list = RunProcess({binary, "list", path}, {"TZ=UTC"});
        const ProcessResult show = RunProcess({binary, "show", path, "--training", "1"}, {"TZ=UTC"});
        EXPECT_EQ(list.status, 0) << list.err;
        // If uncommitted changes showed through, the DELETE would empty this list and the UPDATE
        // would turn the 120 of the shown training into 222.
        EXPECT_EQ(list.out, listed.out);
        EXPECT_EQ(show.status, 0) << show.err;
        EXPECT_EQ(show.out, shown.out);
        writer.Exec("ROLLBACK;");
    }
}

// A file or folder the user may not read is named as such, at once: waiting for
// it to keep still, as for a writer, cannot help. Root reads everything, so
// the tool runs as "nobody".
TEST(DatabaseAccess, APermissionErrorNamesTheFileAndIsNotRetried) {
    TempDir dir;
    const std::string top = fs::canonical(dir.path()).string();
    // This is mode 0711: user 65534 can pass through to the folders below but cannot list this
    // one.
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::vector<std::string> nobody = AsNobody(CORVELA_BINARY_DIR "/src/corvela", top);
    if (nobody.empty()) GTEST_SKIP() << "needs root and a program that user 65534 can run";
    const std::string tmp = top + "/tmp";
    fs::create_directory(tmp);
    // Set in a separate step because the umask cuts the mode that create_directory gives. The tool
    // gets this folder as TMPDIR while running as another user.
    fs::permissions(tmp, fs::perms::all);

    // A committed training that lies in the -wal file only.
    TempDir work;
    {
        // Without automatic checkpoints the rows stay in the -wal. Closing the last connection
        // would move them into the database and delete the -wal, so both files are copied while
        // the writer is still open.
        SqliteConn writer(work.file("w.sqlite"));
        writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.Exec(TwoTrainingsSql());
        fs::copy_file(work.file("w.sqlite"), work.file("copy.sqlite"));
        fs::copy_file(work.file("w.sqlite-wal"), work.file("copy.sqlite-wal"));
    }
    // The same rows in the file itself, beside an empty -wal that is never read.
    MakeDb(work.file("plain.sqlite"), TwoTrainingsSql());
    WriteFile(work.file("plain.sqlite-wal"), "");
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms folder = readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const struct {
        const char* name;
        const char* source;
        fs::perms db, wal, folder;
        // A null pointer means that the run must succeed.
        const char* denied;  // after the folder
    } cases[] = {
        {"readable", "copy", readable, readable, folder, nullptr},
        {"database unreadable", "copy", fs::perms::none, readable, folder, "/pulsedb.sqlite"},
        {"-wal unreadable", "copy", readable, fs::perms::none, folder, "/pulsedb.sqlite-wal"},
        {"empty -wal unreadable", "plain", readable, fs::perms::none, folder, nullptr},
        {"database unreadable, empty -wal", "plain", fs::perms::none, readable, folder, "/pulsedb.sqlite"},
        {"folder without x", "copy", readable, readable, readable, "/pulsedb.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = top + "/" + c.name;
        fs::create_directory(sub);
        const std::string db = sub + "/pulsedb.sqlite";
        fs::copy_file(work.file(c.source + std::string(".sqlite")), db);
        fs::copy_file(work.file(c.source + std::string(".sqlite-wal")), db + "-wal");
        fs::permissions(db, c.db);
        fs::permissions(db + "-wal", c.wal);
        // Without the x bit a folder's entries can be listed but not opened, so "folder without x"
        // is refused at the database although the file's own mode is readable.
        fs::permissions(sub, c.folder);
        for (const char* command : {"list", "show"}) {
            std::vector<std::string> argv = nobody;
            argv.insert(argv.end(), {command, db});
            const ProcessResult r = RunProcess(argv, {"TMPDIR=" + tmp, "TZ=UTC", "XDG_DATA_HOME=" + tmp + "/no-journal"});
            if (!c.denied) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                // For the "copy" source these rows exist in the -wal alone, so finding them proves
                // that it was read. Without --training, show takes training 1, hence 120.
                EXPECT_NE(r.out.find(std::string(command) == "list" ? "2\t1-6-15" : "Puls max: 120"), std::string::npos)
                    << r.out;
                continue;
            }
            EXPECT_EQ(r.status, 1) << command;
            // The whole text is compared, so the refusal must name the file that is closed: with
            // an unreadable -wal that is the side file, and the database is not shown without its
            // rows.
            EXPECT_EQ(r.err, "Fehler: Keine Berechtigung: " + sub + c.denied + "\n") << command;
            EXPECT_EQ(r.out, "") << command;
        }
        EXPECT_EQ(ListDir(tmp), std::vector<std::string>{});
    }
}
