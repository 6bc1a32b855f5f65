#include "cli/Cli.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <optional>
#include <ostream>

#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"
#include "data/ReadDouble.h"
#include "export/ExportFiles.h"

namespace {
constexpr size_t kUsageWidth = 80;
// -h and --help, which every command takes beside its table.
constexpr const char* kHelpText = "show this help";

// The words after lead, wrapped at kUsageWidth; further lines start at column indent.
std::string Wrapped(std::string line, const std::vector<std::string>& words, size_t indent) {
    std::string text;
    bool first = true;
    for (const std::string& w : words) {
        if (!first && line.size() + 1 + w.size() > kUsageWidth) {
            text += line + "\n";
            line = std::string(indent, ' ') + w;
        } else {
            line += (first ? "" : " ") + w;
        }
        first = false;
    }
    return text + line + "\n";
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (size_t from = 0; from < text.size();) {
        const size_t blank = std::min(text.find(' ', from), text.size());
        if (blank > from) words.push_back(text.substr(from, blank - from));
        from = blank + 1;
    }
    return words;
}

// "  corvela export DB --format F [--training N] ...", wrapped under the first argument.
std::string Synopsis(const TCliCommand& c, const std::string& lead) {
    const std::string head = lead + "corvela " + c.name + " ";
    std::vector<std::string> words = c.arguments;
    for (const TCliOption& o : c.options) {
        const std::string word = "--" + o.name + (o.value.empty() ? "" : " " + o.value);
        words.push_back(o.required ? word : "[" + word + "]");
    }
    return Wrapped(head, words, head.size());
}

const TCliCommand* FindCommand(const std::string& name) {
    for (const TCliCommand& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

// The parser takes the word after an option with a value as that value, even
// another option: a forgotten value must not turn "--all" or a cluster such as
// "-hh" into a file name. "--out=--all" gives such a value on purpose, and
// after "--" every word is an argument. "-", "-5" and "-c.png" are values.
void RefuseOptionsAsValues(const TCliCommand& c, const std::vector<std::string>& args) {
    auto takesValue = [&](const std::string& word) {
        return std::any_of(c.options.begin(), c.options.end(),
                           [&](const TCliOption& o) { return !o.value.empty() && word == "--" + o.name; });
    };
    auto isOption = [](const std::string& word) {
        const auto letter = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); };
        return word.rfind("--", 0) == 0 ||
               (word.size() > 1 && word[0] == '-' && std::all_of(word.begin() + 1, word.end(), letter));
    };
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (!takesValue(args[i]) || i + 1 == args.size()) continue;
        const std::string& value = args[i + 1];
        if (isOption(value))
            throw UsageError(args[i] + " needs a value, not \"" + value + "\" (" + args[i] + "=" + value +
                             " gives that value)");
        ++i;
    }
}

// A call read word by word: "--name", "--name=value", "--name value", the
// short -h, alone or in a cluster such as "-hh", and "--" before arguments
// only. Reading goes on past a mistake, as the mistake reported is the first
// unknown option if there is one, else the last other one.
struct TReading {
    std::vector<std::string> positional;
    std::vector<std::string> unknown;                   // names as given, without dashes
    std::vector<std::pair<size_t, std::string>> given;  // index in the table (the help last), value
    std::string error;
};

TReading Read(const TCliCommand& c, const std::vector<std::string>& args) {
    const size_t help = c.options.size();
    auto find = [&](const std::string& name) -> std::optional<size_t> {
        if (name == "h" || name == "help") return help;
        for (size_t i = 0; i < c.options.size(); ++i)
            if (c.options[i].name == name) return i;
        return std::nullopt;
    };
    auto takesValue = [&](size_t i) { return i != help && !c.options[i].value.empty(); };
    TReading r;
    bool onlyArguments = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& word = args[k];
        if (onlyArguments || word.size() < 2 || word[0] != '-') {
            r.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            onlyArguments = true;
            continue;
        }
        const size_t assign = word.find('=');
        // The option that the word names last, and where its "=value" starts.
        std::optional<size_t> option;
        if (word[1] == '-') {
            const std::string name = word.substr(2, assign == std::string::npos ? std::string::npos : assign - 2);
            option = find(name);
            if (!option) {
                r.unknown.push_back(name);
                continue;
            }
        } else {
            bool valueFound = false;
            for (size_t pos = 1; pos < word.size(); ++pos) {
                const std::string name = word.substr(pos, 1);
                option = find(name);
                if (!option) {
                    r.unknown.push_back(name);
                    continue;
                }
                if (takesValue(*option)) {
                    if (pos + 1 < word.size()) {
                        r.given.emplace_back(*option, word.substr(word[pos + 1] == '=' ? pos + 2 : pos + 1));
                        valueFound = true;
                    }
                    break;
                }
                if (pos + 1 < word.size() && word[pos + 1] == '=') break;
                r.given.emplace_back(*option, std::string());
            }
            if (valueFound || !option) continue;
            if (!takesValue(*option)) {
                // The switches are taken above; "-h=x" is left to refuse.
                if (assign != std::string::npos) r.error = "unexpected value after '" + word.substr(0, assign) + "'";
                continue;
            }
        }
        if (takesValue(*option)) {
            if (assign != std::string::npos) {
                r.given.emplace_back(*option, word.substr(assign + 1));
            } else if (k + 1 < args.size()) {
                r.given.emplace_back(*option, args[++k]);
            } else {
                r.error = "missing value after '" + word + "'";
            }
        } else if (assign != std::string::npos) {
            r.error = "unexpected value after '" + word.substr(0, assign) + "'";
        } else {
            r.given.emplace_back(*option, std::string());
        }
    }
    return r;
}

