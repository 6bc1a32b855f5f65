#include "Cli.h"

#include <sys/stat.h>

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <ostream>

#include "DM_SQLITE.h"
#include "Errors.h"
#include "cl_config.h"
#include "cl_event.h"
#include "cl_lib.h"

namespace {
constexpr size_t kUsageWidth = 80;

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

// Arguments travel as Latin-1 through the parser: every byte of a file name
// comes back as it was, whatever its encoding.
QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toLatin1().toStdString(); }

// Reads args (after the command's name) against its table; true when help was asked for.
bool Parse(const TCliCommand& c, const std::vector<std::string>& args, Args& call) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"});
    parser.addOption(help);
    for (const TCliOption& o : c.options) {
        QCommandLineOption option(Q(o.name));
        if (!o.value.empty()) option.setValueName(Q(o.value));
        parser.addOption(option);
    }
    QStringList list{"corvela"};
    for (const std::string& a : args) list << Q(a);
    const bool parsed = parser.parse(list);
    if (parser.isSet(help)) return true;
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw UsageError("unknown option \"" + std::string(unknown.front().size() > 1 ? "--" : "-") +
                             S(unknown.front()) + "\"");
        // Qt's own text, e.g. "Missing value after '--out'.", in the tool's style.
        std::string text = S(parser.errorText());
        if (!text.empty() && text.back() == '.') text.pop_back();
        if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        throw UsageError(text);
    }
    std::vector<std::string> positional;
    for (const QString& p : parser.positionalArguments()) positional.push_back(S(p));
    if (positional.size() < c.arguments.size()) throw UsageError(c.name + " needs " + c.arguments[positional.size()]);
    if (positional.size() > c.arguments.size())
        throw UsageError("unexpected argument \"" + positional[c.arguments.size()] + "\"");
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> switches;
    for (const TCliOption& o : c.options) {
        if (!parser.isSet(Q(o.name))) {
            if (o.required) throw UsageError(c.name + " needs --" + o.name + " " + o.value);
        } else if (o.value.empty()) {
            switches.push_back(o.name);
        } else {
            values.emplace_back(o.name, S(parser.values(Q(o.name)).constLast()));
        }
    }
    call = Args(std::move(positional), std::move(values), std::move(switches));
    return false;
}
}  // namespace

const std::vector<TCliCommand>& Commands() {
    static const std::vector<TCliCommand> commands = {ListCommand(),   ShowCommand(),  SamplesCommand(),
                                                      ExportCommand(), ChartCommand(), SummaryCommand()};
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
    rows.emplace_back("-h, --help", "show this help");
    size_t width = 0;
    for (const auto& [left, right] : rows) width = std::max(width, left.size());
    std::string text = Synopsis(c, "Usage: ") + "\n" + c.help + "\n\nOptions:\n";
    for (const auto& [left, right] : rows)
        text += Wrapped("  " + left + std::string(width - left.size() + 2, ' '), Words(right), width + 4);
    return text;
}

const char* CliVersion() { return CORVELA_VERSION; }

bool Args::has(const std::string& name) const {
    if (std::find(switches_.begin(), switches_.end(), name) != switches_.end()) return true;
    return value(name).has_value();
}

std::optional<std::string> Args::value(const std::string& name) const {
    for (const auto& [n, v] : values_)
        if (n == name) return v;
    return std::nullopt;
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
    if (!IsPlainDecimal(value) ||
        std::from_chars(value.data(), value.data() + value.size(), v, std::chars_format::fixed).ec != std::errc())
        throw UsageError(option + " needs a decimal number such as 420 or 420.5, not \"" + value + "\"");
    if (!(v >= min && v <= max))
        throw UsageError(option + " takes " + FormatFixed(min, 0) + " to " + FormatFixed(max, 0) + ", not \"" + value +
                         "\"");
    return v;
}

namespace {
// A read that met a writer is read again, from a private copy taken while the
// files keep still; the data module switched to copies when it saw the change.
template <class F>
void RetryWhileChanging(F&& read) {
    for (int attempt = 1;; ++attempt) {
        try {
            read();
            return;
        } catch (const EDatabaseChanged&) {
            if (attempt == 3) throw;
        }
    }
}

void loadDatabase(const std::string& path, LoadedDb& db) {
    db.path = path;
    db.dm.DBFileName = path;
    {
        TConfig config(db.dm);
        config.FillData();
        db.headline = config.GetCaptionText();
        db.hrMax = TfbData::ComputeHRMax(config.GetWeight(), config.GetGender(), config.GetAge());
    }
    db.tabTexts.clear();
    db.mds1.Tag = 1;
    TTrainingevent reader;
    reader.SetDataSet(db.dm, db.mds1);
    std::vector<TTimeWindow> windows;
    db.mds1.First();
    while (!db.mds1.Eof()) {
        db.tabTexts.push_back(DateTimeToStr(db.mds1.FieldByName("datum").AsDateTime()));
        windows.push_back(TrainingWindow(db.mds1));
        db.mds1.Next();
    }
    db.index.Reset(std::move(windows));
    db.mds1.First();
    db.mds1.Tag = 0;
}
}  // namespace

void LoadDatabase(const std::string& path, LoadedDb& db) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("Datei nicht gefunden: " + path);
    // A FIFO or a device would block or never end; only a plain file is a database.
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("Keine Datei: " + path);
    RetryWhileChanging([&] { loadDatabase(path, db); });
}

int64_t TrainingIndex(const LoadedDb& db, int64_t number) {
    const int64_t count = db.mds1.RecordCount();
    if (count == 0 && number == 1) return 0;
    if (number < 1 || number > count) {
        throw std::runtime_error("Training " + std::to_string(number) +
                                 (count == 0 ? " gibt es nicht: die Datenbank hat keine Trainings"
                                             : " gibt es nicht (1 bis " + std::to_string(count) + ")"));
    }
    return number - 1;
}

namespace {
void selectTraining(LoadedDb& db, int64_t index, SelectedTraining& sel) {
    TMemDataSet& mds1 = db.mds1;
    SelectTrainingAt(mds1, index);
    sel.summary = SummaryTexts(mds1);
    const TTimeWindow w = TrainingWindow(mds1);

    sel.puls = std::make_unique<TfbData>();
    db.index.SetPulsData(db.dm, w, *sel.puls, sel.mds2);
    sel.puls->HRMax = db.hrMax;
    sel.mds2.First();

    TGpsTrack gps;
    db.index.SetGpsData(db.dm, w, gps, sel.mds3);
    sel.track = gps.TrackPoint;
    sel.view = TrackView(gps.TrackPoint);
    sel.mds3.First();
}
}  // namespace

void SelectTraining(LoadedDb& db, int64_t index, SelectedTraining& sel) {
    RetryWhileChanging([&] { selectTraining(db, index, sel); });
}

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    try {
        if (argv.empty()) throw UsageError("no command");
        const std::string& name = argv.front();
        if (name == "--help" || name == "-h" || (name == "help" && argv.size() == 1)) {
            out << UsageText();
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
        return command->run(args, out, err);
    } catch (const UsageError& e) {
        err << "corvela: " << OneLineText(e.what()) << "\n" << UsageText();
        return 2;
    } catch (const std::exception& e) {
        // Names in a message may hold a line feed; the message stays one line.
        err << "Fehler: " << OneLineText(e.what()) << "\n";
        return 1;
    }
}
