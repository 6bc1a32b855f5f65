// corvela chart: the chart of one training as the window paints it, into a PNG.
// The only command that needs Qt Gui: the tool itself runs it in corvela-chart
// (chart_exec.cpp), everything else that links corvela_cli runs it here.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/Conversions.h"
#include "base/Errors.h"
#include "charts/ChartSpan.h"
#include "charts/Charts.h"
#include "cleanup/Cleanup.h"
#include "cli/Cli.h"
#include "export/ExportFiles.h"
#include "figures/TrainingFigures.h"
#include "figures/TrainingSeries.h"
#include "view/TrainingView.h"
#include "zones/ZoneTimes.h"

namespace {

TChartView ParseView(const Args& args) {
    const std::string v = args.choice("view", {"pulse", "altitude", "overlay"}, "pulse");
    if (v == "altitude") return TChartView::Altitude;
    if (v == "overlay") return TChartView::Overlay;
    return TChartView::Pulse;
}

// Qt's notes about the platform (a missing runtime folder and the like) would
// mix with the tool's own output; only its critical messages pass.
class QuietQt {
public:
    QuietQt() : previous_(qInstallMessageHandler(&QuietQt::handle)) {}
    ~QuietQt() { qInstallMessageHandler(previous_); }
    QuietQt(const QuietQt&) = delete;
    QuietQt& operator=(const QuietQt&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    }
    QtMessageHandler previous_;
};

// Without XDG_RUNTIME_DIR Qt makes a runtime folder of its own in TMPDIR and
// leaves it there after the run. It gets a private one instead (mode 0700, as
// Qt demands), removed at the end, and by a signal.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        if (QCoreApplication::instance() || !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
        dir_.emplace(QDir::tempPath() + QStringLiteral("/corvela-qt-XXXXXX"));
        if (!dir_->isValid()) {
            dir_.reset();  // Qt's own folder then, as before
            return;
        }
        handle_ = cleanup::Add(QFile::encodeName(dir_->path()).toStdString(), cleanup::Kind::Directory);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_->path()));
    }
    ~PrivateRuntimeDir() {
        if (!dir_) return;
        qunsetenv("XDG_RUNTIME_DIR");
        dir_.reset();
        cleanup::Remove(handle_);
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    std::optional<QTemporaryDir> dir_;
    int handle_ = -1;
};

// Fonts need a GUI application; without a display the offscreen platform serves.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("Zeichnen braucht eine grafische Anwendung");
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "corvela";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int CmdChart(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const std::optional<TTrainingChoice> choice = TrainingChoice(args);
    const int64_t width = args.whole("width", 1, kMaxChartColumns).value_or(kDefaultClientWidth);
    const int height = static_cast<int>(args.whole("height", 1, kMaxChartHeight).value_or(kPaintBoxHeight));
    const bool viewGiven = args.has("view");
    TChartView view = ParseView(args);
    const std::string outFile = *args.value("out");

    Session db(dates);
    ApplyHRMax(args, db);  // the curve's colours and the guide lines

    db.index.Use(false);  // one training: its own query, no pass over every row
    db.Open(path);
    SelectedTraining sel;
    db.Select(IndexOfTraining(db, choice), sel);
    // A stretch: the chart of its samples and points alone.
    TMemDataSet spanSamples, spanTrack;
    TMemDataSet* drawnSamples = &sel.samples;
    TMemDataSet* drawnTrack = &sel.track;
    int64_t pulsCount = sel.puls->PulsCount, pointCount = sel.trackRecord.Count;
    if (args.has("from") || args.has("to")) {
        const TTrainingSeries series = TrainingSeries(db.trainings, sel);
        const TElapsedRange range = ElapsedRangeOf(args, TrainingFigures(db, sel), series);
        const int64_t startMs = ZoneClockMs(series.startLocal, 0);
        const int64_t firstMs = startMs + static_cast<int64_t>(std::ceil(range.from * 1000));
        const int64_t lastMs = startMs + static_cast<int64_t>(std::floor(range.to * 1000));
        pulsCount = CopySpan(sel.samples, spanSamples, firstMs, lastMs);
        pointCount = CopySpan(sel.track, spanTrack, firstMs, lastMs);
        drawnSamples = &spanSamples;
        drawnTrack = &spanTrack;
    }

    const QuietQt quiet;
    const PrivateRuntimeDir runtime;  // outlives the application
    const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();
    const int w = static_cast<int>(width);
    // The window renders both pictures at its client width, as wide as the paint box.
    const QImage puls = DrawPulsImage(*drawnSamples, sel.hrMax, static_cast<int32_t>(pulsCount), w);
    const QImage alti =
        DrawAltiImage(*drawnTrack, static_cast<int32_t>(pointCount), sel.trackRecord.Altitude.Max, w, height);
    // After a load both check boxes show whether the track has GPS data.
    const TTrackView track = TrackView(sel.trackRecord);
    if (!viewGiven) view = ChartViewFor(track.gpsTicked, track.gpsTicked);
    const QImage chart = RenderChart(w, height, view, puls, alti, sel.hrMax, track.summary.Altitude.Max,
                                     QGuiApplication::font(), QGuiApplication::palette().color(QPalette::Window));
    // Encoded in memory and written as the exports are: atomic, never over the
    // database, and a full disk reported once, by the file layer.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!chart.save(&buffer, "PNG")) throw std::runtime_error("Das Bild kann nicht als PNG kodiert werden");
    const std::string_view bytes(png.constData(), static_cast<size_t>(png.size()));
    if (outFile == "-") {
        TStreamOutput(out).Write(bytes);
        FlushOutput(out);
        return 0;
    }
    cleanup::InstallSignalHandlers();
    WriteText(outFile, bytes, db.path);
    if (!NamesStandardOutput(outFile)) out << OneLineText(outFile) << "\n";
    return 0;
}
