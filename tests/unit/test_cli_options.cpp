// corvela's option parsing: help and version, and option values read strictly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"
#include "base/Conversions.h"
#include "charts/ChartSizes.h"
#include "cli/Cli.h"

namespace fs = std::filesystem;

namespace {

// Runs corvela with right and wrong command lines and checks the exit status, both output streams
// and the files left behind. Before each test the fixture builds a new database of two trainings
// in its own temporary folder, so a test may write files without disturbing the next. Several
// tests hold a table of calls with the expected results and run it in a loop, through RunCorvela
// or, where the working folder or the built program itself matters, through RunProcess. Status 0
// stands for success, 1 for a well-formed call that the database cannot answer, and 2 for a wrong
// call, which prints its message and a usage line on standard error and nothing on standard
// output.
class CliOptions : public ::testing::Test {
protected:
    // Two trainings are the least that lets the cases tell a valid number (1 or 2) from a
    // well-formed one that does not exist (3), and "Training 3 gibt es nicht (1 bis 2)" depends on
    // that count. Adding a training here changes those messages.
    void SetUp() override {
        const int64_t t1 = UtcMs(2015, 5, 24, 8, 0, 0), t2 = UtcMs(2015, 6, 2, 17, 0, 0);
        std::string sql = kCompanionSchema;
        // The fractions in 523.4 and 10234.5 matter: TheLapTakesTheGivenFiguresUpToTheirLimits
        // expects this row to be exported as 523 and 10234.0.
        sql += InsertTraining(t1, 60, 523.4, 1, 1, 10234.5);
        sql += InsertTraining(t2, 60, 100, 1, 1, 300);
        // Each training gets three samples one second apart, with the values 90, 91, 92 for the
        // first and 70, 71, 72 for the second, so that the exports that should succeed have data
        // to write.
        for (int s = 0; s < 3; ++s) sql += InsertSample(t1 + s * 1000, 90 + s) + InsertSample(t2 + s * 1000, 70 + s);
        db_ = dir_.file("pulsedb.sqlite");
        MakeDb(db_, sql);
    }

    TempDir dir_;
    std::string db_;
};

}  // namespace

