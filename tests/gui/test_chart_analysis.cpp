// The chart worked with the pointer: the read-out at a place, zoom and pan
// and the whole again, a range marked with Shift and its figures, a lap that
// marks its range.
#include <QDockWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "GuiFixture.h"
#include "Patience.h"

namespace {

// Training 1 (local start 12:00:00): 2190 samples a second apart, heart rate
// 100 + (second mod 60); 2190 points going north along 13° E by 0.00005° a
// second (5.56 m), climbing 0.1 m a second from 100 m, with no stored
// distances. Training 2: samples only. At the window's width of 1095 the
// chart puts second s at x = (s + 1) / 2.
void MakeRunDb(const std::string& path) {
    const int64_t t = UtcMs(2015, 5, 24, 10, 0, 0), t2 = UtcMs(2015, 5, 25, 10, 0, 0);
    std::string sql = kCompanionSchema;
    sql +=
        "INSERT INTO config VALUES ('gender','0'),('yearOfBirth','1970'),('height','180'),"
        "('heightUnit','cm'),('weight','75'),('weightUnit','kg');\n";
    for (int64_t start : {t, t2})
        sql += "INSERT INTO trainingevent VALUES (" + std::to_string(start) +
               ", 1, 2200, 300, 0, 0, 70, 2.5, 0, 0, 0, 12000, 0, 0);\n";
    const std::string seconds = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2189) ";
    for (int64_t start : {t, t2})
        sql += "INSERT INTO fbData " + seconds + "SELECT " + std::to_string(start) +
               " + i * 1000, 100 + i % 60, 100 + i % 60, 1 FROM n;\n";
    sql += "INSERT INTO gpstrack " + seconds + "SELECT " + std::to_string(t) +
           " + i * 1000, 13.0, 52.0 + i * 0.00005, 100 + i * 0.1, 5, 0, 0, 5 FROM n;\n";
    MakeDb(path, sql);
}

QString text(const Probe& w, const char* name) { return w.find<QLabel>(QString::fromLatin1(name))->text(); }

}  // namespace

class TestChartAnalysis : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_;

    std::unique_ptr<Probe> shown() { return ShownProbe(db_); }

    static TTrainingChart* chartOf(const Probe& w) { return w.find<TTrainingChart>(QStringLiteral("PB_Puls")); }

