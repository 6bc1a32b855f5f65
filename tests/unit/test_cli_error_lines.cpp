// Failures of SQLite and of the system as the tool reports them: one German
// line from start to end, no English message of a library after "Fehler: ".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"

namespace fs = std::filesystem;

namespace {

const int64_t kT1 = UtcMs(2015, 5, 24, 8, 0, 0);

// The page size is set before the schema creates the first table, since SQLite fixes it once the
// database has content. With 4096-byte pages, page 2 starts at byte offset 4096, which the damaged
// copy relies on. The sample and the point both lie 1000 ms after the training's start.
std::string OneTrainingSql() {
    return std::string("PRAGMA page_size=4096;") + kCompanionSchema + InsertTraining(kT1, 600, 100) +
           InsertSample(kT1 + 1000, 100) + InsertPoint(kT1 + 1000, 13.4, 52.5, 40, 2);
}

}  // namespace

TEST(CliErrorLines, ReadingAndWritingFailuresAreGermanLines) {
    TempDir dir;
    const std::string good = dir.file("pulsedb.sqlite");
    MakeDb(good, OneTrainingSql());
    const std::string notDb = dir.file("notes.sqlite");
    // The real header is "SQLite format 3" and a NUL byte, so these first 16 bytes already rule
    // the file out.
    WriteFile(notDb, "SQLite format 2\n" + std::string(600, 'x'));
    // The root page of the first table read (config) says it is of no page type.
    const std::string damaged = dir.file("damaged.sqlite");
    std::string bytes = ReadFile(good);
    // Offset 4096 exists only if the file has a second page; without this stop the write below
    // would run past the string.
    ASSERT_GT(bytes.size(), 4096u);
    // The first byte of a b-tree page is its type, and 0xff is none of the valid ones. Page 1 with
    // the header and the schema stays intact, so the failure comes from reading the table, not
    // from recognising the file.
    bytes[4096] = '\xff';
    WriteFile(damaged, bytes);
    const std::string noColumn = dir.file("nocolumn.sqlite");
    MakeDb(noColumn, OneTrainingSql() + "ALTER TABLE gpstrack DROP COLUMN timestamp;");
    const std::string noTable = dir.file("notable.sqlite");
    MakeDb(noTable, OneTrainingSql() + "DROP TABLE fbData;");
    const std::string missing = dir.file("missing.sqlite");
    const std::string noFolder = dir.file("no folder/a.gpx");
    const std::string folder = dir.file("folder.gpx");
    // A folder already holds the name of the export's target, so it can't be opened for writing.
    fs::create_directory(folder);

    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"list", notDb}, "Fehler: Die Datei ist keine SQLite-Datenbank\n"},
        {{"list", damaged}, "Fehler: Die Datenbank ist beschädigt\n"},
        {{"show", damaged}, "Fehler: Die Datenbank ist beschädigt\n"},
        {{"show", noColumn}, "Fehler: Spalte fehlt: timestamp\n"},
        {{"samples", noTable}, "Fehler: Tabelle fehlt: fbData\n"},
        {{"list", missing}, "Fehler: Datei nicht gefunden: " + missing + "\n"},
        {{"export", good, "--format", "gpx", "--out", "/dev/full"},
         "Fehler: Die Datei \"/dev/full\" kann nicht geschrieben werden: Kein Platz mehr auf dem Datenträger\n"},
        {{"export", good, "--format", "tcx", "--out", noFolder},
         "Fehler: Die Datei \"" + noFolder + "\" kann nicht geschrieben werden: Datei oder Ordner nicht gefunden\n"},
        {{"export", good, "--format", "tcx", "--out", good + "/a.tcx"},
         "Fehler: Die Datei \"" + good +
             "/a.tcx\" kann nicht geschrieben werden: Ein Teil des Pfads ist kein Ordner\n"},
        {{"export", good, "--format", "html", "--out", folder},
         "Fehler: Die Datei \"" + folder + "\" kann nicht geschrieben werden: Ist ein Ordner\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun r = RunCorvela(c.args, TDateSettings{0, 2015});
        EXPECT_EQ(r.status, 1);
        // Comparing the whole text, newline included, also catches a second line or an appended
        // library message.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // The failed reads left the damaged file byte for byte as it was.
    EXPECT_EQ(ReadFile(damaged), bytes);
    // The listing would also show a missing.sqlite created by opening it, a partial export or a
    // leftover journal.
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"damaged.sqlite", "folder.gpx", "nocolumn.sqlite",
                                                             "notable.sqlite", "notes.sqlite", "pulsedb.sqlite"}));
}

// Root reads every file, so the tool runs as "nobody" to meet a file it may not read.
TEST(CliErrorLines, AFileTheUserMayNotReadIsNamedSo) {
    TempDir dir;
    const std::string top = fs::canonical(dir.path()).string();
    // Others may pass through the folder but not list it, so the refusal comes from the database
    // file and not from its path.
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::vector<std::string> nobody = AsNobody(CORVELA_BINARY_DIR "/src/corvela", top);
    if (nobody.empty()) GTEST_SKIP() << "needs root and a program that user 65534 can run";
    const std::string db = top + "/pulsedb.sqlite";
    MakeDb(db, OneTrainingSql());
    // Mode 0600 is set once the file exists; its owner is the user running the test, so "nobody"
    // can't open it.
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> argv = nobody;
    argv.insert(argv.end(), {"show", db});
    const ProcessResult r = RunProcess(argv, {"TZ=UTC"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Fehler: Keine Berechtigung: " + db + "\n");
    EXPECT_EQ(r.out, "");
}
