/*
 * Turns the words after the program's name into one command run and an exit status. RunCli calls
 * dispatch, which answers help, version and the completion table itself, or finds the command in
 * the table of Commands and has Parse check the words against its options. Parse fills an Args,
 * which the command then queries by option name; the helpers further down turn those texts into
 * numbers, days, elapsed ranges and record indexes. A wrong call travels as a UsageError up to
 * RunCli, which prints the usage and returns 2.
 */
#include "cli/Cli.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"
#include "data/ReadDouble.h"
#include "export/ExportFiles.h"
#include "figures/RangeFigures.h"
#include "figures/TrainingFigures.h"
#include "figures/TrainingSeries.h"

namespace {
constexpr size_t kUsageWidth = 80;
// -h and --help, which every command takes beside its table.
constexpr const char* kHelpText = "show this help";

// The words after lead, wrapped at kUsageWidth; further lines start at column indent.
std::string Wrapped(std::string line, const std::vector<std::string>& words, size_t indent) {
    std::string text;
    bool first = true;
    for (const std::string& w : words) {
        // The first word stays on the lead's line even when it is too long, so no line holds the
        // lead alone. The 1 is the blank before the word. Words are never split, so one longer
        // than the width simply runs over it.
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
        // Without a further blank, find gives npos, which min turns into the end of the text; from
        // then passes the end and the loop stops. A run of blanks adds no empty words, as blank
        // equals from there.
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
        // The option and its value name form one word here, so Wrapped never breaks the line
        // between them.
        const std::string word = "--" + o.name + (o.value.empty() ? "" : " " + o.value);
        words.push_back(o.required ? word : "[" + word + "]");
    }
    return Wrapped(head, words, head.size());
}

// The pointer leads into the static vector of Commands and stays valid until the program ends. The
// name must match exactly; a different case is left to Suggestion.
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
        // An option that ends the call has no following word to judge; Read reports its missing
        // value.
        if (!takesValue(args[i]) || i + 1 == args.size()) continue;
        const std::string& value = args[i + 1];
        if (isOption(value))
            throw UsageError(args[i] + " braucht einen Wert, nicht \"" + value + "\" (" + args[i] + "=" + value +
                             " gibt diesen Wert)");
        // Steps over the accepted value, so that it is not judged as an option in its own right.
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
    // Kept in the order of the call, repeats included: Args::value relies on it to let the last
    // one win.
    std::vector<std::pair<size_t, std::string>> given;  // index in the table (the help last), value
    std::string error;
};

TReading Read(const TCliCommand& c, const std::vector<std::string>& args) {
    // One past the last index of the table stands for the help, so it must be ruled out before
    // c.options is indexed, as takesValue does.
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
        // A lone "-" and an empty word count as arguments, as both are shorter than two
        // characters.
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
            // Only the first "=" separates. In "--out=a=b" it stands at 5, so the name is the 3
            // characters from 2, "out", and the value further down is everything from 6, "a=b".
            const std::string name = word.substr(2, assign == std::string::npos ? std::string::npos : assign - 2);
            option = find(name);
            if (!option) {
                // A value after an unknown option is read as an argument on the next turn. That
                // does no harm, since Parse reports the unknown option before it counts arguments.
                r.unknown.push_back(name);
                continue;
            }
        } else {
            bool valueFound = false;
            // Each letter is looked up as an option of its own until one takes a value; the rest
            // of the word is then that value, with or without "=". With an option x that takes a
            // value, "-hx=5" gives the help and x with "5".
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
                    // If the letter was the last of the word, option is set and valueFound is not,
                    // so the value comes from the next word by the same code that serves the long
                    // options.
                    break;
                }
                // Leaves the loop before the switch is recorded, so "-h=x" does not count as a
                // request for help; the check after the loop sets the error.
                if (pos + 1 < word.size() && word[pos + 1] == '=') break;
                r.given.emplace_back(*option, std::string());
            }
            // Done with this word if its value was taken from the word itself, or if its last
            // letter was unknown and is already noted.
            if (valueFound || !option) continue;
            if (!takesValue(*option)) {
                // The switches are taken above; "-h=x" is left to refuse.
                if (assign != std::string::npos) r.error = word.substr(0, assign) + " nimmt keinen Wert";
                continue;
            }
        }
        if (takesValue(*option)) {
            if (assign != std::string::npos) {
                r.given.emplace_back(*option, word.substr(assign + 1));
            } else if (k + 1 < args.size()) {
                // The increment uses up the next word, which would otherwise be read again as an
                // argument.
                r.given.emplace_back(*option, args[++k]);
            } else {
                r.error = word + " braucht einen Wert";
            }
        } else if (assign != std::string::npos) {
            r.error = word.substr(0, assign) + " nimmt keinen Wert";
        } else {
            r.given.emplace_back(*option, std::string());
        }
    }
    return r;
}

