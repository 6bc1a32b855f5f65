/*
 * Runs the list and show commands on small databases and compares their output, error text and
 * exit status. RunCorvela gets a fixed time offset and year, while the last test starts the built
 * program to see which offset it takes from the system. The expected texts are worked out from the
 * rows in smallCompanionSql, so a change to that data must be carried into them and into the
 * figures of the test without trainings. After each test the fixture checks that the database and
 * its directory are unchanged; a test that edits the database or adds files itself has to renew
 * digest_ or extraFiles_.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"

namespace {

const int64_t kT1 = UtcMs(2015, 5, 24, 8, 15, 30);  // 45 minutes, outdoors
const int64_t kT2 = UtcMs(2015, 6, 2, 17, 0, 0);    // 70000 s (19 h 26 min 40 s), indoors

// Two trainings with samples and points inside and just outside their windows.
std::string smallCompanionSql() {
    std::string sql = kCompanionSchema;
    // Born in 1975 and seen from the year 2015 in dates_, the person is 40, and with gender 0 the
    // maximum rate is 181, from which the zones in the expected texts follow.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"gender", "0"},
                                                                                      {"yearOfBirth", "1975"},
                                                                                      {"height", "180"},
                                                                                      {"heightUnit", "cm"},
                                                                                      {"weight", "80"},
                                                                                      {"weightUnit", "kg"}})
        sql += InsertConfig(name, value);
    sql += InsertTraining(kT1, 2700, 523.44, 2.46, 3.14, 10234.56);
    sql += InsertTraining(kT2, 70000, 812.0, 1.0, 2.0, 0.0);
    // One second before training 1, as 160 is one second after its end. If the window let either
    // in, the highest pulse would no longer be 100.
    sql += InsertSample(kT1 - 1000, 150);
    const int t1[] = {80, 90, 100, 95};
    // 80, 90, 100 and 95 add up to 365; divided by 4 that is 91.25, printed as 91.
    for (int i = 0; i < 4; ++i) sql += InsertSample(kT1 + i * 1000, t1[i]);
    sql += InsertSample(kT1 + 2700 * 1000 + 1000, 160);
    // The 10 s between these two samples are the time counted for the first. Training 2 has no
    // points, so its speeds and heights are printed as 0.0.
    sql += InsertSample(kT2 + 10000, 120);
    sql += InsertSample(kT2 + 20000, 130);
    // A height of 3000 and a speed of 50 just before the window would show at once in the maxima
    // of training 1.
    sql += InsertPoint(kT1 - 1000, 10, 40, 3000, 50);
    sql += InsertPoint(kT1, 13.40, 52.50, 100, 2.0, 0);
    // A height of 0 counts as not measured: the lowest height stays 100, and the climb runs from
    // 100 straight to 120.
    sql += InsertPoint(kT1 + 1000, 13.41, 52.51, 0, 4.0, 5);
    // A speed of 0 is left out of the minimum, which stays 2.0, but still counts in the divisor of
    // the average, so 9.2 is divided by 4.
    sql += InsertPoint(kT1 + 2000, 13.42, 52.52, 120, 0, 5);
    sql += InsertPoint(kT1 + 3000, 13.43, 52.53, 110, 3.2, 5);
    return sql;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = dir_.file("pulsedb.sqlite");
        MakeDb(db_, smallCompanionSql());
        digest_ = FileDigest(db_);
    }
    void TearDown() override {
        // Whatever the command did, the database is as it was and nothing lies beside it.
        EXPECT_EQ(FileDigest(db_), digest_);
        // The order of the names must match as well, so extraFiles_ is kept in alphabetical order.
        EXPECT_EQ(ListDir(dir_.path()), extraFiles_);
    }

    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    std::string db_, digest_;
    std::vector<std::string> extraFiles_ = {"pulsedb.sqlite"};
};

// Times are UTC plus 60 minutes. Training 2 starts at 18:00:00 and lasts 19:26:40, so it ends on
// the next day.
const char* const kList =
    "1\t24-5-15 09:15:30\t24-5-15 10:00:30\t00:45:00\n"
    "2\t2-6-15 18:00:00\t3-6-15 13:26:40\t19:26:40\n";

// The four samples follow each other by 1 s, and the last one counts 1 s too. 80 is below the
// first bound and falls into zone 0; 90 lies on the bound and belongs to zone 1, as do 95 and 100.
// The descent of 10 runs from 120 to 110.
const char* const kShow1 =
    "Person: Männlich (40), Größe: 180cm, Gewicht: 80kg\n"
    "Start: 24-5-15 09:15:30\n"
    "Ende: 24-5-15 10:00:30\n"
    "Dauer: 00:45:00\n"
    "Intensität: 2.5\n"
    "Effekt: 3.1\n"
    "Kalorien: 523.4 Kcal\n"
    "Strecke: 10234.6 m\n"
    "Puls min: 80\n"
    "Puls max: 100\n"
    "Puls durchschn.: 91\n"
    "Geschw. min: 7.2 km/h\n"   // 2.0 m/s
    "Geschw. max: 14.4 km/h\n"  // 4.0 m/s
    "Geschw. durchschn.: 8.3 km/h\n"  // (2 + 4 + 3.2) / 4 = 2.3 m/s
    "Höhe min: 100.0 m\n"
    "Höhe max: 120.0 m\n"
    "Differenz: 20.0 m\n"
    "Aufstieg: 20.0 m\n"
    "Abstieg: 10.0 m\n"
    // HRMax 181: zones from 90, 108, 126, 144 and 162.
    "Zone 0: 00:00:01\n"
    "Zone 1: 00:00:03\n"
    "Zone 2: 00:00:00\n"
    "Zone 3: 00:00:00\n"
    "Zone 4: 00:00:00\n"
    "Zone 5: 00:00:00\n"
    "Belastung: 0.0\n";  // 1 s each at 80, 90, 100 and 95 of max 181, rest 60: 0.0187

// With the bounds for 181, the rate 120 lies in zone 2, which starts at 108, and 130 in zone 3,
// which starts at 126.
const char* const kShow2 =
    "Person: Männlich (40), Größe: 180cm, Gewicht: 80kg\n"
    "Start: 2-6-15 18:00:00\n"
    "Ende: 3-6-15 13:26:40\n"
    "Dauer: 19:26:40\n"
    "Intensität: 1.0\n"
    "Effekt: 2.0\n"
    "Kalorien: 812.0 Kcal\n"
    "Strecke: 0.0 m\n"
    "Puls min: 120\n"
    "Puls max: 130\n"
    "Puls durchschn.: 125\n"
    "Geschw. min: 0.0 km/h\n"
    "Geschw. max: 0.0 km/h\n"
    "Geschw. durchschn.: 0.0 km/h\n"
    "Höhe min: 0.0 m\n"
    "Höhe max: 0.0 m\n"
    "Differenz: 0.0 m\n"
    "Aufstieg: 0.0 m\n"
    "Abstieg: 0.0 m\n"
    "Zone 0: 00:00:00\n"
    "Zone 1: 00:00:00\n"
    "Zone 2: 00:00:10\n"  // 10 s until the next sample
    "Zone 3: 00:00:01\n"  // the last sample
    "Zone 4: 00:00:00\n"
    "Zone 5: 00:00:00\n"
    "Belastung: 0.2\n";  // 10 s at 120 and 1 s at 130: 0.1558

// True when the text starts with the prefix and its first line feed is also its last character, so
// an empty text or a second line fails.
bool oneErrorLine(const std::string& err) { return err.rfind("Fehler: ", 0) == 0 && err.find('\n') == err.size() - 1; }

}  // namespace

TEST_F(CliTest, ListShowsOneLinePerTrainingInTableOrder) {
    const CliRun r = RunCorvela({"list", db_}, dates_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kList);
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, ShowPrintsTheFiguresOfTheWindow) {
    struct Case {
        std::vector<std::string> extra;
        const char* out;
    };
    // Without --training the first training is shown, so the first two cases expect the same text.
    const Case cases[] = {{{}, kShow1}, {{"--training", "1"}, kShow1}, {{"--training", "2"}, kShow2}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"show", db_};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = RunCorvela(args, dates_);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// Profile text reaches the terminal as one line of text: a line feed, an
// escape sequence (here one that sets the terminal's title), a bell or a
// right-to-left override is shown escaped, as in the error lines.
TEST_F(CliTest, ShowPrintsTheProfileOnOneLineOfText) {
    // char() puts the control characters into the stored values. The name and the value of the
    // height unit also carry a stray quote at one end each; the value is still found, and the
    // printed line shows no quote.
    ExecDb(db_,
           "UPDATE config SET confName = '\"heightUnit', confVal = 'cm' || char(10) || 'Zweite Zeile' || char(27) || "
           "']0;owned' || char(7) || '\"' WHERE confName = 'heightUnit';"
           "UPDATE config SET confVal = 'kg' || char(8238) || 'gk' WHERE confName = 'weightUnit';");
    // The test has changed the database itself, so the digest is taken again; otherwise TearDown
    // would blame the command.
    digest_ = FileDigest(db_);
    const CliRun r = RunCorvela({"show", db_}, dates_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // An ordinary show prints 26 lines; a line feed passed through from the profile would make it
    // 27.
    ASSERT_EQ(lines.size(), 26u) << r.out;
    EXPECT_EQ(lines[0], "Person: Männlich (40), Größe: 180cm\\nZweite Zeile\\x1b]0;owned\\x07, Gewicht: 80kg\\u202egk");
    EXPECT_EQ(lines[1], "Start: 24-5-15 09:15:30");
}

TEST_F(CliTest, TheDesktopLocaleChangesNoText) {
    // Numbers formatted by such a locale would read 2,5 instead of 2.5. Where it cannot be built
    // the test is skipped, so that it does not pass without having tested anything.
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be built here (localedef missing)";
    EXPECT_EQ(RunCorvela({"show", db_}, dates_).out, kShow1);
    EXPECT_EQ(RunCorvela({"list", db_}, dates_).out, kList);
}

TEST_F(CliTest, ADatabaseWithoutTrainingsShowsEverySampleAndPoint) {
    ExecDb(db_, "DELETE FROM trainingevent;");
    digest_ = FileDigest(db_);
    EXPECT_EQ(RunCorvela({"list", db_}, dates_).out, "");
    const CliRun r = RunCorvela({"show", db_}, dates_);
    EXPECT_EQ(r.status, 0);
    // In order of time, 150 lasts 1 s and 160 is capped at 10 s before the long gap, which makes
    // 11 s in zone 4. 90 and 100 with 1 s each and 95 with its capped 10 s make the 12 s of zone
    // 1. The descent is 2900 from 3000 to 100 plus 10 from 120 to 110. The average pulse of 115.6
    // loses its fraction.
    EXPECT_EQ(r.out,
              "Person: Männlich (40), Größe: 180cm, Gewicht: 80kg\n"
              "Start: 30-12-99\n"
              "Ende: 30-12-99\n"
              "Dauer: 00:00:00\n"
              "Intensität: 0.0\n"
              "Effekt: 0.0\n"
              "Kalorien: 0.0 Kcal\n"
              "Strecke: 0.0 m\n"
              "Puls min: 80\n"
              "Puls max: 160\n"
              "Puls durchschn.: 115\n"  // 925 / 8
              "Geschw. min: 7.2 km/h\n"
              "Geschw. max: 180.0 km/h\n"
              "Geschw. durchschn.: 42.6 km/h\n"  // (50 + 2 + 4 + 3.2) / 5 = 11.84 m/s
              "Höhe min: 100.0 m\n"
              "Höhe max: 3000.0 m\n"
              "Differenz: 2900.0 m\n"
              "Aufstieg: 20.0 m\n"
              "Abstieg: 2910.0 m\n"
              "Zone 0: 00:00:01\n"
              "Zone 1: 00:00:12\n"  // the last sample before a gap of 45 minutes counts 10 s
              "Zone 2: 00:00:10\n"
              "Zone 3: 00:00:01\n"
              "Zone 4: 00:00:11\n"
              "Zone 5: 00:00:00\n"
              "Belastung: 0.7\n");  // every sample by the same rule: 0.6869
    // Leaving out --training is allowed on an empty table, but asking for a training by number is
    // an error.
    const CliRun beyond = RunCorvela({"show", db_, "--training", "2"}, dates_);
    EXPECT_EQ(beyond.status, 1);
    EXPECT_TRUE(oneErrorLine(beyond.err)) << beyond.err;
}

TEST_F(CliTest, FailuresGiveOneErrorLineAndStatusOne) {
    const std::string notDb = dir_.file("notes.txt"), noGps = dir_.file("nogps.sqlite"),
                      noColumn = dir_.file("nocolumn.sqlite");
    WriteFile(notDb, "Trainingsnotizen\n");
    // Has the other tables but no gpstrack, so show fails on the missing table while list, at the
    // end of the test, succeeds.
    MakeDb(noGps,
           "CREATE TABLE config (confName TEXT, confVal TEXT);"
           "CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, trainingTime INTEGER, "
           "caloriesBurned REAL, maxHR REAL, avgHR REAL, trainingIntensity REAL, trainingEffect REAL, "
           "recoveryAfterSports REAL, avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER, "
           "eventClass INTEGER);"
           "CREATE TABLE fbData (timestamp INTEGER, correctedHr INTEGER);");
    // longnitude is the column name as the schema spells it, so the error message repeats that
    // spelling.
    MakeDb(noColumn, std::string(kCompanionSchema) + "ALTER TABLE gpstrack DROP COLUMN longnitude;");
    // missing.sqlite and the name with a line feed are left out on purpose: a failed command must
    // not create the file it was asked to open.
    extraFiles_ = {"nocolumn.sqlite", "nogps.sqlite", "notes.txt", "pulsedb.sqlite"};

    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Messages that end in a line feed are compared whole; the others are followed by a path that
    // depends on the temporary directory, so only their start is given. The name with a line feed
    // checks that a path is escaped and the error stays on one line.
    const Case cases[] = {
        {{"list", dir_.file("missing.sqlite")}, "Fehler: Datei nicht gefunden: "},
        {{"show", dir_.file("missing.sqlite")}, "Fehler: Datei nicht gefunden: "},
        {{"show", dir_.file("two\nlines.sqlite")}, "Fehler: Datei nicht gefunden: "},
        {{"list", dir_.path()}, "Fehler: Keine Datei: "},
        {{"list", notDb}, "Fehler: Die Datei ist keine SQLite-Datenbank\n"},
        {{"show", notDb}, "Fehler: Die Datei ist keine SQLite-Datenbank\n"},
        {{"show", noGps}, "Fehler: Tabelle fehlt: gpstrack\n"},
        {{"show", noColumn}, "Fehler: Spalte fehlt: longnitude\n"},
        {{"show", db_, "--training", "3"}, "Fehler: Training 3 gibt es nicht (1 bis 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CliRun r = RunCorvela(c.args, dates_);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
        EXPECT_TRUE(oneErrorLine(r.err)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The list needs no GPS table.
    EXPECT_EQ(RunCorvela({"list", noGps}, dates_).status, 0);
}

TEST_F(CliTest, UsageErrorsPrintTheUsageWithStatusTwo) {
    // A wrong call of a command shows that command's usage; one without a
    // command the list of commands.
    const char* const commands = "Aufruf: corvela BEFEHL DB [OPTIONEN]\n";
    const char* const list = "Aufruf: corvela list DB\nMehr: corvela help list\n";
    const char* const show = "Aufruf: corvela show DB [--training N] [--date YYYY-MM-DD] [--all]\n";
    // 0, -1 and 2x are wrong calls and give status 2, whereas 3 in the test above is a proper
    // number without a training and gives status 1.
    const struct {
        std::vector<std::string> call;
        const char* usage;
    } cases[] = {
        {{}, commands},
        {{"frobnicate"}, commands},
        {{"list"}, list},
        {{"show"}, show},
        {{"list", db_, "extra"}, list},
        {{"show", db_, "--training"}, show},
        {{"show", db_, "--training", "zwei"}, show},
        {{"show", db_, "--training", "2x"}, show},
        {{"show", db_, "--training", "0"}, show},
        {{"show", db_, "--training", "-1"}, show},
        {{"show", db_, "--verbose"}, show},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCorvela(c.call, dates_);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.call);
        // The first line of stderr gives the reason; the usage must begin right after it.
        const size_t firstLine = r.err.find('\n');
        EXPECT_EQ(r.err.find(c.usage), firstLine + 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// --- The program itself ----------------------------------------------------------

TEST_F(CliTest, TheZoneOffsetIsTheSystemsAtStartUp) {
    // RunCorvela is handed its offset through dates_, so only a started process can show that the
    // program takes it from the system.
    const std::string binary = CORVELA_BINARY_DIR "/src/corvela";
    struct Case {
        const char* tz;
        const char* list;
    };
    // Kolkata is 5 hours 30 minutes ahead of UTC, so the start at 08:15:30 is listed as 13:45:30;
    // the durations stay the same in each zone.
    const Case cases[] = {
        {"TZ=Asia/Kolkata",
         "1\t24-5-15 13:45:30\t24-5-15 14:30:30\t00:45:00\n"
         "2\t2-6-15 22:30:00\t3-6-15 17:56:40\t19:26:40\n"},
        {"TZ=UTC",
         "1\t24-5-15 08:15:30\t24-5-15 09:00:30\t00:45:00\n"
         "2\t2-6-15 17:00:00\t3-6-15 12:26:40\t19:26:40\n"},
        {"TZ=Pacific/Chatham",  // +12:45 or +13:45: the day moves on either way
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        const ProcessResult r = RunProcess({binary, "list", db_}, {c.tz});
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.list) {
            EXPECT_EQ(r.out, c.list);
        } else {
            // Chatham's offset depends on the date of the run, so no full text can be given.
            // 08:15:30 becomes 21:00:30 or 22:00:30, and the comparison stops after the 2 with
            // which both hours begin.
            EXPECT_EQ(r.out.substr(0, 11), "1\t24-5-15 2");
        }
    }
    const ProcessResult missing = RunProcess({binary, "show", dir_.file("missing.sqlite")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(oneErrorLine(missing.err)) << missing.err;
    // Started with no arguments, the program must end with 2; the line feed before the usage shows
    // that another line comes first.
    const ProcessResult usage = RunProcess({binary});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("\nAufruf: corvela BEFEHL DB [OPTIONEN]\n"), std::string::npos);
}
