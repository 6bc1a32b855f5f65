// "Übersicht": the totals per week, month and year of a small database, as
// "corvela summary" prints them, and the period a click chooses.
#include <QAbstractItemModel>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstdlib>
#include <ctime>

#include "CliRun.h"
#include "GuiFixture.h"
#include "Patience.h"
#include "app/OverviewView.h"
#include "app/RecordsView.h"
#include "app/ShownTraining.h"
#include "app/TrendView.h"
#include "app/ZoneChart.h"

namespace {
// The trainings in UTC; the run's one zone offset is +60 minutes, as Berlin's
// in winter. Real Berlin time would count A and B a day and a month later.
const int64_t kA = UtcMs(2015, 3, 29, 22, 30);   // 23:30 on the Sunday of the change to summer time
const int64_t kB = UtcMs(2015, 5, 31, 22, 30);   // 23:30 on 31 May, two hours into June
const int64_t kC = UtcMs(2015, 12, 30, 11, 0);   // ISO week 53 of 2015
const int64_t kD = UtcMs(2015, 12, 31, 23, 30);  // 0:30 on 1 January 2016, still in 2015-W53
const int64_t kE = UtcMs(2017, 1, 1, 9, 0);      // a Sunday 1 January: 2016-W52

// HRMax 181: zones from 90, 108, 126, 144 and 162.
std::string overviewSql() {
    std::string sql = kCompanionSchema;
    sql += InsertConfig("gender", "0") + InsertConfig("yearOfBirth", "1975") + InsertConfig("weight", "80");
    sql += InsertTraining(kA, 600, 100.5, 1, 1, 2000);
    sql += InsertTraining(kB, 7200, 800.4, 1, 1, 20000);
    sql += InsertTraining(kC, 1800, 300, 1, 1, 5000);
    sql += InsertTraining(kD, 3600, 400, 1, 1, 10000);
    sql += InsertTraining(kE, 900, 50, 1, 1, 0);
    sql += InsertSample(kA, 100) + InsertSample(kA + 5000, 150);     // 5 s in zone 1, 1 s in zone 4
    sql += InsertSample(kB, 130) + InsertSample(kB + 3600000, 170);  // a pause: 10 s in zone 3, 1 s in zone 5
    sql += InsertSample(kD, 80) + InsertSample(kD + 1000, 95) + InsertSample(kD + 2000, 200);  // 1 s in zones 0, 1, 5
    return sql;
}

QStringList rows(const QTableView& table, int firstColumn, int lastColumn) {
    const QAbstractItemModel& m = *table.model();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = firstColumn; c <= lastColumn; ++c) cells << m.index(r, c).data().toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}
}  // namespace

class TestOverview : public QObject {
    Q_OBJECT

    QByteArray savedTz_;
    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");

    static TOverviewDock& dockOf(TfmForm& w) { return *w.findChild<TOverviewDock*>(QStringLiteral("OverviewDock")); }
    static QTableView& tableOf(TfmForm& w) { return *w.findChild<QTableView*>(QStringLiteral("OverviewTable")); }
    static void choose(TfmForm& w, const char* button) {
        w.findChild<QToolButton*>(QString::fromLatin1(button))->click();
    }
    // The dock opened on a window shown with the database.
    static void openOverview(TfmForm& w) {
        dockOf(w).toggleViewAction()->trigger();
        w.FormActivate();
    }

private slots:
    void initTestCase() {
        // Any reckoning in the system's zone would put A into week 14 and B into June.
        savedTz_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        MakeDb(db_, overviewSql());
    }
    void cleanupTestCase() {
        if (savedTz_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz_);
        tzset();
    }

