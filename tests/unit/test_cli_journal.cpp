// The journal through the tool: an entry written by "journal", shown by show
// and summary, carried into the exports, moved by --export and --import; the
// phone's database never written and nothing put beside it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"

namespace {

// In milliseconds since 1970, kT1 is 1432455330000, the start that the exported JSON names below.
// With the offset of 60 minutes in dates_ the tool prints it as 09:15:30, and kT2 as 18:00:00.
const int64_t kT1 = UtcMs(2015, 5, 24, 8, 15, 30);
const int64_t kT2 = UtcMs(2015, 6, 2, 17, 0, 0);

// The phone's database and the journal lie in separate directories, so that TearDown can compare
// the whole listing of phoneDir_ while own_ fills with the journal and JSON files.
class CliJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = phoneDir_.file("pulsedb.sqlite");
        // Training 1 has two samples a second apart and one point, training 2 has neither.
        MakeDb(db_, std::string(kCompanionSchema) + InsertTraining(kT1, 2700, 523.44, 2.46, 3.14, 10234.56) +
                        InsertTraining(kT2, 600, 100.0) + InsertSample(kT1 + 1000, 120) +
                        InsertSample(kT1 + 2000, 130) + InsertPoint(kT1 + 1000, 13.40, 52.50, 100, 2.0, 0));
        // Taken before the first command, since TearDown compares against it. The journal is only
        // named here; the file does not exist until a command writes an entry.
        digest_ = FileDigest(db_);
        journal_ = own_.file("journal.sqlite");
    }
    // Runs after each test, so the commands that fail are held to the same rule as those that
    // succeed. The listing would also show side files that SQLite can leave next to a database,
    // such as one ending in -wal.
    void TearDown() override {
        EXPECT_EQ(FileDigest(db_), digest_);
        EXPECT_EQ(ListDir(phoneDir_.path()), std::vector<std::string>{"pulsedb.sqlite"});
    }
    // The tool with this test's own journal.
    CliRun run(std::vector<std::string> args) {
        // Added at the end, so that it also fits calls that name no database, such as journal
        // --export.
        args.push_back("--journal");
        args.push_back(journal_);
        return RunCorvela(args, dates_);
    }

    const TDateSettings dates_{60, 2015};
    TempDir phoneDir_, own_;
    std::string db_, digest_, journal_;
};