// Reads args (after the command's name) against its table; true when help was asked for.
bool Parse(const TCliCommand& c, const std::vector<std::string>& args, Args& call) {
    // Must run before Read, which takes the next word as a value whatever it looks like and would
    // leave no trace of the swallowed option.
    RefuseOptionsAsValues(c, args);
    TReading r = Read(c, args);
    // A wrong call stays wrong beside --help: the help must not hide the mistake.
    if (!r.unknown.empty()) {
        // "--x" and the "x" of "-xy" are told apart by the call.
        const std::string& name = r.unknown.front();
        const bool spelledLong = name.size() > 1 || std::any_of(args.begin(), args.end(), [&](const std::string& a) {
                                     return a == "--" + name || a.rfind("--" + name + "=", 0) == 0;
                                 });
        const std::string given = std::string(spelledLong ? "--" : "-") + name;
        std::vector<std::string> names = {"--help"};
        for (const TCliOption& o : c.options) names.push_back("--" + o.name);
        // Both sides carry their dashes, which count towards the length that sets how many slips
        // Suggestion allows. "--fromat" has 8 characters, so 2 slips are allowed, and "--format"
        // is one swap away. A single letter gets no suggestion.
        const std::string meant = spelledLong ? Suggestion(given, names) : std::string();
        throw UsageError("unbekannte Option \"" + given + "\"" +
                         (meant.empty() ? "" : "; meinten Sie \"" + meant + "\"?"));
    }
    if (!r.error.empty()) throw UsageError(r.error);
    auto isGiven = [&](size_t i) {
        return std::any_of(r.given.begin(), r.given.end(), [&](const auto& g) { return g.first == i; });
    };
    // Help is answered before missing arguments and required options are checked, so "corvela
    // export --help" works without a database.
    if (isGiven(c.options.size())) return true;
    std::vector<std::string>& positional = r.positional;
    // With argumentsOptional a command takes either no arguments or the full number, nothing
    // between. The message names the first one missing, whose index is the number already given.
    if (positional.size() < c.arguments.size() && !(c.argumentsOptional && positional.empty()))
        throw UsageError(c.name + " braucht " + c.arguments[positional.size()]);
    if (positional.size() > c.arguments.size())
        throw UsageError("unerwartetes Argument \"" + positional[c.arguments.size()] + "\"");
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> switches;
    for (size_t i = 0; i < c.options.size(); ++i) {
        const TCliOption& o = c.options[i];
        if (!isGiven(i)) {
            if (o.required) throw UsageError(c.name + " braucht --" + o.name + " " + o.value);
        } else if (o.value.empty()) {
            switches.push_back(o.name);
        } else {
            // A repeated option keeps its values in the order given: Args::value reads the last,
            // Args::values the whole list.
            for (const auto& g : r.given)
                if (g.first == i) values.emplace_back(o.name, g.second);
        }
    }
    // Reached only when every check has passed, so after a throw or a request for help the
    // caller's Args is unchanged.
    call = Args(std::move(positional), std::move(values), std::move(switches));
    return false;
}
}  // namespace

