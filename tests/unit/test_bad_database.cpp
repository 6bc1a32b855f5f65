// Files a user may hand the program by mistake or that an odd app version wrote:
// a clear error or a sound figure, never a crash, and never a changed file.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"

namespace {

// Gives each test a temporary folder of its own. Commands go through run rather than straight to
// RunCorvela, since run is what checks that the folder stayed the same.
class BadDatabase : public ::testing::Test {
protected:
    // Runs the command on the file and checks that the folder is byte for byte as before.
    CliRun run(const std::vector<std::string>& args) {
        // Taken on each call, so that a test may rewrite its database between two runs.
        const std::vector<std::string> before = state();
        const CliRun r = RunCorvela(args, dates_);
        EXPECT_EQ(state(), before) << "the command changed or left a file";
        return r;
    }

    // The name goes in beside the digest, so a side file left behind adds an entry even when the
    // database is unchanged.
    std::vector<std::string> state() const {
        std::vector<std::string> out;
        for (const std::string& name : ListDir(dir_.path())) out.push_back(name + " " + FileDigest(dir_.file(name)));
        return out;
    }

    // The show line with the given label.
    static std::string line(const std::string& out, const std::string& label) {
        // Takes the first match: for "Dauer" in "Dauer: 00:00:45" the value starts 5 + 2 bytes
        // after it. The marker for a missing label makes the failed comparison say which line was
        // absent.
        const size_t at = out.find(label + ": ");
        if (at == std::string::npos) return "<missing " + label + ">";
        const size_t b = at + label.size() + 2;
        return out.substr(b, out.find('\n', b) - b);
    }

    // An offset of 60 minutes and the year 2015: timestamp 0 shows as 01:00:00, and a birth year
    // of 1980 gives the age 35.
    const TDateSettings dates_{60, 2015};
    TempDir dir_;
};

const char* const kTrainingColumns =
    "timestamp, eventType, trainingTime, caloriesBurned, maxHR, avgHR, trainingIntensity, trainingEffect, "
    "recoveryAfterSports, avgSpeed, maxSpeed, distance, trainingLoadPeak, eventClass";

}  // namespace

