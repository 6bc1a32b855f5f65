// The journal in the window: the entry of the training shown in the dock
// above the figures, saved when a field is left or another training is shown;
// the list's columns Sport and Titel and its filter over titles, notes and
// tags; a journal that cannot be read said once, the database shown all the same.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <cstdlib>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/OverviewView.h"
#include "app/ShownTraining.h"
#include "app/TabStrip.h"
#include "app/TrainingList.h"
#include "app/TrainingTableModel.h"
#include "data/Journal.h"

class TestJournal : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_, digest_, journal_;
    // The start of the first training of MakeTrainingsDb, the key of its entry.
    const int64_t first_ = UtcMs(2015, 5, 24, 10, 15, 30);

private slots:
    void initTestCase() {
        // The window finds the journal where the user's would be: here, in the test's own folder.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_.file("data")));
        journal_ = dir_.file("data/CorvelaReader/journal.sqlite");
        db_ = dir_.file("pulsedb.sqlite");
        MakeTrainingsDb(db_);
        digest_ = FileDigest(db_);
    }
    void cleanupTestCase() { QVERIFY(FileDigest(db_) == digest_); }

    void entryIsShownListedFoundAndSavedWhenLeft() {
        TJournal(journal_, db_).Change(first_, [](TJournalEntry& e) {
            e.title = "Marathon";
            e.sport = "Laufen";
            e.tags = {"Intervall"};
        });
        Probe w(QStringList{Q(db_)});
        w.FormActivate();
        QCOMPARE(w.tabs()->currentIndex(), 0);
        auto* title = w.find<QLineEdit>(QStringLiteral("JournalTitle"));
        auto* sport = w.find<QComboBox>(QStringLiteral("JournalSport"));
        auto* notes = w.find<QPlainTextEdit>(QStringLiteral("JournalNotes"));
        auto* tags = w.find<QLineEdit>(QStringLiteral("JournalTags"));
        QCOMPARE(title->text(), QStringLiteral("Marathon"));
        QCOMPARE(sport->currentText(), QStringLiteral("Laufen"));
        QCOMPARE(tags->text(), QStringLiteral("Intervall"));
        // Title and sport beside the first figures, with the way to change them.
        auto* line = w.find<QLabel>(QStringLiteral("JournalLine"));
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(), QStringLiteral("<b>Marathon</b> · Laufen &nbsp; <a href=\"edit\">Bearbeiten …</a>"));

        auto* model = w.findChild<TTrainingTableModel*>();
        QVERIFY(model);
        QCOMPARE(model->headerData(TTrainingTableModel::Sport, Qt::Horizontal).toString(), QStringLiteral("Sport"));
        QCOMPARE(model->headerData(TTrainingTableModel::Titel, Qt::Horizontal).toString(), QStringLiteral("Titel"));
        QCOMPARE(model->index(0, TTrainingTableModel::Titel).data().toString(), QStringLiteral("Marathon"));
        QCOMPARE(model->index(0, TTrainingTableModel::Sport).data().toString(), QStringLiteral("Laufen"));
        QCOMPARE(model->index(1, TTrainingTableModel::Titel).data().toString(), QString());

        TTrainingProxyModel proxy;
        proxy.setSourceModel(model);
        const QList<QPair<QString, int>> filters = {
            {QStringLiteral("#intervall"), 1},
            {QStringLiteral("marathon"), 1},
            {QStringLiteral("#marathon"), 0},
            {QStringLiteral("Laufen"), 1},
            {QString(), 4},
        };
        for (const auto& [line, rows] : filters) {
            proxy.SetFilterLine(line);
            QVERIFY2(proxy.rowCount() == rows, qPrintable(line));
        }

        // Notes typed, then another training shown by a key: they stay with the first.
        notes->setPlainText(QStringLiteral("Kalt\nund windig"));
        w.SelectTraining(1);
        QCOMPARE(w.tabs()->currentIndex(), 1);
        QCOMPARE(notes->toPlainText(), QString());
        QVERIFY(line->isHidden());  // no entry: no room taken
        QVERIFY(TJournal(journal_, db_).Load().at(first_).notes == "Kalt\nund windig");
        // A title for the second, saved when the field is left.
        title->setText(QStringLiteral("Zum See & zurück"));
        emit title->editingFinished();
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(), QStringLiteral("<b>Zum See &amp; zurück</b> &nbsp; <a href=\"edit\">Bearbeiten …</a>"));
        const TJournalEntries entries = TJournal(journal_, db_).Load();
        QCOMPARE(entries.size(), size_t(2));
        QVERIFY(entries.at(UtcMs(2015, 6, 1, 5, 0, 0)).title == "Zum See & zurück");
        QCOMPARE(model->index(1, TTrainingTableModel::Titel).data().toString(), QStringLiteral("Zum See & zurück"));
        QVERIFY(w.messages.isEmpty());
    }

    void editActionPutsTheCursorIntoTheTitle() {
        Probe w(QStringList{Q(db_)});
        w.FormActivate();
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto* edit = w.find<QAction>(QStringLiteral("MN_EDIT"));
        QCOMPARE(edit->text(), QStringLiteral("Bearbeiten …"));
        QCOMPARE(edit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        edit->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.find<QLineEdit>(QStringLiteral("JournalTitle"))->hasFocus(), kPatienceMs);
        // So does the link beside the title, with the editor closed before.
        auto* dock = w.find<QDockWidget>(QStringLiteral("JournalDock"));
        dock->hide();
        w.tabs()->setFocus();
        emit w.find<QLabel>(QStringLiteral("JournalLine"))->linkActivated(QStringLiteral("edit"));
        QVERIFY(!dock->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(w.find<QLineEdit>(QStringLiteral("JournalTitle"))->hasFocus(), kPatienceMs);
    }

    void overviewSplitsItsTotalsBySportOnRequest() {
        Probe w(QStringList{Q(db_)});
        auto* dock = w.findChild<TOverviewDock*>(QStringLiteral("OverviewDock"));
        QVERIFY(dock);
        dock->toggleViewAction()->trigger();
        w.FormActivate();
        w.findChild<QToolButton*>(QStringLiteral("OverviewYears"))->click();
        auto* table = w.findChild<QTableView*>(QStringLiteral("OverviewTable"));
        auto* sport = w.find<QComboBox>(QStringLiteral("OverviewSport"));
        // The first test gave the first training Laufen; the others have no sport.
        const QList<QPair<QString, QString>> cases = {
            {QStringLiteral("Alle Sportarten"), QStringLiteral("4")},
            {QStringLiteral("Laufen"), QStringLiteral("1")},
            {QStringLiteral("Ohne Sportart"), QStringLiteral("3")},
        };
        for (const auto& [choice, trainings] : cases) {
            sport->setCurrentIndex(sport->findText(choice));
            QCOMPARE(table->model()->rowCount(), 1);
            QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("2015"));
            QVERIFY2(table->model()->index(0, 1).data().toString() == trainings, qPrintable(choice));
        }
        sport->setCurrentIndex(sport->findText(QStringLiteral("Radfahren")));
        QCOMPARE(table->model()->rowCount(), 0);
    }

    void brokenJournalIsSaidOnceAndTheDatabaseShown() {
        const std::string broken = dir_.file("broken.sqlite");
        WriteFile(broken, std::string(4096, 'x'));
        Probe w(QStringList{Q(db_)});
        w.Shown().SetJournalPath(broken);
        w.FormActivate();
        QCOMPARE(w.tabs()->count(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(w.messages.size(), 1, kPatienceMs);
        QCOMPARE(w.messages.front(), QStringLiteral("Das Trainingstagebuch kann nicht gelesen werden: Die Datei ist "
                                                    "keine SQLite-Datenbank"));
        w.SelectTraining(1);
        w.SelectTraining(0);
        QCoreApplication::processEvents();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(ReadFile(broken) == std::string(4096, 'x'));
    }
};

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
