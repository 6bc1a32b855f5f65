// The window when its database changes under it: deleted or replaced after
// the load, or locked by another program that is writing to it; a file the
// user may not read.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QtTest>
#include <filesystem>
#include <iostream>

#include "GuiFixture.h"
#include "LabeledEdit.h"
#include "Process.h"

class TestFaults : public QObject {
    Q_OBJECT

    GuiTestRun run_;
    TempDir dir_;

    static std::unique_ptr<Probe> loaded(const std::string& path) {
        auto w = std::make_unique<Probe>(QStringList{Q(path)});
        w->FormActivate();
        return w;
    }

    // The fault's message and the error flag, then nothing more.
    static void expectOneError(const Probe& w, const QString& part) {
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(w.messageIsError.first());
        QVERIFY2(w.messages.first().contains(part), qPrintable(w.messages.first()));
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    void changedBetweenLoadAndSelection_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << 0 << "unable to open database file";
        QTest::newRow("replaced by a text file") << 1 << "file is not a database";
        QTest::newRow("replaced by an empty database") << 2 << "no such table";
    }

    void changedBetweenLoadAndSelection() {
        QFETCH(int, change);
        QFETCH(QString, message);
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        QCOMPARE(w->TabControl1->count(), 4);
        QVERIFY(w->messages.isEmpty());

        QVERIFY(QFile::remove(Q(path)));
        if (change == 1) MakeNotADatabase(path);
        if (change == 2) MakeDb(path, "CREATE TABLE unrelated (x INTEGER);");

        w->TabControl1->setCurrentIndex(1);
        expectOneError(*w, message);
        QCOMPARE(w->TabControl1->count(), 4);
        // The chart's zone lines read the profile from the same file: their
        // failure is told once more at most, not at every paint.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i < 3; ++i) {
            w->PB_Puls->repaint();
            QCoreApplication::processEvents();
        }
        QVERIFY2(w->messages.size() <= 2, qPrintable(w->messages.join('|')));

        // Usable again once the file is back: another tab, then a new load.
        MakeTrainingsDb(path);
        w->resetCounts();
        w->TabControl1->setCurrentIndex(2);
        QCOMPARE(w->LabeledEdit1->text(), QStringLiteral("7-7-15 18:00:00"));
        w->TabControl1->setCurrentIndex(1);
        QCOMPARE(w->LabeledEdit1->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w->LabeledEdit7->text(), QStringLiteral("90"));
        const std::string other = d.file("other.sqlite");
        MakeNoTrainingsDb(other);
        w->FormDropFiles({Q(other)});
        QCOMPARE(w->TabControl1->count(), 0);
        QCOMPARE(w->SimpleText(), "File: " + Q(other) + "   Aktivitäten: 0");
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
    }

    // Another companion database in its place is simply read: the tabs stay
    // those of the first load, the samples come from the file now there.
    void replacedByAnotherDatabase() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        const int64_t t2 = UtcMs(2015, 6, 1, 5, 0, 0);
        MakeDb(path, std::string(kCompanionSchema) + InsertSample(t2 + 60000, 150) + InsertSample(t2 + 90000, 160));

        w->TabControl1->setCurrentIndex(1);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(w->MDS2.RecordCount(), 2);
        QCOMPARE(w->MDS3.RecordCount(), 0);
        QCOMPARE(w->LabeledEdit7->text(), QStringLiteral("150"));
        QCOMPARE(w->LabeledEdit8->text(), QStringLiteral("160"));
        QCOMPARE(w->TabControl1->count(), 4);

        // Loading it again shows what it holds.
        w->onOpen = [](TFileDialogSetup&) { return false; };
        w->MN_FILE->trigger();
        QCOMPARE(w->TabControl1->count(), 0);
        QCOMPARE(w->SimpleText(), "File: " + Q(path) + "   Aktivitäten: 0");
        QVERIFY(w->messages.isEmpty());
    }

    void unreadable_data() {
        QTest::addColumn<int>("dbMode");
        QTest::addColumn<int>("walMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("denied");
        QTest::newRow("database") << 0 << 0644 << 0755 << "/pulsedb.sqlite";
        QTest::newRow("-wal") << 0644 << 0 << 0755 << "/pulsedb.sqlite-wal";
        QTest::newRow("folder without x") << 0644 << 0644 << 0644 << "/pulsedb.sqlite";
    }

    // A file the user may not read is named in the status bar as that, with no
    // box and no wait. Root reads everything, so the window loads as "nobody"
    // in a child process.
    void unreadable() {
        QFETCH(int, dbMode);
        QFETCH(int, walMode);
        QFETCH(int, folderMode);
        QFETCH(QString, denied);
        if (geteuid() != 0) QSKIP("needs root to load as another user");
        TempDir d;
        const std::string top = std::filesystem::canonical(d.path()).string();
        const std::string folder = top + "/db", path = folder + "/pulsedb.sqlite";
        QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
        MakeTrainingsDb(d.file("w.sqlite"));
        {
            // A change that lies in the -wal file only.
            SqliteConn writer(d.file("w.sqlite"));
            writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
            writer.Exec("DELETE FROM trainingevent WHERE trainingTime = 60;");
            QVERIFY(QFile::copy(Q(d.file("w.sqlite")), Q(path)));
            QVERIFY(QFile::copy(Q(d.file("w.sqlite-wal")), Q(path + "-wal")));
        }
        QVERIFY(::chmod(top.c_str(), 0755) == 0);
        QVERIFY(::chmod(path.c_str(), static_cast<mode_t>(dbMode)) == 0);
        QVERIFY(::chmod((path + "-wal").c_str(), static_cast<mode_t>(walMode)) == 0);
        QVERIFY(::chmod(folder.c_str(), static_cast<mode_t>(folderMode)) == 0);
        const ProcessResult child = RunInChild([&] {
            if (setgid(65534) != 0 || setuid(65534) != 0) return 100;
            Probe w;
            w.FormDropFiles({Q(path)});
            std::cout << w.SimpleText().toStdString() << "\n" << w.messages.size();
            return 0;
        });
        QCOMPARE(child.status, 0);
        QCOMPARE(QString::fromStdString(child.out), "Fehler: Keine Berechtigung: " + Q(folder) + denied + "\n0");
    }

    void lockedByAWriter_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("lock");
        QTest::newRow("rollback journal, exclusive with pending writes")
            << "PRAGMA journal_mode=DELETE;"
            << "PRAGMA cache_size=1; BEGIN EXCLUSIVE; UPDATE fbData SET correctedHr = 222; "
               "DELETE FROM trainingevent WHERE trainingTime = 60;";
        QTest::newRow("WAL, open write transaction") << "PRAGMA journal_mode=WAL;"
                                                     << "BEGIN IMMEDIATE; UPDATE fbData SET correctedHr = 222; "
                                                        "DELETE FROM trainingevent WHERE trainingTime = 60;";
    }

    // The committed state is shown, neither blocked nor with the pending change.
    void lockedByAWriter() {
        QFETCH(QString, journal);
        QFETCH(QString, lock);
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        SqliteConn writer(path);
        writer.Exec(journal.toStdString());
        writer.Exec(lock.toStdString());

        auto w = loaded(path);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(w->SimpleText(), "File: " + Q(path) + "   Aktivitäten: 4");
        QCOMPARE(w->LabeledEdit8->text(), QStringLiteral("140"));
        w->TabControl1->setCurrentIndex(1);
        QCOMPARE(w->LabeledEdit7->text(), QStringLiteral("90"));
        QVERIFY(w->messages.isEmpty());
        writer.Exec("ROLLBACK;");
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
