// The training list beside the figures: its rows, sorting and filter, the
// selection shared with the tabs, "Gehe zu Datum …" and the training keys.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QtTest>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/GoToDateDialog.h"
#include "app/LabeledEdit.h"
#include "app/OverviewView.h"
#include "app/TrainingKeys.h"
#include "app/TrainingList.h"
#include "app/TrainingTableModel.h"
#include "data/Session.h"
#include "data/cl_fbData.h"

namespace {

// Six trainings out of date order (local starts, two hours ahead of UTC):
//   Nr 1  Mo 16.03.2015 07:30  01:00:00  10.00 km   600 kcal
//   Nr 2  Mi 31.12.2014 18:00  00:30:00   5.00 km   300 kcal
//   Nr 3  Mo 02.03.2015 06:00  01:30:00  15.50 km   900 kcal
//   Nr 4  Mi 01.04.2015 12:00  00:45:00   7.25 km   450 kcal
//   Nr 5  Mo 16.03.2015 19:45  00:20:00   3.00 km   200 kcal
//   Nr 6  Sa 05.03.2016 10:00  01:06:40  12.35 km  2015 kcal
void MakeListDb(const std::string& path) {
    // The insertion order gives each training its Nr, and its tab position is Nr - 1, so Nr 4 sits
    // at index 3. The rows are inserted out of date order so that a result sorted by date can't be
    // mistaken for one in stored order. Adding or moving a row shifts the expected numbers in the
    // sort, filter, date and key tests.
    std::string sql = kCompanionSchema;
    sql += InsertConfig("yearOfBirth", "1970");
    sql += InsertTraining(UtcMs(2015, 3, 16, 5, 30), 3600, 600, 0, 0, 10000);
    sql += InsertTraining(UtcMs(2014, 12, 31, 16, 0), 1800, 300, 0, 0, 5000);
    sql += InsertTraining(UtcMs(2015, 3, 2, 4, 0), 5400, 900, 0, 0, 15500);
    sql += InsertTraining(UtcMs(2015, 4, 1, 10, 0), 2700, 450, 0, 0, 7250);
    sql += InsertTraining(UtcMs(2015, 3, 16, 17, 45), 1200, 200, 0, 0, 3000);
    // 4000 s reads 01:06:40 and 12345 m reads 12.35 km. The 2015 kcal of this training of 2016
    // equal a year that filterRows types: the line "2015" must still leave Nr 6 out.
    sql += InsertTraining(UtcMs(2016, 3, 5, 8, 0), 4000, 2015, 0, 0, 12345);
    MakeDb(path, sql);
}

// Builds a row for the model without a database. Every row gets the same day, so that sorting
// depends on the figures alone, and both flags are set: a row with zeros still counts as having
// figures until a test clears its flags. Empty braces for the zones give six zeros.
TTrainingRow FigureRow(double start, int32_t avg, int32_t max, std::array<int64_t, 6> zones) {
    TTrainingRow r;
    r.start = start;
    r.day = TDay::FromDate(2015, 1, 1);
    r.heartRate = r.zones = true;
    r.hrAvg = avg;
    r.hrMax = max;
    r.zoneSeconds = zones;
    return r;
}

}  // namespace

// Drives the real window through its widgets and reads the results back from the table, the tabs
// and the edit fields. Some tests instead put the model, the proxy, the delegate or the date
// dialog to work on their own, without a window. Expected rows are named by Nr, which starts at 1,
// while tab positions and ShownIndex start at 0.
class TestTrainingList : public QObject {
    Q_OBJECT

    TempDir dir_;
    // Both files are made once in initTestCase and shared by the tests after it. A test that
    // writes to its database has to make its own in a TempDir, as listAfterReload does, or later
    // tests would see other rows.
    std::string listDb_, trainingsDb_;