const std::vector<TCliCommand>& Commands() {
    // Built at the first call and not changed afterwards, which keeps the pointers from
    // FindCommand valid. The order here is the order in the usage, the short usage and the
    // completion table, and it decides between equally close suggestions.
    static const std::vector<TCliCommand> commands = {
        ListCommand(),    ShowCommand(),  SamplesCommand(), ExportCommand(), ChartCommand(),
        SummaryCommand(), TrendCommand(), RecordsCommand(), LapsCommand(),   JournalCommand()};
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
    // The widest left column sets where the help texts begin: 2 blanks, the column, 2 more blanks.
    // For a width of 10 and a left part of 6, the lead is 2 + 6 + 6 = 14 characters, the same as
    // the indent of width + 4 for the wrapped lines.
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
    // A list of words is tested first, so a choice containing "|" is offered as words even if it
    // begins with FILE.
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
    // One line per row, the fields split by tabs: four for a command, six for an option. The help
    // row leaves its value and completion fields empty to keep the count. A tab or line feed
    // inside a name or help text would shift the fields for the reader of the table.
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
    // Answers for switches and for options with a value alike, since the two are kept in separate
    // lists.
    if (std::find(switches_.begin(), switches_.end(), name) != switches_.end()) return true;
    return value(name).has_value();
}

std::optional<std::string> Args::value(const std::string& name) const {
    // Searched from the back, so the last one given wins: "--format csv --format json" yields
    // "json".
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
    // from_chars skips no blanks and takes no plus sign, and the end check refuses trailing
    // characters as in "12x". A number too big for 64 bits passes this test, as it is a whole
    // number, and gets the message about the range below.
    if (first == last || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        throw UsageError(option + " braucht eine ganze Zahl, nicht \"" + value + "\"");
    // The error code has to be asked beside the bounds, because from_chars leaves v at 0 on
    // overflow, and 0 may well lie between min and max.
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        throw UsageError(option + " nimmt " +
                         (max == INT64_MAX ? "eine Zahl ab " + std::to_string(min)
                                           : std::to_string(min) + " bis " + std::to_string(max)) +
                         ", nicht \"" + value + "\"");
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
    // The comma steps over the point and then demands a digit behind it: "420.5" and "-0.5" pass,
    // "420." and ".5" do not.
    if (i < s.size() && s[i] == '.' && (++i, !digits())) return false;
    return i == s.size();
}
}  // namespace

double Args::toDecimal(const std::string& option, const std::string& value, double min, double max) {
    double v = 0;
    // The form is checked first, so that ReadDouble sees only the plain notation, whatever else it
    // might accept.
    if (!IsPlainDecimal(value) || !ReadDouble(value, v))
        throw UsageError(option + " braucht eine Dezimalzahl wie 420 oder 420.5, nicht \"" + value + "\"");
    // Written as the negation of being in range, so a NaN would be refused too; v < min || v > max
    // would let it through.
    if (!(v >= min && v <= max))
        throw UsageError(option + " nimmt " + FormatFixed(min, 0) + " bis " + FormatFixed(max, 0) + ", nicht \"" +
                         value + "\"");
    return v;
}

namespace {
std::string lower(std::string word) {
    // tolower is undefined for negative values other than EOF, and bytes of UTF-8 text can be
    // negative as plain char; hence the cast.
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return word;
}

// Letters inserted, removed, replaced or two neighbours swapped: the common slips of typing.
size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b. Row and
    // column 0 are the cost of pure insertion or removal, and each cell needs only cells above and
    // to the left, so the result ends up in the last one.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours swapped cost one step instead of two replacements. For "shwo" and
            // "show" the last two letters cross, so d[4][4] becomes d[2][2] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// YYYY-MM-DD with a day of the calendar, else no day.
TDay dayOf(const std::string& text) {
    // Gives -1 at the first character that is no digit. It does not check the length of the text,
    // so the test for 10 characters has to come before any call.
    auto digits = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0) return {};
    return TDay::FromDate(year, month, day);
}
}  // namespace

