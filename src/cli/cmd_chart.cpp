// corvela chart: the chart of one training as the window paints it, into a PNG.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <memory>
#include <ostream>

#include "Cli.h"
#include "charts/Charts.h"

namespace {

constexpr int kMaxWidth = kMaxChartColumns;

TChartView ParseView(const std::string& v) {
    if (v == "pulse") return TChartView::Pulse;
    if (v == "altitude") return TChartView::Altitude;
    if (v == "overlay") return TChartView::Overlay;
    throw UsageError("--view takes pulse, altitude or overlay, not \"" + v + "\"");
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

int CmdChart(Args& args, std::ostream& out, std::ostream&) {
    const std::string path = args.next();
    int64_t number = 1;
    int64_t width = kDefaultClientWidth;
    bool viewGiven = false;
    TChartView view = TChartView::Pulse;
    std::string outFile;
    while (!args.empty()) {
        const std::string opt = args.next();
        if (opt == "--training") {
            number = Args::toInt(opt, args.next());
        } else if (opt == "--view") {
            view = ParseView(args.next());
            viewGiven = true;
        } else if (opt == "--width") {
            width = Args::toInt(opt, args.next());
            if (width < 1 || width > kMaxWidth)
                throw UsageError("--width takes 1 to " + std::to_string(kMaxWidth) + ", not " + std::to_string(width));
        } else if (opt == "--out") {
            outFile = args.next();
        } else {
            throw UsageError("unknown option \"" + opt + "\"");
        }
    }
    if (outFile.empty()) throw UsageError("chart needs --out FILE.png");

    LoadedDb db;
    LoadDatabase(path, db);
    SelectedTraining sel;
    SelectTraining(db, TrainingIndex(db, number), sel);

    const QuietQt quiet;
    const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();
    const int w = static_cast<int>(width);
    // The window renders both pictures at its client width, as wide as the paint box.
    const QImage puls = DrawPulsImage(sel.mds2, *sel.puls, sel.puls->PulsCount, w);
    const QImage alti = DrawAltiImage(sel.mds3, sel.track.Count, sel.track.Altitude.Max, w, kPaintBoxHeight);
    // After a load both check boxes show whether the track has GPS data.
    if (!viewGiven) view = ChartViewFor(sel.view.gpsTicked, sel.view.gpsTicked);
    const QImage chart = RenderChart(w, kPaintBoxHeight, view, puls, alti, db.path, sel.view.summary.Altitude.Max,
                                     QGuiApplication::font());
    if (!chart.save(QFile::decodeName(QByteArray::fromStdString(outFile)), "PNG"))
        throw std::runtime_error("Datei kann nicht geschrieben werden: " + outFile);
    out << outFile << "\n";
    return 0;
}