private slots:
    void initTestCase() {
        db_ = dir_.file("run.sqlite");
        MakeRunDb(db_);
    }

    void readOutAtThePointer() {
        auto w = shown();
        QVERIFY(w);
        TTrainingChart* chart = chartOf(*w);
        QCOMPARE(chart->width(), 1095);
        QSignalSpy moved(chart, &TTrainingChart::cursorMoved);
        QTest::mouseMove(chart, QPoint(300, 96));
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), kPatienceMs);
        QCOMPARE(moved.last().at(0).toDouble(), 599.0);
        QCOMPARE(chart->ReadOut(), QStringLiteral("00:09:59 · 12:09:59\n"
                                                  "Puls 159 · Zone 4\n"
                                                  "Höhe 160 m\n"
                                                  "20.0 km/h · 3:00 min/km\n"
                                                  "Strecke 3.33 km"));
        // The map's cursor puts it elsewhere.
        chart->setCursorSeconds(61);
        QVERIFY(chart->ReadOut().startsWith(QStringLiteral("00:01:01 · 12:01:01\nPuls 101 · Zone 1\nHöhe 106 m\n")));
    }

    void zoomPanAndTheWholeAgain() {
        auto w = shown();
        QVERIFY(w);
        TTrainingChart* chart = chartOf(*w);
        chart->setCursorSeconds(NAN);
        const QImage whole = chart->grab().toImage();

        // One notch in around x = 500 (second 999): 80 % in view, second 999 still there.
        QWheelEvent wheel(QPointF(500, 96), chart->mapToGlobal(QPointF(500, 96)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        QCOMPARE(chart->ViewTo() - chart->ViewFrom(), 0.8);
        QCOMPARE(chart->ElapsedAtX(500), 999.0);
        QVERIFY(chart->grab().toImage() != whole);

        // A drag of 100 pixels to the left shows later seconds.
        const double from = chart->ViewFrom();
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, QPoint(500, 96));
        QTest::mouseMove(chart, QPoint(400, 96));
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, QPoint(400, 96));
        QCOMPARE(chart->ViewFrom(), from + 100.0 / 1095 * 0.8);
        QVERIFY(!chart->HasRange());

        QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(400, 96));
        QCOMPARE(chart->ViewFrom(), 0.0);
        QCOMPARE(chart->ViewTo(), 1.0);
        // The pointer gone, the chart is as it was before it came.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart, &leave);
        QVERIFY(std::isnan(chart->CursorSeconds()));
        QCOMPARE(chart->grab().toImage(), whole);
    }

    void shiftDragGivesTheRangeFigures() {
        auto w = shown();
        QVERIFY(w);
        TTrainingChart* chart = chartOf(*w);
        QSignalSpy marked(chart, &TTrainingChart::rangeMarked);
        QTest::mousePress(chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(101, 96));
        QTest::mouseMove(chart, QPoint(250, 96));
        QTest::mouseMove(chart, QPoint(401, 96));
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(401, 96));
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.last().at(0).toDouble(), 201.0);
        QCOMPARE(marked.last().at(1).toDouble(), 801.0);
        QCOMPARE(chart->ViewFrom(), 0.0);  // marking does not pan
        QTRY_VERIFY_WITH_TIMEOUT(w->find<QDockWidget>("RangeDock")->isVisible(), kPatienceMs);

        const QList<std::pair<const char*, const char*>> expected = {
            {"Range_from_s", "00:03:21"},        {"Range_to_s", "00:13:21"},
            {"Range_duration_s", "00:10:00"},    {"Range_distance_m", "3335.9 m"},
            {"Range_hr_min", "100"},            {"Range_hr_max", "159"},
            {"Range_hr_avg", "129"},            {"Range_ascent_m", "60.0 m"},
            {"Range_descent_m", "0.0 m"},       {"Range_speed_kmh", "20.0 km/h"},
            {"Range_pace_s_per_km", "3:00 min/km"},
        };
        for (const auto& [name, value] : expected) QCOMPARE(text(*w, name), QString::fromUtf8(value));
    }

    void aLapMarksItsRange() {
        auto w = shown();
        QVERIFY(w);
        TTrainingChart* chart = chartOf(*w);
        w->find<QDockWidget>("LapsDock")->show();
        auto* table = w->find<QTableWidget>("LapsTable");
        // 12,170.3 m: twelve whole kilometres and 170.3 m.
        QCOMPARE(table->rowCount(), 13);
        QCOMPARE(table->item(12, 3)->text(), QStringLiteral("170.3"));
        QSignalSpy marked(chart, &TTrainingChart::rangeMarked);
        const QRect cell = table->visualItemRect(table->item(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(marked.size(), 1);
        QCOMPARE(qRound(chart->RangeFrom() * 1000), 179864);
        QCOMPARE(qRound(chart->RangeTo() * 1000), 359728);
        QCOMPARE(text(*w, "Range_distance_m"), QStringLiteral("1000.0 m"));
        QCOMPARE(text(*w, "Range_duration_s"), QStringLiteral("00:03:00"));

        // Without GPS there are no laps, and the panel says so.
        w->tabs()->setCurrentIndex(1);
        auto* stack = w->find<QWidget>("LapsPanel")->findChild<QStackedWidget*>();
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentWidget()->objectName(), QStringLiteral("LapsNone"), kPatienceMs);
        QCOMPARE(text(*w, "LapsNone"), QStringLiteral("Dieses Training hat keine GPS-Daten und daher keine Runden."));
        QVERIFY(!chart->HasRange());
    }
};

QTEST_MAIN(TestChartAnalysis)
#include "test_chart_analysis.moc"