std::string Listed(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // last goes before the final word in place of the comma, and a single word gets neither.
        // ShortUsage passes a comma here too, for a plain list.
        if (i > 0) text += i + 1 == words.size() ? last : ", ";
        text += words[i];
    }
    return text;
}

std::string Suggestion(const std::string& word, const std::vector<std::string>& words) {
    const std::string given = lower(word);
    // A third of the word may be wrong, at least one letter: "sumary", "shwo", "SHOW".
    size_t best = std::max<size_t>(1, given.size() / 3) + 1;
    std::string meant;
    for (const std::string& w : words) {
        const size_t d = editDistance(given, lower(w));
        // best starts one above the slips allowed, so a word too far off is never taken and the
        // result stays empty. For "sumary" the limit is 6 / 3 = 2 and "summary" is 1 away. Among
        // equally close words the first in the list stays.
        if (d < best) {
            best = d;
            meant = w;
        }
    }
    return meant;
}

std::string Args::choice(const std::string& name, const std::vector<std::string>& words,
                         const std::string& fallback) const {
    const std::optional<std::string> v = value(name);
    if (!v) return fallback;
    for (const std::string& w : words)
        if (lower(*v) == lower(w)) return w;
    throw UsageError("--" + name + " nimmt " + Listed(words) + ", nicht \"" + *v + "\"");
}

TOutputFormat OutputFormat(const Args& args) {
    const std::string f = args.choice("format", {"text", "csv", "json"}, "text");
    return f == "csv" ? TOutputFormat::Csv : f == "json" ? TOutputFormat::Json : TOutputFormat::Text;
}

void ApplyHRMax(const Args& args, Session& db) {
    // 0 stands for an option not given. Both values are read and compared before the session is
    // touched, so a refused call sets neither override. Without --hr-max there is nothing here to
    // compare --hr-rest with.
    const int64_t max = args.whole("hr-max", kLowestHRMax, kHighestHRMax).value_or(0);
    const int64_t rest = args.whole("hr-rest", kLowestHRRest, kHighestHRRest).value_or(0);
    if (max > 0 && rest >= max) throw UsageError("--hr-rest muss unter --hr-max liegen");
    db.SetHRMaxOverride(static_cast<int32_t>(max));
    db.SetHRRestOverride(static_cast<int32_t>(rest));
}

std::optional<TTrainingChoice> TrainingChoice(const Args& args) {
    const std::optional<std::string> number = args.value("training");
    const std::optional<std::string> date = args.value("date");
    if (number && date) throw UsageError("--training und --date schließen einander aus");
    TTrainingChoice choice;
    if (number) {
        // "last" is accepted in any case; every other text has to be a number from 1 on. The upper
        // end is not known before the database is open, so IndexOfTraining checks it.
        if (lower(*number) == "last")
            choice.kind = TTrainingChoice::Kind::Last;
        else
            choice.number = Args::toWhole("--training", *number, 1, INT64_MAX);
        return choice;
    }
    if (date) {
        choice.kind = TTrainingChoice::Kind::Date;
        choice.day = dayOf(*date);
        // Catches both a text of the wrong shape and one of the right shape that names no day of
        // the calendar.
        if (!choice.day.IsValid())
            throw UsageError("--date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"" + *date + "\"");
        return choice;
    }
    return std::nullopt;
}

