#include "Cli.h"

#include <sys/stat.h>

#include <ostream>

#include "DM_SQLITE.h"
#include "cl_config.h"
#include "cl_event.h"
#include "cl_lib.h"

const char* const kUsage =
    "Usage:\n"
    "  corvela list DB\n"
    "  corvela show DB [--training N]\n"
    "  corvela export DB --format tcx|gpx|html|fit [--training N | --all] [--out FILE | --dir DIR]\n"
    "                 [--gps auto|on|off] [--distance M] [--calories K] [--profile L1,L2,...]\n"
    "                 [--tiles osm|mapquest]\n"
    "  corvela chart DB [--training N] [--view pulse|altitude|overlay] [--width W] --out FILE.png\n";

std::string Args::next() {
    if (empty()) throw UsageError("missing argument");
    return args_[pos_++];
}

int64_t Args::toInt(const std::string& option, const std::string& value) {
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(value, &used, 10);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != value.size()) throw UsageError(option + " needs a whole number, not \"" + value + "\"");
    return v;
}

void LoadDatabase(const std::string& path, LoadedDb& db) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("Datei nicht gefunden: " + path);
    if (S_ISDIR(st.st_mode)) throw std::runtime_error("Keine Datei: " + path);
    db.path = path;
    RequireDMS().DBFileName = path;
    {
        TConfig config;
        config.SetDatabaseName(path);
        db.headline = config.GetCaptionText();
    }
    db.tabTexts.clear();
    db.mds1.Tag = 1;
    TTrainingevent reader;
    reader.SetDataSet(db.mds1);
    db.mds1.First();
    while (!db.mds1.Eof()) {
        db.tabTexts.push_back(DateTimeToStr(db.mds1.FieldByName("datum").AsDateTime()));
        db.mds1.Next();
    }
    db.mds1.First();
    db.mds1.Tag = 0;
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

void SelectTraining(LoadedDb& db, int64_t index, SelectedTraining& sel) {
    TMemDataSet& mds1 = db.mds1;
    if (mds1.RecordCount() > 0) {
        mds1.First();
        for (int64_t i = 0; i < index && !mds1.Eof(); ++i) mds1.Next();
    }
    sel.summary = SummaryTexts(mds1);
    const TTimeWindow w = TrainingWindow(mds1);

    sel.puls = std::make_unique<TfbData>();
    sel.puls->SetDatabaseName(db.path);
    sel.puls->SetDataSet(sel.mds2, w.from, w.to);
    sel.mds2.First();

    TGpsTrack gps;
    gps.SetDatabaseName(db.path);
    gps.SetDataSet(sel.mds3, w.from, w.to);
    sel.track = gps.TrackPoint;
    sel.view = TrackView(gps.TrackPoint);
    sel.mds3.First();
}

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    TDMS dms;
    TDMS* previous = DMS;
    DMS = &dms;
    struct Restore {
        TDMS* p;
        ~Restore() { DMS = p; }
    } restore{previous};
    try {
        Args args(argv);
        if (args.empty()) throw UsageError("no command");
        const std::string cmd = args.next();
        if (cmd == "list") return CmdList(args, out, err);
        if (cmd == "show") return CmdShow(args, out, err);
        if (cmd == "export") return CmdExport(args, out, err);
        if (cmd == "chart") return CmdChart(args, out, err);
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            out << kUsage;
            return 0;
        }
        throw UsageError("unknown command \"" + cmd + "\"");
    } catch (const UsageError& e) {
        err << "corvela: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "Fehler: " << e.what() << "\n";
        return 1;
    }
}
