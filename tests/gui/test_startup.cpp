// Start-up, the window's components, loading and reloading a database.
#include <QAction>
#include <QApplication>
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

#include "DM_SQLITE.h"
#include "GuiFixture.h"
#include "LabeledEdit.h"

class TestStartup : public QObject {
    Q_OBJECT

    GuiTestRun run_;
    TempDir dir_;
    std::string db_, other_, notDb_, empty_;

    static QStringList tabTexts(const TfmForm& w) {
        QStringList texts;
        for (int i = 0; i < w.TabControl1->count(); ++i) texts << w.TabControl1->tabText(i);
        return texts;
    }

private slots:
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

    void createdState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("BTN_TCX") << "BTN_TCX" << QRect(560, 9, 128, 28) << "TCX Export" << false;
        QTest::newRow("BTN_GPX") << "BTN_GPX" << QRect(696, 9, 128, 28) << "GPX Export" << false;
        QTest::newRow("BTN_OSM") << "BTN_OSM" << QRect(848, 9, 128, 28) << "Anzeige OS Map" << false;
        QTest::newRow("Button1") << "Button1" << QRect(992, 9, 80, 27) << "Profil" << false;
        QTest::newRow("CB_GPS") << "CB_GPS" << QRect(560, 40, 112, 18) << "mit GPS Daten" << true;
        QTest::newRow("CB_Profil") << "CB_Profil" << QRect(680, 40, 141, 18) << "Anzeige Überlagern" << true;
        const struct {
            int n, x, y, w;
            const char* label;
        } edits[] = {{1, 112, 48, 128, "Start"},
                     {2, 288, 48, 144, "Ende"},
                     {3, 480, 48, 104, "Dauer"},
                     {4, 664, 48, 48, "Intensität"},
                     {5, 784, 48, 48, "Effekt"},
                     {6, 912, 48, 88, "Calories"},
                     {7, 112, 91, 104, "Puls     min"},
                     {8, 256, 91, 104, "max"},
                     {9, 448, 91, 104, "durchschn."},
                     {10, 112, 131, 104, "Geschw.   min"},
                     {11, 256, 131, 104, "max"},
                     {12, 448, 131, 104, "durchschn."},
                     {13, 680, 131, 104, "Strecke"},
                     {14, 112, 160, 104, "Höhe    min"},
                     {15, 256, 160, 104, "max"},
                     {16, 448, 160, 104, "Differenz"},
                     {17, 680, 160, 104, "... davon Aufstieg"},
                     {18, 856, 160, 104, "Abstieg"}};
        for (const auto& e : edits) {
            const QString name = QStringLiteral("LabeledEdit%1").arg(e.n);
            QTest::newRow(qPrintable(name)) << name << QRect(e.x, e.y, e.w, 22) << QString::fromUtf8(e.label) << true;
        }
    }

    void createdState() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Probe w;
        QWidget* c = w.findChild<QWidget*>(name);
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(c->geometry(), rect);
        QCOMPARE(c->isEnabled(), enabled);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            QCOMPARE(b->text(), text);
            QVERIFY(!b->isChecked());
        } else {
            auto* e = static_cast<TLabeledEdit*>(c);
            QCOMPARE(e->LabelText(), text);
            QVERIFY(e->text().isEmpty());
            const bool editable = name == "LabeledEdit6" || name == "LabeledEdit13";
            QCOMPARE(e->isReadOnly(), !editable);
            // The caption sits left of the edit, vertically centred on it.
            const QRect label = e->EditLabel->geometry();
            QCOMPARE(label.right() + 1 + TLabeledEdit::kLabelSpacing, rect.left());
            QVERIFY(qAbs(label.center().y() - rect.center().y()) <= 1);
        }
    }

    void placeOnScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("fits where it is") << QRect(349, 265, 1095, 512) << QRect(0, 0, 1600, 1000) << QPoint(349, 265);
        QTest::newRow("small screen: centred") << QRect(349, 265, 900, 512) << QRect(0, 0, 1024, 700) << QPoint(62, 94);
        QTest::newRow("narrower than the window")
            << QRect(349, 265, 1095, 512) << QRect(0, 0, 1024, 700) << QPoint(0, 94);
        QTest::newRow("scaled past both sides") << QRect(349, 265, 2190, 1024) << QRect(0, 0, 800, 500) << QPoint(0, 0);
        QTest::newRow("second screen with a panel")
            << QRect(0, 0, 1095, 512) << QRect(1600, 30, 1280, 994) << QPoint(1692, 271);
    }

    // A window too large or placed off a small screen moves onto it.
    void placeOnScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(PlaceOnScreen(frame, screen), expected);
    }

    void createdWindow() {
        Probe w;
        QCOMPARE(w.objectName(), QStringLiteral("fmForm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvela Datenbank Zaredo"));
        QCOMPARE(w.width(), 1095);
        QCOMPARE(w.height() - (w.MM_MAIN->isNativeMenuBar() ? 0 : w.MM_MAIN->sizeHint().height()), 487);
        QCOMPARE(w.pos(), QPoint(349, 265));
        QVERIFY(w.FirstActivation);
        QVERIFY(w.DBFileName.isEmpty());
        QCOMPARE(tabTexts(w), QStringList{"Datum ..."});
        QCOMPARE(w.TabControl1->currentIndex(), 0);
        QCOMPARE(w.Label1->text(), QStringLiteral("Alter, Gewicht"));
        QCOMPARE(w.Label1->font().pixelSize(), 18);
        QCOMPARE(w.SimpleText(), QString());
        QCOMPARE(w.Panel3->palette().color(QPalette::Window), QColor(255, 251, 240));
        QCOMPARE(w.Panel1->height(), 64);
        QCOMPARE(w.Panel3->height(), 200);
        QCOMPARE(w.Panel4->height(), 44);
        QCOMPARE(w.PB_Puls->height(), 192);
        QCOMPARE(w.StatusBar1->height(), 15);
        QVERIFY(w.PD_IMG.isNull() && w.PG_IMG.isNull());
        QVERIFY(!w.acceptDrops());

        QCOMPARE(w.MM_FILE->title(), QStringLiteral("Datei"));
        QCOMPARE(w.MN_FILE->text(), QStringLiteral("Öffnen ..."));
        QCOMPARE(w.MN_ABOUT->text(), QStringLiteral("Über ..."));
        QCOMPARE(w.MN_ABOUT->menuRole(), QAction::AboutRole);
#ifndef Q_OS_MACOS
        QCOMPARE(w.MN_PROG->title(), QStringLiteral("Hilfe"));
        QVERIFY(w.MN_PROG->actions().contains(w.MN_ABOUT));
        // Help comes last, where a Linux or Windows user looks for it.
        QCOMPARE(w.MM_MAIN->actions().last(), w.MN_PROG->menuAction());
#endif

        // The chart and the bevels follow the window's width.
        w.FormActivate();  // nothing to load: the dialog is cancelled
        w.show();
        w.resize(800, w.height());
        QTRY_COMPARE(w.PB_Puls->width(), 800);
        QCOMPARE(w.Bevel1->width(), 800 - 17);
        QCOMPARE(w.Bevel2->width(), 800 - 17);
    }

    void startWithArgumentLoadsWithoutDialog() {
        // A database beside the program does not win over the argument.
        TempDir progDir;
        MakeTrainingsDb(progDir.file("pulsedb.sqlite"));
        Probe w({Q(db_)}, Q(progDir.file("CorvelaReader")));
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.DBFileName, Q(db_));
        QCOMPARE(Q(w.DMS.DBFileName), Q(db_));
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
        QCOMPARE(w.Label1->text(), QStringLiteral("Männlich (46), Größe: 180cm, Gewicht: 75kg"));
        QCOMPARE(tabTexts(w), (QStringList{"24-5-15 12:15:30", "1-6-15 07:00:00", "7-7-15 18:00:00", "2-8-15"}));
        QCOMPARE(w.TabControl1->currentIndex(), 0);
        QCOMPARE(w.LabeledEdit1->text(), QStringLiteral("24-5-15 12:15:30"));
        QVERIFY(w.BTN_TCX->isEnabled());
        QVERIFY(w.Button1->isEnabled());
        QVERIFY(w.messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        // Later activations change nothing.
        w.SetSimpleText("unchanged");
        w.FormActivate();
        QCOMPARE(w.SimpleText(), QStringLiteral("unchanged"));
    }

    void startWithMissingArgumentAsks_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("file chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void startWithMissingArgumentAsks() {
        QFETCH(bool, answer);
        Probe w({Q(dir_.file("missing.sqlite"))});
        w.onOpen = [&](TFileDialogSetup& s) {
            s.FileName = Q(db_);
            return answer;
        };
        w.FormActivate();
        QCOMPARE(w.openAsked.size(), 1);
        const TFileDialogSetup& asked = w.openAsked.first();
        QCOMPARE(asked.FileName, QStringLiteral("pulsedb.sqlite"));
        QCOMPARE(asked.DefaultExt, QStringLiteral("sqlite"));
        QCOMPARE(asked.Filter, QStringLiteral("Datenbank (*.sqlite);;Alle Dateien (*.*)"));
        if (answer) {
            QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
            QCOMPARE(w.TabControl1->count(), 4);
        } else {
            // Nothing loaded: the window keeps its created state.
            QCOMPARE(w.SimpleText(), QStringLiteral("File: "));
            QCOMPARE(tabTexts(w), QStringList{"Datum ..."});
            QVERIFY(!w.BTN_TCX->isEnabled());
            QVERIFY(!w.Button1->isEnabled());
        }
    }

    void missingFileShowsTheOpenDialogAlone() {
        // The real window with its real dialogs: whatever turns modal while it
        // starts on a missing file is noted and closed.
        TfmForm w({Q(dir_.file("missing.sqlite"))}, QStringLiteral("/nonexistent/CorvelaReader"));
        QStringList modal;
        int ticks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(top)) {
                modal << "box: " + box->text();
                box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
                if (modal.isEmpty() || modal.last() != "open dialog") modal << "open dialog";
                w.repaint();  // the window behind the dialog paints its chart
                if (++ticks > 5) dialog->reject();
            }
        });
        poll.start(20);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(ticks > 5 && !QApplication::activeModalWidget());
        for (int i = 0; i < 5; ++i) {
            w.PB_Puls->repaint();
            QTest::qWait(20);
        }
        QCOMPARE(modal, QStringList{"open dialog"});
        QCOMPARE(w.SimpleText(), QStringLiteral("File: "));
    }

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
        QCOMPARE(DefaultDatabasePath("CorvelaReader"), QStringLiteral("CorvelaReader/pulsedb.sqlite"));
    }

    void databaseWithoutTrainings() {
        Probe w({Q(empty_)});
        w.FormActivate();
        QCOMPARE(w.SimpleText(), "File: " + Q(empty_) + "   Aktivitäten: 0");
        QCOMPARE(w.TabControl1->count(), 0);
        QCOMPARE(w.LabeledEdit1->text(), QStringLiteral("30-12-99"));
        QCOMPARE(w.LabeledEdit2->text(), QStringLiteral("30-12-99"));
        QCOMPARE(w.LabeledEdit3->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.LabeledEdit6->text(), QStringLiteral("0.0 Kcal"));
        QCOMPARE(w.LabeledEdit4->text(), QStringLiteral("0.0"));
        QCOMPARE(w.LabeledEdit13->text(), QStringLiteral("0.0 m"));
        QCOMPARE(w.LabeledEdit5->text(), QStringLiteral("0.0"));
        // Without a time window every sample and point is read.
        QCOMPARE(w.LabeledEdit7->text(), QStringLiteral("110"));
        QCOMPARE(w.LabeledEdit8->text(), QStringLiteral("130"));
        QCOMPARE(w.LabeledEdit15->text(), QStringLiteral("320.0 m"));
        QCOMPARE(w.MDS2.RecordCount(), 2);
        QVERIFY(w.BTN_TCX->isEnabled());

        // "Profil" has no training to build a profile for.
        const int64_t points = w.MDS3.RecordCount();
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(w.profileAsked, 0);
        QCOMPARE(w.MDS3.RecordCount(), points);
        QCOMPARE(w.LabeledEdit16->LabelText(), QStringLiteral("Differenz"));
        QVERIFY(w.messages.isEmpty());
    }

    void firstLoadFailureGoesToStatusBar() {
        Probe w({Q(notDb_)});
        w.FormActivate();
        QVERIFY(w.SimpleText().startsWith("Fehler: "));
        QVERIFY2(w.SimpleText().contains("not a database"), qPrintable(w.SimpleText()));
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.TabControl1->count(), 0);
        QVERIFY(!w.BTN_TCX->isEnabled());
        QVERIFY(!w.Button1->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void notADatabaseAfterAGoodOne() {
        Probe w({Q(db_)});
        w.FormActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList before = {w.LabeledEdit1->text(), w.LabeledEdit7->text(), w.LabeledEdit15->text()};
        const QImage puls = w.PD_IMG, alti = w.PG_IMG;
        QVERIFY(!puls.isNull() && !alti.isNull());

        w.FormDropFiles({Q(notDb_)});
        QVERIFY(w.SimpleText().startsWith("Fehler: "));
        QCOMPARE(w.TabControl1->count(), 0);
        QVERIFY(w.BTN_TCX->isEnabled());
        QVERIFY(w.Button1->isEnabled());
        QCOMPARE((QStringList{w.LabeledEdit1->text(), w.LabeledEdit7->text(), w.LabeledEdit15->text()}), before);
        QCOMPARE(w.PD_IMG, puls);
        QCOMPARE(w.PG_IMG, alti);
        QCOMPARE(Q(w.DMS.DBFileName), Q(notDb_));

        // Repainting the chart over the unreadable file raises no box at every paint.
        for (int i = 0; i < 3; ++i) {
            w.PB_Puls->repaint();
            QCoreApplication::processEvents();
        }
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));

        // A later good load repairs everything.
        w.FormDropFiles({Q(db_)});
        QCOMPARE(w.TabControl1->count(), 4);
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
    }

    void vanishedFileOnlyChangesTheStatus() {
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeTrainingsDb(path);
        Probe w({Q(path)});
        w.FormActivate();
        QFile::remove(Q(path));
        w.FormDropFiles({Q(path)});  // the same, now missing, file again
        QCOMPARE(w.SimpleText(), "File: " + Q(path));
        QCOMPARE(w.TabControl1->count(), 4);
        QCOMPARE(w.LabeledEdit1->text(), QStringLiteral("24-5-15 12:15:30"));
    }

    void openMenu() {
        Probe w({Q(db_)});
        w.FormActivate();
        w.TabControl1->setCurrentIndex(1);
        QCOMPARE(w.LabeledEdit1->text(), QStringLiteral("1-6-15 07:00:00"));

        // Cancelled: nothing is loaded again, the training shown stays.
        w.onOpen = [](TFileDialogSetup&) { return false; };
        QSignalSpy loads(&w, &TfmForm::databaseLoaded);
        QSignalSpy shown(&w, &TfmForm::trainingShown);
        w.MN_FILE->trigger();
        QCOMPARE(w.openAsked.size(), 1);
        QCOMPARE(w.openAsked.first().FileName, QStringLiteral("pulsedb.sqlite"));
        QCOMPARE(w.TabControl1->currentIndex(), 1);
        QCOMPARE(w.LabeledEdit1->text(), QStringLiteral("1-6-15 07:00:00"));
        QCOMPARE(w.SimpleText(), "File: " + Q(db_) + "   Aktivitäten: 4");
        QCOMPARE(loads.count(), 0);
        QCOMPARE(shown.count(), 0);

        w.onOpen = [&](TFileDialogSetup& s) {
            s.FileName = Q(other_);
            return true;
        };
        w.MN_FILE->trigger();
        QCOMPARE(w.DBFileName, Q(other_));
        QCOMPARE(w.SimpleText(), "File: " + Q(other_) + "   Aktivitäten: 4");
    }

    void desktopOpenRequests() {
        Probe w({Q(db_)});
        w.FormActivate();

        w.FormDropFiles({});
        QCOMPARE(w.DBFileName, Q(db_));

        // Two files opened at once: only the first is loaded.
        QFileOpenEvent first(Q(empty_)), second(Q(other_));
        QCoreApplication::sendEvent(qApp, &first);
        QCoreApplication::sendEvent(qApp, &second);
        QTRY_COMPARE(w.DBFileName, Q(empty_));
        QCoreApplication::processEvents();
        QCOMPARE(w.DBFileName, Q(empty_));
        QCOMPARE(w.SimpleText(), "File: " + Q(empty_) + "   Aktivitäten: 0");
    }

    void openRequestAtLaunchCountsAsArgument() {
        Probe w({}, Q(dir_.file("CorvelaReader")));
        QFileOpenEvent open(Q(other_));
        QCoreApplication::sendEvent(qApp, &open);
        QCoreApplication::processEvents();
        w.FormActivate();
        QVERIFY(w.openAsked.isEmpty());
        QCOMPARE(w.DBFileName, Q(other_));
        QCoreApplication::processEvents();
        QCOMPARE(w.DBFileName, Q(other_));
    }

    void about() {
        Probe w;
        w.MN_ABOUT->trigger();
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

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