    // Loads the file by calling FormActivate directly, which leaves the first training shown while
    // the window itself stays off the screen. Tests built on this have to ask isHidden() and not
    // isVisible(), since a child of a window not shown is never visible.
    static std::unique_ptr<Probe> loaded(const std::string& path) {
        auto w = std::make_unique<Probe>(QStringList{Q(path)});
        w->FormActivate();
        return w;
    }
    // For tests that need keyboard focus, which a widget gets only in an active window. It returns
    // nullptr when the window isn't active in time: QVERIFY can't be used here, because it returns
    // without a value, so the caller has to check the pointer before using it.
    static std::unique_ptr<Probe> active(const std::string& path) {
        auto w = loaded(path);
        w->show();
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get(), kPatienceMs)) return nullptr;
        return w;
    }

    // The widgets are looked up by object name. findChild returns nullptr for a name that doesn't
    // exist, so renaming a widget in the window makes these helpers fail at their first use.
    static QTableView* table(const TfmForm& w) { return w.findChild<QTableView*>(QStringLiteral("TrainingTable")); }
    static QLineEdit* filter(const TfmForm& w) { return w.findChild<QLineEdit*>(QStringLiteral("TrainingFilter")); }
    static TTabStrip* tabs(const TfmForm& w) { return w.findChild<TTabStrip*>(QStringLiteral("TabControl1")); }
    static QString start(const TfmForm& w) {
        return w.findChild<TLabeledEdit*>(QStringLiteral("LabeledEdit1"))->text();
    }
    static QAction* action(const TfmForm& w, const char* name) {
        return w.findChild<QAction*>(QString::fromLatin1(name));
    }

    // A column's texts from the top row down, as the list shows them.
    static QStringList column(const TfmForm& w, int c) {
        // This is the model the view is set to, so the rows come in the order and selection that
        // the current sort and filter leave, not in stored order.
        const QAbstractItemModel* m = table(w)->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    }
    // The Nr of the selected row, "" without one.
    static QString selectedNr(const TfmForm& w) {
        // selectedRows gives one index for each fully selected row, here in the Nr column. Several
        // selected rows give "" just as none does, so comparing with a number also proves that the
        // selection is a single row.
        const QModelIndexList rows = table(w)->selectionModel()->selectedRows(TTrainingTableModel::Nr);
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    }
    // Gives -1 when the filter hides the training, so callers need a list that shows it.
    static int rowOfNr(const TfmForm& w, const QString& nr) { return column(w, TTrainingTableModel::Nr).indexOf(nr); }

    static void clickHeader(const TfmForm& w, int c) {
        QHeaderView* h = table(w)->horizontalHeader();
        // The middle of the section keeps clear of its borders, where a press would start resizing
        // the column. sectionViewportPosition takes horizontal scrolling into account, and the
        // click has to go to the viewport because that is the widget of the header that receives
        // mouse events.
        const QPoint at(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() {
        listDb_ = dir_.file("list.sqlite");
        MakeListDb(listDb_);
        trainingsDb_ = dir_.file("trainings.sqlite");
        MakeTrainingsDb(trainingsDb_);
    }

    void listBesideTheFigures() {
        Probe w;
        auto* dock = w.findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
        QVERIFY(dock);
        QCOMPARE(dock->windowTitle(), QStringLiteral("Trainings"));
        QCOMPARE(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        // The window isn't shown yet, so isVisible() would be false whatever the dock's state.
        // isHidden() tells whether the dock itself was hidden.
        QVERIFY(!dock->isHidden());
        // The client area keeps its width, the window grows by the list's.
        QCOMPARE(w.centralWidget()->width(), 1095);
        // At least the sum and not exactly it, since the separator between the dock and the client
        // area takes some pixels too.
        QVERIFY(w.width() >= 1095 + dock->width());
        QCOMPARE(filter(w)->placeholderText(),
                 QStringLiteral("Filter: Jahr, Monat (3.2015, 2015-03), Woche (2015-W11) oder Text"));
        QStringList headers;
        for (int c = 0; c < table(w)->model()->columnCount(); ++c)
            headers << table(w)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Nr", "Datum", "Start", "Dauer", "Strecke (km)", "Kcal", "Puls Ø", "Puls max",
                                       "Zonen", "GPS", "Belastung", "Sport", "Titel"}));

        // "Ansicht" between "Datei" and the help menu, its first entry the list.
        QStringList menus;
        for (QAction* a : w.menuBar()->actions()) menus << a->text();
#ifdef Q_OS_MACOS
        QCOMPARE(menus, (QStringList{"Datei", "Ansicht"}));
#else
        QCOMPARE(menus, (QStringList{"Datei", "Ansicht", "Hilfe"}));
#endif
        auto* view = w.findChild<QMenu*>(QStringLiteral("MM_VIEW"));
        QStringList entries;
        // Separators are actions as well and would come in as extra entries, so they are left out,
        // and the grouping of the menu isn't compared.
        for (QAction* a : view->actions())
            if (!a->isSeparator()) entries << a->text();
        QCOMPARE(entries,
                 (QStringList{"Trainings", "Übersicht", "Verlauf", "Bestwerte", "Gehe zu Datum …", "Vorheriges Training", "Nächstes Training",
                              "Erstes Training", "Letztes Training", "Neuestes Training", "Tagebuch", "Bearbeiten …",
                              "Karte", "Diagramm"}));
        QCOMPARE(action(w, "MN_GOTODATE")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(action(w, "MN_NEWEST")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_End));
#ifndef Q_OS_MACOS
        // Qt::CTRL means the Command key on macOS, where Command+Tab switches between
        // applications, so these two shortcuts are compared on the other platforms.
        QCOMPARE(action(w, "MN_PREVIOUS")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
        QCOMPARE(action(w, "MN_NEXT")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
#endif

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QVERIFY(dock->isVisible());
        // The same action hides the list and shows it again. Here isVisible() is the right
        // question, because the window has been exposed before.
        action(w, "MN_LIST")->trigger();
        QVERIFY(!dock->isVisible());
        action(w, "MN_LIST")->trigger();
        QVERIFY(dock->isVisible());
    }

    // The widths add up as client area + separator + list. 1095 + 6 + 594 = 1695 fits 1920. On
    // 1600 the list gets 1600 - 1101 = 499, and on 1341 exactly its least width, 240. From 1340
    // down the list stays at 240 and the client area shrinks: 1024 leaves it 778, and 946 leaves
    // 700, its least. On 945 it would get 699, so the list goes and the window takes 1095, though
    // that is wider than the screen.
    void dockedWidths_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("dock");
        QTest::newRow("room for the whole list") << 1920 << 1695 << 594;
        QTest::newRow("the list narrower") << 1600 << 1600 << 499;
        QTest::newRow("room for the least list") << 1341 << 1341 << 240;
        QTest::newRow("a pixel less: the client area gives way") << 1340 << 1340 << 240;
        QTest::newRow("smaller than the window") << 1024 << 1024 << 240;
        QTest::newRow("the least client area beside the list") << 946 << 946 << 240;
        QTest::newRow("a pixel less: the list hidden") << 945 << 1095 << 0;
        // A width of 0 stands for an unknown screen and gives the full widths. Taken as a real
        // width it would hide the list.
        QTest::newRow("screen not known") << 0 << 1695 << 594;
    }

    void dockedWidths() {
        QFETCH(int, screen);
        QFETCH(int, window);
        QFETCH(int, dock);
        // In order: the client area's width, the separator, the width the whole list wants, the
        // list's least width, the screen and the client area's least width.
        const TDockedWidths w = DockedWidths(1095, 6, 594, 240, screen, 700);
        QCOMPARE(w.window, window);
        QCOMPARE(w.dock, dock);
    }

    // Newest first: the rows of the four trainings, their texts as the list shows them.
    void rowsOfEveryTraining() {
        auto w = loaded(trainingsDb_);
        QCOMPARE(column(*w, TTrainingTableModel::Nr), (QStringList{"4", "3", "2", "1"}));
        QCOMPARE(column(*w, TTrainingTableModel::Datum),
                 (QStringList{"So 02.08.2015", "Di 07.07.2015", "Mo 01.06.2015", "So 24.05.2015"}));
        QCOMPARE(column(*w, TTrainingTableModel::Start), (QStringList{"00:00", "18:00", "07:00", "12:15"}));
        QCOMPARE(column(*w, TTrainingTableModel::Dauer), (QStringList{"00:01:00", "00:05:00", "00:10:00", "00:30:00"}));
        // Metres become kilometres with two decimals: 5234.5 m of the first training reads 5.23.
        QCOMPARE(column(*w, TTrainingTableModel::Strecke), (QStringList{"0.00", "0.00", "0.80", "5.23"}));
        QCOMPARE(column(*w, TTrainingTableModel::Kcal), (QStringList{"1", "10", "100", "452"}));
        // The mark follows the GPS points and not the movement: Nr 2 stays in one place and still
        // has it.
        QCOMPARE(column(*w, TTrainingTableModel::Gps), (QStringList{"", "", "✓", "✓"}));
        QCOMPARE(selectedNr(*w), QStringLiteral("1"));  // the first training, shown
    }

    // The expected orders differ from those a sort by the shown text would give. As texts, "2015"
    // kcal would come right after "200" and put Nr 6 second, and "10.00" km would come before
    // "3.00". For Datum, Nr 1 and Nr 5 share a day, and the time, 07:30 before 19:45, decides
    // between them.
    void sortByHeaderClick_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("Datum, by date and time")
            << int(TTrainingTableModel::Datum) << QStringList{"2", "3", "1", "5", "4", "6"};
        QTest::newRow("Start, by time of day")
            << int(TTrainingTableModel::Start) << QStringList{"3", "1", "6", "4", "2", "5"};
        QTest::newRow("Dauer, by seconds")
            << int(TTrainingTableModel::Dauer) << QStringList{"5", "2", "4", "1", "6", "3"};
        QTest::newRow("Strecke, by metres")
            << int(TTrainingTableModel::Strecke) << QStringList{"5", "2", "4", "1", "6", "3"};
        QTest::newRow("Kcal, as numbers")
            << int(TTrainingTableModel::Kcal) << QStringList{"5", "2", "4", "1", "3", "6"};
        QTest::newRow("Nr") << int(TTrainingTableModel::Nr) << QStringList{"1", "2", "3", "4", "5", "6"};
    }

    void sortByHeaderClick() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        auto w = loaded(listDb_);
        // QFETCH declares a local variable named column, which hides the member function, hence
        // this->column. The order compared here is the one after loading: by Datum, newest first.
        QCOMPARE(this->column(*w, TTrainingTableModel::Nr), (QStringList{"6", "4", "5", "1", "3", "2"}));
        // A click on another column sorts it ascending, a second click descending;
        // on Datum, sorted descending already, the first click turns it.
        clickHeader(*w, column);
        QCOMPARE(this->column(*w, TTrainingTableModel::Nr), ascending);
        clickHeader(*w, column);
        QStringList descending = ascending;
        // An exact reversal is right because no two of the six trainings have equal values in the
        // columns tested. Equal values would need a rule for their order in both directions.
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(this->column(*w, TTrainingTableModel::Nr), descending);
        // The training shown keeps its row selected.
        QCOMPARE(selectedNr(*w), QStringLiteral("1"));
    }

    // The heart-rate columns sort by their numbers, the zones by the average
    // zone; trainings without figures come first.
    void sortByFigures() {
        // The rows carry no number of their own: the model numbers them by position, so the first
        // one is Nr 1.
        TTrainingTableModel model;
        std::vector<TTrainingRow> rows = {
            FigureRow(1, 122, 140, {0, 10, 10, 11, 0, 0}),
            FigureRow(2, 92, 95, {100, 0, 0, 0, 0, 0}),
            FigureRow(3, 0, 0, {}),
            FigureRow(4, 135, 181, {0, 0, 0, 0, 30, 30}),
            FigureRow(5, 0, 0, {}),
        };
        // Nr 5 now has no figures at all, while Nr 3 has figures that are all zero. The orders
        // below tell the two apart: the missing ones come before the zeros.
        rows[4].heartRate = rows[4].zones = false;
        model.SetRows(rows);
        TTrainingProxyModel proxy;
        proxy.setSourceModel(&model);
        auto order = [&](int c) {
            proxy.sort(c, Qt::AscendingOrder);
            QStringList nrs;
            for (int r = 0; r < proxy.rowCount(); ++r) nrs << proxy.index(r, TTrainingTableModel::Nr).data().toString();
            return nrs;
        };
        QCOMPARE(order(TTrainingTableModel::PulsAvg), (QStringList{"5", "3", "2", "1", "4"}));
        QCOMPARE(order(TTrainingTableModel::PulsMax), (QStringList{"5", "3", "2", "1", "4"}));
        // The average zone weighs each zone by its seconds. Nr 1 has (1*10 + 2*10 + 3*11) / 31,
        // about 2.03, Nr 2 has 0 and Nr 4 has (4*30 + 5*30) / 60 = 4.5. Nr 3 has no seconds to
        // divide by and still has to find its place, before Nr 2.
        QCOMPARE(order(TTrainingTableModel::Zonen), (QStringList{"5", "3", "2", "1", "4"}));

        QCOMPARE(model.index(0, TTrainingTableModel::PulsAvg).data().toString(), QStringLiteral("122"));
        // A missing figure gives an empty text and not "0", which would read as a measured value.
        QCOMPARE(model.index(4, TTrainingTableModel::PulsAvg).data().toString(), QString());
        QCOMPARE(model.index(0, TTrainingTableModel::Zonen).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Zone 0: 00:00:00\nZone 1: 00:00:10\nZone 2: 00:00:10\nZone 3: 00:00:11\n"
                                "Zone 4: 00:00:00\nZone 5: 00:00:00"));
        QVERIFY(model.index(4, TTrainingTableModel::Zonen).data(Qt::ToolTipRole).isNull());
    }

    // The bar divides its width by the time in each zone, in the zone colours.
    void zoneBar() {
        TTrainingTableModel model;
        // The zone times add up to 100 s and the bar is 100 pixels wide, 108 less a margin of 4 on
        // each side, so a second takes one pixel.
        model.SetRows({FigureRow(1, 100, 120, {0, 30, 10, 0, 0, 60})});
        QImage image(108, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = QApplication::palette();
        TZoneBarDelegate().paint(&painter, option, model.index(0, TTrainingTableModel::Zonen));
        // The painter has to finish before the pixels are read from the image it paints on.
        painter.end();
        // The bar runs from x 4 to 103: zone 1 over 30, zone 2 over 10, zone 5 over 60 pixels.
        auto colour = [](int z) { return QColor(QRgb(PulsZoneColor(z))).rgb(); };
        // One sample well inside each part: zone 1 covers x 4 to 33, zone 2 covers 34 to 43 and
        // zone 5 covers 44 to 103. The zones without time take no pixel, and x 1 lies in the
        // margin, which keeps the white of the image.
        QCOMPARE(image.pixel(20, 10), colour(1));
        QCOMPARE(image.pixel(38, 10), colour(2));
        QCOMPARE(image.pixel(60, 10), colour(5));
        QCOMPARE(image.pixel(1, 10), QColor(Qt::white).rgb());
    }

    // The expected rows stand newest first, as the list sorts them after loading. A line that
    // reads as a year, month, week or day filters by the training's date, while other lines are
    // looked up in the texts of the row.
    void filterRows_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("nrs");
        QTest::newRow("year") << "2015" << QStringList{"4", "5", "1", "3"};
        QTest::newRow("year with blanks") << " 2014 " << QStringList{"2"};
        QTest::newRow("month and year") << "3.2015" << QStringList{"5", "1", "3"};
        QTest::newRow("month with a zero") << "03.2015" << QStringList{"5", "1", "3"};
        QTest::newRow("year-month") << "2015-03" << QStringList{"5", "1", "3"};
        QTest::newRow("year-month with one digit") << "2016-3" << QStringList{"6"};
        QTest::newRow("ISO week") << "2015-W12" << QStringList{"5", "1"};
        QTest::newRow("ISO week, small w") << "2015-w10" << QStringList{"3"};
        // ISO week 1 of 2015 runs from Monday 29.12.2014 to Sunday 4.1.2015, so the last day of
        // 2014 belongs to a week of 2015, and the line for week 1 of 2014 finds nothing.
        QTest::newRow("31.12.2014 in week 1 of 2015") << "2015-W01" << QStringList{"2"};
        QTest::newRow("week 1 of 2014: none") << "2014-W01" << QStringList{};
        // No year has 54 ISO weeks, so the line counts as a text, and no row contains it.
        QTest::newRow("no week 54: text") << "2015-W54" << QStringList{};
        QTest::newRow("no month 13: text") << "13.2015" << QStringList{};
        QTest::newRow("weekday, any case") << "mi" << QStringList{"4", "2"};
        // Day and month without a year are a text, found inside "16.03.2015".
        QTest::newRow("day of a date") << "16.03" << QStringList{"5", "1"};
        QTest::newRow("distance") << "12.35" << QStringList{"6"};
        QTest::newRow("duration") << "01:30" << QStringList{"3"};
        QTest::newRow("nothing") << "" << QStringList{"6", "4", "5", "1", "3", "2"};
        QTest::newRow("day") << "16.03.2015" << QStringList{"5", "1"};
        QTest::newRow("day without zeros") << "16.3.2015" << QStringList{"5", "1"};
        QTest::newRow("day, two-digit year") << "2.3.15" << QStringList{"3"};
        QTest::newRow("ISO day") << "2015-03-16" << QStringList{"5", "1"};
        // A real day, so the line is read as a date and leaves no row: the nearest training isn't
        // offered here, unlike in "Gehe zu Datum …".
        QTest::newRow("day of none") << "17.3.2015" << QStringList{};
        QTest::newRow("no 29 February 2015: text") << "29.2.2015" << QStringList{};
        QTest::newRow("month by name") << "März 2015" << QStringList{"5", "1", "3"};
        QTest::newRow("month by name, any case") << "märz 2015" << QStringList{"5", "1", "3"};
        QTest::newRow("month, short name") << "Apr. 2015" << QStringList{"4"};
        QTest::newRow("month spelt without umlaut") << "Maerz 2016" << QStringList{"6"};
        QTest::newRow("no month of that name: text") << "Märzen 2015" << QStringList{};
    }

    void filterRows() {
        // Typed lines reach the filter key by key, so it also passes through the unfinished lines
        // on the way: "2015-03" begins as "2", "20" and so on. The result must depend on the
        // finished line alone.
        QFETCH(QString, line);
        QFETCH(QStringList, nrs);
        auto w = loaded(listDb_);
        // Typed where the test can type it; an umlaut comes in as an input method's text.
        if (line.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]"))))
            filter(*w)->insert(line);
        else
            QTest::keyClicks(filter(*w), line);
        QCOMPARE(column(*w, TTrainingTableModel::Nr), nrs);
        // The year is no text: Nr 6's 2015 kcal do not count.
        QCOMPARE(tabs(*w)->currentIndex(), 0);
        // Nr 1 is shown after loading and stays shown whatever is filtered. Its row is selected as
        // long as the filter keeps it, and no other row takes its place.
        QCOMPARE(selectedNr(*w), nrs.contains("1") ? QStringLiteral("1") : QString());
        QVERIFY(w->messages.isEmpty());
    }

    // A filter that keeps no row says so; the status bar counts what it keeps.
    void filterSaysWhatItKeeps() {
        auto w = loaded(listDb_);
        const QString file = "File: " + Q(listDb_) + "   ";
        auto* none = w->findChild<QLabel*>(QStringLiteral("NoMatches"));
        QVERIFY(none);
        QCOMPARE(none->text(), QStringLiteral("Keine Treffer"));
        QCOMPARE(w->SimpleText(), file + "Aktivitäten: 6");
        QVERIFY(none->isHidden());
        const struct {
            const char* line;
            const char* count;
            bool noMatches;
        } cases[] = {
            {"2015", "Aktivitäten: 4 von 6", false},
            {"16.3.2015", "Aktivitäten: 2 von 6", false},
            {"2013", "Aktivitäten: 0 von 6", true},
            {"Laufen", "Aktivitäten: 0 von 6", true},
            {"  ", "Aktivitäten: 6", false},
            {"", "Aktivitäten: 6", false},
        };
        for (const auto& c : cases) {
            // A line of blanks counts as no filter: the status bar then shows the plain count and
            // not "6 von 6".
            filter(*w)->setText(QString::fromUtf8(c.line));
            QVERIFY2(w->SimpleText() == file + QString::fromUtf8(c.count), c.line);
            // The label must be hidden exactly when rows are left, so its hidden state is the
            // opposite of noMatches.
            QVERIFY2(none->isHidden() != c.noMatches, c.line);
        }
        // A load of another file keeps the filter, and counts anew.
        filter(*w)->setText(QStringLiteral("2015"));
        w->FormDropFiles({Q(trainingsDb_)});
        // The year 2015 keeps all four trainings of this file. The text still reads "4 von 4", so
        // its form follows from a filter being set and not from rows being hidden.
        QCOMPARE(w->SimpleText(), "File: " + Q(trainingsDb_) + "   Aktivitäten: 4 von 4");
    }

    // The rows' days, weekdays and weeks are the overview's: its labels, years
    // outside 1 to 9999 included, filter the rows of their period.
    void filterByTheOverviewsLabels() {
        // Only the day is set, as the filter lines below are all read against the date. TDay is
        // used because QDate has no year 0, which the first row needs.
        const auto row = [](int64_t year, int month, int day) {
            TTrainingRow r;
            r.day = TDay::FromDate(year, month, day);
            return r;
        };
        TTrainingTableModel model;
        // The positions give Nr 1 to 8, by which the cases name the rows. A year takes at least
        // four digits, with a minus sign below 0 and a plus sign from 10000 on, as the labels
        // compared next show.
        model.SetRows({row(0, 1, 1), row(-1, 12, 31), row(10000, 1, 3), row(9999, 12, 31), row(1969, 12, 28),
                       row(2015, 12, 31), row(2016, 1, 3), row(2016, 1, 4)});
        QCOMPARE(QStringList({model.index(0, TTrainingTableModel::Datum).data().toString(),
                              model.index(1, TTrainingTableModel::Datum).data().toString(),
                              model.index(2, TTrainingTableModel::Datum).data().toString(),
                              model.index(4, TTrainingTableModel::Datum).data().toString()}),
                 (QStringList{"Sa 01.01.0000", "Fr 31.12.-0001", "Mo 03.01.+10000", "So 28.12.1969"}));
        TTrainingProxyModel proxy;
        proxy.setSourceModel(&model);
        // A week belongs to the year of its Thursday. 1.1.0000 is a Saturday, its Thursday is
        // 30.12.-0001, and so it shares week 52 of year -1 with Nr 2. 3.1.2016 is the Sunday of
        // 2015-W53 and 4.1.2016 begins 2016-W01, which is why the year 2016 finds Nr 7 while the
        // week lines put it in 2015. 2016 has 52 weeks, so W53 finds nothing.
        const struct {
            const char* line;
            QStringList nrs;
        } cases[] = {
            {"0000", {"1"}},
            {"-0001", {"2"}},
            {"-0001-W52", {"1", "2"}},
            {"+10000", {"3"}},
            {"+10000-01", {"3"}},
            {"+10000-W01", {"3"}},
            {"9999-W52", {"4"}},
            {"1969-W52", {"5"}},
            {"2015-W53", {"6", "7"}},
            {"2016-W01", {"8"}},
            {"2016-W53", {}},
            {"2016", {"7", "8"}},
            {"+99999999999999999999", {}},  // no year of the calendar: a text, not year 0
        };
        for (const auto& c : cases) {
            proxy.SetFilterLine(QString::fromLatin1(c.line));
            QStringList nrs;
            // The proxy isn't sorted here, so the rows keep the order of the model and the
            // expected numbers rise.
            for (int r = 0; r < proxy.rowCount(); ++r) nrs << proxy.index(r, TTrainingTableModel::Nr).data().toString();
            QVERIFY2(nrs == c.nrs, c.line);
        }
    }

    // A period clicked in the overview filters the list, shown again if hidden.
    void overviewPeriodFiltersTheList() {
        auto w = loaded(listDb_);
        auto* dock = w->findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
        dock->hide();
        // The signal is emitted directly in place of a click on the overview, so the test covers
        // what the window does with a period and not how the overview picks one.
        emit w->findChild<TOverviewDock*>()->periodActivated(QStringLiteral("2015-03"));
        QCOMPARE(filter(*w)->text(), QStringLiteral("2015-03"));
        QCOMPARE(column(*w, TTrainingTableModel::Nr), (QStringList{"5", "1", "3"}));
        QVERIFY(!dock->isHidden());
    }

    void rowAndTabSelectEachOther() {
        auto w = loaded(listDb_);
        QCOMPARE(selectedNr(*w), QStringLiteral("1"));

        // A row: its training, as its tab shows it.
        QTableView* t = table(*w);
        // Row numbers depend on the sort, so the row is looked up by its Nr. Selecting Nr 4 has to
        // show index 3: the list stands newest first, while the tabs keep the stored order.
        t->selectRow(rowOfNr(*w, "4"));
        QCOMPARE(tabs(*w)->currentIndex(), 3);
        QCOMPARE(w->ShownIndex(), 3);
        QCOMPARE(start(*w), QStringLiteral("1-4-15 12:00:00"));
        QCOMPARE(selectedNr(*w), QStringLiteral("4"));

        // A click on a row.
        const int row = rowOfNr(*w, "2");
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, 1)).center());
        QCOMPARE(tabs(*w)->currentIndex(), 1);
        QCOMPARE(start(*w), QStringLiteral("31-12-14 18:00:00"));

        // A tab: its row.
        tabs(*w)->setCurrentIndex(4);
        QCOMPARE(selectedNr(*w), QStringLiteral("5"));
        QCOMPARE(start(*w), QStringLiteral("16-3-15 19:45:00"));
        w->SelectTraining(2);
        QCOMPARE(selectedNr(*w), QStringLiteral("3"));
        QCOMPARE(tabs(*w)->currentIndex(), 2);

        // A filter that hides the row selects no other training; the row is
        // selected again when it shows again.
        filter(*w)->setText(QStringLiteral("2016"));
        // The selection is empty while the training shown stays at index 2. If losing the row
        // chose a neighbour instead, typing in the filter would change the figures beside it.
        QCOMPARE(selectedNr(*w), QString());
        QCOMPARE(w->ShownIndex(), 2);
        // Nr 6 is the one training the filter "2016" keeps, so its row can be selected at once and
        // stays selected when the filter is cleared.
        tabs(*w)->setCurrentIndex(5);
        QCOMPARE(selectedNr(*w), QStringLiteral("6"));
        filter(*w)->clear();
        QCOMPARE(selectedNr(*w), QStringLiteral("6"));
        QCOMPARE(w->ShownIndex(), 5);
        QVERIFY(w->messages.isEmpty());
    }

    // A day without a training goes to the nearest day that has one. From 10 March it is 8 days
    // back to the 2nd and 6 on to the 16th, so the later wins. From 9 March it is 7 either way,
    // and from 24 March 8 either way to 16 March and 1 April: a tie goes to the earlier day, and
    // of two trainings on that day to the first.
    void goToDate_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("training");
        QTest::addColumn<QString>("shownStart");
        QTest::newRow("a day of two trainings: the first") << QDate(2015, 3, 16) << 0 << "16-3-15 07:30:00";
        QTest::newRow("a day of one") << QDate(2015, 4, 1) << 3 << "1-4-15 12:00:00";
        QTest::newRow("the day after one: that one") << QDate(2015, 3, 3) << 2 << "2-3-15 06:00:00";
        QTest::newRow("nearer the later day") << QDate(2015, 3, 10) << 0 << "16-3-15 07:30:00";
        QTest::newRow("halfway: the earlier") << QDate(2015, 3, 9) << 2 << "2-3-15 06:00:00";
        QTest::newRow("halfway after two of a day: the earlier day's first")
            << QDate(2015, 3, 24) << 0 << "16-3-15 07:30:00";
        QTest::newRow("after all") << QDate(2020, 1, 1) << 5 << "5-3-16 10:00:00";
        QTest::newRow("before all") << QDate(2000, 1, 1) << 1 << "31-12-14 18:00:00";
    }

    void goToDate() {
        QFETCH(QDate, day);
        QFETCH(int, training);
        QFETCH(QString, shownStart);
        auto w = loaded(listDb_);
        // Starts from a training that isn't the first, so that the date the dialog opens with
        // proves it follows the training shown.
        w->SelectTraining(3);
        // The values are kept and compared after the dialog has closed: a failing check inside the
        // lambda would return from the lambda alone and leave the dialog open.
        QDate opened;
        bool marked = false, plain = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TGoToDateDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            opened = d->Calendar->selectedDate();
            // Days with a training are bold in the calendar: 31.12.2014 has one, the day after it
            // has none.
            marked = d->Calendar->dateTextFormat(QDate(2014, 12, 31)).fontWeight() == QFont::Bold;
            plain = d->Calendar->dateTextFormat(QDate(2015, 1, 1)).fontWeight() != QFont::Bold;
            d->Calendar->setSelectedDate(day);
            d->accept();
        });
        // The action runs the dialog modally and returns when it closes. The timer set above has
        // to be queued before this call, since it fires from the dialog's own event loop and is
        // what closes it.
        action(*w, "MN_GOTODATE")->trigger();
        QCOMPARE(opened, QDate(2015, 4, 1));  // the day of the training shown
        QVERIFY(marked);
        QVERIFY(plain);
        QCOMPARE(w->ShownIndex(), training);
        QCOMPARE(tabs(*w)->currentIndex(), training);
        QCOMPARE(start(*w), shownStart);
        QCOMPARE(selectedNr(*w), QString::number(training + 1));
    }

    void goToDateByDoubleClickOrCancel() {
        auto w = loaded(listDb_);
        // Cancelled: nothing changes.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TGoToDateDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            d->Calendar->setSelectedDate(QDate(2016, 3, 5));
            // The day was moved to that of Nr 6 before cancelling, so index 0 below shows that the
            // choice was dropped.
            d->reject();
        });
        action(*w, "MN_GOTODATE")->trigger();
        QCOMPARE(w->ShownIndex(), 0);
        // A double click (Enter) on a day chooses it.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TGoToDateDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            // 4 March 2016 has no training. The nearest day is the 5th, which gives index 5.
            d->Calendar->setSelectedDate(QDate(2016, 3, 4));
            emit d->Calendar->activated(d->Calendar->selectedDate());
        });
        action(*w, "MN_GOTODATE")->trigger();
        QCOMPARE(w->ShownIndex(), 5);
    }

    // The date field beside the calendar takes the usual spellings; the
    // calendar follows it, and what is no date cannot be taken.
    void goToDateField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");  // invalid: refused
        QTest::newRow("German") << "05.03.2016" << QDate(2016, 3, 5);
        QTest::newRow("without zeros") << "1.4.2015" << QDate(2015, 4, 1);
        QTest::newRow("two-digit year") << "31.12.14" << QDate(2014, 12, 31);
        QTest::newRow("ISO") << "2015-03-16" << QDate(2015, 3, 16);
        QTest::newRow("with blanks") << " 16.3.2015 " << QDate(2015, 3, 16);
        // An invalid QDate marks a text that must be refused. A year alone is a good line for the
        // filter but names no day, so the dialog doesn't take it.
        QTest::newRow("no such day") << "31.04.2015" << QDate();
        QTest::newRow("a year alone") << "2013" << QDate();
        QTest::newRow("words") << "gestern" << QDate();
    }

    void goToDateField() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        TTrainingTableModel model;
        Session session(kGuiDates);
        session.Open(listDb_);
        model.SetRows(SessionRows(session));
        TGoToDateDialog d(model.Rows(), QDate(2015, 4, 1));
        auto* field = d.findChild<QLineEdit*>(QStringLiteral("GoToDateField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("01.04.2015"));
        auto* ok = d.findChild<QDialogButtonBox*>(QStringLiteral("GoToDateButtons"))->button(QDialogButtonBox::Ok);
        auto* problem = d.findChild<QLabel*>(QStringLiteral("GoToDateProblem"));
        // Typing replaces the selected text. Without this the keys would be added to the date the
        // field opens with.
        field->selectAll();
        QTest::keyClicks(field, text);
        QCOMPARE(ok->isEnabled(), day.isValid());
        QCOMPARE(problem->isHidden(), day.isValid());
        if (!day.isValid()) {
            QCOMPARE(problem->text(), "Kein Datum: „" + text.trimmed() + "“ (so: 14.03.2013, 14.3.13 oder 2013-03-14)");
            // A refused text leaves the calendar on the date the dialog was opened with.
            QCOMPARE(d.Calendar->selectedDate(), QDate(2015, 4, 1));
            return;
        }
        QCOMPARE(d.Calendar->selectedDate(), day);
        // The page turns along with the selected date, so the day typed is in view.
        QCOMPARE(d.Calendar->yearShown(), day.year());
        QCOMPARE(d.Calendar->monthShown(), day.month());
        QCOMPARE(d.SelectedDate(), day);
        // A day picked in the calendar shows in the field.
        d.Calendar->setSelectedDate(QDate(2013, 3, 14));
        QCOMPARE(field->text(), QStringLiteral("14.03.2013"));
        QVERIFY(ok->isEnabled());
    }

    // Return in the window's dialog takes the day typed; the calendar's own
    // typing, which knows no German dates, is off.
    void goToDateByTypingAndReturn() {
        auto w = loaded(listDb_);
        bool editOff = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TGoToDateDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            editOff = !d->Calendar->isDateEditEnabled();
            d->Field->selectAll();
            // 4 March 2016 is again a day without a training, and the dialog goes to the one on
            // the 5th.
            QTest::keyClicks(d->Field, QStringLiteral("4.3.16"));
            QTest::keyClick(d->Field, Qt::Key_Return);
        });
        action(*w, "MN_GOTODATE")->trigger();
        QVERIFY(editOff);
        QCOMPARE(w->ShownIndex(), 5);
        QCOMPARE(start(*w), QStringLiteral("5-3-16 10:00:00"));
    }

    // A year chosen in the calendar's head takes the day along: Return then
    // takes the day of that year, not the one shown before.
    void goToDateYearInTheHead() {
        // The model is empty: the dialog works on its dates without a training in the list.
        TTrainingTableModel model;
        TGoToDateDialog d(model.Rows(), QDate(2015, 4, 1));
        d.Calendar->setCurrentPage(2016, 3);
        QCOMPARE(d.Calendar->selectedDate(), QDate(2016, 3, 1));
        QCOMPARE(d.SelectedDate(), QDate(2016, 3, 1));
        QCOMPARE(d.Field->text(), QStringLiteral("01.03.2016"));
        d.Calendar->setSelectedDate(QDate(2016, 3, 31));
        // The day is kept where the new month has it and cut to the month's last day where it
        // doesn't: the 31st becomes 29 February in the leap year 2016. Before, 1 April gave 1
        // March.
        d.Calendar->setCurrentPage(2016, 2);
        QCOMPARE(d.SelectedDate(), QDate(2016, 2, 29));
    }

    // First and Last go by position and Newest by the start. The starts passed in stepTargets have
    // the earliest at position 2 and the latest at both 1 and 3, so Last gives 3 and Newest gives
    // 1. At either end a step stays where it is, and with -1, no training shown, Next begins at 0.
    void stepTargets_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("target");
        QTest::newRow("next") << int(TStep::Next) << 1 << 2;
        QTest::newRow("next at the end") << int(TStep::Next) << 3 << 3;
        QTest::newRow("previous") << int(TStep::Previous) << 1 << 0;
        QTest::newRow("previous at the start") << int(TStep::Previous) << 0 << 0;
        QTest::newRow("next, none shown") << int(TStep::Next) << -1 << 0;
        QTest::newRow("first") << int(TStep::First) << 2 << 0;
        QTest::newRow("last") << int(TStep::Last) << 0 << 3;
        QTest::newRow("newest: the first of two latest starts") << int(TStep::Newest) << 0 << 1;
    }

    void stepTargets() {
        QFETCH(int, step);
        QFETCH(int, shown);
        QFETCH(int, target);
        QCOMPARE(StepTarget(TStep(step), shown, {42000.5, 42100.25, 41000.0, 42100.25}), int64_t(target));
        // Without a training no step has a target, whatever was shown, and the result is -1.
        QCOMPARE(StepTarget(TStep(step), shown, {}), int64_t(-1));
    }

    // The keys from the tab strip, the filter line and the table. Each row: a
    // key, and the training shown after it.
    void keys() {
        auto w = active(listDb_);
        QVERIFY(w);
        struct Press {
            QWidget* focus;
            int key;
            Qt::KeyboardModifiers modifiers;
            int shown;
        };
        QWidget* strip = tabs(*w);
        QWidget* line = filter(*w);
        QWidget* list = table(*w);
        // The presses build on each other: each begins with the training the one before it left,
        // so a new one changes what the rest expect. In the table the rows stand as Nr 6, 4, 5, 1,
        // 3, 2: End reaches Nr 2, index 1, Home Nr 6, index 5, and Down Nr 4, index 3. Ctrl+Tab
        // then goes on by tab position to index 4, not to the next row.
        const std::vector<Press> presses = {
            {strip, Qt::Key_Tab, Qt::ControlModifier, 1},
            {strip, Qt::Key_Tab, Qt::ControlModifier, 2},
            {strip, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
            {strip, Qt::Key_PageDown, {}, 2},
            {strip, Qt::Key_PageUp, {}, 1},
            {strip, Qt::Key_End, {}, 5},
            {strip, Qt::Key_Home, {}, 0},
            {strip, Qt::Key_PageUp, {}, 0},
            {strip, Qt::Key_End, Qt::ControlModifier, 5},  // the newest: 5 March 2016
            // In the filter line Home, End and the page keys stay its own.
            {line, Qt::Key_Home, {}, 5},
            {line, Qt::Key_PageUp, {}, 5},
            {line, Qt::Key_Tab, Qt::ControlModifier, 5},  // the last already
            {line, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4},
            {line, Qt::Key_PageDown, Qt::KeypadModifier, 4},
            {line, Qt::Key_End, Qt::ControlModifier, 5},
            // In the table they move the row, newest first, and so choose its training.
            {list, Qt::Key_End, {}, 1},
            {list, Qt::Key_Home, {}, 5},
            {list, Qt::Key_Down, {}, 3},
            {list, Qt::Key_Tab, Qt::ControlModifier, 4},
        };
        // Text in the line gives End a cursor to move. Had it changed the training instead, the
        // first press below wouldn't end at index 1.
        QTest::keyClicks(line, QStringLiteral("abc"));
        line->setFocus();
        QTest::keyClick(line, Qt::Key_End);  // the cursor, not the training
        filter(*w)->clear();
        int n = 0;
        for (const Press& p : presses) {
            p.focus->setFocus();
            // Focus can arrive a little after setFocus, so the test waits for it before sending
            // the key.
            QTRY_VERIFY_WITH_TIMEOUT(p.focus->hasFocus(), kPatienceMs);
            QTest::keyClick(p.focus, Qt::Key(p.key), p.modifiers);
            QVERIFY2(w->ShownIndex() == p.shown,
                     qPrintable(QStringLiteral("press %1: %2 shown, not %3").arg(n).arg(w->ShownIndex()).arg(p.shown)));
            QCOMPARE(tabs(*w)->currentIndex(), p.shown);
            ++n;
        }
        // Home in the filter moved its cursor.
        filter(*w)->setText(QStringLiteral("2015"));
        filter(*w)->setFocus();
        // setText leaves the cursor at the end, so position 0 below is the work of this key. The
        // training shown stays the one the last press chose.
        QTest::keyClick(line, Qt::Key_Home);
        QCOMPARE(filter(*w)->cursorPosition(), 0);
        QCOMPARE(w->ShownIndex(), 4);
        QVERIFY(w->messages.isEmpty());
    }

    // Another file, or the same one written: the list shows what is loaded.
    void listAfterReload() {
        // This test writes to its database between selections, so it needs a file of its own and
        // not the shared one.
        TempDir d;
        const std::string path = d.file("pulsedb.sqlite");
        MakeListDb(path);
        auto w = loaded(path);
        QCOMPARE(table(*w)->model()->rowCount(), 6);

        w->FormDropFiles({Q(trainingsDb_)});
        QCOMPARE(column(*w, TTrainingTableModel::Datum),
                 (QStringList{"So 02.08.2015", "Di 07.07.2015", "Mo 01.06.2015", "So 24.05.2015"}));
        QCOMPARE(column(*w, TTrainingTableModel::Gps), (QStringList{"", "", "✓", "✓"}));
        QCOMPARE(selectedNr(*w), QStringLiteral("1"));

        w->FormDropFiles({Q(path)});
        QCOMPARE(table(*w)->model()->rowCount(), 6);
        w->SelectTraining(2);
        // A training added in place: a row more, the training shown still selected.
        ExecDb(path, InsertTraining(UtcMs(2016, 5, 1, 6, 0), 600, 123, 0, 0, 2000));
        // The selection notices that the file has changed and loads it again before choosing index
        // 1. The added training is stored last and becomes Nr 7, and as the newest it stands at
        // the top of the list.
        w->SelectTraining(1);
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join('|')));
        QCOMPARE(column(*w, TTrainingTableModel::Nr), (QStringList{"7", "6", "4", "5", "1", "3", "2"}));
        QCOMPARE(column(*w, TTrainingTableModel::Kcal).first(), QStringLiteral("123"));
        QCOMPARE(selectedNr(*w), QStringLiteral("2"));
        // Figures changed in place.
        ExecDb(path, "UPDATE trainingevent SET caloriesBurned = 999 WHERE timestamp = " +
                         std::to_string(UtcMs(2016, 5, 1, 6, 0)));
        w->SelectTraining(0);
        // The number of rows is the same as before this change, so the list can't go by the count
        // to decide whether to refill.
        QCOMPARE(column(*w, TTrainingTableModel::Kcal).first(), QStringLiteral("999"));
        QCOMPARE(selectedNr(*w), QStringLiteral("1"));

        // A file that is no database: no rows.
        const std::string bad = d.file("bad.sqlite");
        MakeNotADatabase(bad);
        w->FormDropFiles({Q(bad)});
        QCOMPARE(table(*w)->model()->rowCount(), 0);
        // With no training loaded there is nothing to step to, so the action is disabled.
        QVERIFY(!action(*w, "MN_NEXT")->isEnabled());
    }
};

// Makes the main function with a QApplication, which the widgets need, and runs the private slots
// as tests. The class is declared in a .cpp file, so the moc output has to be included here for
// its Q_OBJECT code to be built.
QTEST_MAIN(TestTrainingList)
#include "test_training_list.moc"
