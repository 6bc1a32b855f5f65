// The docks built alone, without the main window (this test does not link it):
// each over a session of its own, the shared model of trainings and the
// training shown, whose requests nobody answers unless the test does.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "FixtureDb.h"
#include "app/OverviewView.h"
#include "app/SettingsDialog.h"
#include "app/ShownTraining.h"
#include "app/TrainingKeys.h"
#include "app/TrainingList.h"
#include "app/TrainingTableModel.h"
#include "app/ZoneChart.h"
#include "base/DateSettings.h"
#include "data/Session.h"

namespace {

// An hour ahead of UTC; ages counted from 2015.
constexpr TDateSettings kDates{60, 2015};

// Four trainings (local starts), the profile's maximum heart rate 181:
//   Nr 1  Mo 02.03.2015 10:00  30 min, a GPS point
//   Nr 2  Mo 16.03.2015 18:00  60 min
//   Nr 3  Mi 01.04.2015 07:00  10 min
//   Nr 4  So 10.01.2016 11:00  15 min
std::string docksSql() {
    std::string sql = kCompanionSchema;
    sql += InsertConfig("gender", "0") + InsertConfig("yearOfBirth", "1975") + InsertConfig("weight", "80");
    sql += InsertTraining(UtcMs(2015, 3, 2, 9, 0), 1800, 300, 0, 0, 5000);
    sql += InsertPoint(UtcMs(2015, 3, 2, 9, 1), 13.4, 52.5, 40, 3);
    sql += InsertTraining(UtcMs(2015, 3, 16, 17, 0), 3600, 600, 0, 0, 10000);
    sql += InsertTraining(UtcMs(2015, 4, 1, 6, 0), 600, 100, 0, 0, 2000);
    sql += InsertTraining(UtcMs(2016, 1, 10, 10, 0), 900, 150, 0, 0, 3000);
    return sql;
}

QStringList column(const QTableView& table, int c) {
    const QAbstractItemModel& m = *table.model();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, c).data().toString();
    return out;
}

// The Nr of the selected row, "" without one.
QString selectedNr(const QTableView& table) {
    const QModelIndexList rows = table.selectionModel()->selectedRows(TTrainingTableModel::Nr);
    return rows.size() == 1 ? rows.first().data().toString() : QString();
}

void clickRow(QTableView& table, int row) {
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.model()->index(row, 1)).center());
}

}  // namespace

class TestDocks : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");
    std::unique_ptr<Session> session_;

    template <class T>
    static T& find(const QWidget& parent, const char* name) {
        T* child = parent.findChild<T*>(QString::fromLatin1(name));
        if (!child) qFatal("No %s", name);
        return *child;
    }

