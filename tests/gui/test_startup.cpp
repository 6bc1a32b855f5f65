// Start-up, the window's components, loading and reloading a database.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/LabeledEdit.h"
#include "app/MapDock.h"
#include "data/Database.h"

// Follows the main window from construction through its first activation to loading, replacing and
// losing a database file. Tests build a window with an argument list and a program path, call
// FormActivate where they want the start-up load, then read the widgets, the status text and what
// the Probe recorded. Open dialogs are answered through onOpen, and messages are collected instead
// of shown. The databases are made once and shared, so the test that deletes its file works in a
// TempDir of its own. One test uses the real TfmForm, to meet its real dialogs.
class TestStartup : public QObject {
    Q_OBJECT

    TempDir dir_;
    // The paths are filled by initTestCase and only read afterwards. db_ and other_ are made by
    // the same function, so after a switch between them only the path tells which one is loaded.
    std::string db_, other_, notDb_, empty_;

    // Gathers the captions in tab order, so that one comparison covers their number, order and
    // text.
    static QStringList tabTexts(const Probe& w) {
        QStringList texts;
        for (int i = 0; i < w.tabs()->count(); ++i) texts << w.tabs()->tabText(i);
        return texts;
    }

private slots:
    // Qt Test runs this slot once, before the other tests. The name "missing.sqlite", used further
    // down, must not be created here: those tests depend on its absence.
    void initTestCase() {
        db_ = dir_.file("training.sqlite");
        other_ = dir_.file("other.sqlite");
        notDb_ = dir_.file("notes.sqlite");
        empty_ = dir_.file("empty.sqlite");
        MakeTrainingsDb(db_);
        MakeTrainingsDb(other_);
        MakeNotADatabase(notDb_);
        MakeNoTrainingsDb(empty_);
    }

