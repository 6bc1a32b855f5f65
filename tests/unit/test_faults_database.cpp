// The database changing under the command-line tool: deleted or replaced
// between the load and the selection of a training, and locked by another
// program that is writing to it while `corvela list` and `show` run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Cli.h"
#include "FixtureDb.h"
#include "Process.h"
#include "test_export_support.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

const int64_t kT1 = UtcMs(2015, 5, 24, 8, 0, 0);
const int64_t kT2 = UtcMs(2015, 6, 1, 5, 0, 0);

// The kT1 training has two samples and no GPS point, the kT2 training one of each. The record
// count and the value 120 checked below rest on these rows.
std::string TwoTrainingsSql() {
    return std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertTraining(kT1, 600, 100) +
           InsertTraining(kT2, 600, 50) + InsertSample(kT1 + 1000, 100) + InsertSample(kT1 + 2000, 120) +
           InsertSample(kT2 + 1000, 90) + InsertPoint(kT2 + 1000, 13.4, 52.5, 40, 2);
}

}  // namespace

TEST(FaultsDatabase, ChangedBetweenLoadAndSelection) {
    const struct {
        const char* name;
        // Runs after the old file has been removed, so the empty lambda of the first case leaves
        // no file at all, while the other two put a new one under the same name.
        std::function<void(const std::string&)> change;
        const char* message;
    } cases[] = {
        {"deleted", [](const std::string&) {}, "unable to open database file"},
        {"replaced by a text file",
         [](const std::string& p) { WriteFile(p, "not a database\n" + std::string(600, 'x')); },
         "file is not a database"},
        {"replaced by an empty database", [](const std::string& p) { MakeDb(p, "CREATE TABLE t (x);"); },
         "no such table"},
    };
    ZoneOffset zone(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, TwoTrainingsSql());
        Session db;
        db.Open(path);
        // Both trainings are loaded before the file changes, so the error expected below belongs
        // to the selection and not to the load.
        ASSERT_EQ(db.tabTexts.size(), 2u);
        fs::remove(path);
        c.change(path);
        SelectedTraining sel;
        try {
            db.Select(1, sel);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The file back in place: the same loaded trainings select again.
        MakeDb(path, TwoTrainingsSql());
        // A fresh target, not the one the failed selection was given. The two records are the two
        // samples of the kT1 training.
        SelectedTraining again;
        db.Select(0, again);
        EXPECT_EQ(again.mds2.RecordCount(), 2);
    }
}

// Another program holds the write lock with changes not yet committed; the
// tool, a separate process, reads the committed state without waiting.
TEST(FaultsDatabase, ListAndShowReadADatabaseLockedForWriting) {
    // With the rollback journal, BEGIN EXCLUSIVE shuts out ordinary readers, and the one-page
    // cache lets SQLite spill changed pages into the file before any commit. In WAL mode, BEGIN
    // IMMEDIATE takes the write lock while readers keep to the last commit.
    const struct {
        const char* name;
        const char* journal;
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
        const ProcessResult listed = RunProcess({binary, "list", path}, {"TZ=UTC"});
        const ProcessResult shown = RunProcess({binary, "show", path, "--training", "1"}, {"TZ=UTC"});
        ASSERT_EQ(listed.status, 0) << listed.err;
        ASSERT_EQ(shown.status, 0) << shown.err;
        // The output has to contain a sample value that the pending UPDATE turns into 222;
        // otherwise equal outputs would prove little.
        ASSERT_NE(shown.out.find("120"), std::string::npos) << shown.out;

        SqliteConn writer(path);
        // The journal mode comes first, since SQLite does not switch into or out of WAL inside a
        // transaction.
        writer.Exec(c.journal);
        writer.Exec(c.lock);
        const ProcessResult list = RunProcess({binary, "list", path}, {"TZ=UTC"});
        const ProcessResult show = RunProcess({binary, "show", path, "--training", "1"}, {"TZ=UTC"});
        EXPECT_EQ(list.status, 0) << list.err;
        // Had the pending DELETE or UPDATE been visible, the outputs would differ from those taken
        // before the lock.
        EXPECT_EQ(list.out, listed.out);
        EXPECT_EQ(show.status, 0) << show.err;
        EXPECT_EQ(show.out, shown.out);
        writer.Exec("ROLLBACK;");
    }
}
