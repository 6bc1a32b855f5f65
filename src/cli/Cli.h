// The command-line tool: the same readers and writers as the window, one
// subcommand per file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/Calendar.h"
#include "base/DateSettings.h"
#include "data/Journal.h"
#include "data/Session.h"
#include "export/TableText.h"
#include "zones/Zones.h"

// A wrong call: the command's usage goes to standard error, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Args;

// Runs the tool with args (without the program name), reading every date with
// dates; returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const TDateSettings& dates);

// The training a call names: --training N (1-based, as list numbers them),
// --training last, or --date YYYY-MM-DD, the training nearest to that day.
struct TTrainingChoice {
    enum class Kind { Number, Last, Date } kind = Kind::Number;
    int64_t number = 1;
    TDay day;
};
// --training and --date read and checked; nullopt with neither. Throws a
// UsageError for a malformed value or both options at once.
std::optional<TTrainingChoice> TrainingChoice(const Args& args);
// The 0-based index of the training chosen (the first without a choice),
// checked against the database; throws for one that is not there.
int64_t IndexOfTraining(Session& db, const std::optional<TTrainingChoice>& choice);
int64_t IndexOfTraining(const Session& db, int64_t number);
// The index of the training whose local start lies the fewest calendar days
// from day; of two as near, the earlier start, then the first in the table.
// -1 without trainings.
int64_t NearestTraining(const std::vector<double>& localStarts, const TDay& day);

// "a, b oder c": the words, the last two joined by last.
std::string Listed(const std::vector<std::string>& words, const char* last = " oder ");

// The word of words nearest to word in spelling, for "meinten Sie ...?";
// empty when none is near enough to be meant.
std::string Suggestion(const std::string& word, const std::vector<std::string>& words);

// A call of one command, read against the command's table of options.
class Args {
public:
    Args(std::vector<std::string> positional, std::vector<std::pair<std::string, std::string>> values,
         std::vector<std::string> switches)
        : positional_(std::move(positional)), values_(std::move(values)), switches_(std::move(switches)) {}
    // The command's arguments, in the order of TCliCommand::arguments.
    const std::string& arg(size_t i) const { return positional_.at(i); }
    // Whether a switch or an option was given at all.
    bool has(const std::string& name) const;
    // The value of an option with a value; the last one given counts.
    std::optional<std::string> value(const std::string& name) const;
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> values(const std::string& name) const;
    // How many arguments were given (fewer than the command's where it takes them optionally).
    size_t argCount() const { return positional_.size(); }

    // Strict readers of an option's value: exactly a number in [min, max], or a
    // UsageError that names the option and why.
    std::optional<int64_t> whole(const std::string& name, int64_t min, int64_t max) const;
    // The value of an option with fixed words, in any letter case, as the word
    // of words it names; fallback without the option.
    std::string choice(const std::string& name, const std::vector<std::string>& words,
                       const std::string& fallback) const;
    static int64_t toWhole(const std::string& option, const std::string& value, int64_t min, int64_t max);
    static double toDecimal(const std::string& option, const std::string& value, double min, double max);

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> switches_;
};

// --format text|csv|json, in any letter case: an aligned text (the default)
// or one of the tables.
enum class TOutputFormat { Text, Csv, Json };
TOutputFormat OutputFormat(const Args& args);
inline TTableFormat TableFormatOf(TOutputFormat f) {
    return f == TOutputFormat::Csv ? TTableFormat::Csv : TTableFormat::Json;
}

// --hr-max's and --hr-rest's values, checked, made the session's maximum and
// resting heart rate in force for every training; without them, the
// profile's maximum and a rest of 60.
void ApplyHRMax(const Args& args, Session& db);