TEST_F(CliOptions, OptionValuesAreExactlyANumberInRange) {
    const std::string tcx = dir_.file("t.tcx");
    struct Case {
        // The loop puts the command, the database and, for export and chart, an output file before
        // these words.
        std::vector<std::string> call;  // after "CMD DB"
        int status;
        // A row that ends its message in a line feed also pins the end of the line: "--all nimmt
        // keinen Wert\n" fails if more text follows on that line. An empty message matches
        // anything.
        std::string message;  // part of the first line of standard error, its line feed included
    };
    // The rows separate two checks made in order: the form of a value first, its range second.
    // "-5" is a whole number and so gets the range message, while "1.5e3" and "+2" already fail on
    // form. Twenty nines are too large for 64 bits and still count as a number out of range, not
    // as a malformed one. Limits are tried on both sides, as 2147483647 accepted and 2147483648
    // refused.
    const std::vector<std::pair<std::string, std::vector<Case>>> commands = {
        {"show",
         {
             {{"--training", "2"}, 0, ""},
             {{"--training=2"}, 0, ""},
             {{"--training", "1", "--training", "2"}, 0, ""},  // the last one counts
             {{"--training", "-5"}, 2, "--training nimmt eine Zahl ab 1, nicht \"-5\""},
             {{"--training", "0"}, 2, "--training nimmt eine Zahl ab 1, nicht \"0\""},
             {{"--training", "1.5e3"}, 2, "--training braucht eine ganze Zahl, nicht \"1.5e3\""},
             {{"--training", "2 "}, 2, "--training braucht eine ganze Zahl, nicht \"2 \""},
             {{"--training", "+2"}, 2, "--training braucht eine ganze Zahl"},
             {{"--training", ""}, 2, "--training braucht eine ganze Zahl, nicht \"\""},
             {{"--training", "0x2"}, 2, "--training braucht eine ganze Zahl"},
             {{"--training", "1\n2"}, 2, "--training braucht eine ganze Zahl, nicht \"1\\n2\""},
             {{"--training", "99999999999999999999"}, 2, "--training nimmt eine Zahl ab 1"},
             // A number the database does not hold is a fact of the database, not a wrong call.
             {{"--training", "99999999999"}, 1, "Fehler: Training 99999999999 gibt es nicht (1 bis 2)"},
             {{"--training", "3"}, 1, "Fehler: Training 3 gibt es nicht (1 bis 2)"},
         }},
        {"export",
         {
             {{"--distance", "2147483647", "--calories", "65535"}, 0, ""},
             {{"--distance", "0", "--calories", "0"}, 0, ""},
             {{"--distance", "-5"}, 2, "--distance nimmt 0 bis 2147483647, nicht \"-5\""},
             {{"--distance", "1.5e3"}, 2, "--distance braucht eine ganze Zahl, nicht \"1.5e3\""},
             {{"--distance", "99999999999"}, 2, "--distance nimmt 0 bis 2147483647, nicht \"99999999999\""},
             {{"--distance", "2147483648"}, 2, "--distance nimmt 0 bis 2147483647"},
             {{"--distance", "12 km"}, 2, "--distance braucht eine ganze Zahl, nicht \"12 km\""},
             {{"--calories", "65536"}, 2, "--calories nimmt 0 bis 65535, nicht \"65536\""},
             {{"--calories", "1.200"}, 2, "--calories braucht eine ganze Zahl, nicht \"1.200\""},
             {{"--calories", "abc"}, 2, "--calories braucht eine ganze Zahl, nicht \"abc\""},
             {{"--profile", "-430.5,8848,0"}, 0, ""},
             {{"--profile", ""}, 0, ""},  // the default levels
             {{"--profile", "100,x"}, 2, "--profile braucht eine Dezimalzahl wie 420 oder 420.5, nicht \"x\""},
             {{"--profile", "100,,200"}, 2, "--profile braucht eine Dezimalzahl wie 420 oder 420.5, nicht \"\""},
             {{"--profile", "100,"}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", "1e3"}, 2, "--profile braucht eine Dezimalzahl wie 420 oder 420.5, nicht \"1e3\""},
             {{"--profile", "inf"}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", "nan"}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", "0x10"}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", ".5"}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", "5."}, 2, "--profile braucht eine Dezimalzahl"},
             {{"--profile", "100, 200"}, 2, "--profile braucht eine Dezimalzahl wie 420 oder 420.5, nicht \" 200\""},
             {{"--profile", "10000.1"}, 2, "--profile nimmt -1000 bis 10000, nicht \"10000.1\""},
             {{"--profile", "-1000.5"}, 2, "--profile nimmt -1000 bis 10000, nicht \"-1000.5\""},
             {{"--training", "-1"}, 2, "--training nimmt eine Zahl ab 1, nicht \"-1\""},
             {{"--all=yes"}, 2, "corvela: --all nimmt keinen Wert\n"},
             {{"--training"}, 2, "corvela: --training braucht einen Wert\n"},
         }},
        {"chart",
         {
             {{"--width", "0"}, 2, "--width nimmt 1 bis 16384, nicht \"0\""},
             {{"--width", "16385"}, 2, "--width nimmt 1 bis 16384, nicht \"16385\""},
             {{"--width", "1e3"}, 2, "--width braucht eine ganze Zahl, nicht \"1e3\""},
             {{"--width", "-800"}, 2, "--width nimmt 1 bis 16384, nicht \"-800\""},
             {{"--training", "1.0"}, 2, "--training braucht eine ganze Zahl, nicht \"1.0\""},
         }},
    };
    // The chart rows spell 16384 and 16385 out in options and messages, so a changed limit stops
    // the test here instead of failing in rows that look unrelated.
    ASSERT_EQ(kMaxChartColumns, 16384) << "the chart's limit moved: update the cases";
    for (const auto& [command, cases] : commands) {
        // A build without the chart skips these rows, as they expect the chart command's own
        // messages.
        if (command == "chart" && !CORVELA_WITH_CHART) continue;
        for (const Case& c : cases) {
            std::vector<std::string> args = {command, db_};
            // Without a format and a file an export row would be incomplete, and the rows with
            // status 0 could not succeed. Every export row names the same t.tcx.
            if (command == "export") args.insert(args.end(), {"--format", "tcx", "--out", tcx});
            if (command == "chart") args.insert(args.end(), {"--out", dir_.file("c.png")});
            // The row's own words go last, so a row such as "--training" alone really ends the
            // command line and has no following word to take as its value.
            args.insert(args.end(), c.call.begin(), c.call.end());
            SCOPED_TRACE(testing::PrintToString(args));
            const CliRun r = RunCorvela(args);
            EXPECT_EQ(r.status, c.status) << r.err;
            // Takes the first line with its line feed. For "ab\ncd" find gives 2 and the length is
            // 3. Without a line feed the whole text is taken. For empty output size() - 1 wraps to
            // the largest value, the + 1 brings it back to 0, and the result is empty.
            const std::string first = r.err.substr(0, std::min(r.err.find('\n'), r.err.size() - 1) + 1);
            EXPECT_NE(first.find(c.message), std::string::npos) << first;
            if (c.status == 0) {
                // The message check passes on an empty message whatever was printed, so this is
                // what shows that a successful call stays silent on standard error.
                EXPECT_EQ(r.err, "");
            }
            if (c.status == 2) {
                // rfind with position 0 can match only at the start, so a result of 0 means
                // "begins with". The prefix tells a wrong call from the "Fehler: " of status 1.
                EXPECT_EQ(first.rfind("corvela: ", 0), 0u) << first;
                // The usage must be that of the command called, and the leading line feed requires
                // it to begin a line after the message.
                EXPECT_NE(r.err.find("\nAufruf: corvela " + command + " DB"), std::string::npos) << r.err;
                EXPECT_EQ(r.out, "");
            }
        }
    }
    // A wrong call writes nothing.
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"pulsedb.sqlite", "t.tcx"}));
}

