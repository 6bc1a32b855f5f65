// "Verlauf", "Bestwerte" and "Jahr gegen Jahr" built alone over a small
// database: the series and the read-out under the pointer, a click that asks
// for a training, and the running totals of each year.
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "FixtureDb.h"
#include "Patience.h"
#include "app/OverviewView.h"
#include "app/RecordsView.h"
#include "app/ShownTraining.h"
#include "app/TrendView.h"
#include "app/YearChart.h"
#include "base/DateSettings.h"
#include "data/Session.h"

namespace {

// An hour ahead of UTC; ages counted from 2015: the profile's maximum heart
// rate is 181, the rest 60 for want of a settings row.
constexpr TDateSettings kDates{60, 2015};

// Three trainings (local starts):
//   Nr 1  Mo 02.03.2015 10:00  30 min, 5 km, 1801 s at 120 /min: load 24.6823
//   Nr 2  Mi 04.03.2015 18:00  60 min, 10 km, 1801 s at 150 /min: load 59.5957
//   Nr 3  So 10.01.2016 11:00  15 min, 3 km, no samples; GPS points at 200,
//         230, 220 and 260 m: an ascent of 30 + 40 = 70 m
std::string viewsSql() {
    std::string sql = kCompanionSchema;
    sql += InsertConfig("gender", "0") + InsertConfig("yearOfBirth", "1975") + InsertConfig("weight", "80");
    const int64_t t1 = UtcMs(2015, 3, 2, 9, 0), t2 = UtcMs(2015, 3, 4, 17, 0);
    sql += InsertTraining(t1, 1800, 300, 0, 0, 5000);
    sql += InsertTraining(t2, 3600, 600, 0, 0, 10000);
    const int64_t t3 = UtcMs(2016, 1, 10, 10, 0);
    sql += InsertTraining(t3, 900, 150, 0, 0, 3000);
    int i = 0;
    for (const double alt : {200.0, 230.0, 220.0, 260.0}) sql += InsertPoint(t3 + 60000 * i++, 13.4, 52.5, alt, 3);
    for (int i = 0; i <= 180; ++i) sql += InsertSample(t1 + i * 10000, 120) + InsertSample(t2 + i * 10000, 150);
    return sql;
}

}  // namespace

class TestYearsViews : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");
    std::unique_ptr<Session> session_;