TEST_F(CliJournalTest, EntryIsWrittenAndShownWhereItExists) {
    // Taken while no entry exists, to compare with the same call once training 1 has one.
    const CliRun before = run({"show", db_, "--training", "2"});
    ASSERT_EQ(before.status, 0) << before.err;

    // The sport is matched without regard to case and printed in the tool's own spelling, the # in
    // front of a tag is dropped, and the line feed in the notes is shown escaped, which keeps each
    // field on one line.
    CliRun r = run({"journal", db_, "--training", "1", "--sport", "laufen", "--title", "Marathon", "--notes",
                    "Kalt\nund windig", "--tag", "Intervall", "--tag", "#Erkältung", "--rating", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Training: 24-5-15 09:15:30\nTitel: Marathon\nSport: Laufen\nTags: Intervall, Erkältung\n"
              "Notiz: Kalt\\nund windig\nBewertung: 4\n");
    // Without --training the call changes training 1, and the fields it does not name keep their
    // values. One of the two spellings finds no tag to remove, which is no error. A rating of 0
    // clears the rating.
    r = run({"journal", db_, "--untag", "intervall", "--untag", "Intervall", "--rating", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Training: 24-5-15 09:15:30\nTitel: Marathon\nSport: Laufen\nTags: Erkältung\n"
              "Notiz: Kalt\\nund windig\nBewertung: \n");

    r = run({"show", db_});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nTitel: Marathon\nSport: Laufen\nTags: Erkältung\nNotiz: Kalt\\nund windig\nBewertung: \n"),
              std::string::npos)
        << r.out;
    // A training without an entry is shown as it always was.
    EXPECT_EQ(run({"show", db_, "--training", "2"}).out, before.out);
    EXPECT_EQ(before.out.find("Titel:"), std::string::npos);
}

TEST_F(CliJournalTest, WrongValuesAreRefusedBeforeAnythingIsWritten) {
    // Each message is searched for as a part of stderr. The cases cover a value outside its list
    // or range, a training that does not exist, a call without a database and options that exclude
    // each other.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"journal", db_, "--sport", "Tanzen"}, "--sport nimmt Laufen, Radfahren, Gehen, Wandern, Schwimmen"},
        {{"journal", db_, "--rating", "6"}, "--rating nimmt 0 bis 5, nicht \"6\""},
        {{"journal", db_, "--training", "3", "--title", "x"}, "Training 3 gibt es nicht (1 bis 2)"},
        {{"journal"}, "journal braucht DB, --export DATEI oder --import DATEI"},
        {{"journal", "--export", "a.json", "--import", "b.json"}, "--export und --import schließen einander aus"},
        {{"journal", "--export", "a.json", "--title", "x"}, "nicht mit --training oder einer Änderung"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun r = run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // An empty directory shows that the refusal came before the journal file was even created,
    // although run() names it in each of these calls.
    EXPECT_EQ(ListDir(own_.path()), std::vector<std::string>{});
}

// One entry anywhere is enough to add the five columns to each row of the table; the training
// without an entry then gets empty fields.
TEST_F(CliJournalTest, ShowAllTableGetsTheColumnsOnlyWithAnEntry) {
    const CliRun plain = run({"show", db_, "--all", "--format", "csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("sport"), std::string::npos);
    ASSERT_EQ(run({"journal", db_, "--training", "2", "--sport", "Radfahren", "--title", "Zum \"See\"", "--tag", "a",
                   "--tag", "b", "--rating", "3"})
                  .status,
              0);
    const std::vector<std::string> csv = Lines(run({"show", db_, "--all", "--format", "csv"}).out);
    ASSERT_EQ(csv.size(), 3u);
    // 31, 6 and 35 are the lengths of the expected line ends, carriage return included; change
    // each number along with its text.
    EXPECT_EQ(csv[0].substr(csv[0].size() - 31), ",sport,title,notes,tags,rating\r");
    EXPECT_EQ(csv[1].substr(csv[1].size() - 6), ",,,,,\r");
    // Quotes inside the title are doubled and the field is quoted. The tags are joined with a
    // comma, so their field needs quotes too, while the empty notes between them stay bare.
    EXPECT_EQ(csv[2].substr(csv[2].size() - 35), ",Radfahren,\"Zum \"\"See\"\"\",,\"a, b\",3\r");
    const std::string json = run({"show", db_, "--all", "--format", "json"}).out;
    // JSON keeps the tags as an array and gives a missing rating as null, whereas the journal's
    // own export writes 0.
    EXPECT_NE(json.find("\"sport\":\"\",\"title\":\"\",\"notes\":\"\",\"tags\":[],\"rating\":null}"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"sport\":\"Radfahren\",\"title\":\"Zum \\\"See\\\"\",\"notes\":\"\",\"tags\":[\"a\",\"b\"],"
                        "\"rating\":3}"),
              std::string::npos)
        << json;
}

TEST_F(CliJournalTest, SummarySplitsItsTotalsBySport) {
    // Only training 2 gets a sport, so training 1 forms the group without one, which is printed
    // last.
    ASSERT_EQ(run({"journal", db_, "--training", "2", "--sport", "Gehen"}).status, 0);
    const CliRun r = run({"summary", db_, "--by-sport", "--by", "year"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two seconds in zone 1 are the sample at 1 s, which lasts until the next, and the last
    // sample, which counts 1 s. The 10234.56 m of training 1 become 10.2 km.
    EXPECT_EQ(r.out,
              "Gehen\n"
              "Zeitraum  Trainings     Dauer  Strecke km   Kcal    Zone 0    Zone 1    Zone 2    Zone 3    Zone 4    "
              "Zone 5  Belastung\n"
              "2015              1  00:10:00         0.0  100.0  00:00:00  00:00:00  00:00:00  00:00:00  00:00:00  "
              "00:00:00        0.0\n"
              "\n"
              "Ohne Sportart\n"
              "Zeitraum  Trainings     Dauer  Strecke km   Kcal    Zone 0    Zone 1    Zone 2    Zone 3    Zone 4    "
              "Zone 5  Belastung\n"
              "2015              1  00:45:00        10.2  523.4  00:00:00  00:00:02  00:00:00  00:00:00  00:00:00  "
              "00:00:00        0.0\n");
    const std::vector<std::string> csv =
        Lines(run({"summary", db_, "--by-sport", "--by", "year", "--format", "csv"}).out);
    ASSERT_EQ(csv.size(), 3u);
    // rfind with position 0 tests for a prefix. The CSV has no headings between groups; the sport
    // is the first column, and it is empty for training 1, so that row begins with a comma.
    EXPECT_EQ(csv[0].rfind("sport,period,first_day,", 0), 0u) << csv[0];
    EXPECT_EQ(csv[1].rfind("Gehen,2015,2015-01-01,2015-12-31,1,600,", 0), 0u) << csv[1];
    EXPECT_EQ(csv[2].rfind(",2015,2015-01-01,2015-12-31,1,2700,", 0), 0u) << csv[2];
}

TEST_F(CliJournalTest, ExportAndImportMergeByStartAndKeepTheNewerOfAConflict) {
    ASSERT_EQ(run({"journal", db_, "--training", "1", "--title", "Älter hier"}).status, 0);
    ASSERT_EQ(run({"journal", db_, "--training", "2", "--title", "Nur hier"}).status, 0);
    // The other computer: an entry written later for training 1, one for a training this file lacks.
    const std::string other = own_.file("other.json");
    // The changed value decides a conflict. 99999999999999 lies far after anything this run can
    // write, so the file wins for training 1. The entry with start 1000 has no counterpart in the
    // journal, so its low value does not matter.
    WriteFile(
        other,
        "{\"journal\": 1, \"entries\": [\n"
        "{\"start\": " +
            std::to_string(kT1) +
            ", \"sport\": \"Laufen\", \"title\": \"Neuer dort\", \"tags\": [\"x\"], \"changed\": 99999999999999},\n"
            "{\"start\": 1000, \"title\": \"Nicht in der Datei\", \"changed\": 1}\n]}\n");
    CliRun r = run({"journal", "--import", other});
    ASSERT_EQ(r.status, 0) << r.err;
    // Two entries are taken, the replacement for training 1 and the new one with start 1000; the
    // replacement also counts as the conflict. Training 2 is not in the file and stays untouched.
    EXPECT_EQ(r.out,
              "Konflikt bei 24-5-15 09:15:30: der neuere Eintrag der Datei ersetzt den hiesigen\n"
              "2 Einträge übernommen, 1 Konflikt\n");

    const std::string out = own_.file("out.json");
    r = run({"journal", "--export", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // The three are training 1, training 2 and start 1000, which is kept although the database has
    // no such training.
    EXPECT_EQ(r.out, "3 Einträge geschrieben: " + out + "\n");
    const std::string json = ReadFile(out);
    // Fields that the imported entry left out are written with their empty values, so an exported
    // entry carries the full set.
    EXPECT_NE(json.find("{\"start\": 1000, \"sport\": \"\", \"title\": \"Nicht in der Datei\", \"notes\": \"\", "
                        "\"tags\": [], \"rating\": 0, \"changed\": 1}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"start\": 1432455330000, \"sport\": \"Laufen\", \"title\": \"Neuer dort\", \"notes\": \"\", "
                        "\"tags\": [\"x\"], \"rating\": 0, \"changed\": 99999999999999}"),
              std::string::npos)
        << json;

    // Back again into a journal that changed since: the newer entry here stays.
    ASSERT_EQ(run({"journal", db_, "--training", "2", "--title", "Noch neuer hier"}).status, 0);
    r = run({"journal", "--import", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Training 1 and start 1000 are the same on both sides and count neither as taken nor as a
    // conflict. Training 2 differs, and its title was written after the export, so it is the newer
    // one.
    EXPECT_EQ(r.out,
              "Konflikt bei 2-6-15 18:00:00: der neuere hiesige Eintrag bleibt\n0 Einträge übernommen, 1 Konflikt\n");
    EXPECT_NE(run({"show", db_, "--training", "2"}).out.find("Titel: Noch neuer hier\n"), std::string::npos);
    // Nothing of it beside the phone's database (checked at the end), and export refuses to write over it.
    r = run({"journal", db_, "--export", db_});
    EXPECT_EQ(r.status, 1);
}

TEST_F(CliJournalTest, ABrokenJournalIsSaidOnceAndTheDatabaseStillShown) {
    WriteFile(journal_, std::string(2048, 'x'));
    // With --all the table covers two trainings, and comparing the whole of stderr shows that the
    // message still comes once. Reading goes on without the journal and ends with 0, while a write
    // that needs it ends with 1.
    const CliRun r = run({"show", db_, "--all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Das Trainingstagebuch kann nicht gelesen werden: Die Datei ist keine SQLite-Datenbank\n");
    EXPECT_NE(r.out.find("Person: "), std::string::npos);
    const CliRun w = run({"journal", db_, "--title", "x"});
    EXPECT_EQ(w.status, 1);
    EXPECT_EQ(w.err,
              "Fehler: Das Trainingstagebuch kann nicht geschrieben werden: Die Datei ist keine SQLite-Datenbank\n");
    // The failed write has left the unreadable file as it was instead of starting a new journal
    // over it.
    EXPECT_EQ(ReadFile(journal_), std::string(2048, 'x'));
    // Called without run(), which would add a second --journal. The phone's database is rejected
    // as a journal even for reading, but its trainings are shown.
    const CliRun e = RunCorvela({"show", db_, "--journal", db_}, dates_);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err,
              "Das Trainingstagebuch kann nicht gelesen werden: es wäre die Datenbank des Telefons (" + db_ + ")\n");
}

TEST_F(CliJournalTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The built program is started, because the test needs separate processes competing for one
    // journal file, not threads inside a single process.
    const std::string corvela = std::string(CORVELA_BINARY_DIR) + "/src/corvela";
    constexpr int kEach = 8;
    std::vector<std::thread> writers;
    // Each thread counts in an element of its own, so no lock is needed; the counts are read after
    // both threads are joined.
    std::vector<int> failures(2, 0);
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int k = 0; k < kEach; ++k) {
                // All sixteen calls add a tag to the same entry, that of training 1. If one
                // process read the entry before the other had stored its tag and wrote it back
                // afterwards, that tag would be lost.
                const ProcessResult p = RunProcess({corvela, "journal", db_, "--journal", journal_, "--tag",
                                                    "p" + std::to_string(w) + "-" + std::to_string(k)});
                if (p.status != 0) ++failures[w];
            }
        });
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failures, (std::vector<int>{0, 0}));
    // The search relies on kEach staying below 11: with eleven tags, p0-1 would also be found
    // inside p0-10.
    const std::string out = run({"journal", db_}).out;
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < kEach; ++k)
            EXPECT_NE(out.find("p" + std::to_string(w) + "-" + std::to_string(k)), std::string::npos) << out;
}

}  // namespace
