#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/Conversions.h"
#include "base/Errors.h"
#include "cleanup/Cleanup.h"
#include "cli/Cli.h"
#include "data/Selection.h"
#include "export/Formats.h"
#include "view/TrainingView.h"

namespace {
enum class GpsChoice { Auto, On, Off };

struct ExportOptions {
    std::string db;
    const TExportFormat* format = nullptr;
    bool all = false;
    std::optional<TTrainingChoice> training;
    std::optional<std::string> out, dir;
    std::optional<int32_t> distance, calories;
    std::optional<std::vector<std::string>> profile;
    std::optional<GpsChoice> gps;
    std::optional<TMapTiles> tiles;
};

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The formats' names, or those of the formats with a capability, in table order.
std::vector<std::string> formatNames(bool TExportFormat::*capability = nullptr) {
    std::vector<std::string> names;
    for (const TExportFormat& f : ExportFormats())
        if (!capability || f.*capability) names.emplace_back(f.name);
    return names;
}

std::vector<std::string> upper(std::vector<std::string> words) {
    for (std::string& w : words)
        for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return words;
}

// --format, its values and their titles from the table.
TCliOption formatOption() {
    std::string names;
    std::vector<std::string> titles;
    for (const TExportFormat& f : ExportFormats()) {
        names += (names.empty() ? "" : "|") + std::string(f.name);
        titles.emplace_back(f.title);
    }
    return {"format", names, "the file format: " + Listed(titles, " or "), true};
}

// "TCX and FIT: ", the help's lead for an option that applies to the formats with a capability.
std::string onlyFor(bool TExportFormat::*capability) { return Listed(upper(formatNames(capability)), " and ") + ": "; }

// "--out -": the file goes to standard output.
bool toStdout(const ExportOptions& o) { return o.out && *o.out == "-"; }

// The lap's figures: a whole number of metres as the writers take it, and
// calories as TCX's unsigned 16-bit field.
constexpr int64_t kMaxDistance = INT32_MAX;
constexpr int64_t kMaxCalories = 65535;
// Metres, from below the Dead Sea to above the highest summits.
constexpr double kMinLevel = -1000, kMaxLevel = 10000;

// The levels of --profile, each checked; an empty list asks for the default levels.
std::vector<std::string> profileLevels(const std::string& text) {
    std::vector<std::string> levels;
    if (text.empty()) return levels;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        std::string level = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        Args::toDecimal("--profile", level, kMinLevel, kMaxLevel);
        levels.push_back(std::move(level));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return levels;
}

ExportOptions parse(const Args& args) {
    ExportOptions o;
    o.db = args.arg(0);
    o.format = FindExportFormat(args.choice("format", formatNames(), ""));
    o.training = TrainingChoice(args);
    o.all = args.has("all");
    o.out = args.value("out");
    o.dir = args.value("dir");
    if (args.has("gps")) {
        const std::string gps = args.choice("gps", {"auto", "on", "off"}, "auto");
        o.gps = gps == "on" ? GpsChoice::On : gps == "off" ? GpsChoice::Off : GpsChoice::Auto;
    }
    if (const std::optional<int64_t> m = args.whole("distance", 0, kMaxDistance)) o.distance = static_cast<int32_t>(*m);
    if (const std::optional<int64_t> k = args.whole("calories", 0, kMaxCalories)) o.calories = static_cast<int32_t>(*k);
    if (const std::optional<std::string> levels = args.value("profile")) o.profile = profileLevels(*levels);
    if (args.has("tiles"))
        o.tiles = args.choice("tiles", {"osm", "mapquest"}, "osm") == "mapquest" ? TMapTiles::MapQuest : TMapTiles::OSM;
    if (o.all && o.training)
        throw UsageError(std::string(args.has("date") ? "--date" : "--training") + " und --all schließen einander aus");
    if (o.out && o.dir) throw UsageError("--out und --dir schließen einander aus");
    if (o.out && o.all) throw UsageError("--out nennt eine Datei; mit --all --dir angeben");
    if (!o.format->samples && (o.gps || o.distance || o.calories))
        throw UsageError("--gps, --distance und --calories gelten nur für --format " +
                         Listed(formatNames(&TExportFormat::samples), " und "));
    if (!o.format->map && o.tiles)
        throw UsageError("--tiles gilt nur für --format " + Listed(formatNames(&TExportFormat::map), " und "));
    return o;
}

// " (2)", " (3)" ... before the extension, so that trainings sharing a start
// second do not overwrite each other within one run.
std::string unusedPath(std::set<std::string>& used, const std::string& dir, const std::string& name,
                       const std::string& ext) {
    const std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
    std::string path = prefix + name;
    const std::string stem = name.substr(0, name.size() - ext.size() - 1);
    for (int k = 2; used.count(path) > 0; ++k) path = prefix + stem + " (" + std::to_string(k) + ")." + ext;
    used.insert(path);
    return path;
}

// Writes the selected training as the window's button would.
void writeTraining(Session& db, const ExportOptions& o, const std::string& path, SelectedTraining& sel,
                   const TJournalEntry* entry, std::ostream& out) {
    const TTrainingView view = ViewOf(db, sel);
    bool gpsTicked = view.track.gpsTicked;
    if (o.profile && ProfileTrack(db.trainings, sel.samples, *o.profile, sel.track)) gpsTicked = true;
    if (o.gps == GpsChoice::On) gpsTicked = true;
    if (o.gps == GpsChoice::Off) gpsTicked = false;
    // Without an option the lap takes the edits' texts, read as the window reads them.
    const TExportInput in{.puls = sel.samples,
                          .gps = sel.track,
                          .zone = db.dm.Dates.zone,
                          .trackName = baseName(path),
                          .withGps = gpsTicked,
                          .lapDistance = o.distance.value_or(VarStr2Int(view.summary.distance)),
                          .lapCalories = o.calories.value_or(VarStr2Int(view.summary.calories)),
                          .tiles = o.tiles.value_or(TMapTiles::OSM),
                          .trainingStart = view.summary.start,
                          .startTime = TrainingStartTime(db.trainings),
                          .sport = entry ? entry->sport : std::string(),
                          .title = entry ? entry->title : std::string(),
                          .notes = entry ? entry->notes : std::string()};
    if (toStdout(o)) {
        TStreamOutput stream(out);
        o.format->write(in, stream);
        FlushOutput(out);
    } else {
        ExportFile(*o.format, in, path, db.path);
    }
}

// The progress line of --all on a terminal: files done of all, the training
// being written and the rate, rewritten in place at most ten times a second.
// It steps aside for each file's line when standard output shares the terminal,
// and ends with a line feed; an error clears it for its message.
class Progress {
public:
    Progress(std::ostream& err, bool shown, bool sharesTerminal, size_t total)
        : err_(err), shown_(shown), sharesTerminal_(sharesTerminal), total_(total) {}
    ~Progress() {
        if (dirty_) err_ << "\r\033[K" << std::flush;
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Before the training with that tab text is written; done files so far.
    void show(size_t done, const std::string& tab) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (done == 0) start_ = now;
        tab_ = tab;
        done_ = done;
        if (dirty_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        draw(now);
    }
    // Before a line on standard output.
    void clear() {
        if (!dirty_ || !sharesTerminal_) return;
        err_ << "\r\033[K" << std::flush;
        dirty_ = false;
    }
    // After the last file.
    void finish() {
        if (!shown_ || total_ == 0) return;
        done_ = total_;
        draw(Clock::now());
        err_ << "\n" << std::flush;
        dirty_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    void draw(Clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;
        err_ << "\r[" << std::min(done_ + 1, total_) << "/" << total_ << "] " << tab_ << "  " << FormatFixed(rate, 1)
             << " Trainings/s\033[K" << std::flush;
        drawn_ = now;
        dirty_ = true;
    }

    std::ostream& err_;
    bool shown_, sharesTerminal_;
    size_t total_, done_ = 0;
    std::string tab_;
    Clock::time_point start_{}, drawn_{};
    bool dirty_ = false;
};

// Every training in turn, each read through the training index in the run's
// one read, and its line on standard output once its file is written.
void exportAll(Session& db, const ExportOptions& o, const std::vector<std::string>& paths,
               const std::vector<const TJournalEntry*>& entries, std::ostream& out, Progress& progress) {
    for (size_t k = 0; k < paths.size(); ++k) {
        progress.show(k, db.tabTexts[k]);
        SelectedTraining sel;
        db.Select(static_cast<int64_t>(k), sel);
        writeTraining(db, o, paths[k], sel, k < entries.size() ? entries[k] : nullptr, out);
        progress.clear();
        out << OneLineText(paths[k]) << "\n" << std::flush;
    }
    progress.finish();
}
}  // namespace

static int CmdExport(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    const ExportOptions o = parse(args);
    Session db(dates);
    db.index.TallyInPass(false);  // no list of every training's figures
    db.index.Use(o.all);          // one training: its own query, no pass over every row
    if (o.all) db.Hold();         // every training of one state
    db.Open(o.db);
    const TJournalEntries journal = LoadJournal(args, o.db, err);
    const std::vector<const TJournalEntry*> entries = EntriesOf(db, journal);

    std::vector<int64_t> indexes;
    if (o.all) {
        for (int64_t i = 0; i < db.trainings.RecordCount(); ++i) indexes.push_back(i);
    } else {
        indexes.push_back(IndexOfTraining(db, o.training));
        if (db.tabTexts.empty() && !o.out)
            throw std::runtime_error("Die Datenbank hat keine Trainings, also keinen Dateinamen: --out DATEI angeben");
    }

    cleanup::InstallSignalHandlers();
    const std::string ext = o.format->extension;
    std::set<std::string> used;
    std::vector<std::string> paths;
    for (const int64_t index : indexes)
        paths.push_back(o.out ? *o.out
                              : unusedPath(used, o.dir.value_or(""),
                                           o.format->DefaultName(db.tabTexts[static_cast<size_t>(index)]), ext));
    if (o.all) {
        const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
        Progress progress(err, terminal, terminal && &out == &std::cout && ::isatty(STDOUT_FILENO), paths.size());
        exportAll(db, o, paths, entries, out, progress);
        db.Release();
        return 0;
    }
    SelectedTraining sel;
    db.Select(indexes.front(), sel);
    // On standard output the file is named as the save dialog would name it.
    const size_t index = static_cast<size_t>(indexes.front());
    const std::string path = !toStdout(o)          ? paths.front()
                             : db.tabTexts.empty() ? o.format->DefaultName("")
                                                   : o.format->DefaultName(db.tabTexts[index]);
    writeTraining(db, o, path, sel, index < entries.size() ? entries[index] : nullptr, out);
    // Standard output holds the file itself then, and nothing else.
    if (!toStdout(o) && !NamesStandardOutput(path)) out << OneLineText(paths.front()) << "\n" << std::flush;
    return 0;
}

const TCliCommand& ExportCommand() {
    static const TCliCommand command{
        "export",
        {"DB"},
        "Writes one training, or every training, as the window's export buttons do.",
        {
            formatOption(),
            TrainingOption(),
            DateOption(),
            {"all", "", "every training, one file each; not with --training, --date or --out"},
            {"out", "FILE",
             "the file to write, - for standard output (default: the save dialog's name, in the current folder)"},
            {"dir", "DIR", "the folder for the files under their default names"},
            {"gps", "auto|on|off",
             onlyFor(&TExportFormat::samples) +
                 "with the GPS points (auto: when the track moves more than 0.01 degrees)"},
            {"distance", "M",
             onlyFor(&TExportFormat::samples) + "the lap's distance, 0 to 2147483647 metres (default: the training's)"},
            {"calories", "K",
             onlyFor(&TExportFormat::samples) + "the lap's calories, 0 to 65535 (default: the training's)"},
            {"profile", "L1,L2,...",
             "replace the track by a profile of these levels, -1000 to 10000 m; "
             "empty: the default levels"},
            {"tiles", "osm|mapquest",
             onlyFor(&TExportFormat::map) + "the map's tiles, OpenStreetMap's (default) or the historical page's"},
            JournalOption(),
        },
        CmdExport};
    return command;
}
