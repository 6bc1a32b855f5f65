// The window given something that is no database file: a FIFO, a device, a
// folder. It says so in the status bar at once and stays usable.
#include <sys/stat.h>

#include <QtTest>
#include <filesystem>

#include "GuiFixture.h"

class TestSafety : public QObject {
    Q_OBJECT

    GuiTestRun run_;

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
            const int tabs = w.TabControl1->count();
            w.FormDropFiles({Q(path)});
            QCOMPARE(w.SimpleText(), "Fehler: Keine Datei: " + Q(path));
            QCOMPARE(w.TabControl1->count(), tabs);
            QVERIFY(w.messages.isEmpty());
            // A database dropped next loads as usual.
            w.FormDropFiles({Q(d.file("pulsedb.sqlite"))});
            QCOMPARE(w.TabControl1->count(), 4);
        }
    }
};

QTEST_MAIN(TestSafety)
#include "test_safety.moc"
