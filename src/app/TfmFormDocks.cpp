// The docks beside the figures and what they share: the training shown, for
// which the window says what it has done and takes the docks' requests, and
// the model of the trainings, which it keeps in step with its session.
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/JournalDock.h"
#include "app/MapDock.h"
#include "app/TrainingChart.h"
#include "app/OverviewView.h"
#include "app/RecordsView.h"
#include "app/ShownTraining.h"
#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "app/TrainingKeys.h"
#include "app/TrainingList.h"
#include "app/TrainingTableModel.h"
#include "data/Selection.h"
#include "export/Formats.h"
#include "app/TrendView.h"

namespace {
constexpr int kClientMin = 700;  // below this the figures take more rows than the chart can spare
constexpr int kChartKept = 150;  // what a dock below leaves the chart, where the screen has it
constexpr double kOpeningHeight = 0.8;  // of the screen's free height, for a window with nothing saved
constexpr int kMapWidth = 420;   // the map's first width: a track's shape at a glance
}  // namespace

void TfmForm::buildDocks() {
    shownTraining_ = new TShownTraining(session_, this);
    shownTraining_->SetSessionBusy([this] { return reading_; });
    // Connected before anyone else can: the docks see the window's state first.
    connect(this, &TfmForm::databaseLoaded, shownTraining_, [this] { shownTraining_->SetLoaded(shownIndex_); });
    connect(this, &TfmForm::trainingShown, shownTraining_, &TShownTraining::SetShown);
    connect(this, &TfmForm::hrMaxChanged, shownTraining_, &TShownTraining::SetHRMax);
    connect(shownTraining_, &TShownTraining::showRequested, this, &TfmForm::SelectTraining);

    // Read once per load, for every dock that shows the trainings.
    trainings_ = new TTrainingTableModel(this);
    // The journal's entries go along with every training's row.
    const auto journalRows = [this] {
        std::vector<TJournalEntry> of(session_.IsOpen() ? session_.spans.size() : 0);
        for (size_t k = 0; k < of.size(); ++k)
            if (const TJournalEntry* e = shownTraining_->EntryOf(static_cast<int64_t>(k))) of[k] = *e;
        return of;
    };
    connect(shownTraining_, &TShownTraining::databaseLoaded, trainings_, [this, journalRows] {
        trainings_->SetRows(SessionRows(session_));
        trainings_->SetEntries(journalRows());
    });
    connect(shownTraining_, &TShownTraining::journalChanged, trainings_,
            [this, journalRows] { trainings_->SetEntries(journalRows()); });
    // The zone bars follow the maximum in force, as the figures and the overview do.
    connect(shownTraining_, &TShownTraining::settingsChanged, trainings_, [this, journalRows] {
        trainings_->SetRows(SessionRows(session_));
        trainings_->SetEntries(journalRows());
    });
    // The GPS flags the session has learnt since (its index is built by the first selection).
    connect(shownTraining_, &TShownTraining::trainingShown, trainings_, [this] {
        const std::vector<int> gps = SessionGps(session_);
        const std::vector<TTrainingRow>& rows = trainings_->Rows();
        if (gps.size() != rows.size()) return;
        for (size_t k = 0; k < rows.size(); ++k)
            if (gps[k] != rows[k].gps) return trainings_->SetGps(gps);
    });

    connect(trainings_, &QAbstractItemModel::modelReset, this, &TfmForm::refreshActivities);
    connect(shownTraining_, &TShownTraining::filterChanged, this, &TfmForm::refreshActivities);

    QDockWidget* listDock = addTrainingList();
    QAction* showList = listDock->toggleViewAction();
    showList->setObjectName(QStringLiteral("MN_LIST"));
    ViewMenu()->addAction(showList);
    new TTrainingKeys(*ViewMenu(), *this, *trainings_, *shownTraining_);

    auto* overview = new TOverviewDock(*shownTraining_, this);
    addDockWidget(Qt::BottomDockWidgetArea, overview);
    overview->hide();
    // Beside the list's switch.
    QMenu* menu = ViewMenu();
    const QList<QAction*> entries = menu->actions();
    const qsizetype at = entries.indexOf(showList) + 1;
    if (at > 0 && at < entries.size())
        menu->insertAction(entries[at], overview->toggleViewAction());
    else
        menu->addAction(overview->toggleViewAction());
    // The journal entry of the training shown, above the figures.
    auto* journal = new TJournalDock(*shownTraining_, this);
    journal->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::TopDockWidgetArea, journal);
    // Hidden until asked for ("Tagebuch", Ctrl+E): the chart keeps its height.
    journal->hide();
    menu->addAction(journal->toggleViewAction());
    auto* edit = new QAction(QStringLiteral("Bearbeiten …"), this);
    edit->setObjectName(QStringLiteral("MN_EDIT"));
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(edit, &QAction::triggered, journal, &TJournalDock::Edit);
    menu->addAction(edit);
    connect(journalLine_, &QLabel::linkActivated, journal, &TJournalDock::Edit);
    const auto showJournalLine = [this] {
        const TJournalEntry* e = shownTraining_->EntryOf(shownIndex_);
        if (!e || (e->title.empty() && e->sport.empty())) {
            journalLine_->hide();
            journalLine_->clear();
            return;
        }
        QStringList parts;
        if (!e->title.empty()) parts << QStringLiteral("<b>%1</b>").arg(QString::fromStdString(e->title).toHtmlEscaped());
        if (!e->sport.empty()) parts << QString::fromStdString(e->sport).toHtmlEscaped();
        journalLine_->setText(parts.join(QStringLiteral(" · ")) +
                              QStringLiteral(" &nbsp; <a href=\"edit\">Bearbeiten …</a>"));
        journalLine_->show();
    };
    connect(shownTraining_, &TShownTraining::trainingShown, journalLine_, showJournalLine);
    connect(shownTraining_, &TShownTraining::databaseLoaded, journalLine_, showJournalLine);
    connect(shownTraining_, &TShownTraining::journalChanged, journalLine_, showJournalLine);
    // A journal that cannot be read or written is said once, after the load
    // that met it: the database is shown all the same.
    connect(
        shownTraining_, &TShownTraining::journalProblem, this, [this](const QString& text) { ShowMessage(text, true); },
        Qt::QueuedConnection);

    // "Verlauf" below as the overview, "Bestwerte" a tab beside the list: both
    // lists of trainings, a click on either shows one. Hidden until opened.
    auto* trend = new TTrendDock(*shownTraining_, this);
    addDockWidget(Qt::BottomDockWidgetArea, trend);
    trend->hide();
    auto* records = new TRecordsDock(*shownTraining_, this);
    addDockWidget(Qt::LeftDockWidgetArea, records);
    records->hide();
    // Tabbed only when first opened: a tab group of hidden docks leaves Qt's
    // unused tab bar parked beside the window.
    connect(records->toggleViewAction(), &QAction::triggered, this, [this, listDock, records](bool shown) {
        if (!shown || records->isFloating() || listDock->isHidden() || listDock->isFloating() ||
            tabifiedDockWidgets(listDock).contains(records))
            return;
        tabifyDockWidget(listDock, records);
        records->show();
        records->raise();
    });
    // A dock shown, moved or floated again must leave the window on the screen.
    for (QDockWidget* dock : {listDock, static_cast<QDockWidget*>(overview), static_cast<QDockWidget*>(journal),
                              static_cast<QDockWidget*>(trend), static_cast<QDockWidget*>(records)}) {
        connect(dock, &QDockWidget::visibilityChanged, this, &TfmForm::queueFitDocks);
        connect(dock, &QDockWidget::topLevelChanged, this, &TfmForm::queueFitDocks);
        connect(dock, &QDockWidget::dockLocationChanged, this, &TfmForm::queueFitDocks);
    }
    // Each right after the overview's switch: "Verlauf", then "Bestwerte".
    for (QAction* a : {records->toggleViewAction(), trend->toggleViewAction()}) {
        const QList<QAction*> now = menu->actions();
        const qsizetype pos = now.indexOf(overview->toggleViewAction()) + 1;
        if (pos > 0 && pos < now.size())
            menu->insertAction(now[pos], a);
        else
            menu->addAction(a);
    }
    // The period chosen is the list's filter by now: the list comes into view.
    connect(overview, &TOverviewDock::periodActivated, listDock, [listDock] {
        listDock->show();
        listDock->raise();
    });

    // The map beside the chart, hidden until asked for: its web view is made
    // only then, so the window starts as it did without it.
    mapDock_ = new TMapDock(this);
    mapDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, mapDock_);
    mapDock_->hide();
    QAction* showMap = mapDock_->toggleViewAction();
    showMap->setObjectName(QStringLiteral("MN_MAP"));
    menu->addAction(showMap);
    mapDock_->MakePage = [this]() -> std::string {
        if (shownIndex_ < 0 || !shown_.puls) return {};
        const int tab = tabs_->currentIndex();
        return MapViewPageHTML(MDS3, tab >= 0 ? tabs_->tabText(tab).toStdString() : std::string(),
                               TrainingStartTime(MDS1));
    };
    // Opened by the user the first time, the map takes room of its own where
    // the screen has it, rather than the figures'.
    auto roomMade = std::make_shared<bool>(false);
    connect(showMap, &QAction::triggered, this, [this, roomMade](bool shown) {
        if (!shown || *roomMade || mapDock_->isFloating()) return;
        *roomMade = true;
        const QScreen* s = screen();
        const int room = s ? s->availableGeometry().width() - frameGeometry().width() : 0;
        const int grow = std::clamp(room, 0, kMapWidth);
        if (grow > 0 && !isMaximized() && !isFullScreen()) resize(width() + grow, height());
        resizeDocks({mapDock_}, {kMapWidth}, Qt::Horizontal);
    });
    connect(shownTraining_, &TShownTraining::trainingShown, mapDock_, &TMapDock::TrainingChanged);
    connect(shownTraining_, &TShownTraining::databaseLoaded, mapDock_, &TMapDock::TrainingChanged);
    connect(mapDock_, &TMapDock::browserRequested, this, [this] { runGuarded([this] { BTN_OSMClick(); }); });
    connect(mapDock_, &TMapDock::saveRequested, this, [this] { runGuarded([this] { saveMapPage(); }); });
    buildChartDocks();
    // The map follows the chart's cursor and range; a click on the track moves the cursor.
    connect(chart_, &TTrainingChart::cursorMoved, mapDock_, &TMapDock::setCursorSeconds);
    connect(chart_, &TTrainingChart::rangeMarked, mapDock_, &TMapDock::setRange);
    connect(mapDock_, &TMapDock::trackClicked, chart_, &TTrainingChart::setCursorSeconds);
}