    // The rows give the object name, the size, the text and the enabled state before a load. The
    // four buttons start disabled because there is nothing to export or show yet; the check boxes
    // and edits start enabled.
    void createdState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("BTN_TCX") << "BTN_TCX" << QSize(128, 28) << "TCX Export" << false;
        QTest::newRow("BTN_GPX") << "BTN_GPX" << QSize(128, 28) << "GPX Export" << false;
        QTest::newRow("BTN_OSM") << "BTN_OSM" << QSize(128, 28) << "Anzeige OS Map" << false;
        QTest::newRow("Button1") << "Button1" << QSize(80, 27) << "Profil" << false;
        QTest::newRow("CB_GPS") << "CB_GPS" << QSize(112, 18) << "mit GPS Daten" << true;
        QTest::newRow("CB_Profil") << "CB_Profil" << QSize(141, 18) << "Anzeige Überlagern" << true;
        const struct {
            int n, w;
            const char* label;
        } edits[] = {{1, 128, "Start"},
                     {2, 144, "Ende"},
                     {3, 104, "Dauer"},
                     {4, 48, "Intensität"},
                     {5, 48, "Effekt"},
                     {6, 88, "Calories"},
                     {7, 104, "Puls     min"},
                     {8, 104, "max"},
                     {9, 104, "durchschn."},
                     {10, 104, "Geschw.   min"},
                     {11, 104, "max"},
                     {12, 104, "durchschn."},
                     {13, 104, "Strecke"},
                     {14, 104, "Höhe    min"},
                     {15, 104, "max"},
                     {16, 104, "Differenz"},
                     {17, 104, "... davon Aufstieg"},
                     {18, 104, "Abstieg"}};
        // Turns the table into rows of the same shape as those above. The entry {1, 128, "Start"}
        // becomes LabeledEdit1, 128 by 22 pixels, with the caption "Start". The captions hold
        // umlauts, hence fromUtf8.
        for (const auto& e : edits) {
            const QString name = QStringLiteral("LabeledEdit%1").arg(e.n);
            QTest::newRow(qPrintable(name)) << name << QSize(e.w, 22) << QString::fromUtf8(e.label) << true;
        }
    }

    void createdState() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Probe w;
        QWidget* c = w.findChild<QWidget*>(name);
        QVERIFY2(c, qPrintable(name));
        const QRect rect = c->geometry();
        QCOMPARE(rect.size(), size);
        QCOMPARE(c->isEnabled(), enabled);
        // Push buttons and check boxes are both QAbstractButtons and share this branch. Whatever
        // else the table names is cast to TLabeledEdit without a check, so a row for another kind
        // of widget needs a branch of its own.
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            QCOMPARE(b->text(), text);
            QVERIFY(!b->isChecked());
        } else {
            auto* e = static_cast<TLabeledEdit*>(c);
            QCOMPARE(e->LabelText(), text);
            QVERIFY(e->text().isEmpty());
            // Only the calories and the distance can be typed over; the other sixteen edits show
            // figures and are read-only.
            const bool editable = name == "LabeledEdit6" || name == "LabeledEdit13";
            QCOMPARE(e->isReadOnly(), !editable);
            // The caption sits left of the edit, vertically centred on it, its whole text shown.
            const QRect label = e->EditLabel->geometry();
            // QRect::right() is the last column inside the rectangle, hence the + 1. A label at 10
            // with a width of 30 has right() 39, so the gap is counted from 40.
            QCOMPARE(label.right() + 1 + TLabeledEdit::kLabelSpacing, rect.left());
            // One pixel of slack, because the centre of a rectangle is rounded to a whole pixel
            // and the two heights may differ by an odd number.
            QVERIFY(qAbs(label.center().y() - rect.center().y()) <= 1);
            QVERIFY(label.width() >= e->EditLabel->fontMetrics().horizontalAdvance(text));
            QVERIFY(label.left() >= 0);
        }
    }

    // At the default size: the commands in a row on the right with the boxes
    // under them, and four rows of figures in their order, one below the other,
    // the edits of the lower three rows in columns.
    void figuresKeepTheirPlaces() {
        // geometry() counts from the corner of the parent widget, so comparing two of these
        // rectangles says something only when both widgets have the same parent. Keep that in mind
        // when moving a widget to another panel.
        Probe w;
        auto at = [&](const char* name) { return w.find<QWidget>(QString::fromLatin1(name))->geometry(); };
        auto edit = [&](int n) { return w.edit(n)->geometry(); };
        QVERIFY(w.headline()->geometry().right() < at("BTN_TCX").left());
        QCOMPARE(at("BTN_TCX").top(), at("BTN_GPX").top());
        QVERIFY(at("BTN_TCX").right() < at("BTN_GPX").left());
        QVERIFY(at("BTN_GPX").right() < at("BTN_OSM").left());
        QVERIFY(at("BTN_OSM").right() < at("Button1").left());
        QCOMPARE(at("Button1").top(), at("BTN_TCX").top());
        QCOMPARE(at("CB_GPS").left(), at("BTN_TCX").left());
        QCOMPARE(at("CB_Profil").left(), at("BTN_GPX").left());
        QVERIFY(at("CB_GPS").top() > at("BTN_TCX").bottom());
        QCOMPARE(at("CB_Profil").top(), at("CB_GPS").top());
        QVERIFY(at("Button1").right() < w.find<QFrame>("Panel1")->width());

        // The numbers are those of the LabeledEdits, from left to right in each row. The loop
        // below relies on that order, as each edit is compared with the one before it in the list.
        const QList<QList<int>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9}, {10, 11, 12, 13}, {14, 15, 16, 17, 18}};
        // Holds the lower edge that the next row has to clear: first that of Panel4, then that of
        // the row just checked.
        int above = w.find<QFrame>("Panel4")->geometry().bottom();
        for (const QList<int>& row : rows) {
            for (int i = 1; i < row.size(); ++i) {
                QCOMPARE(edit(row[i]).top(), edit(row[0]).top());
                // The caption stands left of its edit, so it is the caption, not the edit, that
                // must clear the edit before it. The loop starts at 1 because the first edit of a
                // row has no neighbour on its left.
                QVERIFY(w.edit(row[i])->EditLabel->geometry().left() > edit(row[i - 1]).right());
            }
            QVERIFY(edit(row[0]).top() > above);
            above = edit(row[0]).bottom();
        }
        QVERIFY(edit(6).bottom() < at("Bevel1").top());
        // The zone ranges stand above their fields and reach higher than the edits of that row, so
        // the line above the row is measured against a range.
        QVERIFY(at("Bevel1").bottom() < w.zoneRange(0)->geometry().top());
        QVERIFY(edit(9).bottom() < at("Bevel2").top());
        QVERIFY(at("Bevel2").bottom() < edit(10).top());
        // The first row has widths of its own and is left out. The last column has only two edits,
        // as the heart-rate row stops at 9, and edit 18 has nothing above it to line up with.
        for (const QList<int>& column : QList<QList<int>>{{7, 10, 14}, {8, 11, 15}, {9, 12, 16}, {13, 17}})
            for (int n : column) QCOMPARE(edit(n).left(), edit(column[0]).left());

        // The time in zones on the heart-rate row, right of its edits: the heading
        // on the left, each field under its range.
        const QRect heading = w.find<QLabel>("ZoneHeading")->geometry();
        QCOMPARE(w.find<QLabel>("ZoneHeading")->text(), QStringLiteral("Zeit in Zonen"));
        QVERIFY(heading.left() > edit(9).right());
        QVERIFY(heading.right() < w.zoneTime(0)->geometry().left());
        for (int z = 0; z < 6; ++z) {
            const QRect field = w.zoneTime(z)->geometry(), range = w.zoneRange(z)->geometry();
            // With the same lower edge and the same height of 22 as the edits, the fields also
            // start level with them.
            QCOMPARE(field.bottom(), edit(7).bottom());
            QCOMPARE(field.height(), 22);
            QCOMPARE(range.left(), field.left());
            QVERIFY(range.bottom() < field.top());
            // Zone 0 has no zone on its left; it was compared with the heading before the loop.
            if (z > 0) QVERIFY(field.left() > w.zoneTime(z - 1)->geometry().right());
        }
        QVERIFY(w.zoneTime(5)->geometry().right() < w.find<QFrame>("Panel3")->width());
    }

    // The position of the given frame plays no part in the result, only its size does. In the
    // first row x is (1600 - 1095) / 2 = 252, with the half pixel dropped, and y is (1000 - 512) /
    // 2 = 244.
    void placeOnScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits: centred") << QRect(349, 265, 1095, 512) << QRect(0, 0, 1600, 1000)
                                       << QRect(252, 244, 1095, 512);
        QTest::newRow("small screen: centred")
            << QRect(349, 265, 900, 512) << QRect(0, 0, 1024, 700) << QRect(62, 94, 900, 512);
        // The width is cut to 1024 first and centred afterwards, which leaves x at 0; the height
        // fits and gives (700 - 512) / 2 = 94.
        QTest::newRow("narrower than the window")
            << QRect(349, 265, 1095, 512) << QRect(0, 0, 1024, 700) << QRect(0, 94, 1024, 512);
        QTest::newRow("scaled past both sides")
            << QRect(349, 265, 2190, 1024) << QRect(0, 0, 800, 500) << QRect(0, 0, 800, 500);
        // The offset is added to the origin of the screen: 1600 + 92 = 1692, and 30 + (994 - 512)
        // / 2 = 271.
        QTest::newRow("second screen with a panel")
            << QRect(0, 0, 1095, 512) << QRect(1600, 30, 1280, 994) << QRect(1692, 271, 1095, 512);
        // With a negative origin the rounding shows: -1280 + 92 = -1188, while cutting the sum of
        // -1187.5 towards zero would give -1187. The height is cut from 1200 to 1024, so y is 0.
        QTest::newRow("screen left of the primary, taller than the window")
            << QRect(10, 10, 1095, 1200) << QRect(-1280, 0, 1280, 1024) << QRect(-1188, 0, 1095, 1024);
    }

    // The window opens centred on the screen's free area, cut to it where it is larger.
    void placeOnScreen() {
        // The function takes plain rectangles, so screens that the test machine lacks can be tried
        // without a window.
        QFETCH(QRect, frame);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(PlaceOnScreen(frame, screen), expected);
    }

    // One window goes through three stages: as constructed, shown after an activation that loads
    // nothing, and resized. The order matters, since the first block expects FirstActivation to be
    // still set and the images to be still unpainted.
    void createdWindow() {
        Probe w;
        QCOMPARE(w.objectName(), QStringLiteral("fmForm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvela Datenbank Zaredo"));
        QCOMPARE(w.centralWidget()->width(), 1095);  // the training list beside it
        auto* menu = w.find<QMenuBar>("MM_MAIN");
        // The chart's axis comes under the designed client area.
        QVERIFY(w.find<QWidget>("ChartAxis")->height() > 0);
        // A native menu bar, as on macOS, lies outside the window and takes none of its height;
        // elsewhere its height has to be taken off first.
        QCOMPARE(w.height() - (menu->isNativeMenuBar() ? 0 : menu->sizeHint().height()) -
                     w.find<QWidget>("ChartAxis")->height(),
                 487);
        QVERIFY(w.FirstActivation);
        QVERIFY(w.DBFileName.isEmpty());
        // This one placeholder tab stands for "nothing loaded yet". A database without trainings
        // and a failed load leave no tab at all, so the tests can tell these states apart.
        QCOMPARE(tabTexts(w), QStringList{"Datum ..."});
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.headline()->text(), QStringLiteral("Alter, Gewicht"));
        QCOMPARE(w.headline()->font().pixelSize(), 18);
        QCOMPARE(w.SimpleText(), QString());
        QCOMPARE(w.find<QFrame>("Panel3")->palette().color(QPalette::Window), QColor(255, 251, 240));
        // These heights explain the 487 above: 64 for Panel1, 216 for Panel3, 192 for the chart
        // and 15 for the status bar. Panel4 is not part of that sum. A change to one of the four
        // has to be carried over to the total.
        QCOMPARE(w.find<QFrame>("Panel1")->height(), 64);
        QCOMPARE(w.find<QFrame>("Panel3")->height(), 216);
        QCOMPARE(w.find<QFrame>("Panel4")->height(), 44);
        QCOMPARE(w.chart()->height(), 192);
        QCOMPARE(w.find<QStatusBar>("StatusBar1")->height(), 15);
        QVERIFY(w.PD_IMG.isNull() && w.PG_IMG.isNull());
        QVERIFY(!w.acceptDrops());

        QCOMPARE(w.find<QMenu>("MM_FILE")->title(), QStringLiteral("Datei"));
        QCOMPARE(w.find<QAction>("MN_FILE")->text(), QStringLiteral("Öffnen ..."));
        QCOMPARE(w.find<QAction>("MN_ABOUT")->text(), QStringLiteral("Über ..."));
        // The role lets Qt move the entry into the application menu on macOS, which is why the
        // checks of the help menu below are left out there.
        QCOMPARE(w.find<QAction>("MN_ABOUT")->menuRole(), QAction::AboutRole);