// One option of a command: its name without the dashes, the value it takes
// (empty for a switch) and its line in the help.
struct TCliOption {
    std::string name, value, help;
    bool required = false;
};
// --training, which every command that reads one training takes.
inline TCliOption TrainingOption() {
    return {"training", "N", "the training's number as list prints it, or last (default 1)"};
}
// --date, which every command that takes --training takes beside it.
inline TCliOption DateOption() {
    return {"date", "YYYY-MM-DD", "the training nearest to that day, of two as near the earlier; not with --training"};
}
// --hr-max, which every command that shows zones takes.
inline TCliOption HRMaxOption() {
    return {"hr-max", "N",
            "the maximum heart rate that bounds the zones, " + std::to_string(kLowestHRMax) + " to " +
                std::to_string(kHighestHRMax) + " (default: the profile's)"};
}

// --hr-rest, which every command that takes --hr-max takes: it weighs the load.
inline TCliOption HRRestOption() {
    return {"hr-rest", "N",
            "the resting heart rate that the load counts from, " + std::to_string(kLowestHRRest) + " to " +
                std::to_string(kHighestHRRest) + " (default: 60)"};
}

// A command as the overview, its help and the parser see it. A new command is
// one more entry in Commands(); a new option one more entry in its table.
struct TCliCommand {
    std::string name;
    std::vector<std::string> arguments;  // "DB"
    std::string help;                    // one line for the command's help
    std::vector<TCliOption> options;
    int (*run)(const Args&, std::ostream& out, std::ostream& err, const TDateSettings& dates);
    // The arguments may be left out, all of them; the command's help says when.
    bool argumentsOptional = false;
};
const std::vector<TCliCommand>& Commands();

// The overview of every command, and the help of one.
std::string UsageText();
std::string CommandHelp(const TCliCommand& command);
// What "corvela --complete-table" prints for the shell completion: the
// commands and their options from the tables the parser reads, a line each,
// fields separated by tabs:
//   command NAME ARGUMENTS HELP
//   option COMMAND NAMES VALUE COMPLETION HELP
// ARGUMENTS and NAMES separated by blanks ("DB", "-h --help"), VALUE empty
// for a switch; COMPLETION the fixed values separated by blanks, @file,
// @dir, or empty.
std::string CompletionTable();
// The version from the build, e.g. "0.1".
const char* CliVersion();

// --from and --to of a command that takes a stretch of one training: elapsed
// h:mm:ss or seconds, by default its start and its end, which is the later of
// its record's duration and its last sample or point. A UsageError for one that
// is malformed, after the end, or a --from after the --to.
struct TTrainingFigures;
struct TTrainingSeries;
struct TElapsedRange {
    double from = 0, to = 0;
    bool given = false;  // either option given
};
TElapsedRange ElapsedRangeOf(const Args& args, const TTrainingFigures& training, const TTrainingSeries& series);
// The two options' lines in a command's table.
std::vector<TCliOption> ElapsedRangeOptions();

// Paints in this process (cmd_chart.cpp); in corvela's own program it hands the
// call to corvela-chart (chart_exec.cpp).
int CmdChart(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates);

const TCliCommand& ListCommand();
const TCliCommand& ShowCommand();
const TCliCommand& ExportCommand();
const TCliCommand& ChartCommand();
const TCliCommand& SamplesCommand();
const TCliCommand& SummaryCommand();
const TCliCommand& TrendCommand();
const TCliCommand& RecordsCommand();
const TCliCommand& LapsCommand();
const TCliCommand& JournalCommand();

// --journal, which every command that reads or writes the journal takes.
TCliOption JournalOption();
// The journal that --journal names, else the user's own; db: the phone's database.
TJournal JournalOf(const Args& args, const std::string& db);
// Its entries; a journal that cannot be read is said once on err, and the
// phone's database is shown without it.
TJournalEntries LoadJournal(const Args& args, const std::string& db, std::ostream& err);
// The entries of the session's trainings, one per training in table order (null for none).
std::vector<const TJournalEntry*> EntriesOf(const Session& db, const TJournalEntries& entries);
// The lines of show for an entry: Titel, Sport, Tags, Notiz, Bewertung.
std::string JournalLines(const TJournalEntry& entry);
