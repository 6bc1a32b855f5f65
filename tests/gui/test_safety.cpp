// The window given something that is no database file: a FIFO, a device, a
// folder; it says so in the status bar at once and stays usable. And another
// program that commits to the file while the window reads it.
#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "GuiFixture.h"
#include "Patience.h"
#include "Writer.h"
#include "data/Snapshot.h"

class TestSafety : public QObject {
    Q_OBJECT

    // What the window shows: headline, tabs, every figure and the zone times.
    static QStringList shown(const Probe& w) {
        QStringList out{w.headline()->text()};
        for (int i = 0; i < w.tabs()->count(); ++i) out << w.tabs()->tabText(i);
        out << FigureTexts(w);
        out << ZoneTexts(w);
        return out;
    }

private slots:
    void noRegularFileIsOpened() {
        TempDir d;
        QCOMPARE(::mkfifo(d.file("fifo.sqlite").c_str(), 0600), 0);
        std::filesystem::create_directory(d.file("folder.sqlite"));
        std::filesystem::create_symlink(d.file("fifo.sqlite"), d.file("link.sqlite"));
        MakeTrainingsDb(d.file("pulsedb.sqlite"));
        for (const std::string& path :
             {d.file("fifo.sqlite"), d.file("link.sqlite"), d.file("folder.sqlite"), std::string("/dev/null")}) {
            Probe w;
            w.FormActivate();
            const int tabs = w.tabs()->count();
            w.FormDropFiles({Q(path)});
            QCOMPARE(w.SimpleText(), "Fehler: Keine Datei: " + Q(path));
            QCOMPARE(w.tabs()->count(), tabs);
            QVERIFY(w.messages.isEmpty());
            // A database dropped next loads as usual.
            w.FormDropFiles({Q(d.file("pulsedb.sqlite"))});
            QCOMPARE(w.tabs()->count(), 4);
        }
    }

    void writerCommitsMeanwhile_data() {
        QTest::addColumn<int>("mode");
        for (int m = 0; m < 3; ++m) QTest::newRow(kWriterModes[m].name) << m;
    }

    // Another program commits in a loop, adding and removing rows outside every
    // training, while the window opens the file, goes through its tabs and
    // exports: each time it shows the one committed state it showed before the
    // writer started, or says that the database changed while it was read.
    void writerCommitsMeanwhile() {
        QFETCH(int, mode);
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeWriterDb(path, UtcMs(2015, 5, 24, 8, 0, 0), kWriterModes[mode]);

        Probe w({Q(path)});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        w.FormActivate();
        const QString status = w.SimpleText();
        QCOMPARE(status, "File: " + Q(path) + "   Aktivitäten: 3");
        QList<QStringList> before;
        for (int i = 0; i < 3; ++i) {
            w.tabs()->setCurrentIndex(i);
            before << shown(w);
        }
        const QString baseline = Q(d.file("baseline.tcx")), exported = Q(d.file("export.tcx"));
        w.onSave = [&](TFileDialogSetup& s) {
            s.FileName = QFile::exists(baseline) ? exported : baseline;
            return true;
        };
        QTest::mouseClick(w.button("BTN_TCX"), Qt::LeftButton);  // the third training, as the tabs end on it below
        QVERIFY(w.messages.isEmpty());

        const snapshot::SourceState unwritten = snapshot::StateOf(path);
        BackgroundWriter writer(path, kWriterModes[mode]);
        int changed = 0;
        QStringList wrong;
        const QString changeText = QStringLiteral("Die Datenbank hat sich beim Lesen geändert");
        auto check = [&](const QString& step) {
            // The chart is painted too, from what the window holds.
            w.chart()->repaint();
            QCoreApplication::processEvents();
            for (const QString& m : w.messages) {
                if (m.startsWith(changeText) && !m.contains("kann nicht geöffnet werden"))
                    ++changed;
                else
                    wrong << step + ": " + m;
            }
            w.resetCounts();
            if (w.SimpleText().startsWith("Fehler: " + changeText) &&
                !w.SimpleText().contains("kann nicht geöffnet werden")) {
                ++changed;  // a load that failed so: its tabs may stand without figures until the next load
                return;
            }
            // A saved export says so; one refused under the writer leaves the status.
            const bool saved = step == QLatin1String("export") && w.SimpleText() == "Gespeichert: " + exported;
            if (w.SimpleText() != status && !saved) wrong << step + ": " + w.SimpleText();
            const int tab = w.tabs()->currentIndex();
            if (tab < 0 || shown(w) != before.value(tab)) wrong << step + ": " + shown(w).join('|');
        };
        for (int round = 0; round < 6 && wrong.size() < 3; ++round) {
            w.FormDropFiles({Q(path)});
            check(QStringLiteral("load"));
            for (const int tab : {1, 0, 2}) {
                if (w.SimpleText() != status) break;
                w.tabs()->setCurrentIndex(tab);
                check(QStringLiteral("tab %1").arg(tab));
            }
            if (w.SimpleText() != status) continue;
            QFile::remove(exported);
            QTest::mouseClick(w.button("BTN_TCX"), Qt::LeftButton);
            check(QStringLiteral("export"));
            if (QFile::exists(exported) && w.tabs()->currentIndex() == 2)
                if (ReadFile(exported.toStdString()) != ReadFile(baseline.toStdString())) wrong << "export differs";
        }
        QVERIFY2(writer.Stop(), "the writer stopped by itself");
        QVERIFY(!(snapshot::StateOf(path) == unwritten));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        qInfo("%s: %d of the window's reads said that the database changed", kWriterModes[mode].name, changed);
    }