#ifndef Q_OS_MACOS
        QCOMPARE(w.find<QMenu>("MN_PROG")->title(), QStringLiteral("Hilfe"));
        QVERIFY(w.find<QMenu>("MN_PROG")->actions().contains(w.find<QAction>("MN_ABOUT")));
        // Help comes last, where a Linux or Windows user looks for it.
        QCOMPARE(menu->actions().last(), w.find<QMenu>("MN_PROG")->menuAction());
#endif

        // Shown, it keeps its size where the screen holds it, centred on the screen.
        w.FormActivate();  // nothing to load: the dialog is cancelled
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        const QRect area = w.screen()->availableGeometry();
        // A precondition of the test rather than a property of the window: on a smaller screen the
        // window would be cut, and the sizes below would fail with no hint of the reason.
        QVERIFY2(area.width() >= 1200 && area.height() >= 700, "a screen that holds the window");
        QCOMPARE(w.centralWidget()->width(), 1095);  // the training list beside it
        QCOMPARE(w.chart()->height(), 192);
        // frameGeometry() includes the frame drawn by the window manager. Rounded centres can
        // differ by one pixel.
        QVERIFY(qAbs(w.frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(w.frameGeometry().center().y() - area.center().y()) <= 1);

        // The chart and the bevels follow the window's width, the chart its height.
        w.resize(w.width() - w.centralWidget()->width() + 800, w.height());
        // The width beside the central widget was kept in the resize, so the central part gets
        // exactly 800: with 200 pixels beside it, a window of 1295 would become 1000. The layout
        // follows through events, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(w.chart()->width(), 800, kPatienceMs);
        QCOMPARE(w.find<QFrame>("Bevel1")->width(), 800 - 17);
        QCOMPARE(w.find<QFrame>("Bevel2")->width(), 800 - 17);
        w.resize(w.width() - w.centralWidget()->width() + 1095, w.height() + 100);
        // The extra 100 pixels all go to the chart, 192 + 100 = 292, and the panel of figures
        // keeps its height.
        QTRY_COMPARE_WITH_TIMEOUT(w.chart()->height(), 292, kPatienceMs);
        QCOMPARE(w.find<QFrame>("Panel3")->height(), 216);
    }

    void startWithArgumentLoadsWithoutDialog() {
        // A database beside the program does not win over the argument.
        TempDir progDir;
        MakeTrainingsDb(progDir.file("pulsedb.sqlite"));
        // The second parameter is the path of the program, whose folder is searched for a default
        // database. Here that folder holds one, so the test fails if the argument loses its
        // precedence.
        Probe w({Q(db_)}, Q(progDir.file("CorvelaReader")));
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.DBFileName, Q(db_));
        // The window and its data module each hold the file name, and a load has to set both.
        QCOMPARE(Q(w.DMS.DBFileName), Q(db_));
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
        QCOMPARE(w.headline()->text(), QStringLiteral("Männlich (46), Größe: 180cm, Gewicht: 75kg"));
        QCOMPARE(tabTexts(w), (QStringList{"24-5-15 12:15:30", "1-6-15 07:00:00", "7-7-15 18:00:00", "2-8-15"}));
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.edit(1)->text(), QStringLiteral("24-5-15 12:15:30"));
        QVERIFY(w.button("BTN_TCX")->isEnabled());
        QVERIFY(w.button("Button1")->isEnabled());
        QVERIFY(w.messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        // Later activations change nothing.
        w.SetSimpleText("unchanged");
        // A second load would write "File: ..." over the marker text, so finding the marker still
        // there proves that this call loaded nothing.
        w.FormActivate();
        QCOMPARE(w.SimpleText(), QStringLiteral("unchanged"));
    }

    // The map waits under "Ansicht": a loaded window has made no web view, and
    // a training shown meanwhile makes none either.
    void mapIsNotMadeAtStart() {
        Probe w({Q(db_)});
        w.show();
        w.FormActivate();
        // The dock itself exists from the start, hidden; View() stays null until the web view is
        // made, so that is what to test.
        auto* map = w.findChild<TMapDock*>("MapDock");
        QVERIFY(map);
        QVERIFY(!map->isVisible());
        QVERIFY(map->View() == nullptr);
        QAction* show = w.findChild<QAction*>("MN_MAP");
        QVERIFY(show && show->isCheckable() && !show->isChecked());
        QCOMPARE(show->text(), QStringLiteral("Karte"));
        QVERIFY(w.ViewMenu()->actions().contains(show));
        w.SelectTraining(1);
        QVERIFY(map->View() == nullptr);
    }

    void startWithMissingArgumentAsks_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("file chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void startWithMissingArgumentAsks() {
        QFETCH(bool, answer);
        Probe w({Q(dir_.file("missing.sqlite"))});
        // The file name is filled in for both answers and only the return value differs. The
        // cancelled row thus also shows that a name left in the setup is ignored.
        w.onOpen = [&](TFileDialogSetup& s) {
            s.FileName = Q(db_);
            return answer;
        };
        w.FormActivate();
        QCOMPARE(w.openAsked.size(), 1);
        const TFileDialogSetup& asked = w.openAsked.first();
        // The dialog proposes the default name, not that of the missing argument.
        QCOMPARE(asked.FileName, QStringLiteral("pulsedb.sqlite"));
        QCOMPARE(asked.DefaultExt, QStringLiteral("sqlite"));
        QCOMPARE(asked.Filter, QStringLiteral("Datenbank (*.sqlite);;Alle Dateien (*.*)"));
        if (answer) {
            QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
            QCOMPARE(w.tabs()->count(), 4);
        } else {
            // Nothing loaded: the window keeps its created state.
            QCOMPARE(w.SimpleText(), QStringLiteral("File: "));
            // The placeholder tab is still there, so the tab bar was not even cleared.
            QCOMPARE(tabTexts(w), QStringList{"Datum ..."});
            QVERIFY(!w.button("BTN_TCX")->isEnabled());
            QVERIFY(!w.button("Button1")->isEnabled());
        }
    }

    // Uses TfmForm instead of Probe, so nothing intercepts the dialogs. The program path points to
    // a folder that does not exist, which rules out a default database and leaves the open dialog
    // as the only way on.
    void missingFileShowsTheOpenDialogAlone() {
        // The real window with its real dialogs: whatever turns modal while it
        // starts on a missing file is noted and closed.
        TfmForm w({Q(dir_.file("missing.sqlite"))}, QStringLiteral("/nonexistent/CorvelaReader"), kGuiDates);
        QStringList modal;
        int ticks = 0;
        QTimer poll;
        // A modal dialog runs an event loop of its own, and the timer keeps firing inside it. That
        // is how the dialog gets closed while the code that opened it is still waiting.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(top)) {
                modal << "box: " + box->text();
                box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
                // Repeated ticks over the same dialog add one entry only. A message box in between
                // would leave its text in the list and make the dialog appear twice.
                if (modal.isEmpty() || modal.last() != "open dialog") modal << "open dialog";
                w.repaint();  // the window behind the dialog paints its chart
                // The dialog stays for six ticks, about 120 ms, so that the window behind is
                // painted several times before the dialog is cancelled.
                if (++ticks > 5) dialog->reject();
            }
        });
        // The timer has to run before the window is shown: showing it starts the load without a
        // call from here, and the dialog would otherwise stay open with nobody to close it.
        poll.start(20);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QTRY_VERIFY_WITH_TIMEOUT(ticks > 5 && !QApplication::activeModalWidget(), kPatienceMs);
        // Painted again with the dialog gone, and every event that was waiting
        // handled: a box that any of it raised would be noted by now.
        for (int i = 0; i < 5; ++i) {
            w.findChild<TPaintBox*>(QStringLiteral("PB_Puls"))->repaint();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(modal, QStringList{"open dialog"});
        QCOMPARE(w.SimpleText(), QStringLiteral("File: "));
    }

    // Neither an argument nor a remembered file is given, so the name is built from the folder of
    // the program, as defaultDatabasePath checks it.
    void startWithoutArgumentLooksBesideTheProgram() {
        TempDir progDir;
        const std::string beside = progDir.file("pulsedb.sqlite");
        MakeTrainingsDb(beside);
        Probe w({}, Q(progDir.file("CorvelaReader")));
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.SimpleText(), "File: " + Q(beside) + "   Aktivitäten: 4");
    }

    void defaultDatabasePath() {
        QCOMPARE(DefaultDatabasePath("/opt/corvela/bin/CorvelaReader"),
                 QStringLiteral("/opt/corvela/bin/pulsedb.sqlite"));
        // Without a slash there is no file name to cut off, and the whole text is kept as the
        // folder.
        QCOMPARE(DefaultDatabasePath("CorvelaReader"), QStringLiteral("CorvelaReader/pulsedb.sqlite"));
    }

    void databaseWithoutTrainings() {
        Probe w({Q(empty_)});
        w.FormActivate();
        QCOMPARE(w.SimpleText(), "File: " + Q(empty_) + "   Aktivitäten: 0");
        QCOMPARE(w.tabs()->count(), 0);
        // An empty list still fills the fields, with a fixed date and zeros. After a failed load
        // they are blank instead, see notADatabaseAfterAGoodOne.
        QCOMPARE(w.edit(1)->text(), QStringLiteral("30-12-99"));
        QCOMPARE(w.edit(2)->text(), QStringLiteral("30-12-99"));
        QCOMPARE(w.edit(3)->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.edit(6)->text(), QStringLiteral("0.0 Kcal"));
        QCOMPARE(w.edit(4)->text(), QStringLiteral("0.0"));
        QCOMPARE(w.edit(13)->text(), QStringLiteral("0.0 m"));
        QCOMPARE(w.edit(5)->text(), QStringLiteral("0.0"));
        // Without a time window every sample and point is read.
        QCOMPARE(w.edit(7)->text(), QStringLiteral("110"));
        QCOMPARE(w.edit(8)->text(), QStringLiteral("130"));
        QCOMPARE(w.edit(15)->text(), QStringLiteral("320.0 m"));
        QCOMPARE(w.MDS2.RecordCount(), 2);
        QVERIFY(w.button("BTN_TCX")->isEnabled());

        // "Profil" has no training to build a profile for.
        const int64_t points = w.MDS3.RecordCount();
        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
        // Neither the dialog nor a change of the points may come of the click. The rows of MDS3
        // are counted before it because the database holds GPS points even without a training.
        QCOMPARE(w.profileAsked, 0);
        QCOMPARE(w.MDS3.RecordCount(), points);
        QCOMPARE(w.edit(16)->LabelText(), QStringLiteral("Differenz"));
        QVERIFY(w.messages.isEmpty());
    }

    // A failure during the first activation is written to the status bar only; no message box may
    // greet the user at the start.
    void firstLoadFailureGoesToStatusBar() {
        Probe w({Q(notDb_)});
        w.FormActivate();
        QVERIFY(w.SimpleText().startsWith("Fehler: "));
        QCOMPARE(w.SimpleText(), QStringLiteral("Fehler: Die Datei ist keine SQLite-Datenbank"));
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.tabs()->count(), 0);
        QVERIFY(!w.button("BTN_TCX")->isEnabled());
        QVERIFY(!w.button("Button1")->isEnabled());
        // The busy cursor of a load has to be taken back on the failing path as well, or it would
        // stay over the whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    void notADatabaseAfterAGoodOne() {
        Probe w({Q(db_)});
        w.FormActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        // The two images are null in a window that was never shown. It is shown and painted here
        // so that there is something for the failed load to clear.
        QVERIFY(!w.PD_IMG.isNull() && !w.PG_IMG.isNull());
        QVERIFY(w.button("BTN_GPX")->isEnabled());

        // Nothing of the good file stays under the failed one's name: no
        // figures, no chart, no buttons, no tabs, and why in the status bar.
        w.FormDropFiles({Q(notDb_)});
        QCOMPARE(w.SimpleText(), QStringLiteral("Fehler: Die Datei ist keine SQLite-Datenbank"));
        QCOMPARE(w.tabs()->count(), 0);
        for (const char* button : {"BTN_TCX", "BTN_GPX", "BTN_OSM", "Button1"})
            QVERIFY2(!w.button(button)->isEnabled(), button);
        // One entry for each of the 18 edits. A null QString compares equal to an empty one, so
        // this asks for blank fields.
        QCOMPARE(FigureTexts(w), QStringList(18, QString()));
        QCOMPARE(ZoneTexts(w), QStringList(6, QString()));
        QCOMPARE(w.headline()->text(), QStringLiteral("Alter, Gewicht"));
        QVERIFY(w.PD_IMG.isNull() && w.PG_IMG.isNull());
        QCOMPARE(w.ShownIndex(), -1);
        QCOMPARE(Q(w.DMS.DBFileName), Q(notDb_));

        // Repainting the chart over the unreadable file raises no box at every paint.
        for (int i = 0; i < 3; ++i) {
            w.chart()->repaint();
            QCoreApplication::processEvents();
        }
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));

        // A later good load repairs everything.
        w.FormDropFiles({Q(db_)});
        QCOMPARE(w.tabs()->count(), 4);
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
    }

    // The database of last time that is no longer a file to read: a message
    // says why before the open dialog asks for another.
    void rememberedDatabaseNotThere_data() {
        // The kind selects what the test puts at the path, and "gone" puts nothing there. In the
        // message, %1 takes the path once the test knows its temporary folder.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // %1: the path
        QTest::newRow("gone") << "gone" << "Die zuletzt geöffnete Datenbank gibt es nicht mehr: %1";
        QTest::newRow("folder") << "folder" << "Die zuletzt geöffnete Datenbank %1 ist ein Ordner, keine Datei.";
        QTest::newRow("FIFO") << "fifo" << "Die zuletzt geöffnete Datenbank %1 ist keine gewöhnliche Datei.";
        QTest::newRow("link to nothing") << "link" << "Die zuletzt geöffnete Datenbank %1 ist keine gewöhnliche Datei.";
    }

    void rememberedDatabaseNotThere() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TempDir d;
        const QString path = Q(d.file("pulsedb.sqlite"));
        if (kind == "folder") QVERIFY(QDir().mkdir(path));
        // Opening a FIFO for reading blocks until somebody writes to it, so the window has to
        // recognise one without opening it.
        if (kind == "fifo") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Following the link would report that nothing exists, the same as for "gone". The
        // expected message differs, so the link itself has to be noticed.
        if (kind == "link") QVERIFY(QFile::link(Q(d.file("nowhere")), path));
        Probe w;
        w.LastDatabase = [&] { return path; };
        QStringList messagesAtDialog;
        w.onOpen = [&](TFileDialogSetup&) {
            // The messages are copied at the moment the dialog is asked for. Looking at them only
            // after the activation would not show which of the two came first.
            messagesAtDialog = w.messages;
            return false;
        };
        w.FormActivate();
        QCOMPARE(w.openAsked.size(), 1);
        QCOMPARE(messagesAtDialog, QStringList{message.arg(path)});
        QCOMPARE(w.messageIsError, QList<bool>{true});
        QVERIFY(!w.CurrentSession().IsOpen());
    }

    // Nothing remembered, or the file of last time there: no message.
    void rememberedDatabaseThere() {
        // An empty name means that nothing is remembered, and the dialog is asked for once. With
        // db_ the file is loaded directly. A new window per round is needed because only the first
        // activation loads.
        for (const QString& last : {QString(), Q(db_)}) {
            Probe w;
            w.LastDatabase = [&] { return last; };
            w.FormActivate();
            QCOMPARE(w.messages, QStringList());
            QCOMPARE(w.openAsked.size(), last.isEmpty() ? 1 : 0);
        }
    }

    // "Beenden" in "Datei", Ctrl+Q, closes the window.
    void quitFromTheFileMenu() {
        Probe w({Q(db_)});
        w.show();
        // A shortcut reaches its action only in the active window, so the key press below has to
        // wait until this window is active.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto* quit = w.find<QAction>("MN_QUIT");
        QCOMPARE(quit->text(), QStringLiteral("Beenden"));
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(w.find<QMenu>("MM_FILE")->actions().last(), quit);
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kPatienceMs);
    }

    void vanishedFileOnlyChangesTheStatus() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        Probe w({Q(path)});
        w.FormActivate();
        QFile::remove(Q(path));
        w.FormDropFiles({Q(path)});  // the same, now missing, file again
        // The count of trainings is gone from the text while the tabs and figures remain. A file
        // that exists but is no database clears them instead.
        QCOMPARE(w.SimpleText(), "File: " + Q(path));
        QCOMPARE(w.tabs()->count(), 4);
        QCOMPARE(w.edit(1)->text(), QStringLiteral("24-5-15 12:15:30"));
    }

    void openMenu() {
        Probe w({Q(db_)});
        w.FormActivate();
        // Moves off the first tab, because a load selects the first training again and would
        // otherwise go unnoticed.
        w.tabs()->setCurrentIndex(1);
        QCOMPARE(w.edit(1)->text(), QStringLiteral("1-6-15 07:00:00"));

        // Cancelled: nothing is loaded again, the training shown stays.
        w.onOpen = [](TFileDialogSetup&) { return false; };
        // The spies also catch a load that ends with the same picture on the screen, which the
        // texts alone could not show.
        QSignalSpy loads(&w, &TfmForm::databaseLoaded);
        QSignalSpy shown(&w, &TfmForm::trainingShown);
        w.find<QAction>("MN_FILE")->trigger();
        QCOMPARE(w.openAsked.size(), 1);
        QCOMPARE(w.openAsked.first().FileName, QStringLiteral("pulsedb.sqlite"));
        QCOMPARE(w.tabs()->currentIndex(), 1);
        QCOMPARE(w.edit(1)->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
        QCOMPARE(loads.count(), 0);
        QCOMPARE(shown.count(), 0);

        w.onOpen = [&](TFileDialogSetup& s) {
            s.FileName = Q(other_);
            return true;
        };
        w.find<QAction>("MN_FILE")->trigger();
        // Both databases have the same content, so the path is the only sign that the chosen file
        // was taken.
        QCOMPARE(w.DBFileName, Q(other_));
        QCOMPARE(w.SimpleText(), "File: " + Q(other_) + "   Aktivitäten: 4");
    }

    void desktopOpenRequests() {
        Probe w({Q(db_)});
        w.FormActivate();

        // An empty list of files is accepted and leaves the loaded database alone.
        w.FormDropFiles({});
        QCOMPARE(w.DBFileName, Q(db_));

        // Two files opened at once: only the first is loaded.
        QFileOpenEvent first(Q(empty_)), second(Q(other_));
        // sendEvent delivers at once, so both requests arrive before the event loop runs again;
        // the load itself is waited for below.
        QCoreApplication::sendEvent(qApp, &first);
        QCoreApplication::sendEvent(qApp, &second);
        QTRY_COMPARE_WITH_TIMEOUT(w.DBFileName, Q(empty_), kPatienceMs);
        // One more round of events gives a load of the second file the chance to happen, so that
        // the repeated check can catch it.
        QCoreApplication::processEvents();
        QCOMPARE(w.DBFileName, Q(empty_));
        QCOMPARE(w.SimpleText(), "File: " + Q(empty_) + "   Aktivitäten: 0");
    }

    // The shared folder holds no "pulsedb.sqlite", so without the request the window would have to
    // ask. That no dialog is asked for shows that the request took the place of an argument.
    void openRequestAtLaunchCountsAsArgument() {
        Probe w({}, Q(dir_.file("CorvelaReader")));
        QFileOpenEvent open(Q(other_));
        QCoreApplication::sendEvent(qApp, &open);
        QCoreApplication::processEvents();
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.DBFileName, Q(other_));
        // The request must be used up by the activation; going through the events once more has to
        // leave the same file loaded.
        QCoreApplication::processEvents();
        QCOMPARE(w.DBFileName, Q(other_));
    }

    void about() {
        Probe w;
        w.find<QAction>("MN_ABOUT")->trigger();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(!w.messageIsError.first());
        const QStringList lines = w.messages.first().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Corvela Datenbank Zaredo"));
        QCOMPARE(lines.value(1), QStringLiteral("Version 0.1"));
        QVERIFY(lines.value(2).contains("2016"));
        QCOMPARE(lines.value(4), QString());
        QVERIFY(lines.value(5).contains("TCX"));
    }
};

// The macro supplies main() with a QApplication and runs the private slots as tests. The moc
// include after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
