// The window given something that is no database file: a FIFO, a device, a
// folder; it says so in the status bar at once and stays usable. And another
// program that commits to the file while the window reads it.
#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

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
                if (m.startsWith(changeText) && !m.contains("unable to open"))
                    ++changed;
                else
                    wrong << step + ": " + m;
            }
            w.resetCounts();
            if (w.SimpleText().startsWith("Fehler: " + changeText) && !w.SimpleText().contains("unable to open")) {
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
};

QTEST_MAIN(TestSafety)
#include "test_safety.moc"
