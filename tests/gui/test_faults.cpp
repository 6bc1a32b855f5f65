// The window when its database changes under it: deleted or replaced after
// the load, or locked by another program that is writing to it; a file the
// user may not read.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "GuiFixture.h"
#include "Patience.h"
#include "Process.h"
#include "app/LabeledEdit.h"
#include "cli/Cli.h"

class TestFaults : public QObject {
    Q_OBJECT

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

    // Every figure, the zone times and the tabs, in one list.
    static QStringList shown(const Probe& w) {
        QStringList out = FigureTexts(w);
        out << ZoneTexts(w);
        for (int i = 0; i < w.tabs()->count(); ++i) out << w.tabs()->tabText(i);
        return out;
    }

    static QStringList tabTexts(const Probe& w) {
        QStringList texts;
        for (int i = 0; i < w.tabs()->count(); ++i) texts << w.tabs()->tabText(i);
        return texts;
    }

    // The save dialog answered with file.
    static void saveAs(Probe& w, const QString& file) {
        w.onSave = [file](TFileDialogSetup& s) {
            s.FileName = file;
            return true;
        };
    }

private slots:
    void goneBetweenLoadAndSelection_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << 0 << "Die Datenbank ist nicht mehr da: ";
        QTest::newRow("replaced by a text file") << 1 << "Die Datei ist keine SQLite-Datenbank";
        QTest::newRow("replaced by an empty database") << 2 << "Tabelle fehlt: ";
    }

    // Nothing of the file loaded is shown as current once it is gone, and the
    // message says why; the chart asks nothing of the file any more.
    void goneBetweenLoadAndSelection() {
        QFETCH(int, change);
        QFETCH(QString, message);
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kPatienceMs));
        QCOMPARE(w->tabs()->count(), 4);
        QVERIFY(w->messages.isEmpty());

        QVERIFY(QFile::remove(Q(path)));
        if (change == 1) MakeNotADatabase(path);
        if (change == 2) MakeDb(path, "CREATE TABLE unrelated (x INTEGER);");

        w->tabs()->setCurrentIndex(1);
        expectOneError(*w, message);
        if (change == 0) {
            QCOMPARE(w->messages.first(), "Die Datenbank ist nicht mehr da: " + Q(path));
            QCOMPARE(w->SimpleText(), w->messages.first());
        } else {
            QCOMPARE(w->SimpleText(), "Fehler: " + w->messages.first());
        }
        QCOMPARE(shown(*w), QStringList(24, QString()));
        QCOMPARE(w->edit(16)->LabelText(), QStringLiteral("Differenz"));
        QCOMPARE(w->headline()->text(), QStringLiteral("Alter, Gewicht"));
        QVERIFY(w->PD_IMG.isNull() && w->PG_IMG.isNull());
        QCOMPARE(w->MDS1.RecordCount(), 0);
        QCOMPARE(w->MDS2.RecordCount(), 0);
        QCOMPARE(w->MDS3.RecordCount(), 0);
        for (QPushButton* b : {w->button("BTN_TCX"), w->button("BTN_GPX"), w->button("BTN_OSM"), w->button("Button1")})
            QVERIFY(!b->isEnabled());
        for (int i = 0; i < 3; ++i) {
            w->chart()->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(w->messages.size(), 1);

        // Usable again once the file is back and loaded.
        MakeTrainingsDb(path);
        w->resetCounts();
        w->FormDropFiles({Q(path)});
        QCOMPARE(w->tabs()->count(), 4);
        QCOMPARE(w->SimpleText(), "File: " + Q(path) + "   Aktivitäten: 4");
        QCOMPARE(w->edit(7)->text(), QStringLiteral("100"));
        QVERIFY(w->button("BTN_TCX")->isEnabled() && w->button("Button1")->isEnabled());
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
    }

    // Another companion database moved into its place: the next selection
    // shows that file as a whole, and says so; an export first does the same
    // and writes what is shown then.
    void replacedByAnotherDatabase() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite"), other = d.file("other.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kPatienceMs));
        const QImage alti = w->PG_IMG;
        const int64_t t2 = UtcMs(2015, 6, 1, 5, 0, 0), t5 = UtcMs(2015, 9, 1, 6, 0, 0);
        MakeDb(other, std::string(kCompanionSchema) + InsertConfig("gender", "1") +
                          InsertConfig("yearOfBirth", "1980") + InsertConfig("height", "165") +
                          InsertConfig("heightUnit", "cm") + InsertConfig("weight", "60") +
                          InsertConfig("weightUnit", "kg") + InsertTraining(t5, 600) + InsertTraining(t2, 1200, 222) +
                          InsertSample(t2 + 60000, 150) + InsertSample(t2 + 90000, 160));
        std::filesystem::rename(other, path);

        // The training asked for is not in it: the new file's first is shown.
        w->tabs()->setCurrentIndex(2);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(tabTexts(*w), (QStringList{"1-9-15 08:00:00", "1-6-15 07:00:00"}));
        QCOMPARE(w->tabs()->currentIndex(), 0);
        QCOMPARE(w->SimpleText(), "Die Datenbank wurde geändert und neu geladen: " + Q(path) + "   Aktivitäten: 2");
        QCOMPARE(w->headline()->text(), QStringLiteral("Weiblich (36), Größe: 165cm, Gewicht: 60kg"));
        QCOMPARE(shown(*w).mid(0, 18),
                 (QStringList{"1-9-15 08:00:00", "1-9-15 08:10:00", "00:10:00", "0.0", "0.0", "0.0 Kcal", "0", "0", "0",
                              "0.0 km/h", "0.0 km/h", "0.0 km/h", "0.0 m", "0.0 m", "0.0 m", "0.0 m", "0.0 m", "0.0 m"}));
        QCOMPARE(w->MDS2.RecordCount(), 0);
        QCOMPARE(w->MDS3.RecordCount(), 0);
        QVERIFY(w->PG_IMG.cacheKey() != alti.cacheKey());
        QVERIFY(!w->button("BTN_GPX")->isEnabled());
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->edit(1)->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w->edit(6)->text(), QStringLiteral("222.0 Kcal"));
        QCOMPARE(w->edit(7)->text(), QStringLiteral("150"));
        QCOMPARE(w->edit(8)->text(), QStringLiteral("160"));

        // Replaced once more while "1-6-15 07:00:00" is shown: the export shows
        // the file now there on that training, and writes it.
        MakeTrainingsDb(other);
        std::filesystem::rename(other, path);
        const QString saved = Q(d.file("window.tcx"));
        saveAs(*w, saved);
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(tabTexts(*w), (QStringList{"24-5-15 12:15:30", "1-6-15 07:00:00", "7-7-15 18:00:00", "2-8-15"}));
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(w->saveAsked.last().FileName, QStringLiteral("Activity 1-6-15 07_00_00"));
        QCOMPARE(w->edit(7)->text(), QStringLiteral("90"));
        QCOMPARE(w->SimpleText(), "Die Datenbank wurde geändert und neu geladen: " + Q(path) +
                                      "   Aktivitäten: 4   Gespeichert: " + saved);
        std::ostringstream out, err;
        const std::string cli = d.file("cli.tcx");
        QCOMPARE(RunCli({"export", path, "--format", "tcx", "--training", "2", "--out", cli}, out, err, kGuiDates), 0);
        QCOMPARE(Q(ReadFile(saved.toStdString())), Q(ReadFile(cli)));
    }

    // The phone app adding to the same file is an ordinary change: a new
    // training brings its tab with the training shown staying shown, new
    // samples only new figures.
    void writtenInPlace() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        w->tabs()->setCurrentIndex(2);
        ExecDb(path, InsertTraining(UtcMs(2015, 9, 1, 6, 0, 0), 600));

        w->tabs()->setCurrentIndex(1);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(tabTexts(*w),
                 (QStringList{"24-5-15 12:15:30", "1-6-15 07:00:00", "7-7-15 18:00:00", "2-8-15", "1-9-15 08:00:00"}));
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(w->edit(1)->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w->edit(8)->text(), QStringLiteral("95"));
        QCOMPARE(w->SimpleText(), "Die Datenbank wurde geändert und neu geladen: " + Q(path) + "   Aktivitäten: 5");

        // A training's figures and samples changed together: shown together,
        // never the summary of the load beside the samples of now.
        w->SetSimpleText("unchanged");
        w->tabs()->setCurrentIndex(0);
        const int64_t t2 = UtcMs(2015, 6, 1, 5, 0, 0);
        ExecDb(path, "BEGIN; UPDATE trainingevent SET caloriesBurned = 999 WHERE timestamp = " + std::to_string(t2) +
                         ";" + InsertSample(t2 + 180000, 99) + "COMMIT;");
        w->tabs()->setCurrentIndex(1);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(w->tabs()->count(), 5);
        QCOMPARE(w->edit(6)->text(), QStringLiteral("999.0 Kcal"));
        QCOMPARE(w->edit(8)->text(), QStringLiteral("99"));
        QCOMPARE(w->SimpleText(), QStringLiteral("unchanged"));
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
        QCOMPARE(w->edit(8)->text(), QStringLiteral("140"));
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->edit(7)->text(), QStringLiteral("90"));
        QVERIFY(w->messages.isEmpty());
        writer.Exec("ROLLBACK;");
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
