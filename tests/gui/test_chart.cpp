// The paint box: which pictures it composes, and when they are rendered.
#include <QCheckBox>
#include <QFrame>
#include <QPalette>
#include <QTabBar>
#include <QtTest>

#include "GuiFixture.h"
#include "Patience.h"
#include "charts/Charts.h"
#include "data/cl_config.h"

class TestChart : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_;

    std::unique_ptr<Probe> shown() { return ShownProbe(db_); }

    // The guide lines' maximum heart rate, from the file's profile.
    int32_t hrMax(TChartView view) const {
        if (view == TChartView::Altitude) return 0;
        FixtureDms dms(db_, kGuiDates);
        return TConfig(dms).GetHRMax();
    }

private slots:
    void initTestCase() {
        db_ = dir_.file("training.sqlite");
        MakeTrainingsDb(db_);
    }

    void viewFollowsTheBoxes_data() {
        QTest::addColumn<bool>("gps");
        QTest::addColumn<bool>("profil");
        QTest::addColumn<int>("view");
        QTest::newRow("pulse") << false << false << int(TChartView::Pulse);
        QTest::newRow("altitude") << true << false << int(TChartView::Altitude);
        QTest::newRow("overlay") << true << true << int(TChartView::Overlay);
        QTest::newRow("overlay without GPS") << false << true << int(TChartView::Overlay);
    }

    void viewFollowsTheBoxes() {
        QFETCH(bool, gps);
        QFETCH(bool, profil);
        QFETCH(int, view);
        auto w = shown();
        QVERIFY(w);
        w->box("CB_GPS")->setChecked(gps);
        w->box("CB_Profil")->setChecked(profil);
        const QImage painted = w->chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted.size(), QSize(1095, 192));
        const QImage expected = RenderChart(painted.width(), painted.height(), TChartView(view), w->PD_IMG, w->PG_IMG,
                                            hrMax(TChartView(view)), w->TrackSummary.Altitude.Max, w->chart()->font(),
                                            w->chart()->palette().color(QPalette::Window))
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted, expected);
        QVERIFY(w->messages.isEmpty());
    }

    void picturesAreRenderedOncePerLoad() {
        auto w = shown();
        QVERIFY(w);
        QCOMPARE(w->PD_IMG.height(), 176);
        QCOMPARE(w->PG_IMG.height(), 192);
        QCOMPARE(w->PD_IMG.width(), 1095);
        QCOMPARE(w->PG_IMG.width(), 1095);

        // Resizing stretches the same pictures.
        const qint64 puls = w->PD_IMG.cacheKey(), alti = w->PG_IMG.cacheKey();
        w->resize(w->width() - w->chart()->width() + 700, w->height());
        QTRY_COMPARE_WITH_TIMEOUT(w->chart()->width(), 700, kPatienceMs);
        QCOMPARE(w->PD_IMG.cacheKey(), puls);
        QCOMPARE(w->PG_IMG.cacheKey(), alti);

        // A selection renders both again, at the client width of that moment.
        w->tabs()->setCurrentIndex(1);
        QVERIFY(w->PD_IMG.cacheKey() != puls);
        QVERIFY(w->PG_IMG.cacheKey() != alti);
        QCOMPARE(w->PD_IMG.width(), 700);
    }

    // Maximised, the chart takes the height won and draws over all of it, its
    // guide lines scaled with the curve.
    void maximisedTheChartGrows() {
        auto w = shown();
        QVERIFY(w);
        w->box("CB_GPS")->setChecked(false);
        w->box("CB_Profil")->setChecked(false);  // the pulse view
        w->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(w->chart()->height() > 400, kPatienceMs);
        QCOMPARE(w->find<QFrame>("Panel3")->height(), 216);
        const QImage painted = w->chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int h = painted.height();
        QCOMPARE(painted.pixel(painted.width() / 2, h - 1), qRgb(255, 255, 255));  // the picture, not the box
        // Zone 4 of the maximum 178 begins at 142: its fuchsia line lies on row
        // 192 - (142 - 35) = 85 of the designed height.
        QList<int> rows;
        for (int y = 0; y < h; ++y)
            for (int x = 200; x < 240; ++x)
                if (painted.pixel(x, y) == qRgb(255, 0, 255)) {
                    rows << y;
                    break;
                }
        QVERIFY(!rows.isEmpty());
        for (int y : rows) QVERIFY2(y >= 85 * h / 192 - 1 && y <= 86 * h / 192 + 1, qPrintable(QString::number(y)));
    }
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
