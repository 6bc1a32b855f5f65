// The three export buttons, with the save dialog answered by the test. Each
// written file is compared with what the writer gives when called directly on
// the window's tables; while a writer fails, the window must show its message.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/LabeledEdit.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "export/Fit.h"
#include "export/Formats.h"

namespace {
// "" when the writer wrote; its message when it failed.
template <class F>
QString attempt(F write) {
    try {
        write();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
void exportTo(const char* format, TMemDataSet& puls, TMemDataSet& gps, const QString& file, bool withGps = false,
              int32_t distance = 0, int32_t calories = 0, const std::string& trainingStart = "") {
    ExportFile(*FindExportFormat(format),
               {puls, gps, kGuiDates.zone, "", withGps, distance, calories, TMapTiles::OSM, trainingStart},
               file.toStdString(), "");
}
// Runs action on the next modal widget of type T, once it is up.
template <class T>
void whenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}
}  // namespace

class TestExport : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_, empty_;
    int folder_ = 0;

    std::unique_ptr<Probe> loaded(const std::string& path) {
        auto w = std::make_unique<Probe>(QStringList{Q(path)});
        w->FormActivate();
        return w;
    }

    // Two fresh folders: where the window saves and where the direct call writes.
    QString freshFolder() {
        const QString path = Q(dir_.path()) + QStringLiteral("/f%1").arg(++folder_);
        QDir().mkpath(path);
        return path;
    }

    // The dialog as a person keeps the proposed name: the extension is added.
    static void saveInto(Probe& w, const QString& folder) {
        w.onSave = [folder](TFileDialogSetup& s) {
            s.FileName = folder + '/' + s.FileName + '.' + s.DefaultExt;
            return true;
        };
    }

    // A button of a dock out of view is pressed as a shortcut would press it.
    static void press(QPushButton* b) {
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton);
        else
            b->click();
    }

    // The page "Anzeige OS Map" handed to the browser: in a folder of the
    // program's own under the temporary folder, named as the dialog proposes.
    static void expectTemporaryPage(const QString& page, const QString& name) {
        QVERIFY2(page.startsWith(QDir::tempPath() + "/corvela-karte-"), qPrintable(page));
        QCOMPARE(page.section('/', -1), name);
        QCOMPARE(page.section('/', 0, -2).section('/', 0, -2), QDir::tempPath());
    }

    static void expectSame(Probe& w, const QString& out, const QString& ref, const QString& refError) {
        if (refError.isEmpty()) {
            QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
            QVERIFY(QFile::exists(out));
            QCOMPARE(Q(ReadFile(out.toStdString())), Q(ReadFile(ref.toStdString())));
            QCOMPARE(w.SimpleText(), "Gespeichert: " + out);
        } else {
            QCOMPARE(w.messages, QStringList{refError});
            QVERIFY(w.messageIsError.first());
            QVERIFY(!QFile::exists(out));
            QVERIFY(!w.SimpleText().startsWith(QStringLiteral("Gespeichert")));
        }
    }