private slots:
    void initTestCase() { MakeDb(db_, docksSql()); }
    void init() {
        session_ = std::make_unique<Session>(kDates);
        session_->Open(db_);
    }

    // Rows filled by someone else: the training shown gets its row. A row
    // chosen asks for its training, and shows it once it is shown.
    void listAsksForTheTrainingChosen() {
        TShownTraining shown(*session_);
        TTrainingTableModel trainings;
        TTrainingList list(trainings, shown);
        list.resize(700, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto& table = find<QTableView>(list, "TrainingTable");

        shown.SetLoaded(1);
        trainings.SetRows(SessionRows(*session_));
        QCOMPARE(column(table, TTrainingTableModel::Nr), (QStringList{"4", "3", "2", "1"}));
        QCOMPARE(column(table, TTrainingTableModel::Datum),
                 (QStringList{"So 10.01.2016", "Mi 01.04.2015", "Mo 16.03.2015", "Mo 02.03.2015"}));
        QCOMPARE(selectedNr(table), QStringLiteral("2"));

        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        clickRow(table, 0);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().at(0).toLongLong(), 3);
        QCOMPARE(shown.Index(), 1);

        // Answered: the training shown is the one chosen.
        connect(&shown, &TShownTraining::showRequested, &shown, &TShownTraining::SetShown);
        clickRow(table, 1);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().at(0).toLongLong(), 2);
        QCOMPARE(shown.Index(), 2);
        QCOMPARE(selectedNr(table), QStringLiteral("3"));
        shown.SetShown(0);
        QCOMPARE(selectedNr(table), QStringLiteral("1"));
        QCOMPARE(asked.count(), 0);
    }

    // The filter line and the filter of the training shown are one.
    void listFilterIsShared() {
        TShownTraining shown(*session_);
        TTrainingTableModel trainings;
        trainings.SetRows(SessionRows(*session_));
        TTrainingList list(trainings, shown);
        auto& table = find<QTableView>(list, "TrainingTable");
        auto& line = find<QLineEdit>(list, "TrainingFilter");

        shown.SetFilter(QStringLiteral("2015-03"));
        QCOMPARE(line.text(), QStringLiteral("2015-03"));
        QCOMPARE(column(table, TTrainingTableModel::Nr), (QStringList{"2", "1"}));

        QSignalSpy changed(&shown, &TShownTraining::filterChanged);
        line.clear();
        QTest::keyClicks(&line, QStringLiteral("2016"));
        QCOMPARE(shown.Filter(), QStringLiteral("2016"));
        QCOMPARE(column(table, TTrainingTableModel::Nr), (QStringList{"4"}));
        QCOMPARE(changed.count(), 5);  // cleared, then a key at a time
    }

    // Rows that go while the model changes choose no other training: GPS
    // flags that change hide the rows of the filter "✓".
    void listChoosesNothingWhileTheModelChanges() {
        TShownTraining shown(*session_);
        TTrainingTableModel trainings;
        TTrainingList list(trainings, shown);
        auto& table = find<QTableView>(list, "TrainingTable");
        shown.SetLoaded(0);
        trainings.SetRows(SessionRows(*session_));
        QCOMPARE(column(table, TTrainingTableModel::Gps), (QStringList{"", "", "", "✓"}));
        shown.SetFilter(QStringLiteral("✓"));
        QCOMPARE(column(table, TTrainingTableModel::Nr), QStringList{"1"});
        QCOMPARE(selectedNr(table), QStringLiteral("1"));

        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        trainings.SetGps({0, 1, 1, -1});
        QCOMPARE(column(table, TTrainingTableModel::Nr), (QStringList{"3", "2"}));
        QCOMPARE(selectedNr(table), QString());
        shown.SetFilter(QString());
        QCOMPARE(column(table, TTrainingTableModel::Gps), (QStringList{"?", "✓", "✓", ""}));
        QCOMPARE(selectedNr(table), QStringLiteral("1"));
        trainings.SetRows({});
        QCOMPARE(selectedNr(table), QString());
        QCOMPARE(asked.count(), 0);
    }

    // A period clicked in the overview, in its table or on its bar, is the
    // list's filter: the two docks share it, no window between them.
    void overviewPeriodFiltersTheList() {
        TShownTraining shown(*session_);
        TTrainingTableModel trainings;
        trainings.SetRows(SessionRows(*session_));
        TTrainingList list(trainings, shown);
        TOverviewDock overview(shown);
        overview.resize(1000, 400);
        overview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overview));
        auto& periods = find<QTableView>(overview, "OverviewTable");
        auto& listTable = find<QTableView>(list, "TrainingTable");
        QCOMPARE(column(periods, 0), (QStringList{"2015-03", "2015-04", "2016-01"}));
        QCOMPARE(column(periods, 1), (QStringList{"2", "1", "1"}));

        QSignalSpy activated(&overview, &TOverviewDock::periodActivated);
        clickRow(periods, 1);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(shown.Filter(), QStringLiteral("2015-04"));
        QCOMPARE(find<QLineEdit>(list, "TrainingFilter").text(), QStringLiteral("2015-04"));
        QCOMPARE(column(listTable, TTrainingTableModel::Nr), (QStringList{"3"}));

        auto& chart = find<TZoneChart>(overview, "OverviewChart");
        QPoint bar;
        for (int x = 0; x < chart.width() && bar.isNull(); ++x)
            if (chart.PeriodAt(QPoint(x, chart.height() / 2)) == 0) bar = QPoint(x + 3, chart.height() / 2);
        QVERIFY(!bar.isNull());
        QTest::mouseClick(&chart, Qt::LeftButton, {}, bar);
        QCOMPARE(shown.Filter(), QStringLiteral("2015-03"));
        QCOMPARE(column(listTable, TTrainingTableModel::Nr), (QStringList{"2", "1"}));

        // Years: the same trainings counted by year.
        find<QToolButton>(overview, "OverviewYears").click();
        QCOMPARE(column(periods, 0), (QStringList{"2015", "2016"}));
        QCOMPARE(column(periods, 1), (QStringList{"3", "1"}));
    }

    // The overview marks the period of the training shown and follows the
    // maximum heart rate of the settings.
    void overviewFollowsTheTrainingShown() {
        TShownTraining shown(*session_);
        TOverviewDock overview(shown);
        overview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overview));
        auto& periods = find<QTableView>(overview, "OverviewTable");
        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        shown.SetShown(3);
        QCOMPARE(periods.currentIndex().row(), 2);
        shown.SetShown(1);
        QCOMPARE(periods.currentIndex().row(), 0);
        QCOMPARE(shown.Filter(), QString());
        QCOMPARE(asked.count(), 0);

        auto& note = find<QLabel>(overview, "OverviewNote");
        QCOMPARE(note.text(), QString());
        shown.SetHRMax(200);
        QTRY_COMPARE(note.text(), QStringLiteral("Zonen für eine maximale Herzfrequenz von 200 /min"));
        shown.SetHRMax(0);
        QTRY_COMPARE(note.text(), QString());
    }

    // The settings dialog offers the profile's maximum of the session and the
    // user's own of the training shown.
    void settingsDialogReadsTheTrainingShown() {
        TShownTraining shown(*session_);
        {
            TSettingsDialog dialog(shown);
            QCOMPARE(dialog.FromProfile->text(), QStringLiteral("aus dem Profil berechnet (181)"));
            QVERIFY(dialog.FromProfile->isChecked());
            QCOMPARE(dialog.HRMaxBox->value(), 181);
            QVERIFY(!dialog.HRMaxBox->isEnabled());
            QCOMPARE(dialog.HRMax(), 0);
        }
        shown.SetHRMax(190);
        TSettingsDialog dialog(shown);
        QVERIFY(dialog.OwnValue->isChecked());
        QCOMPARE(dialog.HRMaxBox->value(), 190);
        QCOMPARE(dialog.HRMax(), 190);
        QStringList errors;
        dialog.ShowError = [&errors](const QString& m) { errors << m; };
        dialog.HRMaxBox->setValue(251);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(errors,
                 QStringList{"Die maximale Herzfrequenz muss zwischen 100 und 250 /min liegen, nicht bei 251 /min."});
        dialog.FromProfile->setChecked(true);
        QCOMPARE(dialog.HRMax(), 0);
    }

    // The keys step through the rows of the shared model and ask for the
    // training; without rows they are off.
    void keysAskForTheNextTraining() {
        TShownTraining shown(*session_);
        TTrainingTableModel trainings;
        QWidget window;
        QMenu menu(&window);
        TTrainingKeys keys(menu, window, trainings, shown);
        QVERIFY(!keys.NextTraining->isEnabled());
        QVERIFY(menu.actions().contains(keys.GoToDate));

        shown.SetLoaded(1);
        trainings.SetRows(SessionRows(*session_));
        QVERIFY(keys.NextTraining->isEnabled());
        QSignalSpy asked(&shown, &TShownTraining::showRequested);
        keys.NextTraining->trigger();
        keys.NewestTraining->trigger();
        keys.FirstTraining->trigger();
        QCOMPARE(asked.count(), 3);
        QCOMPARE(asked.at(0).at(0).toLongLong(), 2);
        QCOMPARE(asked.at(1).at(0).toLongLong(), 3);
        QCOMPARE(asked.at(2).at(0).toLongLong(), 0);
        QCOMPARE(shown.Index(), 1);  // nobody answered

        trainings.SetRows({});
        QVERIFY(!keys.NextTraining->isEnabled());
    }
};

QTEST_MAIN(TestDocks)
#include "test_docks.moc"