int64_t NearestTraining(const std::vector<double>& localStarts, const TDay& day) {
    int64_t nearest = -1;
    int64_t nearestDays = 0;
    for (size_t k = 0; k < localStarts.size(); ++k) {
        const TDay d = LocalDay(localStarts[k]);
        // A start beyond the calendar is farther than every day in it.
        const int64_t days = d.IsValid() ? std::abs(d.DaysSince1970() - day.DaysSince1970()) : INT64_MAX;
        // The first start is taken unconditionally, so -1 comes back only for an empty list. On
        // equal distance the earlier start wins: for 10 May, trainings on 8 and 12 May are both 2
        // days off and the 8th is chosen. Identical starts keep the lower index.
        if (nearest < 0 || days < nearestDays ||
            (days == nearestDays && localStarts[k] < localStarts[static_cast<size_t>(nearest)])) {
            nearest = static_cast<int64_t>(k);
            nearestDays = days;
        }
    }
    return nearest;
}

namespace {
// --from or --to, or nothing where not given.
std::optional<double> elapsedOption(const Args& args, const std::string& name) {
    const std::optional<std::string> text = args.value(name);
    if (!text) return std::nullopt;
    double sec = 0;
    if (!TryElapsedSeconds(*text, sec))
        throw UsageError("--" + name + " erwartet eine Zeit ab Trainingsbeginn als h:mm:ss oder Sekunden, nicht \"" +
                         *text + "\"");
    return sec;
}
}  // namespace

TElapsedRange ElapsedRangeOf(const Args& args, const TTrainingFigures& training, const TTrainingSeries& series) {
    const std::optional<double> from = elapsedOption(args, "from");
    // The later of the recorded duration and the end of the series counts, so that a time inside
    // either one is accepted. The end itself is still allowed.
    const std::optional<double> to = elapsedOption(args, "to");
    const double end = std::max(static_cast<double>(training.durationSeconds), series.EndSec());
    for (const auto& [name, at] : {std::pair{"--from", from}, std::pair{"--to", to}})
        if (at && *at > end)
            throw UsageError(std::string(name) + " " + ElapsedText(*at) + " liegt nach dem Ende des Trainings (" +
                             ElapsedText(end) + ")");
    // The third value records whether either option was given, which the bounds alone cannot tell:
    // "--from 0" yields the same numbers as no option.
    TElapsedRange range{from.value_or(0), to.value_or(end), from || to};
    if (range.from > range.to)
        throw UsageError("--from " + ElapsedText(range.from) + " liegt nach --to " + ElapsedText(range.to));
    return range;
}

std::vector<TCliOption> ElapsedRangeOptions() {
    return {{"from", "T", "from elapsed time T on, as h:mm:ss or seconds (default the start)"},
            {"to", "T", "up to elapsed time T, as h:mm:ss or seconds (default the end)"}};
}

int64_t IndexOfTraining(const Session& db, int64_t number) {
    const int64_t count = db.trainings.RecordCount();
    // Number 1 is also the default when no training was chosen, so an empty database gives index 0
    // instead of an error. Callers must therefore be ready for an index without a record.
    if (count == 0 && number == 1) return 0;
    if (number < 1 || number > count) {
        throw std::runtime_error("Training " + std::to_string(number) +
                                 (count == 0 ? " gibt es nicht: die Datenbank hat keine Trainings"
                                             : " gibt es nicht (1 bis " + std::to_string(count) + ")"));
    }
    // Users count trainings from 1, records are counted from 0: of 12 trainings, number 12 is
    // index 11.
    return number - 1;
}