// Exports twice to the same file: first with the largest figures the options accept, then without
// the options, which brings back the figures stored in the database.
TEST_F(CliOptions, TheLapTakesTheGivenFiguresUpToTheirLimits) {
    const std::string tcx = dir_.file("t.tcx");
    // An assertion, because the lines below read the file and would make no sense after a failed
    // export.
    ASSERT_EQ(
        RunCorvela({"export", db_, "--format", "tcx", "--out", tcx, "--distance", "2147483647", "--calories", "65535"})
            .status,
        0);
    // Read before the second export replaces the file.
    const std::string text = ReadFile(tcx);
    EXPECT_NE(text.find("<DistanceMeters>2147483647.0</DistanceMeters>"), std::string::npos);
    EXPECT_NE(text.find("<Calories>65535</Calories>"), std::string::npos);
    // Without them the lap has the training's figures, read as the window reads its edits.
    ASSERT_EQ(RunCorvela({"export", db_, "--format", "tcx", "--out", tcx}).status, 0);
    // The stored 10234.5 loses its half and comes out as 10234.0, not 10235.0; likewise 523.4
    // becomes 523.
    EXPECT_NE(ReadFile(tcx).find("<DistanceMeters>10234.0</DistanceMeters>"), std::string::npos);
    EXPECT_NE(ReadFile(tcx).find("<Calories>523</Calories>"), std::string::npos);
}

