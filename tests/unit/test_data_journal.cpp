/*
 * Checks the training journal, an SQLite file of the user's own notes that is kept apart from the
 * phone's database. Entries are keyed by the start of a training in milliseconds, altered by a
 * callback given to Change, read as a map by Load and combined with another set by Merge. The
 * fixture takes a digest of the phone's database before each of its tests and compares it
 * afterwards. The last tests need no database: they cover the JSON form, the search filter and the
 * default path.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FixtureDb.h"
#include "base/FileIdentity.h"
#include "data/Journal.h"

namespace {

// Only kStart has a training in the fixture's database. The JSON test spells both values out as
// 1394683465000 and 1394904600000, so a change here has to be made there as well.
const int64_t kStart = UtcMs(2014, 3, 13, 4, 4, 25);
const int64_t kOther = UtcMs(2014, 3, 15, 17, 30, 0);

// Reads one number over a connection of its own. If the file does not open, the SQL is wrong or
// there is no row, the result is -1, and opening read-only means that a missing file is not
// created by the check.
int64_t scalar(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    // Finalizing a null statement does nothing, so the failure path needs no branch of its own.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        phone_ = dir_.file("pulsedb.sqlite");
        MakeDb(phone_, std::string(kCompanionSchema) + InsertTraining(kStart, 600));
        // Taken once the database is complete, as the reference for TearDown.
        digest_ = FileDigest(phone_);
    }
    void TearDown() override {
        // No journal operation writes the phone's database or puts anything beside it.
        EXPECT_EQ(FileDigest(phone_), digest_);
        // The list names the top level only, so a -wal or -journal file next to the phone's
        // database would show up. It also requires the data folder, so each test of this fixture
        // has to create it, by itself or through a write.
        EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"data", "pulsedb.sqlite"}));
    }
    // Must stay ahead of journalPath_, whose initializer calls dir_.file: members are initialized
    // in the order of their declaration.
    TempDir dir_;
    std::string phone_, digest_;
    std::string journalPath_ = dir_.file("data/CorvelaReader/journal.sqlite");
};

TEST_F(JournalTest, EntryIsWrittenReadBackAndRemovedWhenEmptied) {
    TJournal journal(journalPath_, phone_);
    EXPECT_TRUE(journal.Load().empty());
    // A load creates nothing.
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"pulsedb.sqlite"}));
    ::mkdir(dir_.file("data").c_str(), 0700);

    // The first write creates what is still lacking, the CorvelaReader folder and the file in it.
    // The callback edits the entry for kStart, and what it leaves is stored.
    journal.Change(kStart, [](TJournalEntry& e) {
        e.sport = "Laufen";
        e.title = "Marathon";
        e.notes = "Kalt.\nZweite Zeile, \"zitiert\"";
        // Four tags go in and two come out: the leading # and the outer blanks are removed, the
        // third then repeats the first and is dropped, and the empty one goes as well.
        e.tags = {"#Intervall", " Erkältung ", "Intervall", ""};
        e.rating = 4;
    });
    const TJournalEntries entries = journal.Load();
    ASSERT_EQ(entries.size(), 1u);
    const TJournalEntry& e = entries.at(kStart);
    EXPECT_EQ(e.start, kStart);
    EXPECT_EQ(e.sport, "Laufen");
    EXPECT_EQ(e.title, "Marathon");
    EXPECT_EQ(e.notes, "Kalt.\nZweite Zeile, \"zitiert\"");
    EXPECT_EQ(e.tags, (std::vector<std::string>{"Intervall", "Erkältung"}));
    EXPECT_EQ(e.rating, 4);
    // The callback does not set this field, the journal stamps it when it writes.
    EXPECT_GT(e.changed, 0);

    EXPECT_EQ(scalar(journalPath_, "PRAGMA user_version"), 1);
    sqlite3* db = nullptr;
    // WAL mode is recorded in the database file, so a fresh connection reports what the journal
    // has set.
    sqlite3_open(journalPath_.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);

    // An entry with nothing in it is deleted rather than stored blank. The reset wipes the start
    // field too, so the row to delete has to be found by the argument of Change.
    journal.Change(kStart, [](TJournalEntry& x) { x = TJournalEntry{}; });
    EXPECT_TRUE(journal.Load().empty());
}

TEST_F(JournalTest, EntrySurvivesANewCopyAndOneWhoseTrainingIsGoneStays) {
    TJournal first(journalPath_, phone_);
    first.Change(kStart, [](TJournalEntry& e) { e.title = "Zum See"; });
    // No training in the phone's database starts at kOther, and the entry is accepted
    // nevertheless.
    first.Change(kOther, [](TJournalEntry& e) { e.title = "Nicht mehr in der Datei"; });
    // The next copy of the phone's database, with one more training and without kOther.
    const std::string copy = dir_.file("data/pulsedb.sqlite");
    MakeDb(copy, std::string(kCompanionSchema) + InsertTraining(kStart, 600) +
                     InsertTraining(UtcMs(2014, 4, 1, 6, 0, 0), 900));
    // The same journal file, now paired with another phone database. Entries hang on the start
    // time alone, so they carry over to the new copy.
    TJournal second(journalPath_, copy);
    second.Change(UtcMs(2014, 4, 1, 6, 0, 0), [](TJournalEntry& e) { e.sport = "Radfahren"; });
    const TJournalEntries entries = second.Load();
    // Two entries from the first journal object and one from the second. kOther must not be
    // cleared away just because the new copy lacks its training.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(kStart).title, "Zum See");
    EXPECT_EQ(entries.at(kOther).title, "Nicht mehr in der Datei");
    EXPECT_EQ(entries.at(UtcMs(2014, 4, 1, 6, 0, 0)).sport, "Radfahren");
    ::unlink(copy.c_str());
}

TEST_F(JournalTest, OlderSchemaIsMigratedAndNewerRefused) {
    ::mkdir(dir_.file("data").c_str(), 0700);
    ::mkdir(dir_.file("data/CorvelaReader").c_str(), 0700);
    // An empty file of version 0: the first write lays the schema out.
    WriteFile(journalPath_, "");
    // SQLite takes a file of zero bytes for an empty database whose user_version is 0, so Load
    // finds no entries and Change raises the version to 1.
    TJournal journal(journalPath_, phone_);
    EXPECT_TRUE(journal.Load().empty());
    journal.Change(kStart, [](TJournalEntry& e) { e.rating = 2; });
    EXPECT_EQ(scalar(journalPath_, "PRAGMA user_version"), 1);
    EXPECT_EQ(journal.Load().at(kStart).rating, 2);
}

// Every broken journal: the phone's database untouched, one German line, and
// the journal file as it was.
TEST_F(JournalTest, BrokenJournalSaysWhyAndChangesNothing) {
    ::mkdir(dir_.file("data").c_str(), 0700);
    const std::string d = dir_.file("data");
    const std::string newer = d + "/newer.sqlite";
    MakeDb(newer, "CREATE TABLE entry(start INTEGER PRIMARY KEY); PRAGMA user_version = 7;");
    // 4096 bytes of x lack the header that SQLite looks for at the start of a database.
    WriteFile(d + "/corrupt.sqlite", std::string(4096, 'x'));
    ::mkdir((d + "/folder.sqlite").c_str(), 0700);
    // Opening a FIFO for reading blocks until a writer comes, so the journal has to look at the
    // kind of file before it opens it.
    ASSERT_EQ(::mkfifo((d + "/fifo.sqlite").c_str(), 0600), 0);
    // The path differs from phone_ but leads to the same file, so comparing the path strings alone
    // would not notice it.
    ASSERT_EQ(::symlink(phone_.c_str(), (d + "/link.sqlite").c_str()), 0);
    // Opening this with permission to create would make a new file at the target of the link.
    ASSERT_EQ(::symlink((d + "/nowhere").c_str(), (d + "/dangling.sqlite").c_str()), 0);
    WriteFile(d + "/plainfile", "x");
    const std::string locked = d + "/locked.sqlite";
    MakeDb(locked, "CREATE TABLE entry(start INTEGER PRIMARY KEY); PRAGMA user_version = 1;");
    // This connection starts an exclusive transaction, so that the last case meets a database in
    // use. The ROLLBACK further down ends it.
    SqliteConn holder(locked);
    holder.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO entry VALUES (1);");

    struct Case {
        std::string path, reason;
    };
    // The path phone_ + "-journal" does not exist, but SQLite would use a file of that name as the
    // rollback journal of the phone's database, so it is refused like the database itself.
    const std::vector<Case> cases = {
        {newer, "es stammt von einer neueren Version des Programms (Schema 7)"},
        {d + "/corrupt.sqlite", "Die Datei ist keine SQLite-Datenbank"},
        {d + "/folder.sqlite", "Keine Datei: " + d + "/folder.sqlite"},
        {d + "/fifo.sqlite", "Keine Datei: " + d + "/fifo.sqlite"},
        {d + "/link.sqlite", "es wäre die Datenbank des Telefons (" + d + "/link.sqlite)"},
        {phone_, "es wäre die Datenbank des Telefons (" + phone_ + ")"},
        {phone_ + "-journal", "es wäre die Datenbank des Telefons (" + phone_ + "-journal)"},
        {d + "/dangling.sqlite", "Keine Datei: " + d + "/dangling.sqlite"},
        {locked, "Die Datenbank ist von einem anderen Programm belegt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A FIFO is never opened, by the journal nor by the test's digest.
        const bool plain = IdentityOf(c.path).regular;
        const std::string before = plain ? FileDigest(c.path) : "";
        TJournal journal(c.path, phone_);
        try {
            journal.Load();
            ADD_FAILURE() << "loaded";
        } catch (const EJournalError& e) {
            // With a start position of 0, rfind can match only at the beginning, so this checks
            // the prefix. Reading and writing have different prefixes, followed by the same
            // reason.
            EXPECT_EQ(std::string(e.what()).rfind("Das Trainingstagebuch kann nicht gelesen werden: ", 0), 0u)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        try {
            journal.Change(kStart, [](TJournalEntry& e) { e.title = "x"; });
            ADD_FAILURE() << "written";
        } catch (const EJournalError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Das Trainingstagebuch kann nicht geschrieben werden: ", 0), 0u)
                << e.what();
        }
        if (plain) {
            EXPECT_EQ(FileDigest(c.path), before);
        }
        // For paths without a regular file this shows that none has appeared, neither at the
        // -journal name nor behind the dangling link.
        EXPECT_EQ(IdentityOf(c.path).regular, plain);
    }
    // A folder that cannot be made: a file stands where it would be.
    TJournal unwritable(d + "/plainfile/CorvelaReader/journal.sqlite", phone_);
    // Reading finds no journal there and reports an empty one. Only a write needs the folder, and
    // it fails because plainfile is no directory.
    EXPECT_TRUE(unwritable.Load().empty());
    EXPECT_THROW(unwritable.Change(kStart, [](TJournalEntry& e) { e.title = "x"; }), EJournalError);
    holder.Exec("ROLLBACK");
    for (const char* name : {"newer.sqlite", "corrupt.sqlite", "fifo.sqlite", "link.sqlite", "dangling.sqlite",
                             "plainfile", "locked.sqlite"})
        ::unlink((d + "/" + name).c_str());
    ::rmdir((d + "/folder.sqlite").c_str());
}

TEST_F(JournalTest, WritersWithTheirOwnConnectionsLoseNothing) {
    constexpr int kWriters = 4, kTagsEach = 15;
    std::vector<std::thread> writers;
    // Every thread opens a journal of its own, so the writers can rely only on the locking of the
    // database. Change has to read, edit and write back as one step, or two writers would start
    // from the same tags and one of the additions would be lost.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            TJournal journal(journalPath_, phone_);
            for (int k = 0; k < kTagsEach; ++k)
                journal.Change(kStart, [&](TJournalEntry& e) {
                    e.tags.push_back("w" + std::to_string(w) + "-" + std::to_string(k));
                });
        });
    for (std::thread& t : writers) t.join();
    const TJournalEntry e = TJournal(journalPath_, phone_).Load().at(kStart);
    // Four writers with 15 different tags each make 60, so a smaller number means a lost update.
    EXPECT_EQ(e.tags.size(), 60u);
    for (const char* tag : {"w0-0", "w1-14", "w2-7", "w3-14"})
        EXPECT_NE(std::find(e.tags.begin(), e.tags.end(), tag), e.tags.end()) << tag;
}

TEST_F(JournalTest, JsonRoundTripMergesAndKeepsTheNewerOfAConflict) {
    // The values stand in the order start, sport, title, notes, tags, rating, changed. The last
    // one decides a conflict: theirs wins at kStart with 2000 against 1000 and loses at kOther
    // with 500 against 1000.
    TJournalEntries mine;
    mine[kStart] = {kStart, "Laufen", "Hier älter", "", {"a"}, 3, 1000};
    mine[kOther] = {kOther, "Gehen", "Nur hier", "", {}, 0, 1000};
    TJournalEntries theirs;
    theirs[kStart] = {kStart, "Radfahren", "Dort neuer", "Notiz\n\"x\"\\", {"b", "c"}, 5, 2000};
    theirs[kOther] = {kOther, "Gehen", "Dort älter", "", {}, 0, 500};
    theirs[42000] = {42000, "", "Nur dort", "", {}, 1, 700};
    // The text lists the entries by ascending start, so 42000 comes first although it was added
    // last.
    const std::string json = JournalToJson(theirs);
    EXPECT_EQ(json,
              "{\"journal\": 1, \"entries\": [\n"
              "{\"start\": 42000, \"sport\": \"\", \"title\": \"Nur dort\", \"notes\": \"\", \"tags\": [], "
              "\"rating\": 1, \"changed\": 700},\n"
              "{\"start\": 1394683465000, \"sport\": \"Radfahren\", \"title\": \"Dort neuer\", "
              "\"notes\": \"Notiz\\n\\\"x\\\"\\\\\", \"tags\": [\"b\",\"c\"], \"rating\": 5, \"changed\": 2000},\n"
              "{\"start\": 1394904600000, \"sport\": \"Gehen\", \"title\": \"Dort älter\", \"notes\": \"\", "
              "\"tags\": [], \"rating\": 0, \"changed\": 500}\n"
              "]}\n");
    EXPECT_EQ(JournalFromJson(json), theirs);

    TJournal journal(journalPath_, phone_);
    // Fills the empty journal. No callback is needed here, as nothing can conflict.
    journal.Merge(mine, nullptr);
    std::vector<std::string> said;
    // The callback gets the journal's own entry first, then the incoming one, and whether the
    // incoming one was kept.
    const size_t taken =
        journal.Merge(JournalFromJson(json), [&](const TJournalEntry& a, const TJournalEntry& b, bool keptTheirs) {
            said.push_back(a.title + " / " + b.title + (keptTheirs ? ": dort" : ": hier"));
        });
    // One entry replaced at kStart and one added at 42000. The older entry at kOther is not
    // counted.
    EXPECT_EQ(taken, 2u);
    // Only starts known to both sides are reported, the added 42000 is not.
    EXPECT_EQ(said, (std::vector<std::string>{"Hier älter / Dort neuer: dort", "Nur hier / Dort älter: hier"}));
    const TJournalEntries merged = journal.Load();
    EXPECT_EQ(merged.at(kStart), theirs.at(kStart));
    EXPECT_EQ(merged.at(kOther), mine.at(kOther));
    EXPECT_EQ(merged.at(42000), theirs.at(42000));
}

TEST(JournalJson, RefusesWhatIsNoJournal) {
    // Entries are numbered from 1 in the messages. In the case with the rating of 6 the first
    // entry holds nothing but a start and passes, so the other fields may be left out.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "kein gültiges JSON"},
        {"[]", "\"journal\" oder \"entries\" fehlt"},
        {"{\"journal\": 1, \"entries\": [{\"title\": \"x\"}]}", "Eintrag 1: \"start\" ist keine ganze Zahl"},
        {"{\"journal\": 1, \"entries\": [{\"start\": 1, \"sport\": \"Tanzen\"}]}",
         "Eintrag 1: unbekannte Sportart \"Tanzen\""},
        {"{\"journal\": 1, \"entries\": [{\"start\": 1}, {\"start\": 2, \"rating\": 6}]}",
         "Eintrag 2: \"rating\" ist keine Zahl von 0 bis 5"},
        {"{\"journal\": 1, \"entries\": [{\"start\": 1, \"tags\": [1]}]}", "Eintrag 1: \"tags\" ist keine Liste"},
        {"{\"journal\": 2, \"entries\": []}", "neueren Version des Programms (Schema 2)"},
    };
    for (const auto& [json, reason] : cases) {
        SCOPED_TRACE(json);
        try {
            JournalFromJson(json);
            ADD_FAILURE() << "read";
        } catch (const EJournalError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

TEST(JournalSearch, MatchesTitleNotesAndTags) {
    const TJournalEntry e{1, "Laufen", "Intervalle am See", "Mit Erkältung", {"Intervall", "Bahn"}, 0, 0};
    // The filter is split at blanks and each word has to match. A plain word may be part of the
    // title, the notes or a tag, whereas a word after # must be a whole tag: "#interv" fails
    // although "interv" is part of "Intervall". An empty filter or a lone # matches nothing.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"see", true},       {"ERKÄLTUNG", false},  // only ASCII letters change case
        {"Erkältung", true}, {"#intervall", true}, {"#interv", false}, {"bahn", true},
        {"see #bahn", true}, {"see wald", false},  {"", false},        {"#", false},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(JournalMatches(e, filter), expected) << filter;
}

TEST(JournalPath, FollowsXdgDataHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the pointers that getenv returned. The
    // pointers themselves are used later only to tell an unset variable from an empty one.
    const std::string xdg = oldXdg ? oldXdg : "", home = oldHome ? oldHome : "";
    // The environment belongs to the whole process, so both variables are put back for the tests
    // that follow, and one that was unset is unset again.
    OnExit restore([&] {
        oldXdg ? ::setenv("XDG_DATA_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        oldHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
    });
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(DefaultJournalPath(), "/x/data/CorvelaReader/journal.sqlite");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules ask
#ifdef __APPLE__
    // With the relative value ignored, the path is built from HOME, and the folder below it
    // depends on the platform.
    EXPECT_EQ(DefaultJournalPath(), "/home/u/Library/Application Support/CorvelaReader/journal.sqlite");
#else
    EXPECT_EQ(DefaultJournalPath(), "/home/u/.local/share/CorvelaReader/journal.sqlite");
#endif
}

}  // namespace
