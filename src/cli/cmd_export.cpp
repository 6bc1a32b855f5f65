#include <unistd.h>

#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Cli.h"
#include "export/ExportFiles.h"
#include "cl_lib.h"

namespace {
enum class Format { TCX, GPX, HTML };
enum class GpsChoice { Auto, On, Off };

struct ExportOptions {
    std::string db;
    Format format = Format::TCX;
    bool formatGiven = false;
    bool all = false;
    std::optional<int64_t> training;
    std::optional<std::string> out, dir, distance, calories, profile;
    std::optional<GpsChoice> gps;
    bool tilesOsm = false;
};

const char* extensionOf(Format f) {
    switch (f) {
    case Format::TCX: return "tcx";
    case Format::GPX: return "gpx";
    case Format::HTML: return "html";
    }
    return "";
}

ExportOptions parse(Args& args) {
    ExportOptions o;
    o.db = args.next();
    while (!args.empty()) {
        const std::string opt = args.next();
        if (opt == "--format") {
            const std::string v = args.next();
            if (v == "tcx")
                o.format = Format::TCX;
            else if (v == "gpx")
                o.format = Format::GPX;
            else if (v == "html")
                o.format = Format::HTML;
            else
                throw UsageError("--format takes tcx, gpx or html, not \"" + v + "\"");
            o.formatGiven = true;
        } else if (opt == "--training") {
            o.training = Args::toInt(opt, args.next());
        } else if (opt == "--all") {
            o.all = true;
        } else if (opt == "--out") {
            o.out = args.next();
        } else if (opt == "--dir") {
            o.dir = args.next();
        } else if (opt == "--gps") {
            const std::string v = args.next();
            if (v == "auto")
                o.gps = GpsChoice::Auto;
            else if (v == "on")
                o.gps = GpsChoice::On;
            else if (v == "off")
                o.gps = GpsChoice::Off;
            else
                throw UsageError("--gps takes auto, on or off, not \"" + v + "\"");
        } else if (opt == "--distance") {
            o.distance = args.next();
        } else if (opt == "--calories") {
            o.calories = args.next();
        } else if (opt == "--profile") {
            o.profile = args.next();
        } else if (opt == "--tiles") {
            const std::string v = args.next();
            if (v != "osm") throw UsageError("--tiles takes osm, not \"" + v + "\"");
            o.tilesOsm = true;
        } else {
            throw UsageError("unknown option \"" + opt + "\"");
        }
    }
    if (!o.formatGiven) throw UsageError("--format is missing");
    if (o.all && o.training) throw UsageError("--training and --all exclude each other");
    if (o.out && o.dir) throw UsageError("--out and --dir exclude each other");
    if (o.out && o.all) throw UsageError("--out names one file; with --all use --dir");
    if (o.format != Format::TCX && (o.gps || o.distance || o.calories))
        throw UsageError("--gps, --distance and --calories apply to --format tcx only");
    if (o.format != Format::HTML && o.tilesOsm) throw UsageError("--tiles applies to --format html only");
    return o;
}

std::vector<std::string> splitLevels(const std::string& text) {
    std::vector<std::string> levels;
    if (text.empty()) return levels;  // an emptied list: the default levels
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        levels.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return levels;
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

// Writes one training as the window's button would after selecting its tab.
void exportTraining(LoadedDb& db, int64_t index, const ExportOptions& o, const std::string& path) {
    SelectedTraining sel;
    SelectTraining(db, index, sel);
    bool gpsTicked = sel.view.gpsTicked;
    TMemDataSet& mds1 = db.mds1;
    if (o.profile && mds1.Active() && mds1.RecordCount() > 0) {
        TGpsTrack profile;
        profile.SetDatabaseName(db.path);
        profile.SetETDataSet(sel.mds3, mds1.FieldByName("datum").AsDateTime(),
                             mds1.FieldByName("trainingEnded").AsDateTime(),
                             static_cast<int32_t>(sel.mds2.RecordCount()), splitLevels(*o.profile));
        sel.mds3.First();
        gpsTicked = true;
    }
    switch (o.format) {
    case Format::TCX: {
        if (o.gps == GpsChoice::On) gpsTicked = true;
        if (o.gps == GpsChoice::Off) gpsTicked = false;
        const int32_t distance = VarStr2Int(o.distance.value_or(sel.summary.distance));
        const int32_t calories = VarStr2Int(o.calories.value_or(sel.summary.calories));
        TfbData writer;
        writer.ExportTCX(sel.mds2, sel.mds3, path, gpsTicked, distance, calories);
        break;
    }
    case Format::GPX: {
        TGpsTrack writer;
        writer.ExportGPX(sel.mds3, path);
        break;
    }
    case Format::HTML:
        MapPageHTML(sel.mds3, path, o.tilesOsm ? TMapTiles::OSM : TMapTiles::MapQuest);
        break;
    }
}

// The progress line of --all on a terminal; cleared before each file's line on
// standard output and when the run ends, also by an error.
class Progress {
public:
    Progress(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
    ~Progress() { clear(); }
    void show(size_t done, size_t total, const std::string& name) {
        if (!shown_) return;
        err_ << "\r\033[K[" << done << "/" << total << "] " << name << std::flush;
        dirty_ = true;
    }
    void clear() {
        if (!dirty_) return;
        err_ << "\r\033[K" << std::flush;
        dirty_ = false;
    }

private:
    std::ostream& err_;
    bool shown_;
    bool dirty_ = false;
};
}  // namespace

int CmdExport(Args& args, std::ostream& out, std::ostream& err) {
    const ExportOptions o = parse(args);
    LoadedDb db;
    LoadDatabase(o.db, db);

    std::vector<int64_t> indexes;
    if (o.all) {
        for (int64_t i = 0; i < db.mds1.RecordCount(); ++i) indexes.push_back(i);
    } else {
        indexes.push_back(TrainingIndex(db, o.training.value_or(1)));
        if (db.tabTexts.empty() && !o.out)
            throw std::runtime_error("Die Datenbank hat keine Trainings, also keinen Dateinamen: --out DATEI angeben");
    }

    const std::string ext = extensionOf(o.format);
    std::set<std::string> used;
    Progress progress(err, o.all && &err == &std::cerr && ::isatty(STDERR_FILENO));
    for (size_t k = 0; k < indexes.size(); ++k) {
        const int64_t index = indexes[k];
        const std::string path =
            o.out ? *o.out
                  : unusedPath(used, o.dir.value_or(""),
                               ProposedFileName(db.tabTexts[static_cast<size_t>(index)], ext), ext);
        progress.show(k + 1, indexes.size(), path);
        exportTraining(db, index, o, path);
        progress.clear();
        out << path << "\n" << std::flush;
    }
    return 0;
}