// The list in a dock "Trainings" on the window's left, the window widened for
// it where the screen has room.
QDockWidget* TfmForm::addTrainingList() {
    auto* dock = new QDockWidget(QStringLiteral("Trainings"), this);
    dock->setObjectName(QStringLiteral("TrainingListDock"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* list = new TTrainingList(*trainings_, *shownTraining_, dock);
    dock->setWidget(list);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    // The client area keeps the width it had without the list.
    const int clientWidth = width();
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const QScreen* s = screen();
    const TDockedWidths widths = DockedWidths(clientWidth, separator, list->PreferredWidth(), list->minimumWidth(),
                                              s ? s->availableGeometry().width() : 0, kClientMin);
    resize(widths.window, height());
    if (widths.dock > 0) {
        resizeDocks({dock}, {widths.dock}, Qt::Horizontal);
    } else {
        dock->hide();
        // Not without a word: where the list is, for when it is wanted.
        listHint_->setText(QStringLiteral("Trainingsliste: Ansicht › Trainings"));
        listHint_->show();
        placeStatus();
    }
    // Laid out now, so that what is drawn before the window shows has its width.
    layout()->activate();
    // The dock's own margins are known only now; they come off the list, not the client area.
    const int short_ = clientWidth - centralWidget()->width();
    if (widths.dock > 0 && short_ > 0) {
        resizeDocks({dock}, {widths.dock - short_}, Qt::Horizontal);
        layout()->activate();
    }
    return dock;
}

QString TfmForm::ActivitiesText() {
    const int total = tabs_->count();
    activities_ = QStringLiteral("Aktivitäten: ") + QString::number(total);
    const TTrainingFilter filter = TTrainingFilter::Parse(shownTraining_->Filter());
    if (filter.kind != TTrainingFilter::Kind::All && trainings_->rowCount() == total)
        activities_ = QStringLiteral("Aktivitäten: %1 von %2").arg(FilterMatches(*trainings_, filter)).arg(total);
    return activities_;
}

void TfmForm::refreshActivities() {
    if (activities_.isEmpty()) return;
    QString status = SimpleText();
    const qsizetype at = status.lastIndexOf(activities_);
    if (at < 0) return;  // the status bar tells something else by now
    const qsizetype length = activities_.size();
    status.replace(at, length, ActivitiesText());
    SetSimpleText(status);
}

void TfmForm::OpenForScreen() {
    const QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const int tall = static_cast<int>(area.height() * kOpeningHeight);
    if (tall > height()) resize(width(), tall);
    widenList_ = true;  // once the window is shown, when the docks have their sizes
}

// On a small screen more of its height, where the docks beside it left the
// chart less than its least height; the window stays on the screen.
void TfmForm::keepChartHeight() {
    const QScreen* s = screen();
    if (!s || isMaximized() || isFullScreen()) return;
    layout()->activate();
    const QRect area = s->availableGeometry();
    const int frame = frameGeometry().height() - height();
    const int missing = kChartKept - chart_->height();
    const int grown = std::min(area.height() - frame, height() + missing);
    if (missing <= 0 || grown <= height()) return;
    resize(width(), grown);
    if (frameGeometry().bottom() > area.bottom()) move(x(), area.bottom() + 1 - frameGeometry().height());
}

// The list whole where the client area can give it the width: its last
// columns are not hidden behind a scroll bar.
void TfmForm::widenList() {
    widenList_ = false;
    auto* dock = findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
    auto* list = dock ? qobject_cast<TTrainingList*>(dock->widget()) : nullptr;
    if (!list || dock->isHidden() || dock->isFloating()) return;
    layout()->activate();
    const int missing = list->PreferredWidth() - list->width();
    const int spare = centralWidget()->width() - kClientMin;
    if (missing > 0 && spare > 0) {
        resizeDocks({dock}, {dock->width() + std::min(missing, spare)}, Qt::Horizontal);
        layout()->activate();
    }
}

void TfmForm::queueFitDocks() {
    if (fitQueued_ || !shownOnce_) return;
    fitQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { fitDocks(); }, Qt::QueuedConnection);
}

// The window and its docks inside the screen's free area. A dock below the
// figures gets what leaves the chart its kChartKept; where that is less than
// the dock needs, it shares the list's column as a tab, or takes a column of
// its own. A dock beside the figures that the width cannot hold floats over
// the window, inside the screen.
void TfmForm::fitDocks() {
    fitQueued_ = false;
    const QScreen* s = screen();
    if (!s || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    const QRect area = s->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize room = area.size() - frame;
    auto* list = findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
    const auto docked = [](const QDockWidget* d) { return d && !d->isHidden() && !d->isFloating(); };
    const auto beside = [this, &docked](QDockWidget* d) {
        const Qt::DockWidgetArea a = dockWidgetArea(d);
        return docked(d) && (a == Qt::LeftDockWidgetArea || a == Qt::RightDockWidgetArea);
    };
    if (!listHint_->isHidden() && list && !list->isHidden()) {
        listHint_->hide();
        placeStatus();
    }
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);

    // The window's height, as far as the screen holds it.
    if (height() > room.height()) resize(width(), room.height());
    layout()->activate();

    // Docks above and below the figures, one area after the other: each gets
    // what leaves the chart its kChartKept beside the other area's docks.
    // Where that is less than a dock needs, it shares the list's column as a
    // tab, or takes a column of its own.
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    const auto rowHeight = [&](Qt::DockWidgetArea area) {
        int h = 0;
        for (QDockWidget* d : docks)
            if (docked(d) && dockWidgetArea(d) == area) h = std::max(h, d->height() + separator);
        return h;
    };
    for (QDockWidget* d : docks) {
        if (!docked(d) || beside(d)) continue;
        const Qt::DockWidgetArea own = dockWidgetArea(d);
        const int menu = menuBar()->isNativeMenuBar() ? 0 : menuBar()->height();
        const int client = centralWidget()->minimumHeight() - chart_->minimumHeight() + kChartKept;
        const int other = rowHeight(own == Qt::TopDockWidgetArea ? Qt::BottomDockWidgetArea : Qt::TopDockWidgetArea);
        const int fixed = menu + statusBar_->height() + separator + client + other;
        const int spare = room.height() - fixed;
        if (spare >= d->minimumSizeHint().height()) {
            // The window grows for the dock as far as the screen lets it.
            const int want = std::min(spare, std::max(d->height(), d->sizeHint().height()));
            resize(width(), std::min(room.height(), std::max(height(), fixed + want)));
            layout()->activate();
            const int given = std::min(want, height() - fixed);
            if (given > 0) resizeDocks({d}, {given}, Qt::Vertical);
        } else if (beside(list)) {
            tabifyDockWidget(list, d);
            d->show();
            d->raise();
        } else {
            addDockWidget(Qt::LeftDockWidgetArea, d);
        }
        layout()->activate();
    }

    // The docks beside the figures stand in a column at the left and one at
    // the right (tabs and docks above each other share it), each as wide as
    // its widest dock's least width; what the width cannot hold floats over
    // the window inside the screen, the right column first.
    struct TColumn {
        QList<QDockWidget*> docks;
        int least = 0;
    };
    TColumn columns[2];  // right, left
    for (QDockWidget* d : docks) {
        if (!beside(d)) continue;
        TColumn& c = columns[dockWidgetArea(d) == Qt::LeftDockWidgetArea ? 1 : 0];
        c.docks << d;
        c.least = std::max(c.least, d->minimumSizeHint().width());
    }
    int besideWidth = 0;
    for (const TColumn& c : columns)
        if (!c.docks.isEmpty()) besideWidth += c.least + separator;
    const int clientLeast = centralWidget()->minimumSizeHint().width();
    for (const TColumn& c : columns) {
        if (clientLeast + besideWidth <= room.width()) break;
        if (c.docks.isEmpty()) continue;
        besideWidth -= c.least + separator;
        int step = 0;
        for (QDockWidget* d : c.docks) {
            const QSize want = d->sizeHint().boundedTo(QSize(room.width() / 2, room.height() * 4 / 5));
            d->setFloating(true);
            d->resize(want.expandedTo(d->minimumSizeHint()).boundedTo(area.size()));
            d->move(area.right() + 1 - d->width() - frame.width() - step,
                    area.top() + (area.height() - d->height()) / 2 + step);
            step += 24;  // each floating dock's title stays in sight
        }
    }

    // At last the window itself, inside the free area.
    layout()->activate();
    const QRect now = frameGeometry();
    if (!area.contains(now)) {
        const QRect placed = PlaceOnScreen(QRect(now.topLeft(), now.size().boundedTo(area.size())), area);
        resize(placed.size() - frame);
        move(placed.topLeft());
    }
}