    void dockAndMenu() {
        Probe w(dates_);
        TOverviewDock& dock = dockOf(w);
        QCOMPARE(dock.windowTitle(), QStringLiteral("Übersicht"));
        QVERIFY(dock.isHidden());
        auto* view = w.menuBar()->findChild<QMenu*>(QStringLiteral("MM_VIEW"));
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Ansicht"));
        QVERIFY(view->actions().contains(dock.toggleViewAction()));
        // "Ansicht" after "Datei"; the help menu stays last.
        const QList<QAction*> menus = w.menuBar()->actions();
        QCOMPARE(menus.indexOf(view->menuAction()), menus.indexOf(w.find<QMenu>("MM_FILE")->menuAction()) + 1);
        dock.toggleViewAction()->trigger();
        QVERIFY(!dock.isHidden());
        // A second menu of that name would split the entries.
        QCOMPARE(w.ViewMenu(), view);
    }

    // Whole rows, literally; the zone columns are checked on their own below.
    void periodRows_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("weeks") << "OverviewWeeks"
                               << QStringList{"2015-W13 1 00:10:00 2.0 100.5", "2015-W22 1 02:00:00 20.0 800.4",
                                              "2015-W53 2 01:30:00 15.0 700.0", "2016-W52 1 00:15:00 0.0 50.0"};
        QTest::newRow("months") << "OverviewMonths"
                                << QStringList{"2015-03 1 00:10:00 2.0 100.5", "2015-05 1 02:00:00 20.0 800.4",
                                               "2015-12 1 00:30:00 5.0 300.0", "2016-01 1 01:00:00 10.0 400.0",
                                               "2017-01 1 00:15:00 0.0 50.0"};
        QTest::newRow("years") << "OverviewYears"
                               << QStringList{"2015 3 02:40:00 27.0 1200.9", "2016 1 01:00:00 10.0 400.0",
                                              "2017 1 00:15:00 0.0 50.0"};
    }
    void periodRows() {
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        Probe w(dates_, {Q(db_)});
        openOverview(w);
        choose(w, qPrintable(button));
        QCOMPARE(rows(tableOf(w), 0, 4), expected);
        const QAbstractItemModel& m = *tableOf(w).model();
        QStringList headers;
        for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Zeitraum", "Trainings", "Dauer", "Strecke (km)", "Kcal", "Z0", "Z1", "Z2", "Z3",
                                       "Z4", "Z5", "Belastung"}));
    }

    void zoneColumns_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("weeks") << "OverviewWeeks"
                               << QStringList{"00:00:00 00:00:05 00:00:00 00:00:00 00:00:01 00:00:00",
                                              "00:00:00 00:00:00 00:00:00 00:00:10 00:00:00 00:00:01",
                                              "00:00:01 00:00:01 00:00:00 00:00:00 00:00:00 00:00:01",
                                              "00:00:00 00:00:00 00:00:00 00:00:00 00:00:00 00:00:00"};
        QTest::newRow("years") << "OverviewYears"
                               << QStringList{"00:00:00 00:00:05 00:00:00 00:00:10 00:00:01 00:00:01",
                                              "00:00:01 00:00:01 00:00:00 00:00:00 00:00:00 00:00:01",
                                              "00:00:00 00:00:00 00:00:00 00:00:00 00:00:00 00:00:00"};
    }
    void zoneColumns() {
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        Probe w(dates_, {Q(db_)});
        openOverview(w);
        choose(w, qPrintable(button));
        QCOMPARE(rows(tableOf(w), 5, 10), expected);
    }

    // An own maximum heart rate of the window moves the zone bounds of the totals too.
    void zonesFollowTheWindowsMaximum() {
        Probe w(dates_, {Q(db_)});
        openOverview(w);
        choose(w, "OverviewYears");
        // 200: zones from 100, 120, 140, 160 and 180.
        w.SetHRMaxOverride(200);
        QTRY_COMPARE_WITH_TIMEOUT(rows(tableOf(w), 5, 10),
                                  (QStringList{"00:00:00 00:00:05 00:00:10 00:00:01 00:00:01 00:00:00",
                                               "00:00:02 00:00:00 00:00:00 00:00:00 00:00:00 00:00:01",
                                               "00:00:00 00:00:00 00:00:00 00:00:00 00:00:00 00:00:00"}),
                                  kPatienceMs);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("OverviewNote"))->text(),
                 QStringLiteral("Zonen für eine maximale Herzfrequenz von 200 /min"));
        w.SetHRMaxOverride(0);
        QTRY_COMPARE_WITH_TIMEOUT(rows(tableOf(w), 5, 10).first(),
                                  QStringLiteral("00:00:00 00:00:05 00:00:00 00:00:10 00:00:01 00:00:01"), kPatienceMs);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("OverviewNote"))->text(), QString());
    }

    // Every cell as the tool prints it, for each kind of period.
    void sameAsTheTool() {
        Probe w(dates_, {Q(db_)});
        openOverview(w);
        for (const auto& [button, by] : {std::pair{"OverviewWeeks", "week"}, std::pair{"OverviewMonths", "month"},
                                         std::pair{"OverviewYears", "year"}}) {
            choose(w, button);
            const CliRun r = RunCorvela({"summary", db_, "--by", by}, dates_);
            QCOMPARE(r.status, 0);
            std::vector<std::string> lines = Lines(r.out);
            lines.erase(lines.begin());
            QStringList tool;
            for (const std::string& line : lines)
                tool << Q(line).split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
            QCOMPARE(rows(tableOf(w), 0, 11), tool);
        }
    }

    // A click on a row or a bar names its period in the list's filter syntax.
    void clickNamesThePeriod_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("filter");
        QTest::newRow("week 53") << "OverviewWeeks" << 2 << "2015-W53";
        QTest::newRow("month") << "OverviewMonths" << 3 << "2016-01";
        QTest::newRow("year") << "OverviewYears" << 0 << "2015";
    }
    void clickNamesThePeriod() {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(QString, filter);
        Probe w(dates_, {Q(db_)});
        w.resize(1095, 800);
        TOverviewDock& dock = dockOf(w);
        dock.toggleViewAction()->trigger();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        w.FormActivate();
        choose(w, qPrintable(button));
        QSignalSpy spy(&dock, &TOverviewDock::periodActivated);

        QTableView& table = tableOf(w);
        const QRect cell = table.visualRect(table.model()->index(row, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), filter);

        auto* chart = w.findChild<TZoneChart*>(QStringLiteral("OverviewChart"));
        QPoint bar;
        for (int x = 0; x < chart->width() && bar.isNull(); ++x)
            if (chart->PeriodAt(QPoint(x, chart->height() / 2)) == row) bar = QPoint(x + 3, chart->height() / 2);
        QVERIFY(!bar.isNull());
        QTest::mouseClick(chart, Qt::LeftButton, {}, bar);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), filter);
        QCOMPARE(chart->Current(), row);
    }

    // The row of the training shown is marked; showing one chooses no filter.
    void followsTheTrainingShown() {
        Probe w(dates_, {Q(db_)});
        TOverviewDock& dock = dockOf(w);
        dock.toggleViewAction()->trigger();
        w.FormActivate();
        choose(w, "OverviewMonths");
        QSignalSpy spy(&dock, &TOverviewDock::periodActivated);
        w.SelectTraining(3);
        QCOMPARE(tableOf(w).currentIndex().row(), 3);
        w.SelectTraining(1);
        QCOMPARE(tableOf(w).currentIndex().row(), 1);
        QCOMPARE(spy.count(), 0);
    }

    // Hundreds of periods: bars keep their width, a scroll bar reaches the
    // rest, and the latest are shown first.
    void manyPeriodsScroll() {
        std::string sql = kCompanionSchema;
        for (int week = 0; week < 300; ++week)
            sql += InsertTraining(UtcMs(2010, 1, 4, 12) + week * 7 * 86400000LL, 600);
        TempDir d;
        MakeDb(d.file("many.sqlite"), sql);
        Probe w(dates_, {Q(d.file("many.sqlite"))});
        w.resize(1095, 800);
        TOverviewDock& dock = dockOf(w);
        dock.toggleViewAction()->trigger();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        w.FormActivate();
        choose(w, "OverviewWeeks");
        QCOMPARE(tableOf(w).model()->rowCount(), 300);
        auto* chart = w.findChild<TZoneChart*>(QStringLiteral("OverviewChart"));
        auto* scroll = chart->findChild<QScrollBar*>(QStringLiteral("OverviewChartScroll"));
        QVERIFY(!scroll->isHidden());
        QVERIFY(chart->ShownCount() > 10);
        QVERIFY(chart->ShownCount() < 300);
        // The week of the training shown comes into view.
        QCOMPARE(chart->FirstShown(), 0);
        w.SelectTraining(299);
        QCOMPARE(chart->FirstShown() + chart->ShownCount(), 300);
        QCOMPARE(scroll->value(), scroll->maximum());
        scroll->setValue(100);
        QCOMPARE(chart->FirstShown(), 100);
    }

    // "Verlauf" and "Bestwerte" follow the overview in "Ansicht"; a click in
    // either shows its training in the window.
    void trendAndRecordsShowTheirTraining() {
        Probe w(dates_, {Q(db_)});
        auto* trend = w.findChild<TTrendDock*>(QStringLiteral("TrendDock"));
        auto* records = w.findChild<TRecordsDock*>(QStringLiteral("RecordsDock"));
        QVERIFY(trend && records);
        QVERIFY(trend->isHidden() && records->isHidden());
        const QList<QAction*> entries = w.ViewMenu()->actions();
        const qsizetype overview = entries.indexOf(dockOf(w).toggleViewAction());
        QCOMPARE(entries.indexOf(trend->toggleViewAction()), overview + 1);
        QCOMPARE(entries.indexOf(records->toggleViewAction()), overview + 2);
        QCOMPARE(trend->toggleViewAction()->text(), QStringLiteral("Verlauf"));
        QCOMPARE(records->toggleViewAction()->text(), QStringLiteral("Bestwerte"));
        auto* shown = w.findChild<TShownTraining*>();
        QVERIFY(shown);

        trend->toggleViewAction()->trigger();
        w.FormActivate();
        // A click lands on a chart the window shows, laid out at its size.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        TTrendChart& chart = trend->Chart();
        trend->findChild<QToolButton*>(QStringLiteral("TrendAll"))->click();
        // From A's day, 29 March 2015, to E's, 1 January 2017.
        QTRY_COMPARE_WITH_TIMEOUT(chart.EndShown(), 645.0, kPatienceMs);
        // The week from B's day, 31 May 2015: its first seventh is B's.
        chart.ShowDays(63, 70);
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() / 7, chart.height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(shown->Index(), int64_t(1), kPatienceMs);
        QCOMPARE(w.tabs()->currentIndex(), 1);

        records->toggleViewAction()->trigger();
        QTreeWidget& tree = records->Tree();
        QTRY_COMPARE_WITH_TIMEOUT(tree.topLevelItemCount(), 4, kPatienceMs);
        // 2016's longest training is D, 0:30 on New Year's Day.
        QTreeWidgetItem* year = tree.topLevelItem(2);
        QCOMPARE(year->text(0), QStringLiteral("2016"));
        year->setExpanded(true);
        tree.scrollToItem(year->child(0));
        // On the record's caption, where the row begins: the column may be narrower than the row.
        const auto caption = [&] {
            const QRect row = tree.visualItemRect(year->child(0));
            return QPoint(row.left() + 10, row.center().y());
        };
        QTRY_VERIFY_WITH_TIMEOUT(tree.isVisible() && tree.viewport()->rect().contains(caption()), kPatienceMs);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, caption());
        QTRY_COMPARE_WITH_TIMEOUT(shown->Index(), int64_t(3), kPatienceMs);
    }
};

QTEST_MAIN(TestOverview)
#include "test_overview.moc"