    // A copy of a database with a -wal, held at its first step by the test:
    // the window's events go on (a timer fires, the progress shows), and a
    // cancel leaves the window as before the load, with no copy in TMPDIR and
    // the user's files as they were.
    void aCopyInProgressKeepsTheWindowRunningAndCanBeCancelled() {
        TempDir d;
        const std::string plain = d.file("plain.sqlite"), wal = d.file("wal.sqlite");
        MakeTrainingsDb(plain);
        MakeTrainingsDb(wal);
        SqliteConn writer(wal);
        writer.Exec(
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
            "INSERT INTO config VALUES ('probe', '1'); DELETE FROM config WHERE confName = 'probe';");
        QVERIFY(std::filesystem::file_size(wal + "-wal") > 0);
        const std::string tmp = d.file("tmp");
        std::filesystem::create_directory(tmp);
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(tmp));
        const auto restoreTmp = qScopeGuard([&] {
            if (oldTmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTmp);
        });
        const std::string walDigest = FileDigest(wal), sideDigest = FileDigest(wal + "-wal");

        for (const bool shownBefore : {false, true}) {
            Probe w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
            if (shownBefore) {
                w.FormDropFiles({Q(plain)});
                w.tabs()->setCurrentIndex(2);
            }
            const QStringList before = shown(w);
            const QString statusBefore = w.SimpleText();

            int ticks = 0;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
            ticker.start(5);
            bool checked = false;
            std::mutex m;
            std::condition_variable cv;
            bool letGo = false;
            // Runs from the window's events while the copy waits.
            const auto whileCopying = [&] {
                const auto release = qScopeGuard([&] {
                    const std::lock_guard<std::mutex> lock(m);
                    letGo = true;
                    cv.notify_all();
                });
                const int at = ticks;
                QTRY_VERIFY_WITH_TIMEOUT(ticks >= at + 3, 60000);
                QProgressDialog* progress = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT(
                    (progress = w.findChild<QProgressDialog*>("CopyProgress")) && progress->isVisible(), 60000);
                QCOMPARE(progress->labelText(), QStringLiteral("Kopie der Datenbank …"));
                // The window says that it loads, and shows that it works.
                QCOMPARE(w.SimpleText(), "Lädt " + Q(wal) + " …");
                QVERIFY(w.find<QProgressBar>("LoadBusy")->isVisible());
                // A click on the window itself is held back meanwhile.
                const int tab = w.tabs()->currentIndex();
                QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, QPoint(5, 5));
                QCOMPARE(w.tabs()->currentIndex(), tab);
                QPushButton* cancel = progress->findChild<QPushButton*>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
                checked = true;
            };
            // The reading thread waits at the copy's first step until the test lets it go.
            bool held = false;
            w.OnCopyStep = [&] {
                std::unique_lock<std::mutex> lock(m);
                if (held) return;
                held = true;
                QMetaObject::invokeMethod(&w, whileCopying, Qt::QueuedConnection);
                cv.wait(lock, [&] { return letGo; });
            };
            w.FormDropFiles({Q(wal)});
            QVERIFY(checked);
            QCOMPARE(shown(w), before);
            QCOMPARE(w.SimpleText(), statusBefore);
            QVERIFY(!w.find<QProgressBar>("LoadBusy")->isVisible());
            QCOMPARE(w.DBFileName, shownBefore ? Q(plain) : Q(wal));
            QCOMPARE(w.CurrentSession().IsOpen(), shownBefore);
            QCOMPARE(w.ShownIndex(), shownBefore ? 2 : -1);
            QVERIFY(w.messages.isEmpty());
            QCOMPARE(ListDir(tmp), std::vector<std::string>{});
            QCOMPARE(FileDigest(wal), walDigest);
            QCOMPARE(FileDigest(wal + "-wal"), sideDigest);

            // Not held, the same load goes through.
            w.OnCopyStep = nullptr;
            w.FormDropFiles({Q(wal)});
            QCOMPARE(w.tabs()->count(), 4);
            QCOMPARE(w.SimpleText(), "File: " + Q(wal) + "   Aktivitäten: 4");
        }
    }
};

QTEST_MAIN(TestSafety)
#include "test_safety.moc"