private slots:
    void initTestCase() { MakeDb(db_, viewsSql()); }
    void init() {
        session_ = std::make_unique<Session>(kDates);
        session_->Open(db_);
    }

    void trendReadsOutAndAsksForTheTrainingClicked() {
        TShownTraining shown(*session_);
        TTrendDock dock(shown);
        QCOMPARE(dock.windowTitle(), QStringLiteral("Verlauf"));
        dock.resize(800, 320);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        TTrendChart& chart = dock.Chart();
        // From the first training's day to the last's.
        dock.findChild<QToolButton*>(QStringLiteral("TrendAll"))->click();
        QCOMPARE(chart.FirstShown(), 0.0);
        QCOMPARE(chart.EndShown(), 315.0);
        dock.findChild<QToolButton*>(QStringLiteral("TrendQuarter"))->click();
        QCOMPARE(chart.FirstShown(), 224.0);

        // The first week, a day about a hundred pixels wide.
        chart.ShowDays(0, 7);
        QCOMPARE(chart.ReadOut(QPoint(200, 150)),
                 QStringLiteral("2015-03-03   Trainings 0   Belastung 0.0   Fitness 0.6   Ermüdung 2.8   Form -2.7"));
        QTest::mouseMove(&chart, QPoint(300, 150));
        const QString second =
            QStringLiteral("2015-03-04   Trainings 1   Belastung 59.6   Fitness 2.0   Ermüdung 10.4   Form -2.3");
        QTRY_COMPARE(dock.findChild<QLabel*>(QStringLiteral("TrendReadOut"))->text(), second);

        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        connect(&shown, &TShownTraining::showRequested, &shown, &TShownTraining::SetShown);
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(shown.Index(), 1);
        // A day without a training asks for nothing.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(asked.count(), 1);
        // A drag moves the days shown and chooses nothing.
        QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(500, 150));
        QTest::mouseMove(&chart, QPoint(300, 150));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(asked.count(), 1);
        QVERIFY2(chart.FirstShown() > 1.8 && chart.FirstShown() < 2.2,
                 qPrintable(QString::number(chart.FirstShown())));  // two days of about a hundred pixels
    }

    void recordsAskForTheirTraining() {
        TShownTraining shown(*session_);
        TRecordsDock dock(shown);
        QCOMPARE(dock.windowTitle(), QStringLiteral("Bestwerte"));
        dock.resize(600, 500);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        QTreeWidget& tree = dock.Tree();
        QCOMPARE(tree.topLevelItemCount(), 3);
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("Alle Jahre"));
        QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("2016"));
        QCOMPARE(tree.topLevelItem(2)->text(0), QStringLiteral("2015"));
        QTreeWidgetItem* longest = tree.topLevelItem(0)->child(0);
        QCOMPARE(longest->text(0), QStringLiteral("Längste Dauer"));
        QCOMPARE(longest->text(2), QStringLiteral("2015-03-04"));
        QCOMPARE(longest->text(1), QStringLiteral("01:00:00"));
        QCOMPARE(longest->text(3), QStringLiteral("4-3-15 18:00:00"));
        QTreeWidgetItem* ascent = tree.topLevelItem(0)->child(6);
        QCOMPARE(QStringList({ascent->text(0), ascent->text(1), ascent->text(2), ascent->text(3)}),
                 (QStringList{"Größter Aufstieg", "70.0 m", "2016-01-10", "10-1-16 11:00:00"}));
        // A week's record names its week, and no training.
        QTreeWidgetItem* week = tree.topLevelItem(0)->child(8);
        QCOMPARE(week->text(0), QStringLiteral("Längste Woche"));
        QCOMPARE(QStringList({week->text(1), week->text(2), week->text(3)}),
                 (QStringList{"01:30:00", "2015-W10", "Woche ab 2015-03-02"}));

        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        tree.scrollToItem(longest);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(longest).center());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().at(0).toLongLong(), 1);
        // 2016's longest is its only training.
        QTreeWidgetItem* year = tree.topLevelItem(1);
        year->setExpanded(true);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(year->child(0)).center());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().at(0).toLongLong(), 2);
    }

    // A narrow dock keeps each value and its day in sight and elides the
    // longest captions, whole in their tips; a wide one shows them whole.
    void recordsKeepTheirValuesInSightInANarrowDock() {
        TShownTraining shown(*session_);
        TRecordsDock dock(shown);
        dock.resize(320, 400);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        QTreeWidget& tree = dock.Tree();
        QHeaderView& header = *tree.header();
        QTreeWidgetItem* average = tree.topLevelItem(0)->child(4);
        QCOMPARE(average->toolTip(0), QStringLiteral("Höchster Durchschnittspuls (ab 10 min)"));
        QTRY_VERIFY(header.sectionViewportPosition(2) + header.sectionSize(2) <= tree.viewport()->width());
        const int narrow = header.sectionSize(0);
        QVERIFY2(narrow >= 120, qPrintable(QString::number(narrow)));

        dock.resize(900, 400);
        QTRY_VERIFY(header.sectionSize(0) > narrow);
        const int wide = header.sectionSize(0);
        tree.resizeColumnToContents(0);
        QCOMPARE(header.sectionSize(0), wide);
    }

    // After a load the climbs are made beside the window, once the index is
    // built: the dock shows the other records at once and the ascent when
    // they are taken.
    void recordsShowTheAscentOnceClimbedBeside() {
        TShownTraining shown(*session_);
        QSignalSpy done(&shown, &TShownTraining::climbsDone);
        shown.SetLoaded(0);  // no index yet: the first training shown builds it
        TRecordsDock dock(shown);
        dock.resize(600, 500);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        const auto row = [&dock](int child) {
            QTreeWidgetItem* item = dock.Tree().topLevelItem(0)->child(child);
            return QStringList({item->text(0), item->text(1), item->text(2)});
        };
        QVERIFY(shown.Climbing());
        QVERIFY(!session_->Climbed());
        QCOMPARE(row(0), (QStringList{"Längste Dauer", "01:00:00", "2015-03-04"}));
        QCOMPARE(row(6), (QStringList{"Größter Aufstieg", "wird ermittelt …", ""}));
        SelectedTraining first;
        session_->Select(0, first);
        shown.SetShown(0);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kPatienceMs);
        QVERIFY(!shown.Climbing());
        QVERIFY(session_->Climbed());
        QCOMPARE(row(6), (QStringList{"Größter Aufstieg", "70.0 m", "2016-01-10"}));

        // A load again, whose index the dock's own figures build: the climbs start at once.
        session_->Open(db_);
        shown.SetLoaded(0);
        QVERIFY(shown.Climbing());
        QCOMPARE(row(6), (QStringList{"Größter Aufstieg", "wird ermittelt …", ""}));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, kPatienceMs);
        QCOMPARE(row(6), (QStringList{"Größter Aufstieg", "70.0 m", "2016-01-10"}));
    }

    void yearAgainstYearInTheOverview() {
        TShownTraining shown(*session_);
        TOverviewDock dock(shown);
        dock.resize(1000, 400);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        auto* tabs = dock.findChild<QTabWidget*>(QStringLiteral("OverviewCharts"));
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Jahr gegen Jahr"));
        auto* chart = dock.findChild<TYearChart*>(QStringLiteral("YearChart"));
        QVERIFY(chart);
        // The settings' year is this year.
        QCOMPARE(chart->BoldYear(), 2015);
        const auto& years = chart->Years();
        QCOMPARE(years.size(), size_t(2));
        QCOMPARE(years[0].year, 2015);
        QCOMPARE(years[0].total.size(), size_t(365));
        QCOMPARE(years[0].total[59], 0.0);
        QCOMPARE(years[0].total[60], 5.0);
        QCOMPARE(years[0].total[62], 15.0);
        QCOMPARE(years[0].total[364], 15.0);
        QCOMPARE(years[1].year, 2016);
        QCOMPARE(years[1].total.size(), size_t(366));
        QCOMPARE(years[1].total[8], 0.0);
        QCOMPARE(years[1].total[9], 3.0);

        dock.findChild<QToolButton*>(QStringLiteral("YearDuration"))->click();
        QCOMPARE(chart->CurrentMeasure(), TYearChart::Measure::Duration);
        QCOMPARE(chart->Years()[0].total[62], 1.5);
        dock.findChild<QToolButton*>(QStringLiteral("YearLoad"))->click();
        QVERIFY(qAbs(chart->Years()[0].total[60] - 24.6823) < 1e-3);
        QVERIFY(qAbs(chart->Years()[0].total[62] - 84.2780) < 1e-3);
    }
};

QTEST_MAIN(TestYearsViews)
#include "test_years_views.moc"