// Reads args (after the command's name) against its table; true when help was asked for.
bool Parse(const TCliCommand& c, const std::vector<std::string>& args, Args& call) {
    RefuseOptionsAsValues(c, args);
    TReading r = Read(c, args);
    // A wrong call stays wrong beside --help: the help must not hide the mistake.
    if (!r.unknown.empty()) {
        // "--x" and the "x" of "-xy" are told apart by the call.
        const std::string& name = r.unknown.front();
        const bool spelledLong = name.size() > 1 || std::any_of(args.begin(), args.end(), [&](const std::string& a) {
                                     return a == "--" + name || a.rfind("--" + name + "=", 0) == 0;
                                 });
        throw UsageError("unknown option \"" + std::string(spelledLong ? "--" : "-") + name + "\"");
    }
    if (!r.error.empty()) throw UsageError(r.error);
    auto isGiven = [&](size_t i) {
        return std::any_of(r.given.begin(), r.given.end(), [&](const auto& g) { return g.first == i; });
    };
    if (isGiven(c.options.size())) return true;
    std::vector<std::string>& positional = r.positional;
    if (positional.size() < c.arguments.size() && !(c.argumentsOptional && positional.empty()))
        throw UsageError(c.name + " needs " + c.arguments[positional.size()]);
    if (positional.size() > c.arguments.size())
        throw UsageError("unexpected argument \"" + positional[c.arguments.size()] + "\"");
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> switches;
    for (size_t i = 0; i < c.options.size(); ++i) {
        const TCliOption& o = c.options[i];
        if (!isGiven(i)) {
            if (o.required) throw UsageError(c.name + " needs --" + o.name + " " + o.value);
        } else if (o.value.empty()) {
            switches.push_back(o.name);
        } else {
            for (const auto& g : r.given)
                if (g.first == i) values.emplace_back(o.name, g.second);
        }
    }
    call = Args(std::move(positional), std::move(values), std::move(switches));
    return false;
}
}  // namespace

const std::vector<TCliCommand>& Commands() {
    static const std::vector<TCliCommand> commands = {ListCommand(),   ShowCommand(),  SamplesCommand(),
                                                      ExportCommand(), ChartCommand(), SummaryCommand(),
                                                      JournalCommand()};
    return commands;
}

std::string UsageText() {
    std::string text = "Usage:\n";
    for (const TCliCommand& c : Commands()) text += Synopsis(c, "  ");
    text +=
        "  corvela help [COMMAND]\n"
        "  corvela --version\n";
    return text;
}

std::string CommandHelp(const TCliCommand& c) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TCliOption& o : c.options)
        rows.emplace_back("--" + o.name + (o.value.empty() ? "" : " " + o.value), o.help);
    rows.emplace_back("-h, --help", kHelpText);
    size_t width = 0;
    for (const auto& [left, right] : rows) width = std::max(width, left.size());
    std::string text = Synopsis(c, "Usage: ") + "\n" + c.help + "\n\nOptions:\n";
    for (const auto& [left, right] : rows)
        text += Wrapped("  " + left + std::string(width - left.size() + 2, ' '), Words(right), width + 4);
    return text;
}

namespace {
// What a value completes to, as its name in the table tells: "a|b|c" the
// words, FILE... a file, DIR a folder, anything else (N, L1,L2,...) nothing.
std::string Completion(const std::string& value) {
    if (value.find('|') != std::string::npos) {
        std::string words = value;
        std::replace(words.begin(), words.end(), '|', ' ');
        return words;
    }
    if (value.rfind("FILE", 0) == 0) return "@file";
    if (value == "DIR") return "@dir";
    return "";
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}
}  // namespace

std::string CompletionTable() {
    std::string text;
    for (const TCliCommand& c : Commands()) {
        text += "command\t" + c.name + "\t" + Joined(c.arguments) + "\t" + c.help + "\n";
        for (const TCliOption& o : c.options)
            text += "option\t" + c.name + "\t--" + o.name + "\t" + o.value + "\t" + Completion(o.value) + "\t" +
                    o.help + "\n";
        text += "option\t" + c.name + "\t-h --help\t\t\t" + kHelpText + "\n";
    }
    return text;
}

