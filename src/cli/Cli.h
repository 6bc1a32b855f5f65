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

#include "base/DateSettings.h"
#include "data/Journal.h"
#include "data/Session.h"
#include "zones/Zones.h"

// A wrong call: the usage goes to standard error, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the tool with args (without the program name), reading every date with
// dates; returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const TDateSettings& dates);

// --training N (1-based) checked against the database; throws for a number out of range.
int64_t IndexOfTraining(const Session& db, int64_t number);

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
    static int64_t toWhole(const std::string& option, const std::string& value, int64_t min, int64_t max);
    static double toDecimal(const std::string& option, const std::string& value, double min, double max);

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> switches_;
};

// --hr-max's value, checked, made the session's maximum heart rate in force;
// without the option, the profile's.
void ApplyHrMax(const Args& args, Session& db);

// One option of a command: its name without the dashes, the value it takes
// (empty for a switch) and its line in the help.
struct TCliOption {
    std::string name, value, help;
    bool required = false;
};
// --training, which every command that reads one training takes.
inline TCliOption TrainingOption() { return {"training", "N", "the training's number as list prints it (default 1)"}; }
// --hr-max, which every command that shows zones takes.
inline TCliOption HrMaxOption() {
    return {"hr-max", "N",
            "the maximum heart rate that bounds the zones, " + std::to_string(kLowestHRMax) + " to " +
                std::to_string(kHighestHRMax) + " (default: the profile's)"};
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

// Paints in this process (cmd_chart.cpp); in corvela's own program it hands the
// call to corvela-chart (chart_exec.cpp).
int CmdChart(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates);

const TCliCommand& ListCommand();
const TCliCommand& ShowCommand();
const TCliCommand& ExportCommand();
const TCliCommand& ChartCommand();
const TCliCommand& SamplesCommand();
const TCliCommand& SummaryCommand();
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
