// corvela's words on a wrong call: the status, the German first line, the
// usage of the command called, a suggestion for a slip, and names in any
// letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"

namespace {

// Runs whole corvela calls through RunCorvela on a database with one training and checks exit
// status, standard error and standard output. The fixture builds that database before each test,
// and the tests put its path into a call where DB belongs. Wrong calls are checked in two steps: a
// table compares status and first line for many calls, then a few calls are compared with their
// full usage text. Letter case is checked by running a call twice, in mixed and in lower case, and
// comparing the outputs.
class CliUsage : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = dir_.file("pulsedb.sqlite");
        std::string sql = kCompanionSchema;
        sql += InsertTraining(UtcMs(2015, 5, 24, 8, 0, 0), 60, 523.4, 1, 1, 10234.5);
        // Samples of 90, 91 and 92 at 08:00:00, 08:00:01 and 08:00:02 UTC; the first falls on the
        // training's own start.
        for (int s = 0; s < 3; ++s) sql += InsertSample(UtcMs(2015, 5, 24, 8, 0, s), 90 + s);
        MakeDb(db_, sql);
    }

    // db_ is a path inside dir_, so it can only be set once the directory exists. GoogleTest makes
    // a new fixture object for each test, so no test sees another's database.
    TempDir dir_;
    std::string db_;
};

// Without a line break find gives npos and substr returns the whole text, so an empty standard
// error yields "", which the help calls expect.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST_F(CliUsage, StatusAndFirstLineOfEveryKindOfCall) {
    // Only a word equal to "DB" is replaced. The "DB" inside an expected message such as "show
    // braucht DB" stays, because there the program itself prints it.
    const std::string db = "DB";  // stands for the fixture
    const struct {
        std::vector<std::string> call;
        int status;
        // Compared in full, not as a prefix: a message without a suggestion also proves that none
        // was offered, as for "frobnicate" or "x".
        const char* err;  // the first line of standard error
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--help", "show"}, 0, ""},
        {{"-h", "summary"}, 0, ""},
        {{"help", "export"}, 0, ""},
        {{"--help", "--bogus"}, 2, "corvela: unbekannter Befehl \"--bogus\""},
        {{"--help", "shwo"}, 2, "corvela: unbekannter Befehl \"shwo\"; meinten Sie \"show\"?"},
        {{"--help", "show", "list"}, 2, "corvela: --help nimmt einen Befehl"},
        {{"help", "frobnicate"}, 2, "corvela: unbekannter Befehl \"frobnicate\""},
        {{}, 2, "corvela: kein Befehl"},
        {{"--version", "x"}, 2, "corvela: --version nimmt keine Argumente"},
        {{"show"}, 2, "corvela: show braucht DB"},
        {{"export", "DB"}, 2, "corvela: export braucht --format tcx|gpx|html|fit"},
        {{"list", "DB", "extra"}, 2, "corvela: unerwartetes Argument \"extra\""},
        {{"show", "DB", "--trainig", "2"}, 2, "corvela: unbekannte Option \"--trainig\"; meinten Sie \"--training\"?"},
        {{"show", "DB", "--verbose"}, 2, "corvela: unbekannte Option \"--verbose\""},
        {{"show", "DB", "-x"}, 2, "corvela: unbekannte Option \"-x\""},
        {{"show", "DB", "--all=1"}, 2, "corvela: --all nimmt keinen Wert"},
        {{"show", "DB", "--format", "xml"}, 2, "corvela: --format nimmt text, csv oder json, nicht \"xml\""},
        {{"samples", "DB", "--format", "text"}, 2, "corvela: --format nimmt csv oder json, nicht \"text\""},
        {{"summary", "DB", "--by", "day"}, 2, "corvela: --by nimmt week, month oder year, nicht \"day\""},
        {{"export", "DB", "--format", "kml"}, 2, "corvela: --format nimmt tcx, gpx, html oder fit, nicht \"kml\""},
        {{"export", "DB", "--format", "tcx", "--gps", "ja"}, 2, "corvela: --gps nimmt auto, on oder off, nicht \"ja\""},
        {{"export", "DB", "--format", "html", "--tiles", "google"},
         2,
         "corvela: --tiles nimmt osm oder mapquest, nicht \"google\""},
        {{"export", "DB", "--format", "gpx", "--calories", "5"},
         2,
         "corvela: --gps, --distance und --calories gelten nur für --format tcx und fit"},
        {{"export", "DB", "--format", "tcx", "--tiles", "osm"}, 2, "corvela: --tiles gilt nur für --format html"},
        {{"export", "DB", "--format", "tcx", "--all", "--out", "x.tcx"},
         2,
         "corvela: --out nennt eine Datei; mit --all --dir angeben"},
        {{"export", "DB", "--format", "tcx", "--out", "x.tcx", "--dir", "."},
         2,
         "corvela: --out und --dir schließen einander aus"},
        {{"chart", "DB", "--out", "c.png", "--view", "both"},
         2,
         "corvela: --view nimmt pulse, altitude oder overlay, nicht \"both\""},
        {{"sumary", "DB"}, 2, "corvela: unbekannter Befehl \"sumary\"; meinten Sie \"summary\"?"},
        {{"SHOW", "DB"}, 2, "corvela: unbekannter Befehl \"SHOW\"; meinten Sie \"show\"?"},
        {{"exprot", "DB"}, 2, "corvela: unbekannter Befehl \"exprot\"; meinten Sie \"export\"?"},
        {{"x", "DB"}, 2, "corvela: unbekannter Befehl \"x\""},
    };
    for (const auto& c : cases) {
        // The empty call has no call[0], so the test for empty has to come first.
        // CORVELA_WITH_CHART stands in a plain expression here and needs a value even in a build
        // without charts, where the chart rows are skipped.
        if (!c.call.empty() && c.call[0] == "chart" && !CORVELA_WITH_CHART) continue;
        std::vector<std::string> call = c.call;
        // Taken by reference so that the path lands in the copy; the trace below still prints the
        // row as written, with DB.
        for (std::string& word : call)
            if (word == db) word = db_;
        SCOPED_TRACE(testing::PrintToString(c.call));
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(firstLine(r.err), c.err);
        // The rows hold only the statuses 0 and 2. The other branch therefore means help that was
        // asked for, which goes to standard output; a row with another status would need a branch
        // of its own.
        if (c.status == 2) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_NE(r.out.find("Usage:"), std::string::npos);
        }
    }
}