// The two commands need different tables. list gets by with config and trainingevent, so damage to
// fbData or gpstrack must fail show alone, while a fault in the first two must fail both.
TEST_F(BadDatabase, FilesThatAreNoCompanionDatabase) {
    struct Case {
        const char* name;
        std::string bytes;  // written as they are, unless sql is set
        std::string sql;
        const char* listErr;  // "" when list works
        const char* showErr;
    };
    const std::string schemaWithout = "CREATE TABLE config (confName TEXT, confVal TEXT);";
    // SQLite takes an empty file for an empty database, so the zero-byte case gets past the format
    // check and fails at the first table looked up, config. The truncated case stops one byte
    // short of the 16-byte header string, which ends in a zero byte.
    const Case cases[] = {
        {"not SQLite", "SQLite format 2\nnothing here\n", "", "Fehler: Die Datei ist keine SQLite-Datenbank\n",
         "Fehler: Die Datei ist keine SQLite-Datenbank\n"},
        {"zero bytes", "", "", "Fehler: Tabelle fehlt: config\n", "Fehler: Tabelle fehlt: config\n"},
        {"a truncated database", "SQLite format 3", "", "Fehler: Die Datei ist keine SQLite-Datenbank\n",
         "Fehler: Die Datei ist keine SQLite-Datenbank\n"},
        {"no fbData", "", std::string(kCompanionSchema) + "DROP TABLE fbData;", "", "Fehler: Tabelle fehlt: fbData\n"},
        {"no trainingevent", "", std::string(kCompanionSchema) + "DROP TABLE trainingevent;",
         "Fehler: Tabelle fehlt: trainingevent\n", "Fehler: Tabelle fehlt: trainingevent\n"},
        {"config without confVal", "", std::string(kCompanionSchema) + "ALTER TABLE config DROP COLUMN confVal;",
         "Fehler: Spalte fehlt: confVal\n", "Fehler: Spalte fehlt: confVal\n"},
        {"trainingevent without distance", "",
         std::string(kCompanionSchema) + "ALTER TABLE trainingevent DROP COLUMN distance;",
         "Fehler: Spalte fehlt: distance\n", "Fehler: Spalte fehlt: distance\n"},
        {"fbData without correctedHr", "",
         std::string(kCompanionSchema) + "ALTER TABLE fbData DROP COLUMN correctedHr;", "",
         "Fehler: Spalte fehlt: correctedHr\n"},
        {"gpstrack without timestamp", "",
         std::string(kCompanionSchema) + "ALTER TABLE gpstrack DROP COLUMN timestamp;", "",
         "Fehler: Spalte fehlt: timestamp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One path serves all the cases, so both ways of writing have to replace what the case
        // before left there.
        const std::string path = dir_.file("pulsedb.sqlite");
        if (c.sql.empty())
            WriteFile(path, c.bytes);
        else
            MakeDb(path, c.sql);
        const CliRun list = run({"list", path});
        EXPECT_EQ(list.status, *c.listErr ? 1 : 0);
        EXPECT_EQ(list.err, c.listErr);
        const CliRun show = run({"show", path});
        EXPECT_EQ(show.status, 1);
        EXPECT_EQ(show.err, c.showErr);
        // On an error show may not print its first figures and only then find a table or column
        // missing.
        EXPECT_EQ(show.out, "");
    }
}

// The training's NULLs read as start 0 and length 0, so it starts and ends at 1970-01-01 00:00
// UTC. The sample and the point that do have a timestamp lie in 2015, outside that window. The
// config row has no name, so the profile shows its fallback: male, age 0 and blank sizes.
TEST_F(BadDatabase, NullInEveryColumnReadsAsZero) {
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) +
                     "INSERT INTO config VALUES (NULL, NULL);"
                     "INSERT INTO trainingevent DEFAULT VALUES;"
                     "INSERT INTO fbData (timestamp) VALUES (1420070400000);"
                     "INSERT INTO fbData DEFAULT VALUES;"
                     "INSERT INTO gpstrack (timestamp) VALUES (1420070400000);"
                     "INSERT INTO gpstrack DEFAULT VALUES;");
    const CliRun list = run({"list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "1\t1-1-70 01:00:00\t1-1-70 01:00:00\t00:00:00\n");
    const CliRun show = run({"show", path});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out,
              "Person: Männlich (0), Größe: , Gewicht: \n"
              "Start: 1-1-70 01:00:00\n"
              "Ende: 1-1-70 01:00:00\n"
              "Dauer: 00:00:00\n"
              "Intensität: 0.0\n"
              "Effekt: 0.0\n"
              "Kalorien: 0.0 Kcal\n"
              "Strecke: 0.0 m\n"
              "Puls min: 0\n"
              "Puls max: 0\n"
              "Puls durchschn.: 0\n"
              "Geschw. min: 0.0 km/h\n"
              "Geschw. max: 0.0 km/h\n"
              "Geschw. durchschn.: 0.0 km/h\n"
              "Höhe min: 0.0 m\n"
              "Höhe max: 0.0 m\n"
              "Differenz: 0.0 m\n"
              "Aufstieg: 0.0 m\n"
              "Abstieg: 0.0 m\n"
              // The sample's NULL heart rate is none: no second in zone 0.
              "Zone 0: 00:00:00\n"
              "Zone 1: 00:00:00\n"
              "Zone 2: 00:00:00\n"
              "Zone 3: 00:00:00\n"
              "Zone 4: 00:00:00\n"
              "Zone 5: 00:00:00\n"
              "Belastung: 0.0\n");
}

// SQLite keeps text that it cannot turn into a number even in a numeric column, so a file can hold
// such rows.
TEST_F(BadDatabase, TextInNumericColumns) {
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + "INSERT INTO trainingevent (" + kTrainingColumns +
                     ") VALUES (1432455330000, 'run', '45 min', 'viel', 'x', 'y', '2.5 hoch', 'z', 'w', 'v', 'u', "
                     "'10 km', 'p', 'q');"
                     "INSERT INTO fbData (timestamp, correctedHr) VALUES (1432455331000, 'schnell');"
                     "INSERT INTO fbData (timestamp, correctedHr) VALUES (1432455332000, '90 bpm');"
                     "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance, "
                     "direction) VALUES (1432455331000, 'Ost', 'Nord', '120 m', 'zügig', 'weit', 'links');");
    const CliRun show = run({"show", path});
    ASSERT_EQ(show.status, 0) << show.err;
    // The database reads a leading number and nothing else; the rest is 0. A
    // heart rate stored as text is none, even one that begins with a number.
    EXPECT_EQ(line(show.out, "Start"), "24-5-15 09:15:30");
    // '45 min' counts as 45 seconds. The samples lie one and two seconds after the start and the
    // GPS point one second after it, so they are inside the window, and the zeros below come from
    // their text, not from their time.
    EXPECT_EQ(line(show.out, "Dauer"), "00:00:45");
    EXPECT_EQ(line(show.out, "Kalorien"), "0.0 Kcal");
    EXPECT_EQ(line(show.out, "Intensität"), "2.5");
    EXPECT_EQ(line(show.out, "Strecke"), "10.0 m");
    EXPECT_EQ(line(show.out, "Puls min"), "0");
    EXPECT_EQ(line(show.out, "Puls max"), "0");
    EXPECT_EQ(line(show.out, "Höhe max"), "120.0 m");
    EXPECT_EQ(line(show.out, "Geschw. max"), "0.0 km/h");

    // A timestamp that is text: the start reads as 0 (1970), whose window holds no sample.
    ExecDb(path, "UPDATE trainingevent SET timestamp = 'gestern';");
    const CliRun again = run({"show", path});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(line(again.out, "Start"), "1-1-70 01:00:00");
    EXPECT_EQ(line(again.out, "Puls max"), "0");
}