int64_t IndexOfTraining(Session& db, const std::optional<TTrainingChoice>& choice) {
    // No choice at all means training 1.
    if (!choice || choice->kind == TTrainingChoice::Kind::Number)
        return IndexOfTraining(db, choice ? choice->number : 1);
    const int64_t count = db.trainings.RecordCount();
    // Without trainings "last" is the first, as the window shows it.
    if (choice->kind == TTrainingChoice::Kind::Last) return count > 0 ? count - 1 : 0;
    std::vector<double> starts;
    TMemDataSet& trainings = db.trainings;
    const TTrainingFields fields(trainings);
    // Adds one start per record in the order of the set, so a position in starts is also a record
    // index. The walk moves the shared cursor of db.trainings and leaves it at the end.
    for (trainings.First(); !trainings.Eof(); trainings.Next()) starts.push_back(fields.Read().start);
    const int64_t nearest = NearestTraining(starts, choice->day);
    if (nearest < 0)
        throw std::runtime_error("Kein Training zum " + DayText(choice->day) + ": die Datenbank hat keine Trainings");
    return nearest;
}

namespace {
// The usage after a wrong call that names no command: the commands, not each one's options.
std::string ShortUsage() {
    std::vector<std::string> names;
    for (const TCliCommand& c : Commands()) names.push_back(c.name);
    return "Aufruf: corvela BEFEHL DB [OPTIONEN]\nBefehle: " + Listed(names, ", ") + "\nMehr: corvela help\n";
}

// The command's status; what it printed may still sit in out's buffer. command
// becomes the command called, once known, for the usage of a wrong call.
int dispatch(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, const TDateSettings& dates,
             const TCliCommand*& command) {
    if (argv.empty()) throw UsageError("kein Befehl");
    const std::string& name = argv.front();
    // Builds the error and leaves the throw to the caller. "help" is added to the names by hand
    // because it has no entry in Commands.
    auto unknown = [](const std::string& word) {
        std::vector<std::string> names;
        for (const TCliCommand& c : Commands()) names.push_back(c.name);
        names.push_back("help");
        const std::string meant = Suggestion(word, names);
        return UsageError("unbekannter Befehl \"" + word + "\"" +
                          (meant.empty() ? "" : "; meinten Sie \"" + meant + "\"?"));
    };
    if (name == "--help" || name == "-h" || name == "help") {
        if (argv.size() == 1) {
            out << UsageText();
            return 0;
        }
        if (argv.size() > 2) throw UsageError(name + " nimmt einen Befehl");
        command = FindCommand(argv[1]);
        if (!command) throw unknown(argv[1]);
        out << CommandHelp(*command);
        return 0;
    }
    if (name == "--complete-table") {
        // For the completion's generator, not for people: left out of the usage.
        if (argv.size() > 1) throw UsageError("--complete-table nimmt keine Argumente");
        out << CompletionTable();
        return 0;
    }
    if (name == "--version") {
        if (argv.size() > 1) throw UsageError("--version nimmt keine Argumente");
        out << "corvela " << CliVersion() << "\n";
        return 0;
    }
    // Assigned before Parse and run, so that a UsageError from either lets RunCli show the
    // synopsis of this command. For an unknown name it stays null, and RunCli falls back to the
    // short usage.
    command = FindCommand(name);
    if (!command) throw unknown(name);
    Args args({}, {}, {});
    if (Parse(*command, std::vector<std::string>(argv.begin() + 1, argv.end()), args)) {
        out << CommandHelp(*command);
        return 0;
    }
    return command->run(args, out, err, dates);
}
}  // namespace

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    // Lives outside the try block because the handler below reads it after dispatch has thrown.
    const TCliCommand* command = nullptr;
    try {
        const int status = dispatch(argv, out, err, dates, command);
        // A full disk or a closed standard output shows only when the buffer goes out.
        FlushOutput(out);
        return status;
    } catch (const UsageError& e) {
        // The usage of the command called, else the overview.
        err << "corvela: " << OneLineText(e.what()) << "\n";
        if (command)
            err << Synopsis(*command, "Aufruf: ") << "Mehr: corvela help " << command->name << "\n";
        else
            err << ShortUsage();
        return 2;
    } catch (const std::exception& e) {
        // Names in a message may hold a line feed; the message stays one line.
        err << "Fehler: " << OneLineText(ExceptionText(e)) << "\n";
        return 1;
    }
}