// After a wrong call of a command its own usage follows, not every command's.
TEST_F(CliUsage, AWrongCallShowsItsCommandsUsage) {
    const CliRun show = RunCorvela({"show", db_, "--format", "xml"});
    // The whole text is compared, line wrapping included, so a new option of show has to be added
    // here too.
    EXPECT_EQ(show.err,
              "corvela: --format nimmt text, csv oder json, nicht \"xml\"\n"
              "Aufruf: corvela show DB [--training N] [--date YYYY-MM-DD] [--all]\n"
              "                     [--format text|csv|json] [--hr-max N] [--hr-rest N]\n"
              "                     [--from T] [--to T] [--journal FILE]\n"
              "Mehr: corvela help show\n");
    // A suggestion doesn't choose the usage: "sumary" is still no command, so the general usage
    // with the list of commands follows, not that of summary.
    const CliRun none = RunCorvela({"sumary"});
    EXPECT_EQ(none.err,
              "corvela: unbekannter Befehl \"sumary\"; meinten Sie \"summary\"?\n"
              "Aufruf: corvela BEFEHL DB [OPTIONEN]\n"
              "Befehle: list, show, samples, export, chart, summary, trend, records, laps, journal\n"
              "Mehr: corvela help\n");
    // A command's help on request, with status 0, the same however asked.
    const CliRun help = RunCorvela({"help", "show"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(help.out.rfind("Usage: corvela show DB [--training N]", 0), 0u) << help.out;
    EXPECT_EQ(RunCorvela({"--help", "show"}).out, help.out);
    EXPECT_EQ(RunCorvela({"-h", "show"}).out, help.out);
}

// Letter case is free in the option values tried here, but not in the command: the table above
// expects "SHOW" to fail with status 2.
TEST_F(CliUsage, NamesInAnyLetterCase) {
    const struct {
        std::vector<std::string> call;  // after "CMD DB"
        std::vector<std::string> same;  // the call in lower case
    } cases[] = {
        {{"show", "--format", "CSV"}, {"show", "--format", "csv"}},
        {{"show", "--format", "Json"}, {"show", "--format", "json"}},
        {{"samples", "--format", "JSON"}, {"samples", "--format", "json"}},
        {{"summary", "--by", "Year", "--format", "CSV"}, {"summary", "--by", "year", "--format", "csv"}},
        {{"export", "--format", "GPX", "--out", "-"}, {"export", "--format", "gpx", "--out", "-"}},
        {{"export", "--format", "Tcx", "--gps", "OFF", "--out", "-"},
         {"export", "--format", "tcx", "--gps", "off", "--out", "-"}},
        {{"export", "--format", "HTML", "--tiles", "MapQuest", "--out", "-"},
         {"export", "--format", "html", "--tiles", "mapquest", "--out", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.call));
        std::vector<std::string> call = c.call, same = c.same;
        // The path goes in behind the command, so {"show", "--format", "CSV"} becomes show, path,
        // --format, CSV. Each row must therefore begin with its command.
        call.insert(call.begin() + 1, db_);
        same.insert(same.begin() + 1, db_);
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 0) << r.err;
        // Two calls that both printed nothing would also compare equal, so the output must not be
        // empty. The export rows use --out - to have something here to compare.
        EXPECT_FALSE(r.out.empty());
        EXPECT_EQ(r.out, RunCorvela(same).out);
    }
}
