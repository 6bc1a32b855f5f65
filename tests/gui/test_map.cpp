// The map dock alone, over a hand-made track: the page loads without a
// network, its track shows, the marker stands where the track was at a
// cursor time, a range is drawn, and a click on the track is reported.
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

#include "Patience.h"
#include "app/MapDock.h"
#include "data/MemDataSet.h"
#include "data/cl_gpstrack.h"
#include "export/Formats.h"

namespace {

// 2015-03-02 10:00 local, as the trainings table holds it.
constexpr double kStart = 42065.0 + 10.0 / 24.0;

// Five points ten seconds apart on a line to the north-east; the first a
// minute after the start.
void fillTrack(TMemDataSet& track) {
    TGpsTrack::InitDataSet(track);
    const int date = track.FieldIndex("datum"), lon = track.FieldIndex("longitude"), lat = track.FieldIndex("latitude"),
              alt = track.FieldIndex("altitude"), speed = track.FieldIndex("groundspeed");
    const double lats[] = {52.5000, 52.5010, 52.5020, 52.5030, 52.5040};
    const double lons[] = {13.4000, 13.4020, 13.4040, 13.4060, 13.4080};
    for (int i = 0; i < 5; ++i) {
        track.Append();
        track.SetDateTime(date, kStart + (60.0 + 10.0 * i) / 86400.0);
        track.SetFloat(lon, lons[i]);
        track.SetFloat(lat, lats[i]);
        track.SetFloat(alt, 40);
        track.SetFloat(speed, 3);
    }
}

// Pixels of the track's red, with the smoothing of its edges.
int redPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 60 && c.blue() < 60) ++n;
        }
    return n;
}

class MapTest : public QObject {
    Q_OBJECT

    TMemDataSet track_;
    QMainWindow* window_ = nullptr;
    TMapDock* dock_ = nullptr;

    QString script(const QString& code) {
        QString result;
        bool done = false;
        dock_->RunScript(code, [&](const QString& r) {
            result = r;
            done = true;
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, kPatienceMs); }();
        return result;
    }

    // The marker's place rounded as the page's coordinates are, to six places.
    QString marker() {
        return script(
            "var p = corvelaMarkerPosition();"
            "JSON.stringify(p && p.map(function (v) { return Math.round(v * 1e6) / 1e6; }))");
    }

    void showLoaded() {
        dock_->show();
        QTRY_VERIFY_WITH_TIMEOUT(dock_->PageLoaded(), kPatienceMs);
    }

private slots:
    void init() {
        fillTrack(track_);
        window_ = new QMainWindow;
        window_->resize(900, 700);
        window_->setCentralWidget(new QLabel(QStringLiteral("Diagramm")));
        dock_ = new TMapDock(window_);
        dock_->MakePage = [this] { return MapViewPageHTML(track_, "2.3.15 10:00:00", kStart); };
        window_->addDockWidget(Qt::RightDockWidgetArea, dock_);
        dock_->hide();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    // Nothing of the web view before the dock is shown; without the module
    // the dock says why there is no map.
    void viewIsMadeWhenFirstShown() {
        QVERIFY(dock_->View() == nullptr);
        dock_->TrainingChanged();
        QVERIFY(dock_->View() == nullptr);
        dock_->show();
        if (!TMapDock::Available()) {
            QVERIFY(dock_->View() == nullptr);
            QCOMPARE(dock_->findChild<QLabel*>("MapNote")->text(), "Die Karte braucht das Modul Qt WebEngine");
            QVERIFY(dock_->findChild<QPushButton*>("MapBrowserButton")->isVisible());
            return;
        }
        QVERIFY(dock_->View() != nullptr);
    }

    void trackShowsOffline() {
        if (!TMapDock::Available()) QSKIP("built without Qt WebEngine");
        showLoaded();
        // Drawn once the page has laid the track out: wait for its pixels.
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(dock_->View()->grab().toImage()) > 100, kPatienceMs);
    }

    void markerFollowsTheCursor_data() {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("position");
        QTest::newRow("first point") << 60.0 << "[52.5,13.4]";
        QTest::newRow("on a point") << 80.0 << "[52.502,13.404]";
        QTest::newRow("between two") << 95.0 << "[52.5035,13.407]";
        QTest::newRow("last point") << 100.0 << "[52.504,13.408]";
        QTest::newRow("before the track") << 59.0 << "null";
        QTest::newRow("after the track") << 100.5 << "null";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "null";
    }
    void markerFollowsTheCursor() {
        if (!TMapDock::Available()) QSKIP("built without Qt WebEngine");
        QFETCH(double, elapsed);
        QFETCH(QString, position);
        // A cursor set before the page is there is applied once it is.
        dock_->setCursorSeconds(85);
        showLoaded();
        QCOMPARE(marker(), "[52.5025,13.405]");
        dock_->setCursorSeconds(elapsed);
        QCOMPARE(marker(), position);
    }

    // A new training drops the marker and the range of the one before.
    void newTrainingClearsTheMarks() {
        if (!TMapDock::Available()) QSKIP("built without Qt WebEngine");
        showLoaded();
        dock_->setCursorSeconds(70);
        dock_->setRange(65, 95);
        QCOMPARE(marker(), "[52.501,13.402]");
        // The range's ends where the track was then, the points between.
        QCOMPARE(script("JSON.stringify(corvelaRange.getLatLngs().map(function (p) {"
                        " return [Math.round(p.lat * 1e6) / 1e6, Math.round(p.lng * 1e6) / 1e6]; }))"),
                 "[[52.5005,13.401],[52.501,13.402],[52.502,13.404],[52.503,13.406],[52.5035,13.407]]");
        dock_->setRange(95, 65);
        QCOMPARE(script("String(corvelaRange)"), "null");
        dock_->setRange(65, 95);
        dock_->TrainingChanged();
        QTRY_VERIFY_WITH_TIMEOUT(dock_->PageLoaded(), kPatienceMs);
        QCOMPARE(script("JSON.stringify([corvelaMarkerPosition(), corvelaRange])"), "[null,null]");
    }

    // A click beside the track reports the time of the nearest point; one far
    // from it reports nothing.
    void clickOnTheTrackReportsItsTime() {
        if (!TMapDock::Available()) QSKIP("built without Qt WebEngine");
        showLoaded();
        QSignalSpy clicked(dock_, &TMapDock::trackClicked);
        const QStringList at =
            script("var p = map.latLngToContainerPoint([52.5021, 13.4041]); Math.round(p.x) + ' ' + Math.round(p.y)")
                .split(' ');
        QCOMPARE(at.size(), 2);
        QWidget* input = dock_->View()->focusProxy() ? dock_->View()->focusProxy() : dock_->View();
        const QPoint point(at[0].toInt(), at[1].toInt());
        QTest::mouseClick(input, Qt::LeftButton, {}, point);
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, kPatienceMs);
        QCOMPARE(clicked.at(0).at(0).toDouble(), 80.0);
        // The same point again is a click of its own.
        QTest::mouseClick(input, Qt::LeftButton, {}, point);
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 2, kPatienceMs);
        QCOMPARE(clicked.at(1).at(0).toDouble(), 80.0);
        QCOMPARE(script("String(corvelaClickAt(L.latLng(52.6, 13.6)))"), "null");
        QCOMPARE(script("String(corvelaClickAt(L.latLng(52.5039, 13.4079)))"), "100");
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 3, kPatienceMs);
        QCOMPARE(clicked.at(2).at(0).toDouble(), 100.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // As the program sets it, before the application is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MapTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_map.moc"
