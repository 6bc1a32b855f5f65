// Choosing a training: the figures, the check boxes, "Profil" and failures.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <sstream>

#include "GuiFixture.h"
#include "app/LabeledEdit.h"
#include "app/ProfileDialog.h"
#include "cli/Cli.h"
#include "base/Conversions.h"
#include "data/Database.h"
#include "data/SampleZoneTimes.h"
#include "view/TrainingView.h"
#include "zones/ZoneTimes.h"

class TestSelection : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_;

    static QStringList zoneTexts(const Probe& w) { return ZoneTexts(w); }

    // What the command-line tool shows for the training, in the window's edit order.
    QStringList expectedFigures(int index) { return expectedFigures(db_, index); }
    static QStringList expectedFigures(const std::string& path, int index) {
        Session db(kGuiDates);
        db.Open(path);
        SelectedTraining sel;
        db.Select(index, sel);
        const TTrainingView view = ViewOf(db, sel);
        const TSummaryTexts& s = view.summary;
        const TPulsTexts& p = view.puls;
        const TTrackView& v = view.track;
        QStringList out;
        for (const std::string& t :
             {s.start, s.end, s.duration, s.intensity, s.effect, s.calories, p.min, p.max, p.avg, v.speedMin,
              v.speedMax, v.speedAvg, s.distance, v.altMin, v.altMax, v.altDiff, v.ascent, v.descent})
            out << Q(t);
        const TZoneTimes zones = ZoneTimes(sel.samples, *sel.puls, TZoneOf(sel.hrMax));
        for (int z = 0; z < 6; ++z) out << Q(DurationText(zones.Seconds(z)));
        return out;
    }

    std::unique_ptr<Probe> loaded(const std::string& path) {
        auto w = std::make_unique<Probe>(QStringList{Q(path)});
        w->FormActivate();
        return w;
    }