// Starts at and beyond the ends of int64: 1e19 and 1e300 do not fit in it at all. Adding 65535
// seconds to a start of 9223372036854775807 ms would overflow, so the end cannot be a plain sum.
// The length still has to show as 18:12:15, which is 64800 + 720 + 15 seconds.
TEST_F(BadDatabase, TimestampsFarOutsideTheCalendar) {
    const std::string path = dir_.file("pulsedb.sqlite");
    std::string sql = kCompanionSchema;
    for (const char* ts : {"9000000000000000000", "-9000000000000000000", "9223372036854775807", "-9223372036854775808",
                           "1e300", "-1e300", "1e19"})
        sql += "INSERT INTO trainingevent (timestamp, trainingTime) VALUES (" + std::string(ts) + ", 65535);";
    sql +=
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (9000000000000000000, 75);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (-9000000000000000000, 76);"
        "INSERT INTO gpstrack (timestamp, altitude) VALUES (9223372036854775807, 200);";
    MakeDb(path, sql);
    const CliRun list = run({"list", path});
    ASSERT_EQ(list.status, 0) << list.err;
    // Leaves the dates open and asks only for their form, with the time of day optional.
    const std::regex lineRe(
        R"(\d\t\d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?\t\d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?\t18:12:15)");
    std::istringstream lines(list.out);
    int n = 0;
    for (std::string l; std::getline(lines, l); ++n) EXPECT_TRUE(std::regex_match(l, lineRe)) << l;
    EXPECT_EQ(n, 7);
    for (int t = 1; t <= 7; ++t) {
        SCOPED_TRACE(t);
        const CliRun show = run({"show", path, "--training", std::to_string(t)});
        EXPECT_EQ(show.status, 0) << show.err;
        EXPECT_EQ(line(show.out, "Dauer"), "18:12:15");
    }
    // The far-past start has no lower bound and an end below 0: every positive sample.
    const CliRun past = run({"show", path, "--training", "2"});
    // 75 is the sample at 9000000000000000000. The higher 76 lies at a negative time, so it would
    // show here if the window took in times below 0.
    EXPECT_EQ(line(past.out, "Puls max"), "75");
}

TEST_F(BadDatabase, AProfileWithCommasBlanksAndQuotes) {
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + InsertConfig("gender", "1") + InsertConfig("yearOfBirth", "1980") +
                     InsertConfig("height", "1,80") + InsertConfig("heightUnit", "\"m\"") +
                     InsertConfig("weight", "72 ,5") + InsertConfig("weightUnit", "k\"\"g") +
                     InsertConfig("nickname", "\"Anna, \"\"die Schnelle\"\"\"") + InsertConfig("\"broken", "x"));
    const CliRun show = run({"show", path});
    ASSERT_EQ(show.status, 0) << show.err;
    // Of the height and weight just the digits before the comma show, and the blank in "72 ,5"
    // goes too. Quotes in the units come through as stored, the doubled ones still doubled.
    EXPECT_EQ(line(show.out, "Person"), "Weiblich (35), Größe: 1\"m\", Gewicht: 72k\"\"g");
}

// A schema that puts an endless view in the place of a table: refused with an
// error instead of reading rows without end.
TEST_F(BadDatabase, AViewInPlaceOfATableIsRefused) {
    const std::string path = dir_.file("pulsedb.sqlite");
    // Ten rows here, so that reading views again fails fast instead of hanging.
    const std::string endless =
        "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 9) SELECT 1432454400000 AS "
        "timestamp, ";
    // The views offer timestamp and correctedHr or the track's columns by name, so looking for
    // missing columns would not be enough to refuse them.
    const struct {
        const char* table;
        std::string view;
    } cases[] = {
        {"fbData", endless + "80 AS correctedHr, 0 AS rawHr, 0 AS quality FROM c"},
        {"gpstrack", endless + "13.4 AS longnitude, 52.5 AS latitude, 0 AS altitude, 0 AS groundspeed, "
                               "0 AS distance, 0 AS direction, 0 AS accuracy FROM c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The view's rows carry the training's own start time, so they would fall into its window
        // if they were read. Dropping the table first frees its name for the view.
        MakeDb(path, std::string(kCompanionSchema) + InsertTraining(1432454400000, 600) + "DROP TABLE " + c.table +
                         "; CREATE VIEW " + c.table + " AS " + c.view + ";");
        const CliRun r = run({"show", path});
        EXPECT_EQ(r.status, 1);
        // rfind from position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
    }
}
