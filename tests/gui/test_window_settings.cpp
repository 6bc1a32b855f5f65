// What the window keeps between runs, in a settings file of the test's own:
// its place, the last database and the five before, the training shown and
// the maximum heart rate per database; a file that is damaged or names
// files that are gone; a settings path that is no file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QDockWidget>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/LabeledEdit.h"
#include "app/OverviewView.h"
#include "app/SettingsDialog.h"
#include "app/WindowSettings.h"

class TestWindowSettings : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_, other_;
    QString ini_;
    QString beside_;  // a program path with no database beside it

    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(ini_, QSettings::IniFormat); }

    static QStringList recentEntries(const TWindowSettings& s) {
        QStringList out;
        for (QAction* a : s.RecentMenu()->actions())
            out << a->data().toString() + (a->isEnabled() ? QString() : QStringLiteral(" disabled"));
        return out;
    }

private slots:
    void initTestCase() {
        // Whatever slips past the injected file must not reach the user's own.
        QStandardPaths::setTestModeEnabled(true);
        db_ = dir_.file("training.sqlite");
        other_ = dir_.file("other.sqlite");
        MakeTrainingsDb(db_);
        MakeTrainingsDb(other_);
        beside_ = Q(dir_.file("bin/CorvelaReader"));
    }
    void init() {
        ini_ = Q(dir_.file("settings.ini"));
        QFile::remove(ini_);
    }

    void menuEntries() {
        Probe w;
        TWindowSettings s(w, settings());
        const QList<QAction*> file = w.find<QMenu>("MM_FILE")->actions();
        QCOMPARE(file.at(0), w.find<QAction>("MN_FILE"));
        QCOMPARE(file.at(1), s.RecentMenu()->menuAction());
        QCOMPARE(s.RecentMenu()->title(), QStringLiteral("Zuletzt geöffnet"));
        QVERIFY(!s.RecentMenu()->isEnabled());  // nothing opened yet
        QCOMPARE(s.SettingsAction()->text(), QStringLiteral("Einstellungen …"));
        QCOMPARE(s.SettingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QVERIFY(!s.SettingsAction()->isEnabled());  // no database to keep it for
    }

    // Run one leaves the window somewhere, on a training, after opening six
    // files; run two starts without an argument and finds it all again.
    void roundTrip() {
        TempDir d;
        QStringList opened;
        for (int i = 0; i < 6; ++i) {
            opened << Q(d.file("db" + std::to_string(i) + ".sqlite"));
            MakeTrainingsDb(opened.last().toStdString());
        }
        {
            Probe w({opened[0]}, beside_);
            TWindowSettings s(w, settings());
            w.FormActivate();
            for (int i = 1; i < 6; ++i) w.FormDropFiles({opened[i]});
            w.FormDropFiles({Q(db_)});
            w.SelectTraining(2);
            w.FormDropFiles({Q(other_)});
            w.SelectTraining(3);
            w.FormDropFiles({Q(db_)});  // its training comes back
            QCOMPARE(w.ShownIndex(), 2);
            QCOMPARE(w.edit(1)->text(), QStringLiteral("7-7-15 18:00:00"));
            w.findChild<QDockWidget*>(QStringLiteral("OverviewDock"))->toggleViewAction()->trigger();
            w.resize(1200, 700);
            w.move(30, 40);
            w.close();
        }
        QFile::remove(opened[4]);

        Probe w({}, beside_);
        TWindowSettings s(w, settings());
        QCOMPARE(w.pos(), QPoint(30, 40));
        QCOMPARE(w.size(), QSize(1200, 700));
        QVERIFY(!w.findChild<QDockWidget*>(QStringLiteral("OverviewDock"))->isHidden());
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.DBFileName, Q(db_));
        QCOMPARE(w.ShownIndex(), 2);
        QCOMPARE(w.tabs()->currentIndex(), 2);
        QCOMPARE(w.edit(1)->text(), QStringLiteral("7-7-15 18:00:00"));
        // The latest first, five of them, the one deleted since shown but not offered.
        QCOMPARE(recentEntries(s), (QStringList{Q(db_), Q(other_), opened[5], opened[4] + " disabled", opened[3]}));
        QCOMPARE(s.RecentMenu()->actions().at(3)->text(), "&4 " + opened[4] + " (nicht gefunden)");

        s.RecentMenu()->actions().at(1)->trigger();
        QCOMPARE(w.DBFileName, Q(other_));
        QCOMPARE(w.ShownIndex(), 3);
        QCOMPARE(recentEntries(s).first(), Q(other_));
    }

    // With nothing saved the window opens as tall as most of the screen
    // (1600x1000), the training list whole beside the figures: its last
    // columns in view, no scroll bar across it.
    void opensForTheScreen() {
        Probe w({Q(db_)}, beside_);
        TWindowSettings s(w, settings());
        QCOMPARE(w.height(), 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
        auto* table = w.findChild<QTableView*>(QStringLiteral("TrainingTable"));
        QVERIFY(table && table->isVisible());
        const QHeaderView* header = table->horizontalHeader();
        const int last = header->count() - 1;
        QCOMPARE(table->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Titel"));
        QTRY_VERIFY_WITH_TIMEOUT(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                                     table->viewport()->width(),
                                 kPatienceMs);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        QVERIFY(w.centralWidget()->width() >= 700);
        QVERIFY(w.chart()->height() >= 300);
    }

    // With nothing remembered for a database, the first start shows its
    // newest training, wherever it stands in the file; a training remembered
    // comes back, and one gone since gives way to the newest again.
    void newestWhenNothingRemembered() {
        TempDir d;
        const std::string path = d.file("unordered.sqlite");
        std::string sql = kCompanionSchema;
        sql += InsertTraining(UtcMs(2015, 3, 16, 5, 30), 3600, 600, 0, 0, 10000);
        sql += InsertTraining(UtcMs(2016, 3, 5, 8, 0), 1800, 300, 0, 0, 5000);
        sql += InsertTraining(UtcMs(2014, 12, 31, 16, 0), 600, 100, 0, 0, 2000);
        MakeDb(path, sql);
        const struct {
            const char* remembered;  // the start kept for the database, "" for none
            int shown;
            const char* start;
        } cases[] = {
            {"", 1, "5-3-16 10:00:00"},
            {"1420041600", 2, "31-12-14 18:00:00"},
            {"1420041601", 1, "5-3-16 10:00:00"},
        };
        for (const auto& c : cases) {
            QFile::remove(ini_);
            if (*c.remembered) {
                const QString db = QFileInfo(Q(path)).absoluteFilePath();
                const QByteArray id = QCryptographicHash::hash(db.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
                QSettings ini(ini_, QSettings::IniFormat);
                ini.setValue("databases/" + QString::fromLatin1(id) + "/trainingStart", QString::fromLatin1(c.remembered));
            }
            Probe w({Q(path)}, beside_);
            TWindowSettings s(w, settings());
            w.FormActivate();
            QVERIFY2(w.ShownIndex() == c.shown, c.remembered);
            QCOMPARE(w.tabs()->currentIndex(), c.shown);
            QCOMPARE(w.edit(1)->text(), QString::fromLatin1(c.start));
        }
    }

    // An argument and a file beside the program still come before the last database.
    void lastDatabaseComesAfterTheUsualPlaces() {
        {
            QSettings ini(ini_, QSettings::IniFormat);
            ini.setValue("lastDatabase", Q(other_));
        }
        Probe withArgument({Q(db_)}, beside_);
        TWindowSettings s1(withArgument, settings());
        withArgument.FormActivate();
        QCOMPARE(withArgument.DBFileName, Q(db_));

        TempDir d;
        MakeTrainingsDb(d.file("pulsedb.sqlite"));
        Probe withFileBeside({}, Q(d.file("CorvelaReader")));
        TWindowSettings s2(withFileBeside, settings());
        withFileBeside.FormActivate();
        QCOMPARE(withFileBeside.DBFileName, Q(d.file("pulsedb.sqlite")));
    }

    // A settings file that names a database deleted since: the open dialog, as without one.
    void lastDatabaseGone() {
        const QString gone = Q(dir_.file("gone.sqlite"));
        {
            QSettings ini(ini_, QSettings::IniFormat);
            ini.setValue("lastDatabase", gone);
            ini.setValue("recentFiles", QStringList{gone, Q(db_)});
        }
        Probe w({}, beside_);
        TWindowSettings s(w, settings());
        w.FormActivate();
        QCOMPARE(w.openAsked.size(), 1);
        QCOMPARE(w.SimpleText(), QStringLiteral("File: "));
        QCOMPARE(recentEntries(s), (QStringList{gone + " disabled", Q(db_)}));
        QVERIFY(s.RecentMenu()->isEnabled());
    }

    // Garbage in every value and lines that are no settings at all.
    void damagedSettingsFile() {
        {
            QFile f(ini_);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                "[window\ngeometry=@Rect(banana)\n\x01\x02\xff\xfe=\nmaximized=vielleicht\ndocks=@ByteArray(xyz)\n"
                "overviewBy=decade\n[databases]\n%%%=\nrecentFiles=@Variant(\\0\\0\\0\\x7f)\nlastDatabase=\n");
        }
        Probe w({}, beside_);
        const QRect before = w.geometry();
        TWindowSettings s(w, settings());
        // Counted as nothing saved: the window as built, as tall as most of the screen.
        QCOMPARE(w.geometry(), QRect(before.topLeft(), QSize(before.width(), 800)));
        QVERIFY(!w.isMaximized());
        QVERIFY(w.findChild<QDockWidget*>(QStringLiteral("OverviewDock"))->isHidden());
        QCOMPARE(recentEntries(s), QStringList());
        w.FormActivate();
        QCOMPARE(w.openAsked.size(), 1);

        // The window works on and keeps what it opens.
        w.FormDropFiles({Q(db_)});
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
        QCOMPARE(recentEntries(s).first(), Q(db_));
    }

    // Where a saved place opens: on a screen it lies on, else centred on the primary one.
    void placeSavedGeometry_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
        QTest::newRow("on the first screen") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("on the second screen") << QRect(2000, 100, 800, 600) << QRect(2000, 100, 800, 600);
        QTest::newRow("partly off a screen") << QRect(1800, 500, 800, 600) << QRect(1800, 500, 800, 600);
        QTest::newRow("a screen that is gone") << QRect(3300, 100, 800, 600) << QRect(560, 240, 800, 600);
        QTest::newRow("a sliver on the screen") << QRect(-790, 100, 800, 600) << QRect(560, 240, 800, 600);
        QTest::newRow("larger than the primary") << QRect(5000, 0, 2500, 1400) << QRect(0, 0, 1920, 1080);
        QTest::newRow("none saved") << QRect() << QRect();
    }
    void placeSavedGeometry() {
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        QCOMPARE(
            PlaceSavedGeometry(saved, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}, QRect(0, 0, 1920, 1080)),
            placed);
    }

    // A place saved on a screen that is gone opens centred on this one.
    void savedOnAScreenThatIsGone() {
        {
            QSettings ini(ini_, QSettings::IniFormat);
            ini.setValue("window/geometry", QRect(4000, 3000, 1200, 700));
        }
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
        Probe w;
        TWindowSettings s(w, settings());
        QCOMPARE(w.geometry(), QRect(200, 150, 1200, 700));
    }

    // Cancel in "Öffnen ..." changes nothing: no load, the training stays.
    void cancelledOpenKeepsEverything() {
        Probe w({Q(db_)});
        TWindowSettings s(w, settings());
        w.FormActivate();
        w.SelectTraining(1);
        w.onOpen = [](TFileDialogSetup&) { return false; };
        QSignalSpy loads(&w, &TfmForm::databaseLoaded);
        const QStringList figures = FigureTexts(w);
        const QStringList recent = recentEntries(s);
        w.find<QAction>("MN_FILE")->trigger();
        QCOMPARE(w.openAsked.size(), 1);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(w.ShownIndex(), 1);
        QCOMPARE(w.tabs()->currentIndex(), 1);
        QCOMPARE(FigureTexts(w), figures);
        QCOMPARE(recentEntries(s), recent);
    }

    // An own maximum heart rate moves the zone bounds of the window, for this
    // database only, and is kept for the next run.
    void ownMaximumHeartRate() {
        Probe w({Q(db_)}, beside_);
        auto s = std::make_unique<TWindowSettings>(w, settings());
        w.FormActivate();
        w.SelectTraining(0);  // the first training, which has heart rates; kept for this database
        auto zoneTimes = [&w] {
            QStringList out;
            for (int z = 0; z < 6; ++z) out << w.zoneTime(z)->text();
            return out;
        };
        // The profile's 178: zones from 89, 106, 124, 142 and 160.
        const QStringList profile = {"00:00:00", "00:00:10", "00:00:10", "00:00:11", "00:00:00", "00:00:00"};
        QCOMPARE(zoneTimes(), profile);
        QCOMPARE(w.zoneRange(2)->text(), QStringLiteral("Z2 106–123"));

        QStringList errors;
        QString profileText;
        s->ExecuteDialog = [&](TSettingsDialog& d) {
            d.ShowError = [&](const QString& m) { errors << m; };
            profileText = d.FromProfile->text();
            d.OwnValue->setChecked(true);
            for (int refused : {99, 251}) {
                d.HRMaxBox->setValue(refused);
                d.accept();
                if (d.result() == QDialog::Accepted) return false;
            }
            d.HRMaxBox->setValue(200);
            d.accept();
            return d.result() == QDialog::Accepted;
        };
        s->SettingsAction()->trigger();
        QCOMPARE(profileText, QStringLiteral("aus dem Profil berechnet (178)"));
        QCOMPARE(errors,
                 (QStringList{"Die maximale Herzfrequenz muss zwischen 100 und 250 /min liegen, nicht bei 99 /min.",
                              "Die maximale Herzfrequenz muss zwischen 100 und 250 /min liegen, nicht bei 251 /min."}));
        // 200: zones from 100, 120, 140, 160 and 180; 131 falls to zone 2.
        const QStringList own = {"00:00:00", "00:00:10", "00:00:11", "00:00:10", "00:00:00", "00:00:00"};
        QCOMPARE(zoneTimes(), own);
        QCOMPARE(w.zoneRange(2)->text(), QStringLiteral("Z2 120–139"));
        QCOMPARE(w.HRMaxOverride(), 200);

        w.FormDropFiles({Q(other_)});
        w.SelectTraining(0);
        QCOMPARE(zoneTimes(), profile);
        w.FormDropFiles({Q(db_)});
        QCOMPARE(zoneTimes(), own);
        s.reset();

        Probe again({Q(db_)}, beside_);
        TWindowSettings s2(again, settings());
        again.FormActivate();
        for (int z = 0; z < 6; ++z) QCOMPARE(again.zoneTime(z)->text(), own[z]);

        // Back to the profile's figure.
        int shownValue = 0;
        s2.ExecuteDialog = [&shownValue](TSettingsDialog& d) {
            shownValue = d.HRMaxBox->value();
            d.FromProfile->setChecked(true);
            d.accept();
            return d.result() == QDialog::Accepted;
        };
        s2.SettingsAction()->trigger();
        QCOMPARE(shownValue, 200);
        QCOMPARE(again.HRMaxOverride(), 0);
        for (int z = 0; z < 6; ++z) QCOMPARE(again.zoneTime(z)->text(), profile[z]);
        QCOMPARE(s2.HRMaxFor(Q(db_)), 0);
    }

    // Rows by date judge each training by the row in force on its day, from
    // that day on, and are kept per database; a row amiss is refused with its reason.
    void heartRateRowsByDate() {
        auto zoneTimes = [](Probe& w) {
            QStringList out;
            for (int z = 0; z < 6; ++z) out << w.zoneTime(z)->text();
            return out;
        };
        // The profile's 178, and 200 (131 falls to zone 2), as above.
        const QStringList profile = {"00:00:00", "00:00:10", "00:00:10", "00:00:11", "00:00:00", "00:00:00"};
        const QStringList own = {"00:00:00", "00:00:10", "00:00:11", "00:00:10", "00:00:00", "00:00:00"};
        auto setRows = [](TSettingsDialog& d, const QList<QStringList>& rows) {
            d.RowsTable->setRowCount(0);
            for (const QStringList& r : rows) {
                d.AddRowButton->click();
                for (int c = 0; c < 3; ++c) d.RowsTable->item(d.RowsTable->rowCount() - 1, c)->setText(r[c]);
            }
        };
        Probe w({Q(db_)}, beside_);
        auto s = std::make_unique<TWindowSettings>(w, settings());
        w.FormActivate();
        w.SelectTraining(0);  // the first training, which has heart rates; the newest is shown first
        QCOMPARE(zoneTimes(w), profile);
        // Its load: 10 s each at 100, 120 and 140, 1 s at 131, rest 60 and max 178.
        QCOMPARE(w.edit(19)->text(), QStringLiteral("0.5"));

        QStringList errors;
        s->ExecuteDialog = [&](TSettingsDialog& d) {
            d.ShowError = [&](const QString& m) { errors << m; };
            const QList<QList<QStringList>> refused = {
                {{"2015-02-30", "200", "60"}},
                {{"2015-05-24", "251", "60"}},
                {{"2015-05-24", "200", "29"}},
                {{"2015-05-24", "110", "115"}},
                {{"2015-05-24", "200", "60"}, {"2015-05-24", "190", "50"}},
            };
            for (const QList<QStringList>& rows : refused) {
                setRows(d, rows);
                d.accept();
                if (d.result() == QDialog::Accepted) return false;
            }
            // The training of 24 May 2015 on the first day of its row.
            setRows(d, {{"2015-06-01", "180", "50"}, {"2015-05-24", "200", "60"}});
            d.accept();
            return d.result() == QDialog::Accepted;
        };
        s->SettingsAction()->trigger();
        QCOMPARE(errors, (QStringList{"Zeile 1: „2015-02-30“ ist kein Datum JJJJ-MM-TT.",
                                      "Zeile 1: Das Maximum muss zwischen 100 und 250 /min liegen.",
                                      "Zeile 1: Der Ruhepuls muss zwischen 30 und 120 /min liegen.",
                                      "Zeile 1: Der Ruhepuls muss unter dem Maximum liegen.",
                                      "Zeile 2: Für den 2015-05-24 gibt es schon eine Zeile."}));
        QCOMPARE(zoneTimes(w), own);
        QCOMPARE(w.edit(19)->LabelText(), QStringLiteral("Belastung"));
        QCOMPARE(w.edit(19)->text(), QStringLiteral("0.4"));  // the same beside max 200
        QCOMPARE(w.CurrentSession().LimitsOf(0).max, 200);
        QCOMPARE(w.CurrentSession().LimitsOf(1).max, 180);
        QCOMPARE(w.CurrentSession().LimitsOf(1).rest, 50);
        s.reset();

        Probe again({Q(db_)}, beside_);
        TWindowSettings s2(again, settings());
        again.FormActivate();
        QCOMPARE(zoneTimes(again), own);
        const std::vector<THeartRateRow> kept = s2.HeartRateRowsFor(Q(db_));
        QCOMPARE(kept.size(), size_t{2});
        QCOMPARE(QString::fromStdString(DayText(kept[0].from)), QStringLiteral("2015-05-24"));
        QCOMPARE(kept[1].rest, 50);

        // From the day after the training: the profile's again.
        QStringList shown;
        s2.ExecuteDialog = [&](TSettingsDialog& d) {
            for (int row = 0; row < d.RowsTable->rowCount(); ++row) shown << d.RowsTable->item(row, 0)->text();
            setRows(d, {{"2015-05-25", "200", "60"}});
            d.accept();
            return d.result() == QDialog::Accepted;
        };
        s2.SettingsAction()->trigger();
        QCOMPARE(shown, (QStringList{"2015-05-24", "2015-06-01"}));
        QCOMPARE(zoneTimes(again), profile);
        QCOMPARE(again.edit(19)->text(), QStringLiteral("0.5"));
    }

    // A cancelled dialog, or an own figure out of range in the file, keeps the profile's.
    void cancelledDialogAndDamagedFigure() {
        Probe w({Q(db_)}, beside_);
        TWindowSettings s(w, settings());
        w.FormActivate();
        s.ExecuteDialog = [](TSettingsDialog& d) {
            d.OwnValue->setChecked(true);
            d.HRMaxBox->setValue(150);
            return false;
        };
        s.SettingsAction()->trigger();
        QCOMPARE(w.HRMaxOverride(), 0);
        QCOMPARE(s.HRMaxFor(Q(db_)), 0);

        s.ExecuteDialog = [](TSettingsDialog& d) {
            d.OwnValue->setChecked(true);
            d.HRMaxBox->setValue(150);
            d.accept();
            return true;
        };
        s.SettingsAction()->trigger();
        QCOMPARE(s.HRMaxFor(Q(db_)), 150);
        QSettings ini(ini_, QSettings::IniFormat);
        for (const QString& key : ini.allKeys())
            if (key.endsWith("/hrMax")) ini.setValue(key, 9000);
        ini.sync();
        QCOMPARE(s.HRMaxFor(Q(db_)), 0);
    }

    // A settings path that is no regular file is never opened: not read (a
    // FIFO would hold the window until a writer came), not written (a user's
    // FIFO or device never becomes a file). The window starts with the
    // defaults and says so once. Should the window wait on the FIFO all the
    // same, a watchdog opens it for writing after a generous deadline, which
    // ends the wait, and the test fails.
    void settingsPathThatIsNoFile() {
        TempDir d;
        const std::string fifo = d.file("fifo.conf"), folder = d.file("folder.conf");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directory(folder);
        std::filesystem::create_symlink(fifo, d.file("link.conf"));
        std::filesystem::create_symlink("/dev/null", d.file("device.conf"));
        std::filesystem::create_symlink(d.file("nowhere/settings.conf"), d.file("dangling.conf"));
        const auto kinds = [&] {
            QStringList out;
            struct stat st {};
            out << QString::number(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
            out << QString::number(std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder));
            for (const char* link : {"link.conf", "device.conf", "dangling.conf"})
                out << Q(std::filesystem::read_symlink(d.file(link)).string());
            out << QString::number(std::filesystem::exists(d.file("nowhere")));
            return out;
        };
        const QStringList before = kinds();
        for (const char* name : {"fifo.conf", "link.conf", "folder.conf", "device.conf", "dangling.conf"}) {
            const QString path = Q(d.file(name));
            std::mutex m;
            std::condition_variable cv;
            bool started = false, watchdogFired = false;
            std::thread watchdog([&] {
                std::unique_lock<std::mutex> lock(m);
                if (cv.wait_for(lock, std::chrono::seconds(120), [&] { return started; })) return;
                watchdogFired = true;
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            });
            {
                Probe w({}, beside_);
                TWindowSettings s(w, path);
                {
                    const std::lock_guard<std::mutex> lock(m);
                    started = true;
                    cv.notify_all();
                }
                watchdog.join();
                QVERIFY2(!watchdogFired, name);
                QStringList notices;
                s.Notify = [&](const QString& text) { notices << text; };
                QCOMPARE(s.RecentFiles(), QStringList());
                w.show();
                w.FormActivate();
                QTRY_COMPARE(notices.size(), 1);
                QCOMPARE(notices.first(), "Die Einstellungen in " + path +
                                              " sind keine Datei; das Programm startet mit den "
                                              "Grundeinstellungen und speichert keine.");
                // The run keeps its settings for itself.
                w.FormDropFiles({Q(db_)});
                QCOMPARE(s.RecentFiles(), QStringList{Q(db_)});
                s.SaveWindow();
                QCoreApplication::processEvents();
                QCOMPARE(notices.size(), 1);
            }
            QCOMPARE(kinds(), before);
        }

        // A path with nothing there yet is the settings file, written and read again.
        const QString fresh = Q(d.file("fresh.conf"));
        {
            Probe w({}, beside_);
            TWindowSettings s(w, fresh);
            QStringList notices;
            s.Notify = [&](const QString& text) { notices << text; };
            w.FormActivate();
            w.FormDropFiles({Q(db_)});
            QCoreApplication::processEvents();
            QCOMPARE(notices, QStringList());
        }
        Probe w({}, beside_);
        TWindowSettings s(w, fresh);
        QCOMPARE(s.RecentFiles(), QStringList{Q(db_)});
    }
};

QTEST_MAIN(TestWindowSettings)
#include "test_window_settings.moc"