private slots:
    void initTestCase() {
        db_ = dir_.file("training.sqlite");
        MakeTrainingsDb(db_);
    }

    void firstTrainingFigures() {
        auto w = loaded(db_);
        QCOMPARE(FigureTexts(*w), (QStringList{"24-5-15 12:15:30", "24-5-15 12:45:30", "00:30:00", "70.4", "2.7",
                                               "452.3 Kcal", "100", "140", "122", "10.8 km/h", "18.0 km/h", "10.8 km/h",
                                               "5234.5 m", "100.0 m", "120.0 m", "20.0 m", "20.0 m", "10.0 m"}));
        // HRMax 179; heart rates 100, 120, 140, 131 a minute apart: 10 s each, the last 1 s.
        QCOMPARE(zoneTexts(*w), (QStringList{"00:00:00", "00:00:10", "00:00:10", "00:00:11", "00:00:00", "00:00:00"}));
        QCOMPARE(w->MDS2.RecordCount(), 4);
        QCOMPARE(w->MDS3.RecordCount(), 4);
        QCOMPARE(w->TrackSummary.Altitude.Max, 120.0);
    }

    void figuresAfterTabChange() {
        auto w = loaded(db_);
        // Back and forth, ending on the first: each selection loads again.
        for (int i : {1, 2, 3, 0, 2}) {
            w->tabs()->setCurrentIndex(i);
            QCOMPARE(w->MDS1.RecNo(), i);
            QCOMPARE(FigureTexts(*w) + zoneTexts(*w), expectedFigures(i));
            QCOMPARE(w->edit(16)->LabelText(), QStringLiteral("Differenz"));
        }
        QVERIFY(w->messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void controlsFollowTheTrack_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("gpx");
        QTest::addColumn<bool>("gpsTicked");
        QTest::newRow("moving track") << 0 << true << true;
        QTest::newRow("training in one place") << 1 << true << false;
        QTest::newRow("no GPS point") << 2 << false << false;
    }

    void controlsFollowTheTrack() {
        QFETCH(int, tab);
        QFETCH(bool, gpx);
        QFETCH(bool, gpsTicked);
        auto w = loaded(db_);
        // Start from the opposite boxes, so the selection has to set them.
        w->tabs()->setCurrentIndex(tab == 0 ? 2 : 0);
        w->tabs()->setCurrentIndex(tab);
        QCOMPARE(w->button("BTN_GPX")->isEnabled(), gpx);
        QCOMPARE(w->button("BTN_OSM")->isEnabled(), gpx);
        QCOMPARE(w->box("CB_GPS")->isEnabled(), gpx);
        QCOMPARE(w->box("CB_GPS")->isChecked(), gpsTicked);
        QCOMPARE(w->box("CB_Profil")->isChecked(), gpsTicked);
        QVERIFY(w->button("BTN_TCX")->isEnabled());
    }

    void checkBoxHandlersRunOncePerChange() {
        auto w = loaded(db_);  // first training: both ticked
        w->resetCounts();

        // Moving to the one-place training unticks both: each handler once, under
        // the busy cursor of the load.
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->gpsClicks, 1);
        QCOMPARE(w->profilClicks, 1);
        QCOMPARE(w->gpsClickCursors, QList<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(!QApplication::overrideCursor());

        // The same states again: no handler runs.
        w->resetCounts();
        w->tabs()->setCurrentIndex(2);
        QCOMPARE(w->gpsClicks, 0);
        QCOMPARE(w->profilClicks, 0);

        // Back to the moving track: ticking "mit GPS Daten" ticks "Anzeige Überlagern" through its handler.
        w->tabs()->setCurrentIndex(0);
        QCOMPARE(w->gpsClicks, 1);
        QCOMPARE(w->profilClicks, 1);
        QVERIFY(w->box("CB_Profil")->isChecked());
    }

    void userTicksTheBoxes() {
        auto w = loaded(db_);
        w->tabs()->setCurrentIndex(1);  // both unticked, both enabled
        w->resetCounts();

        QTest::mouseClick(w->box("CB_Profil"), Qt::LeftButton);  // overlay alone
        QVERIFY(w->box("CB_Profil")->isChecked());
        QVERIFY(!w->box("CB_GPS")->isChecked());
        QCOMPARE(w->profilClicks, 1);
        QCOMPARE(w->gpsClicks, 0);

        QTest::mouseClick(w->box("CB_Profil"), Qt::LeftButton);
        w->resetCounts();
        QTest::mouseClick(w->box("CB_GPS"), Qt::LeftButton);  // ticking GPS ticks the overlay
        QVERIFY(w->box("CB_GPS")->isChecked() && w->box("CB_Profil")->isChecked());
        QCOMPARE(w->gpsClicks, 1);
        QCOMPARE(w->gpsClickCursors, QList<Qt::CursorShape>{Qt::ArrowCursor});  // no load
        QCOMPARE(w->profilClicks, 1);

        w->resetCounts();
        QTest::mouseClick(w->box("CB_GPS"), Qt::LeftButton);  // unticking leaves the overlay
        QVERIFY(!w->box("CB_GPS")->isChecked());
        QVERIFY(w->box("CB_Profil")->isChecked());
        QCOMPARE(w->gpsClicks, 1);
        QCOMPARE(w->profilClicks, 0);
    }

    void everyTabFindsItsTraining() {
        // Starts spread over decades with odd seconds, so that many texts read back
        // to a date-time a few bits away from the stored one.
        TempDir d;
        const std::string path = d.file("many.sqlite");
        std::string sql = kCompanionSchema;
        int64_t ms = UtcMs(1999, 12, 31, 23, 59, 59);
        for (int i = 0; i < 240; ++i) {
            sql += "INSERT INTO trainingevent (timestamp, trainingTime) VALUES (" + std::to_string(ms) + ", 61);\n";
            ms += 86400000LL * 37 + 3723000LL + 17LL * i;
        }
        MakeDb(path, sql);
        auto w = loaded(path);
        QCOMPARE(w->tabs()->count(), 240);
        int misses = 0;
        for (int i = w->tabs()->count() - 1; i >= 0; --i) {
            w->tabs()->setCurrentIndex(i);
            if (w->MDS1.RecNo() != i || w->edit(1)->text() != w->tabs()->tabText(i)) ++misses;
        }
        QCOMPARE(misses, 0);
    }

    void sameSecondTrainingsEachHaveTheirTab() {
        // Two starts in one second, the second 400 ms later and twice as long:
        // their tabs read the same, only their position tells them apart.
        TempDir d;
        const std::string path = d.file("twins.sqlite");
        const int64_t t = UtcMs(2015, 5, 24, 10, 15, 30);
        std::string sql = kCompanionSchema;
        sql += "INSERT INTO config VALUES ('gender','1'),('yearOfBirth','1980');\n";
        sql += "INSERT INTO trainingevent (timestamp, trainingTime, caloriesBurned, distance) VALUES (" +
               std::to_string(t) + ", 600, 100, 1000), (" + std::to_string(t + 400) + ", 1200, 222, 3000);\n";
        for (int minute = 1; minute <= 19; ++minute)
            sql += "INSERT INTO fbData VALUES (" + std::to_string(t + minute * 60000LL) + ", " +
                   std::to_string(100 + minute) + ", " + std::to_string(100 + minute) + ", 1);\n";
        MakeDb(path, sql);

        auto w = loaded(path);
        QCOMPARE(w->tabs()->count(), 2);
        QCOMPARE(w->tabs()->tabText(0), w->tabs()->tabText(1));
        const QStringList first = FigureTexts(*w) + zoneTexts(*w);
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->MDS1.RecNo(), 1);
        QCOMPARE(FigureTexts(*w) + zoneTexts(*w), expectedFigures(path, 1));
        QCOMPARE(w->edit(3)->text(), QStringLiteral("00:20:00"));
        QCOMPARE(w->edit(8)->text(), QStringLiteral("119"));
        w->tabs()->setCurrentIndex(0);
        QCOMPARE(FigureTexts(*w) + zoneTexts(*w), first);
        QCOMPARE(first, expectedFigures(path, 0));

        // What the window exports from the second tab is what the command-line tool
        // writes for training 2, and not training 1.
        w->tabs()->setCurrentIndex(1);
        const QString saved = Q(d.file("window.tcx"));
        w->onSave = [&](TFileDialogSetup& s) {
            s.FileName = saved;
            return true;
        };
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        std::ostringstream out, err;
        for (const char* n : {"1", "2"}) {
            const std::string file = d.file(std::string("cli") + n + ".tcx");
            QCOMPARE(RunCli({"export", path, "--format", "tcx", "--training", n, "--out", file}, out, err, kGuiDates),
                     0);
        }
        QCOMPARE(Q(ReadFile(saved.toStdString())), Q(ReadFile(d.file("cli2.tcx"))));
        QVERIFY(ReadFile(d.file("cli1.tcx")) != ReadFile(d.file("cli2.tcx")));
    }

    void profileTrack() {
        auto w = loaded(db_);
        QStringList shown;
        w->onProfile = [&](TfoEllSet& d) {
            const QCursor* cursor = QApplication::overrideCursor();
            QVERIFY(cursor && cursor->shape() == Qt::ArrowCursor);  // no busy cursor over the dialog
            for (int i = 0; i < d.ListBox1->count(); ++i) shown << d.ListBox1->item(i)->text();
            d.Button2Click();  // "Leeren"
            d.Edit1->setText("250");
            QTest::mouseClick(d.Button3, Qt::LeftButton);  // "Einfügen"
            d.Edit1->setText("0800");
            QTest::mouseClick(d.Button3, Qt::LeftButton);
        };
        QTest::mouseClick(w->button("Button1"), Qt::LeftButton);
        QCOMPARE(w->profileAsked, 1);
        QCOMPARE(shown.size(), 16);
        QCOMPARE(shown.last(), QStringLiteral("300 "));

        // One point per heart-rate sample, the levels stretched over them.
        QCOMPARE(w->MDS3.RecordCount(), 4);
        QList<double> altitudes;
        for (w->MDS3.First(); !w->MDS3.Eof(); w->MDS3.Next()) altitudes << w->MDS3.FieldByName("altitude").AsFloat();
        QCOMPARE(altitudes, (QList<double>{250, 250, 800, 800}));
        QCOMPARE(FigureTexts(*w).mid(9), (QStringList{"", "", "", "5234.5 m", "", "1000.0 X", "4", "", ""}));
        QCOMPARE(w->edit(16)->LabelText(), QStringLiteral("Anzahl"));
        QCOMPARE(w->TrackSummary.Altitude.Max, 1000.0);
        QVERIFY(!w->button("BTN_GPX")->isEnabled());
        QVERIFY(w->button("BTN_OSM")->isEnabled());  // keeps its state
        QVERIFY(w->box("CB_GPS")->isEnabled() && w->box("CB_GPS")->isChecked());
        QVERIFY(w->messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        // Another tab brings the GPS figures back.
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(FigureTexts(*w) + zoneTexts(*w), expectedFigures(1));
        QCOMPARE(w->edit(16)->LabelText(), QStringLiteral("Differenz"));
    }

    void profileTicksBoxes_data() {
        QTest::addColumn<bool>("gpsBefore");
        QTest::addColumn<bool>("profilBefore");
        QTest::addColumn<bool>("profilAfter");
        QTest::addColumn<int>("gpsClicks");
        QTest::addColumn<int>("profilClicks");
        QTest::newRow("both unticked") << false << false << true << 1 << 1;
        QTest::newRow("GPS ticked, overlay unticked by the user") << true << false << false << 0 << 0;
        QTest::newRow("both ticked") << true << true << true << 0 << 0;
    }

    void profileTicksBoxes() {
        QFETCH(bool, gpsBefore);
        QFETCH(bool, profilBefore);
        QFETCH(bool, profilAfter);
        QFETCH(int, gpsClicks);
        QFETCH(int, profilClicks);
        auto w = loaded(db_);
        w->tabs()->setCurrentIndex(1);  // a training with samples, both boxes unticked
        w->box("CB_GPS")->setChecked(gpsBefore);
        w->box("CB_Profil")->setChecked(profilBefore);
        w->resetCounts();
        w->button("Button1")->click();
        QVERIFY(w->box("CB_GPS")->isChecked());
        QCOMPARE(w->box("CB_Profil")->isChecked(), profilAfter);
        QCOMPARE(w->gpsClicks, gpsClicks);
        QCOMPARE(w->profilClicks, profilClicks);
    }

    void profileTwiceAsksTwice() {
        auto w = loaded(db_);
        int round = 0;
        w->onProfile = [&](TfoEllSet& d) {
            // A fresh dialog each time, with the default levels.
            QCOMPARE(d.ListBox1->count(), 16);
            if (++round == 2) {
                d.Button2Click();
                d.Edit1->setText("abc");  // reported by the window's message box
                d.Button3Click();
                d.Edit1->setText("42");
                d.Button3Click();
            }
        };
        w->button("Button1")->click();
        QCOMPARE(w->MDS3.FieldByName("altitude").AsFloat(), 300.0);
        w->button("Button1")->click();
        QCOMPARE(w->profileAsked, 2);
        QCOMPARE(w->MDS3.FieldByName("altitude").AsFloat(), 42.0);
        QCOMPARE(w->messages, QStringList{"„abc“ ist keine Zahl."});
    }

    // A cancelled dialog changes nothing: the GPS track, its figures and the
    // buttons stay.
    void profileCancelledKeepsTheTrack() {
        auto w = loaded(db_);
        const QStringList before = FigureTexts(*w) + zoneTexts(*w);
        QList<double> altitudes;
        for (w->MDS3.First(); !w->MDS3.Eof(); w->MDS3.Next()) altitudes << w->MDS3.FieldByName("altitude").AsFloat();
        w->profileApplies = false;
        w->onProfile = [](TfoEllSet& d) { d.Button2Click(); };
        QTest::mouseClick(w->button("Button1"), Qt::LeftButton);
        QCOMPARE(w->profileAsked, 1);
        QList<double> after;
        for (w->MDS3.First(); !w->MDS3.Eof(); w->MDS3.Next()) after << w->MDS3.FieldByName("altitude").AsFloat();
        QCOMPARE(after, altitudes);
        QCOMPARE(after, (QList<double>{100, 100, 120, 110}));
        QCOMPARE(FigureTexts(*w) + zoneTexts(*w), before);
        QCOMPARE(w->edit(16)->LabelText(), QStringLiteral("Differenz"));
        QVERIFY(w->button("BTN_GPX")->isEnabled());
        QVERIFY(w->messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void profileWithBadLevelReportsIt() {
        auto w = loaded(db_);
        w->onProfile = [](TfoEllSet& d) { d.ListBox1->item(0)->setText("x"); };
        QTest::mouseClick(w->button("Button1"), Qt::LeftButton);
        QCOMPARE(w->messages.size(), 1);
        QVERIFY(w->messageIsError.first());
        QVERIFY2(w->messages.first().contains("\"x\""), qPrintable(w->messages.first()));
        QVERIFY(!QApplication::overrideCursor());
        // Still usable.
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(FigureTexts(*w) + zoneTexts(*w), expectedFigures(1));
    }

    // Each zone's bpm range over its time, from the zones of the maximum heart
    // rate; its share of the training in the tooltip.
    void zoneLabels() {
        auto w = loaded(db_);  // the profile's maximum: 178
        auto ranges = [&] {
            QStringList out;
            for (int z = 0; z < 6; ++z) out << w->zoneRange(z)->text();
            return out;
        };
        auto shares = [&] {
            QStringList out;
            for (int z = 0; z < 6; ++z) out << w->zoneTime(z)->toolTip();
            return out;
        };
        QCOMPARE(w->find<QLabel>("ZoneHeading")->text(), QStringLiteral("Zeit in Zonen"));
        QCOMPARE(ranges(),
                 (QStringList{"Z0 0–88", "Z1 89–105", "Z2 106–123", "Z3 124–141", "Z4 142–159", "Z5 ab 160"}));
        // 0, 10, 10, 11, 0 and 0 seconds of 31.
        QCOMPARE(shares(), (QStringList{"0 % des Trainings", "32 % des Trainings", "32 % des Trainings",
                                        "35 % des Trainings", "0 % des Trainings", "0 % des Trainings"}));

        // A training without samples has no shares; the ranges stay.
        w->tabs()->setCurrentIndex(2);
        QCOMPARE(shares(), QStringList(6, QString()));
        QCOMPARE(ranges().last(), QStringLiteral("Z5 ab 160"));

        const struct {
            int32_t hrMax;
            QStringList texts;
        } cases[] = {
            {200, {"Z0 0–99", "Z1 100–119", "Z2 120–139", "Z3 140–159", "Z4 160–179", "Z5 ab 180"}},
            {190, {"Z0 0–94", "Z1 95–113", "Z2 114–132", "Z3 133–151", "Z4 152–170", "Z5 ab 171"}},
            {0, {"Z0", "Z1", "Z2", "Z3", "Z4", "Z5"}},  // not known
            {-20, {"Z0", "Z1", "Z2", "Z3", "Z4", "Z5"}},
        };
        for (const auto& c : cases) {
            w->ApplyZoneLabels(c.hrMax);
            QCOMPARE(ranges(), c.texts);
        }

        // The next selection shows the ranges of the profile's maximum again.
        w->tabs()->setCurrentIndex(0);
        QCOMPARE(ranges().first(), QStringLiteral("Z0 0–88"));
        QVERIFY(w->messages.isEmpty());
    }

    // What the other parts of the window follow: each load, and the training
    // shown, whether a tab or SelectTraining chose it.
    void trainingShownAndLoaded() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        Probe w({Q(path)});
        QStringList events;
        connect(&w, &TfmForm::databaseLoaded, [&] {
            const Session& session = w.CurrentSession();
            events << (session.IsOpen() ? QStringLiteral("loaded %1").arg(session.tabTexts.size())
                                        : QStringLiteral("closed"));
        });
        connect(&w, &TfmForm::trainingShown,
                [&](int64_t index) { events << QStringLiteral("shown %1 %2").arg(index).arg(w.edit(1)->text()); });
        QCOMPARE(w.ShownIndex(), -1);
        w.FormActivate();
        QCOMPARE(events, (QStringList{"loaded 4", "shown 0 24-5-15 12:15:30"}));
        QCOMPARE(w.ShownIndex(), 0);

        // As a click on the third tab.
        events.clear();
        w.SelectTraining(2);
        QCOMPARE(events, QStringList{"shown 2 7-7-15 18:00:00"});
        QCOMPARE(w.ShownIndex(), 2);
        QCOMPARE(w.tabs()->currentIndex(), 2);
        QCOMPARE(w.MDS1.RecNo(), 2);
        QCOMPARE(FigureTexts(w) + zoneTexts(w), expectedFigures(path, 2));

        // The training shown, and positions without a training: nothing happens.
        events.clear();
        for (int64_t index : {2, 4, -1}) w.SelectTraining(index);
        QVERIFY(events.isEmpty());
        QCOMPARE(w.ShownIndex(), 2);

        w.tabs()->setCurrentIndex(1);
        QCOMPARE(events, QStringList{"shown 1 1-6-15 07:00:00"});

        // A file replaced by another is loaded anew at the next selection.
        events.clear();
        const std::string other = d.file("other.sqlite");
        MakeDb(other, std::string(kCompanionSchema) + InsertTraining(UtcMs(2015, 9, 1, 6, 0, 0), 600));
        QVERIFY(QFile::remove(Q(path)) && QFile::rename(Q(other), Q(path)));
        w.SelectTraining(3);
        QCOMPARE(events, (QStringList{"loaded 1", "shown 0 1-9-15 08:00:00"}));

        // A file that is no database: the list goes.
        events.clear();
        MakeNotADatabase(other);
        w.FormDropFiles({Q(other)});
        QCOMPARE(events, QStringList{"closed"});
        QCOMPARE(w.tabs()->count(), 0);
        QVERIFY(w.messages.isEmpty());
    }

    void failureAfterTabChange() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        auto w = loaded(path);
        const QString speedBefore = w->edit(10)->text();
        ExecDb(path, "DROP TABLE gpstrack;");

        w->tabs()->setCurrentIndex(1);
        QCOMPARE(w->messages.size(), 1);
        QVERIFY(w->messageIsError.first());
        QVERIFY2(w->messages.first().contains("gpstrack"), qPrintable(w->messages.first()));
        QVERIFY(!QApplication::overrideCursor());
        // What was filled before the failure stays, the rest shows the earlier training.
        QCOMPARE(w->edit(1)->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w->edit(7)->text(), QStringLiteral("90"));
        QCOMPARE(w->edit(10)->text(), speedBefore);
        QCOMPARE(w->SimpleText(), "File: " + Q(path) + "   Aktivitäten: 4");

        // The window stays usable.
        w->resetCounts();
        w->tabs()->setCurrentIndex(0);
        QCOMPARE(w->edit(1)->text(), QStringLiteral("24-5-15 12:15:30"));
        QCOMPARE(w->messages.size(), 1);
    }
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