// Compares three sources that must agree: the usage text, the help of each command, and the option
// table in Commands(). A new option therefore has to show up in both texts in the expected form.
TEST_F(CliOptions, HelpOfEveryCommand) {
    for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, UsageText());
        EXPECT_EQ(r.err, "");
    }
    const std::string usage = UsageText();
    // Only the start is fixed word for word, up to the formats of export. The rest of the usage is
    // covered by the option loop below and by the check of its end.
    EXPECT_EQ(usage.rfind("Usage:\n  corvela list DB\n"
                          "  corvela show DB [--training N] [--date YYYY-MM-DD] [--all]\n"
                          "               [--format text|csv|json] [--hr-max N] [--hr-rest N] [--from T]\n"
                          "               [--to T] [--journal FILE]\n"
                          "  corvela samples DB [--training N] [--date YYYY-MM-DD] [--format csv|json]\n"
                          "                  [--out FILE] [--hr-max N] [--hr-rest N]\n"
                          "  corvela export DB --format ",
                          0),
              0u)
        << usage;
    const std::string end = "  corvela help [COMMAND]\n  corvela --version\n";
    // An "ends with" test. The min keeps the subtraction from wrapping below zero when the usage
    // is shorter than the expected end, in which case substr would throw instead of letting the
    // comparison fail.
    EXPECT_EQ(usage.substr(usage.size() - std::min(usage.size(), end.size())), end);
    // Guards the loop below, which would pass without checking anything if the table were empty. A
    // new command needs this number changed, and also the list of names in the completion table's
    // test.
    ASSERT_EQ(Commands().size(), 10u);
    for (const TCliCommand& c : Commands()) {
        SCOPED_TRACE(c.name);
        const CliRun help = RunCorvela({"help", c.name});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: corvela " + c.name + " DB", 0), 0u) << help.out;
        // Every option on a line of its own with a description.
        for (const TCliOption& o : c.options) {
            // The option as the usage writes it: "--training N" with a value, "--all" without. An
            // optional one must stand in brackets, as "[--training N]", a required one after a
            // blank.
            const std::string word = "--" + o.name + (o.value.empty() ? "" : " " + o.value);
            EXPECT_NE(usage.find(o.required ? " " + word : "[" + word + "]"), std::string::npos) << word;
            // Expects two blanks, the name, perhaps one word for the value, then at least two
            // blanks and a description that begins with a letter. The dot does not match a line
            // feed, so the description has to start on the option's own line.
            const std::regex line("\n  --" + o.name + "(?: [^ ]+)?  +[a-zA-Z].*\n");
            EXPECT_TRUE(std::regex_search(help.out, line)) << o.name << "\n" << help.out;
        }
        EXPECT_NE(help.out.find("\n  -h, --help  "), std::string::npos);
        // Asked for after the command, even with other options of its own or none of the needed ones.
        const bool numbered =
            std::any_of(c.options.begin(), c.options.end(), [](const TCliOption& o) { return o.name == "training"; });
        std::vector<std::string> withOption = {c.name, db_, "--help"};
        // Position 2 lies just behind the database, giving for example show DB --training 2
        // --help. Commands without that option are left alone, since they would report it as
        // unknown instead of printing the help.
        if (numbered) withOption.insert(withOption.begin() + 2, {"--training", "2"});
        // None of these calls gives the command's required options, so they also show that the
        // request for help is answered before missing options are complained about.
        for (const std::vector<std::string>& call :
             std::vector<std::vector<std::string>>{{c.name, "--help"}, {c.name, "-h"}, withOption}) {
            const CliRun r = RunCorvela(call);
            EXPECT_EQ(r.status, 0) << testing::PrintToString(call);
            EXPECT_EQ(r.out, help.out);
            EXPECT_EQ(r.err, "");
        }
        // The help does not hide a wrong call.
        const CliRun wrong = RunCorvela({c.name, "--x", "-h"});
        // An unknown option wins over -h even though both are in the call, and the usage shown is
        // still that of the command.
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.err.rfind("corvela: unbekannte Option \"--x\"\nAufruf: corvela " + c.name + " DB", 0), 0u)
            << wrong.err;
        EXPECT_EQ(wrong.out, "");
        // Here "line" is a whole text, and the inner loop cuts it into lines. The length nl - from
        // leaves out the line feed, so a line of exactly 80 bytes passes and one of 81 fails.
        for (const std::string& line : std::vector<std::string>{help.out, usage})
            for (size_t from = 0, nl; (nl = line.find('\n', from)) != std::string::npos; from = nl + 1)
                EXPECT_LE(nl - from, 80u) << line.substr(from, nl - from);
    }
    // These mistakes belong to no single command, so the general usage with BEFEHL is expected,
    // even for "help list show", whose first name is a valid command.
    for (const std::vector<std::string>& call :
         std::vector<std::vector<std::string>>{{"help", "frobnicate"}, {"help", "list", "show"}, {"--version", "x"}}) {
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(call);
        EXPECT_NE(r.err.find("\nAufruf: corvela BEFEHL DB [OPTIONEN]\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// An option that takes a value never takes the next option as its value, so
// a forgotten value cannot become a file named "--all". Such a value is given
// as --out=--all, and a database named like an option after "--".
TEST_F(CliOptions, AValueNeverSwallowsTheNextOption) {
    // Kept apart from dir_, so that its listing holds just the copied database and what a call
    // creates.
    TempDir work;  // the working folder: a file named like an option would appear here
    // A database whose name looks like an option gives the calls with "--" a real file to open.
    // They name it without a path, which works because the program is started in this folder.
    fs::copy_file(db_, work.file("--pulsedb.sqlite"));
    struct Case {
        std::vector<std::string> call;
        int status;
        // Compared as a whole, not searched for as in the first test, so extra words in the
        // message fail too.
        std::string err;                 // the first line of standard error
        std::vector<std::string> files;  // what the call leaves in the working folder
    };
    // The wrong calls are paired with right ones that differ only in spelling: "--out --training"
    // is refused, while "--out=--training" writes a file of that name. A single "-" is a value and
    // means standard output, so it leaves no file. "-hh" and "-xh" after --out are refused as
    // values too and are not taken as a request for help. With nothing after --out the message is
    // the shorter one, as there is no word to quote.
    const Case cases[] = {
        {{"samples", db_, "--out", "--training"},
         2,
         "corvela: --out braucht einen Wert, nicht \"--training\" (--out=--training gibt diesen Wert)",
         {}},
        {{"samples", db_, "--out", "--training", "2"},
         2,
         "corvela: --out braucht einen Wert, nicht \"--training\" (--out=--training gibt diesen Wert)",
         {}},
        {{"samples", db_, "--out", "-h"},
         2,
         "corvela: --out braucht einen Wert, nicht \"-h\" (--out=-h gibt diesen Wert)",
         {}},
        {{"export", db_, "--format", "fit", "--out", "--all"},
         2,
         "corvela: --out braucht einen Wert, nicht \"--all\" (--out=--all gibt diesen Wert)",
         {}},
        {{"export", db_, "--format", "--out", "x.gpx"},
         2,
         "corvela: --format braucht einen Wert, nicht \"--out\" (--format=--out gibt diesen Wert)",
         {}},
        {{"chart", db_, "--out", "--width", "300"},
         2,
         "corvela: --out braucht einen Wert, nicht \"--width\" (--out=--width gibt diesen Wert)",
         {}},
        {{"show", db_, "--training", "--all"},
         2,
         "corvela: --training braucht einen Wert, nicht \"--all\" (--training=--all gibt diesen Wert)",
         {}},
        {{"samples", db_, "--out", "-hh"},
         2,
         "corvela: --out braucht einen Wert, nicht \"-hh\" (--out=-hh gibt diesen Wert)",
         {}},
        {{"samples", db_, "--out", "-xh"},
         2,
         "corvela: --out braucht einen Wert, nicht \"-xh\" (--out=-xh gibt diesen Wert)",
         {}},
        {{"samples", db_, "--out=-hh"}, 0, "", {"-hh"}},
        {{"show", db_, "--training", "--"},
         2,
         "corvela: --training braucht einen Wert, nicht \"--\" (--training=-- gibt diesen Wert)",
         {}},
        {{"chart", db_, "--out"}, 2, "corvela: --out braucht einen Wert", {}},
        {{"samples", db_, "--bogus", "--help"}, 2, "corvela: unbekannte Option \"--bogus\"", {}},
        {{"list", "--help", "--bogus", db_}, 2, "corvela: unbekannte Option \"--bogus\"", {}},
        {{"samples", db_, "--help"}, 0, "", {}},
        {{"samples", db_, "--out", "-"}, 0, "", {}},
        {{"samples", db_, "--out=--training"}, 0, "", {"--training"}},
        {{"export", db_, "--format", "gpx", "--out=--all"}, 0, "", {"--all"}},
        {{"samples", "--out", "s.csv", "--", "--pulsedb.sqlite"}, 0, "", {"s.csv"}},
        {{"list", "--", "--pulsedb.sqlite"}, 0, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {CORVELA_BINARY_DIR "/src/corvela"};
        argv.insert(argv.end(), c.call.begin(), c.call.end());
        SCOPED_TRACE(testing::PrintToString(c.call));
        // Starts the built program in the work folder, because the relative names in the table,
        // and any file made by mistake, are resolved against it.
        const ProcessResult r = RunProcess(argv, {}, work.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        // If there is no line feed, find returns npos and substr takes the whole text, so silent
        // calls compare as empty.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        if (c.status == 2) {
            // call[0] is the command's name.
            EXPECT_NE(r.err.find("\nAufruf: corvela " + c.call[0] + " DB"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        std::vector<std::string> files = c.files;
        // The database copy has to survive every call, the failing ones included.
        files.push_back("--pulsedb.sqlite");
        // The comparison depends on order. In the row for "-hh" the list becomes
        // "--pulsedb.sqlite", "-hh", because a hyphen sorts before a letter.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(ListDir(work.path()), files);
        // Each row must start with only the database in the folder, otherwise a file from one row
        // would fail the listing of the next. Removing a file that was not created does no harm:
        // the result is just false.
        for (const std::string& f : c.files) fs::remove(work.file(f));
    }
}

// The grammar of a call: clusters of short options, values after "=", "--"
// and "-" as arguments, and which of several mistakes is reported: the first
// unbekannte Option, else the last other one.
TEST_F(CliOptions, TheCallsGrammar) {
    struct Case {
        std::vector<std::string> call;  // after the command's name and DB
        std::string err;                // the first line of standard error
    };
    // A cluster is read letter by letter, so "-hx" names only "-x" as unknown. A long option is
    // cut at its first "=": "--format=a=b" has the value "a=b", and "--=x" has an empty name and
    // is reported as "--". An "=" after -h is refused even with nothing behind it. The two export
    // rows with --all=x and --help=y in opposite order show that of two such mistakes the later
    // one is reported.
    const std::vector<std::pair<std::string, std::vector<Case>>> commands = {
        {"list",
         {
             {{"-hx"}, "corvela: unbekannte Option \"-x\""},
             {{"-xh"}, "corvela: unbekannte Option \"-x\""},
             {{"-x", "--x"}, "corvela: unbekannte Option \"--x\""},
             {{"--x=1"}, "corvela: unbekannte Option \"--x\""},
             {{"--=x"}, "corvela: unbekannte Option \"--\""},
             {{"-h=1"}, "corvela: -h nimmt keinen Wert"},
             {{"-h="}, "corvela: -h nimmt keinen Wert"},
             {{"--help=1"}, "corvela: --help nimmt keinen Wert"},
             {{"-"}, "corvela: unerwartetes Argument \"-\""},
             {{"--", "--help"}, "corvela: unerwartetes Argument \"--help\""},
             {{"--", "--", "-h"}, "corvela: unerwartetes Argument \"--\""},
             {{"--aa", "--bb"}, "corvela: unbekannte Option \"--aa\""},
             {{"--bb", "-h", "--aa"}, "corvela: unbekannte Option \"--bb\""},
         }},
        // After "--" a word is an argument, never the value of the option before it.
        {"show",
         {
             {{"--", "--training", "-h"}, "corvela: unerwartetes Argument \"--training\""},
             {{"--", "--hr-max", "--all"}, "corvela: unerwartetes Argument \"--hr-max\""},
             {{"--training", "1", "--", "--format", "--x"}, "corvela: unerwartetes Argument \"--format\""},
         }},
        {"export",
         {
             {{"--all=x", "--format=tcx", "--help=y"}, "corvela: --help nimmt keinen Wert"},
             {{"--help=y", "--format=tcx", "--all=x"}, "corvela: --all nimmt keinen Wert"},
             {{"--all=x", "--bogus"}, "corvela: unbekannte Option \"--bogus\""},
             {{"--all=x", "--format"}, "corvela: --format braucht einen Wert"},
             {{"--format=a=b"}, "corvela: --format nimmt tcx, gpx, html oder fit, nicht \"a=b\""},
         }},
    };
    for (const auto& [command, cases] : commands) {
        for (const Case& c : cases) {
            // The database comes before the row's words, so the command already has its one
            // argument and any further one is unexpected. That is why a word after "--" ends in
            // "unerwartetes Argument".
            std::vector<std::string> args = {command, db_};
            args.insert(args.end(), c.call.begin(), c.call.end());
            SCOPED_TRACE(testing::PrintToString(args));
            const CliRun r = RunCorvela(args);
            // Every row in this table is a wrong call, so the status needs no field of its own.
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
            EXPECT_EQ(r.out, "");
        }
    }
    // The help, whichever way it is asked for.
    const std::string help = RunCorvela({"help", "list"}).out;
    // Asking twice in one cluster is the same as asking once. A surplus argument such as "x" does
    // not stop the help, unlike an unknown option.
    for (const std::vector<std::string>& call :
         std::vector<std::vector<std::string>>{{"list", db_, "-hh"}, {"list", "-h", "-"}, {"list", "-h", db_, "x"}}) {
        const CliRun r = RunCorvela(call);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(call);
        EXPECT_EQ(r.out, help);
    }
    // The last value of an option counts, and a value may hold "=".
    const CliRun gpx = RunCorvela({"export", db_, "--format", "fit", "--format=gpx", "--out=-"});
    EXPECT_EQ(gpx.status, 0) << gpx.err;
    // The output can hold "<gpx" only if the second format replaced fit and "--out=-" sent the
    // result to standard output.
    EXPECT_NE(gpx.out.find("<gpx"), std::string::npos);
}

// The table that the shell completion is generated from: the commands in the
// usage's order, and each option with what its value completes to. It is for
// the generator, not for people: the usage does not name it.
TEST_F(CliOptions, TheCompletionTableNamesEveryCommandAndWhatItsValuesComplete) {
    const CliRun r = RunCorvela({"--complete-table"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The checks below work on whole lines, each of which is one record with fields separated by
    // tabs.
    const std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> commands;
    for (const std::string& line : lines)
        if (line.rfind("command\t", 0) == 0) commands.push_back(line.substr(8, line.find('\t', 8) - 8));
    // Order counts as well as content: moving a command in the table fails here even if all the
    // names are still present.
    EXPECT_EQ(commands, (std::vector<std::string>{"list", "show", "samples", "export", "chart", "summary", "trend",
                                                  "records", "laps", "journal"}));
    // An option's fields are the command, the spelling, the placeholder for the value, the
    // completions and the description. Completions are words separated by blanks, @file or @dir,
    // or nothing. An option without a value leaves two fields empty, which gives the three tabs in
    // a row after "-h --help". Neighbouring literals join into one line, so the text must match in
    // full, descriptions included.
    for (const char* line : {
             "command\tlist\tDB\tLists the trainings: number, start, end and duration, separated by tabs.",
             "option\tlist\t-h --help\t\t\tshow this help",
             "option\tshow\t--all\t\t\tevery training: a block of lines each, or one row each; not with --training "
             "or --date",
             "option\tshow\t--date\tYYYY-MM-DD\t\tthe training nearest to that day, of two as near the earlier; not "
             "with --training",
             "option\tshow\t--format\ttext|csv|json\ttext csv json\tthe window's texts (default), or numbers as CSV "
             "or a JSON array",
             "option\tsamples\t--training\tN\t\tthe training's number as list prints it, or last (default 1)",
             "option\texport\t--format\ttcx|gpx|html|fit\ttcx gpx html fit\tthe file format: TCX, GPX 1.1, an HTML map "
             "page or FIT",
             "option\texport\t--dir\tDIR\t@dir\tthe folder for the files under their default names",
             "option\texport\t--profile\tL1,L2,...\t\treplace the track by a profile of these levels, -1000 to "
             "10000 m; empty: the default levels",
             "option\tchart\t--view\tpulse|altitude|overlay\tpulse altitude overlay\tthe curves (default: as the "
             "window after a load)",
             "option\tchart\t--out\tFILE.png\t@file\tthe PNG file to write, - for standard output",
             "option\tsummary\t--by\tweek|month|year\tweek month year\tthe periods: ISO 8601 weeks, calendar months "
             "(default) or years",
             "option\tsummary\t-h --help\t\t\tshow this help",
             "option\ttrend\t--from\tYYYY-MM-DD\t\tthe first day shown (default: the first training's)",
             "option\trecords\t--by\tyear\t\tone set of best values per year (default: over all years)",
             "option\tsummary\t--hr-rest\tN\t\tthe resting heart rate that the load counts from, 30 to 120 "
             "(default: 60)",
             "option\tlaps\t--every\tM\t\tthe lap's length in metres, 10 to 1000000, e.g. 1609.344 for a mile "
             "(default 1000)",
             "option\tshow\t--from\tT\t\tfrom elapsed time T on, as h:mm:ss or seconds (default the start)",
         }) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    for (const std::string& line : lines) {
        // No third kind of line is allowed, so a reader can tell the kinds apart by the first
        // field.
        EXPECT_TRUE(line.rfind("command\t", 0) == 0 || line.rfind("option\t", 0) == 0) << line;
        // An empty field still keeps its tab, so the count is fixed: 3 for a command with its four
        // fields, 5 for an option with its six. A tab inside a description would shift the fields
        // and fail here.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), line[0] == 'c' ? 3 : 5) << line;
    }
    // Searches for the bare word, so any help text in the usage that contains "complete", even
    // inside a longer word, fails this check.
    EXPECT_EQ(RunCorvela({"--help"}).out.find("complete"), std::string::npos);
    const CliRun extra = RunCorvela({"--complete-table", "list"});
    // Even the name of a real command is refused: the table is printed whole or not at all.
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.err.substr(0, extra.err.find('\n')), "corvela: --complete-table nimmt keine Argumente");
}

// The program's version is the project's, as CMake states it.
TEST_F(CliOptions, VersionComesFromTheBuild) {
    // If the file cannot be opened, the text stays empty and the search for the version below
    // stops the test.
    std::ifstream lists(CORVELA_SOURCE_DIR "/CMakeLists.txt");
    std::stringstream text;
    text << lists.rdbuf();
    std::smatch m;
    // The match results point into this string, so it has to be a named variable that lives until
    // m[1] is read.
    const std::string s = text.str();
    // The group takes digits and dots and ends at the first other character, so "VERSION 1.2.3
    // LANGUAGES" would give "1.2.3".
    ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(project\(CorvelaReader VERSION ([0-9.]+))")));
    const ProcessResult r = RunProcess({CORVELA_BINARY_DIR "/src/corvela", "--version"});
    EXPECT_EQ(r.status, 0);
    // Compares the whole output, so the version must stand alone on one line. A program built
    // before the version was changed fails here.
    EXPECT_EQ(r.out, "corvela " + m[1].str() + "\n");
    EXPECT_EQ(r.err, "");
    const ProcessResult help = RunProcess({CORVELA_BINARY_DIR "/src/corvela", "help", "export"});
    EXPECT_EQ(help.status, 0);
    // The prefix ends after html, so this check says nothing about formats listed behind it.
    EXPECT_EQ(help.out.rfind("Usage: corvela export DB --format tcx|gpx|html", 0), 0u) << help.out;
}