const char* CliVersion() { return CORVELA_VERSION; }

bool Args::has(const std::string& name) const {
    if (std::find(switches_.begin(), switches_.end(), name) != switches_.end()) return true;
    return value(name).has_value();
}

std::optional<std::string> Args::value(const std::string& name) const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::vector<std::string> Args::values(const std::string& name) const {
    std::vector<std::string> all;
    for (const auto& [n, v] : values_)
        if (n == name) all.push_back(v);
    return all;
}

std::optional<int64_t> Args::whole(const std::string& name, int64_t min, int64_t max) const {
    const std::optional<std::string> v = value(name);
    if (!v) return std::nullopt;
    return toWhole("--" + name, *v, min, max);
}

int64_t Args::toWhole(const std::string& option, const std::string& value, int64_t min, int64_t max) {
    int64_t v = 0;
    const char* first = value.data();
    const char* last = first + value.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    if (first == last || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        throw UsageError(option + " needs a whole number, not \"" + value + "\"");
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        throw UsageError(option + " takes " +
                         (max == INT64_MAX ? "a number of at least " + std::to_string(min)
                                           : std::to_string(min) + " to " + std::to_string(max)) +
                         ", not \"" + value + "\"");
    return v;
}

namespace {
// Digits with an optional leading minus and decimal point: no exponent, no "inf", no hex.
bool IsPlainDecimal(const std::string& s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < s.size() && s[i] == '.' && (++i, !digits())) return false;
    return i == s.size();
}
}  // namespace

double Args::toDecimal(const std::string& option, const std::string& value, double min, double max) {
    double v = 0;
    if (!IsPlainDecimal(value) || !ReadDouble(value, v))
        throw UsageError(option + " needs a decimal number such as 420 or 420.5, not \"" + value + "\"");
    if (!(v >= min && v <= max))
        throw UsageError(option + " takes " + FormatFixed(min, 0) + " to " + FormatFixed(max, 0) + ", not \"" + value +
                         "\"");
    return v;
}

void ApplyHrMax(const Args& args, Session& db) {
    db.SetHRMaxOverride(static_cast<int32_t>(args.whole("hr-max", kLowestHRMax, kHighestHRMax).value_or(0)));
}

int64_t IndexOfTraining(const Session& db, int64_t number) {
    const int64_t count = db.trainings.RecordCount();
    if (count == 0 && number == 1) return 0;
    if (number < 1 || number > count) {
        throw std::runtime_error("Training " + std::to_string(number) +
                                 (count == 0 ? " gibt es nicht: die Datenbank hat keine Trainings"
                                             : " gibt es nicht (1 bis " + std::to_string(count) + ")"));
    }
    return number - 1;
}

namespace {
// The command's status; what it printed may still sit in out's buffer.
int dispatch(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    if (argv.empty()) throw UsageError("no command");
    const std::string& name = argv.front();
    if (name == "--help" || name == "-h" || (name == "help" && argv.size() == 1)) {
        out << UsageText();
        return 0;
    }
    if (name == "--complete-table") {
        // For the completion's generator, not for people: left out of the usage.
        if (argv.size() > 1) throw UsageError("--complete-table takes no arguments");
        out << CompletionTable();
        return 0;
    }
    if (name == "--version") {
        if (argv.size() > 1) throw UsageError("--version takes no arguments");
        out << "corvela " << CliVersion() << "\n";
        return 0;
    }
    if (name == "help") {
        if (argv.size() > 2) throw UsageError("help takes one command");
        const TCliCommand* command = FindCommand(argv[1]);
        if (!command) throw UsageError("unknown command \"" + argv[1] + "\"");
        out << CommandHelp(*command);
        return 0;
    }
    const TCliCommand* command = FindCommand(name);
    if (!command) throw UsageError("unknown command \"" + name + "\"");
    Args args({}, {}, {});
    if (Parse(*command, std::vector<std::string>(argv.begin() + 1, argv.end()), args)) {
        out << CommandHelp(*command);
        return 0;
    }
    return command->run(args, out, err, dates);
}
}  // namespace

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    try {
        const int status = dispatch(argv, out, err, dates);
        // A full disk or a closed standard output shows only when the buffer goes out.
        FlushOutput(out);
        return status;
    } catch (const UsageError& e) {
        err << "corvela: " << OneLineText(e.what()) << "\n" << UsageText();
        return 2;
    } catch (const std::exception& e) {
        // Names in a message may hold a line feed; the message stays one line.
        err << "Fehler: " << OneLineText(ExceptionText(e)) << "\n";
        return 1;
    }
}