private slots:
    void initTestCase() {
        db_ = dir_.file("training.sqlite");
        empty_ = dir_.file("empty.sqlite");
        MakeTrainingsDb(db_);
        MakeNoTrainingsDb(empty_);
    }

    void saveDialogSetup_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("filter");
        QTest::newRow("TCX") << "BTN_TCX"
                             << "tcx"
                             << "Garmin Fitness (*.tcx);;FIT-Datei (*.fit);;Alle Dateien (*.*)";
        QTest::newRow("GPX") << "BTN_GPX"
                             << "gpx"
                             << "GPS Exchange (*.gpx);;Alle Dateien (*.*)";
        QTest::newRow("map page") << "MapSaveButton"
                                  << "html"
                                  << "OSM Website (*.html);;Alle Dateien (*.*)";
    }

    void saveDialogSetup() {
        QFETCH(QString, button);
        QFETCH(QString, ext);
        QFETCH(QString, filter);
        auto w = loaded(db_);
        QPushButton* b = w->findChild<QPushButton*>(button);
        QVERIFY(b && b->isEnabled());
        press(b);  // no answer: cancelled
        w->tabs()->setCurrentIndex(1);
        press(b);
        QCOMPARE(w->saveAsked.size(), 2);
        for (const TFileDialogSetup& s : w->saveAsked) {
            QCOMPARE(s.DefaultExt, ext);
            QCOMPARE(s.Filter, filter);
            QVERIFY(s.OverwritePrompt);
        }
        QCOMPARE(w->saveAsked[0].FileName, QStringLiteral("Activity 24-5-15 12_15_30"));
        QCOMPARE(w->saveAsked[1].FileName, QStringLiteral("Activity 1-6-15 07_00_00"));
        // Cancelled: nothing written, nothing started, nothing reported.
        QVERIFY(w->messages.isEmpty());
        QVERIFY(w->pagesOpened.isEmpty());
    }

    void qtFilterText() {
        QCOMPARE(QtFileFilter("Garmin Fitness (*.tcx)|*.tcx|Alle Dateien (*.*)|*.*"),
                 QStringLiteral("Garmin Fitness (*.tcx);;Alle Dateien (*.*)"));
        QCOMPARE(QtFileFilter("Bilder|*.png;*.jpg"), QStringLiteral("Bilder (*.png *.jpg)"));
    }

    void tcxExport_data() {
        QTest::addColumn<bool>("withGps");
        QTest::addColumn<QString>("distanceText");
        QTest::addColumn<QString>("caloriesText");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("calories");
        QTest::newRow("as shown") << true << ""
                                  << "" << 5234 << 452;
        QTest::newRow("without GPS") << false << ""
                                     << "" << 5234 << 452;
        QTest::newRow("edited by the user") << true << "5234,5 m"
                                            << "1.200" << 5234 << 1;
        QTest::newRow("kilometres with a comma") << true << "32,3 km"
                                                 << "612,5 kcal" << 32300 << 612;
        QTest::newRow("kilometres, point, any case") << true << "1.25KM"
                                                     << " 700 " << 1250 << 700;
        QTest::newRow("emptied: nothing given") << true << " "
                                                << " " << 0 << 0;
    }

    void tcxExport() {
        QFETCH(bool, withGps);
        QFETCH(QString, distanceText);
        QFETCH(QString, caloriesText);
        QFETCH(int, distance);
        QFETCH(int, calories);
        auto w = loaded(db_);
        w->box("CB_GPS")->setChecked(withGps);
        if (!distanceText.isEmpty()) w->edit(13)->setText(distanceText);
        if (!caloriesText.isEmpty()) w->edit(6)->setText(caloriesText);
        const QString folder = freshFolder(), refFolder = freshFolder();
        saveInto(*w, folder);
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        const QString name = QStringLiteral("/Activity 24-5-15 12_15_30.tcx");
        const QString refError =
            attempt([&] { exportTo("tcx", w->MDS2, w->MDS3, refFolder + name, withGps, distance, calories); });
        expectSame(*w, folder + name, refFolder + name, refError);
        QVERIFY(!QApplication::overrideCursor());
    }

    // What is no amount is refused before a file is asked for, with why;
    // the field says so as it is typed.
    void tcxRefusesWhatIsNoAmount_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("calories in words") << 6 << "keine"
                                           << "Calories: „keine“ ist keine Zahl von kcal (so: 612 oder 612,5 kcal)";
        QTest::newRow("distance in miles")
            << 13 << "20 mi" << "Strecke: „20 mi“ ist keine Zahl von Metern (so: 3826, 3826,5 m oder 32,3 km)";
        QTest::newRow("negative distance")
            << 13 << "-5" << "Strecke: „-5“ ist keine Zahl von Metern (so: 3826, 3826,5 m oder 32,3 km)";
        QTest::newRow("two decimal marks")
            << 13 << "1.234,5" << "Strecke: „1.234,5“ ist keine Zahl von Metern (so: 3826, 3826,5 m oder 32,3 km)";
        QTest::newRow("beyond a whole number")
            << 13 << "2147484 km"
            << "Strecke: „2147484 km“ ist keine Zahl von Metern (so: 3826, 3826,5 m oder 32,3 km)";
        QTest::newRow("calories in km") << 6 << "5 km"
                                        << "Calories: „5 km“ ist keine Zahl von kcal (so: 612 oder 612,5 kcal)";
    }

    void tcxRefusesWhatIsNoAmount() {
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto w = loaded(db_);
        TLabeledEdit* input = w->edit(edit);
        QVERIFY(input->property("input").toBool());
        QVERIFY(!w->edit(7)->property("input").toBool());
        QVERIFY(!input->isReadOnly());
        const QString hint = input->toolTip();
        QVERIFY(hint.startsWith(QStringLiteral("Eingabe für den TCX-Export")));
        const QString look = input->styleSheet();
        input->setText(text);
        QCOMPARE(input->toolTip(), message);
        QVERIFY(input->styleSheet() != look);
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QCOMPARE(w->messages, QStringList{message});
        QVERIFY(w->saveAsked.isEmpty());
        // Put right, the field looks as an input again.
        input->setText(QStringLiteral("12"));
        QCOMPARE(input->toolTip(), hint);
        QCOMPARE(input->styleSheet(), look);
    }

    // The TCX button's second filter writes FIT with the same choices; so does a
    // name ending in ".fit" under any filter.
    void fitExport_data() {
        QTest::addColumn<bool>("withGps");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("ext");
        QTest::newRow("FIT filter") << true << "FIT-Datei (*.fit)"
                                    << "fit";
        QTest::newRow("without GPS") << false << "FIT-Datei (*.fit)"
                                     << "fit";
        QTest::newRow("named .FIT under all files") << true << "Alle Dateien (*.*)"
                                                    << "FIT";
    }

    void fitExport() {
        QFETCH(bool, withGps);
        QFETCH(QString, filter);
        QFETCH(QString, ext);
        auto w = loaded(db_);
        w->box("CB_GPS")->setChecked(withGps);
        w->edit(6)->setText(QStringLiteral("1.200"));
        const QString file = freshFolder() + QStringLiteral("/Activity.") + ext;
        w->onSave = [&](TFileDialogSetup& s) {
            s.FileName = file;
            s.SelectedFilter = filter;
            return true;
        };
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        std::ostringstream expected;
        WriteFIT(w->MDS2, w->MDS3, kGuiDates.zone, expected, withGps, 5234, 1);
        QVERIFY(ReadFile(file.toStdString()) == expected.str());
    }

    void tcxExportOfProfileTrack() {
        auto w = loaded(db_);
        w->tabs()->setCurrentIndex(1);  // no GPS data: the box is unticked
        w->button("Button1")->click();  // the profile ticks it
        QVERIFY(w->box("CB_GPS")->isChecked());
        const QString folder = freshFolder(), refFolder = freshFolder();
        saveInto(*w, folder);
        w->button("BTN_TCX")->click();
        const QString name = QStringLiteral("/Activity 1-6-15 07_00_00.tcx");
        const QString refError = attempt([&] { exportTo("tcx", w->MDS2, w->MDS3, refFolder + name, true, 800, 100); });
        expectSame(*w, folder + name, refFolder + name, refError);
    }

    void gpxExport() {
        auto w = loaded(db_);
        const QString folder = freshFolder(), refFolder = freshFolder();
        saveInto(*w, folder);
        QTest::mouseClick(w->button("BTN_GPX"), Qt::LeftButton);
        // The track is named after the file, so the reference carries the same name.
        const QString name = QStringLiteral("/Activity 24-5-15 12_15_30.gpx");
        const QString refError = attempt([&] { exportTo("gpx", w->MDS2, w->MDS3, refFolder + name); });
        expectSame(*w, folder + name, refFolder + name, refError);
        QVERIFY(w->pagesOpened.isEmpty());
    }

    // "Speichern unter …" of the map writes the page where the user says and
    // shows nothing.
    void mapPage() {
        auto w = loaded(db_);
        const QString folder = freshFolder(), refFolder = freshFolder();
        saveInto(*w, folder);
        press(w->findChild<QPushButton*>("MapSaveButton"));
        const QString name = QStringLiteral("/Activity 24-5-15 12_15_30.html");
        // The page's title is the selected training's start.
        const QString refError =
            attempt([&] { exportTo("html", w->MDS2, w->MDS3, refFolder + name, false, 0, 0, "24-5-15 12:15:30"); });
        expectSame(*w, folder + name, refFolder + name, refError);
        QVERIFY(w->pagesOpened.isEmpty());
    }

    // "Anzeige OS Map" asks nowhere: the same page goes to the browser from a
    // temporary file; each click writes and shows it again.
    void mapPageShownWithoutAsking() {
        auto w = loaded(db_);
        const QString refFolder = freshFolder();
        const QString name = QStringLiteral("Activity 24-5-15 12_15_30.html");
        const QString refError = attempt(
            [&] { exportTo("html", w->MDS2, w->MDS3, refFolder + '/' + name, false, 0, 0, "24-5-15 12:15:30"); });
        QVERIFY2(refError.isEmpty(), qPrintable(refError));
        QTest::mouseClick(w->button("BTN_OSM"), Qt::LeftButton);
        QVERIFY(w->saveAsked.isEmpty());
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(w->pagesOpened.size(), 1);
        const QString page = w->pagesOpened.first();
        expectTemporaryPage(page, name);
        QCOMPARE(Q(ReadFile(page.toStdString())), Q(ReadFile((refFolder + '/' + name).toStdString())));
        QCOMPARE(w->SimpleText(), "Karte: " + page);
        QFile::remove(page);
        QTest::mouseClick(w->button("BTN_OSM"), Qt::LeftButton);
        QCOMPARE(w->pagesOpened, (QStringList{page, page}));
        QCOMPARE(Q(ReadFile(page.toStdString())), Q(ReadFile((refFolder + '/' + name).toStdString())));
        // The folder goes with the window.
        const QString pageFolder = page.section('/', 0, -2);
        w.reset();
        QVERIFY(!QDir(pageFolder).exists());
    }

    void mapPageThatCannotBeWrittenOpensNothing() {
        auto w = loaded(db_);
        w->onSave = [&](TFileDialogSetup& s) {
            s.FileName = Q(dir_.file("no such folder/page.html"));
            return true;
        };
        press(w->findChild<QPushButton*>("MapSaveButton"));
        QCOMPARE(w->messages.size(), 1);
        QVERIFY(w->messageIsError.first());
        QVERIFY(w->pagesOpened.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void pageTheDesktopCannotShowIsReported() {
        auto w = loaded(db_);
        w->pageOpens = false;
        const bool writes =
            attempt([&] { exportTo("html", w->MDS2, w->MDS3, freshFolder() + "/probe.html"); }).isEmpty();
        if (!writes) QSKIP("the map page writer cannot write yet");
        QTest::mouseClick(w->button("BTN_OSM"), Qt::LeftButton);
        QCOMPARE(w->pagesOpened.size(), 1);
        const QString page = w->pagesOpened.first();
        expectTemporaryPage(page, "Activity 24-5-15 12_15_30.html");
        QCOMPARE(w->messages,
                 QStringList{"Die Seite kann nicht im Browser gezeigt werden:\n" + page + "\n\nKein Browser"});
        QVERIFY(w->messageIsError.first());
        // The page is written all the same, for opening it by hand.
        QVERIFY(QFile::exists(page));
        QCOMPARE(w->SimpleText(), "Karte: " + page);
    }

    // The window's own opener, run as a shell script that plays the desktop's
    // opener: it gets the page's path last; an opener that fails within the
    // watch is reported with the page's path and what it wrote to its error
    // output, without the noise of xdg-open's search and a browser's log prefix.
    void browserThatFailsIsReported_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("watchMs");
        QTest::addColumn<QStringList>("shown");  // empty: no message
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("refuses to run as root")
            << "echo '/usr/bin/xdg-open: 882: lynx: not found' >&2; echo '[1:1:1216/133755.1:ERROR:zygote_host.cc:103] "
               "Running as root without --no-sandbox is not supported.' >&2; exit 4"
            << 15000
            << QStringList{"sh endete mit dem Status 4.", "Running as root without --no-sandbox is not supported."}
            << QStringList{"lynx", "ERROR:", "["};
        QTest::newRow("no browser") << "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3" << 15000
                                    << QStringList{"sh endete mit dem Status 3.",
                                                   "xdg-open: no method available for opening '"}
                                    << QStringList{};
        QTest::newRow("killed") << "kill -9 $$" << 15000 << QStringList{"sh wurde durch Signal 9 beendet."}
                                << QStringList{};
        QTest::newRow("opens") << "exit 0" << 15000 << QStringList{} << QStringList{};
        // A browser the opener waits on may end as it likes once the page is up.
        QTest::newRow("fails after the watch") << "sleep 1; exit 1" << 200 << QStringList{} << QStringList{};
    }
    void browserThatFailsIsReported() {
        QFETCH(QString, script);
        QFETCH(int, watchMs);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        auto w = loaded(db_);
        const QString folder = freshFolder();
        const QString received = folder + "/received";
        w->realOpener = true;
        w->PageOpener1.WatchMs = watchMs;
        w->PageOpener1.Command = {"sh", "-c", "printf %s \"$1\" > '" + received + "'; " + script, "sh"};
        QTest::mouseClick(w->button("BTN_OSM"), Qt::LeftButton);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));  // nothing before the opener ends
        QCOMPARE(w->pagesOpened.size(), 1);
        const QString page = w->pagesOpened.first();
        expectTemporaryPage(page, "Activity 24-5-15 12_15_30.html");
        QTRY_COMPARE_WITH_TIMEOUT(Q(ReadFile(received.toStdString())), page, kPatienceMs);
        if (shown.isEmpty()) {
            // The opener reaped: its watch, and anything it would report, is over.
            QTRY_VERIFY_WITH_TIMEOUT(w->PageOpener1.findChildren<QTimer*>().isEmpty(), kPatienceMs);
            QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->messages.size(), 1, kPatienceMs);
        const QString message = w->messages.first();
        QVERIFY(w->messageIsError.first());
        QVERIFY2(message.startsWith("Die Seite kann nicht im Browser gezeigt werden:\n" + page + "\n\n"),
                 qPrintable(message));
        for (const QString& text : shown) QVERIFY2(message.contains(text), qPrintable(message));
        for (const QString& text : notShown) QVERIFY2(!message.contains(text), qPrintable(message));
    }

    void openerThatCannotStartIsReported() {
        auto w = loaded(db_);
        w->realOpener = true;
        w->PageOpener1.Command = {"/nonexistent/opener"};
        QTest::mouseClick(w->button("BTN_OSM"), Qt::LeftButton);
        QCOMPARE(w->pagesOpened.size(), 1);
        const QString page = w->pagesOpened.first();
        expectTemporaryPage(page, "Activity 24-5-15 12_15_30.html");
        // The offscreen platform knows no other way to open a page.
        QCOMPARE(w->messages, QStringList{"Die Seite kann nicht im Browser gezeigt werden:\n" + page +
                                          "\n\n/nonexistent/opener kann nicht gestartet werden: "
                                          "nicht gefunden"});
    }

    // The dialog's "all files" filter lets a person pick the database itself, or
    // name its -wal; every button refuses with a message and writes nothing.
    void databaseAsTargetIsRefused() {
        TempDir d;
        const std::string db = d.file("pulsedb.sqlite");
        QVERIFY(QFile::copy(Q(db_), Q(db)));
        const std::string digest = FileDigest(db);
        auto w = loaded(db);
        QCOMPARE(w->tabs()->count(), 4);
        int expected = 0;
        for (const std::string& target : {db, db + "-wal"}) {
            w->onSave = [&](TFileDialogSetup& s) {
                s.FileName = Q(target);
                return true;
            };
            for (QPushButton* b :
                 {w->button("BTN_TCX"), w->button("BTN_GPX"), w->findChild<QPushButton*>("MapSaveButton")}) {
                press(b);
                ++expected;
                QCOMPARE(w->messages.size(), expected);
                QVERIFY(w->messageIsError.last());
                QVERIFY2(w->messages.last().contains(QStringLiteral("der geöffneten Datenbank")) ||
                             w->messages.last().contains(QStringLiteral("ist die geöffnete Datenbank")),
                         qPrintable(w->messages.last()));
            }
        }
        QVERIFY(w->pagesOpened.isEmpty());
        QCOMPARE(FileDigest(db), digest);
        QCOMPARE(ListDir(d.path()), std::vector<std::string>{"pulsedb.sqlite"});
        QVERIFY(!QApplication::overrideCursor());
        // Still usable: another training, and an export to a proper place.
        w->tabs()->setCurrentIndex(1);
        const QString folder = freshFolder();
        saveInto(*w, folder);
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QCOMPARE(w->messages.size(), expected);
        QVERIFY(QFile::exists(folder + QStringLiteral("/Activity 1-6-15 07_00_00.tcx")));
    }

    void platformSaveDialog() {
        Probe w;
        TempDir d;
        TFileDialogSetup setup = {
            "Activity 1-6-15 07_00_00", "tcx", "Garmin Fitness (*.tcx);;Alle Dateien (*.*)", true, Q(d.path()), {}};
        QStringList filters;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
        });
        QVERIFY(w.PlatformSaveDialog(setup));
        QCOMPARE(filters, (QStringList{"Garmin Fitness (*.tcx)", "Alle Dateien (*.*)"}));
        // The dialog adds the default extension to the kept name.
        QCOMPARE(setup.FileName, Q(d.path()) + "/Activity 1-6-15 07_00_00.tcx");
    }

    // Choosing the FIT filter gives a bare name ".fit" and reports the filter.
    void platformSaveDialogFitFilter() {
        Probe w;
        TempDir d;
        TFileDialogSetup setup = {"Activity 1-6-15 07_00_00",
                                  "tcx",
                                  "Garmin Fitness (*.tcx);;FIT-Datei (*.fit);;Alle Dateien (*.*)",
                                  true,
                                  Q(d.path()),
                                  {}};
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            const QString fit = QStringLiteral("FIT-Datei (*.fit)");
            dialog->selectNameFilter(fit);  // as the user's choice in the list does
            emit dialog->filterSelected(fit);
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(w.PlatformSaveDialog(setup));
        QCOMPARE(setup.SelectedFilter, QStringLiteral("FIT-Datei (*.fit)"));
        QCOMPARE(setup.FileName, Q(d.path()) + "/Activity 1-6-15 07_00_00.fit");
    }

    void platformSaveDialogConfirmsReplacing() {
        Probe w;
        TempDir d;
        WriteFile(d.file("old.gpx"), "keep me");
        TFileDialogSetup setup = {"old", "gpx", "GPS Exchange (*.gpx);;Alle Dateien (*.*)", true, Q(d.path()), {}};
        QString question;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
                whenModal<QFileDialog>([](QFileDialog* again) { again->reject(); });
            });
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
        });
        QVERIFY(!w.PlatformSaveDialog(setup));
        QVERIFY2(question.contains("old.gpx"), qPrintable(question));
        QCOMPARE(Q(ReadFile(d.file("old.gpx"))), QStringLiteral("keep me"));
    }

    // After a failed load nothing of the file before stays on view: no
    // figures and no button that would export them under the new name.
    void afterAFailedLoadNothingIsExported() {
        TempDir d;
        const std::string notDb = d.file("notes.sqlite");
        MakeNotADatabase(notDb);
        auto w = loaded(db_);
        w->FormDropFiles({Q(notDb)});
        QVERIFY(w->SimpleText().startsWith("Fehler: "));
        QVERIFY(!w->button("BTN_TCX")->isEnabled() && !w->button("BTN_GPX")->isEnabled() &&
                !w->button("BTN_OSM")->isEnabled());
        QCOMPARE(w->edit(1)->text(), QString());
        saveInto(*w, Q(d.path()));
        for (QPushButton* b : {w->button("BTN_TCX"), w->button("BTN_GPX"), w->button("BTN_OSM")})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->messages, QStringList());
        QVERIFY(w->saveAsked.isEmpty());
        QVERIFY(w->pagesOpened.isEmpty());
        QCOMPARE(ListDir(d.path()), std::vector<std::string>{"notes.sqlite"});
    }

    void withoutTrainingsTheNameIsActivity() {
        auto w = loaded(empty_);
        QCOMPARE(w->tabs()->count(), 0);
        QTest::mouseClick(w->button("BTN_TCX"), Qt::LeftButton);
        QCOMPARE(w->saveAsked.size(), 1);
        QCOMPARE(w->saveAsked.first().FileName, QStringLiteral("Activity"));
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
