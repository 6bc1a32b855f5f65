/*
 * Sums the session's trainings by week, month or year and shows the sums in a table, a zone chart
 * and a chart of year against year. Read fetches the figures, and rebuild filters them by sport,
 * sums them and fills the views; a change of period kind or sport needs only rebuild. Control runs
 * both ways: a row picked by the user goes through choose to the filter of the shown training,
 * while a training shown elsewhere comes in through followTraining and only moves the selection.
 * quiet_ keeps selections made by the code from being taken for the user's.
 */
#include "app/OverviewView.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/ShownTraining.h"
#include "app/YearChart.h"
#include "app/ZoneChart.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "data/Journal.h"
#include "data/Session.h"
#include "figures/PeriodTotals.h"

// The rows of "corvela summary" with the texts of its aligned table.
class TPeriodModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset drops the table's selection, so rebuild calls followTraining afterwards to select
    // a row again.
    void SetPeriods(std::vector<TPeriodTotals> periods) {
        beginResetModel();
        periods_ = std::move(periods);
        endResetModel();
    }
    const std::vector<TPeriodTotals>& Periods() const { return periods_; }

    int rowCount(const QModelIndex& parent) const override {
        // A valid parent is a cell of the table, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(periods_.size());
    }
    // Column 0 is the period, 1 to 4 are its totals, 5 to 10 the zones 0 to 5, and 11 the load.
    // data and headerData both depend on this order.
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 12; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(periods_.size())) return {};
        const TPeriodTotals& p = periods_[static_cast<size_t>(index.row())];
        const int c = index.column();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole && c == 0)
            return QStringLiteral("%1 bis %2")
                .arg(QString::fromStdString(DayText(p.period.firstDay)),
                     QString::fromStdString(DayText(p.period.lastDay)));
        if (role != Qt::DisplayRole) return {};
        switch (c) {
        case 0: return QString::fromStdString(p.period.label);
        case 1: return QString::number(p.trainings);
        case 2: return QString::fromStdString(DurationText(p.durationSeconds));
        // A distance of 32300 is shown as 32.3 under the heading in km.
        case 3: return QString::fromStdString(FormatFixed(p.distance / 1000.0, 1));
        case 4: return QString::fromStdString(FormatFixed(p.calories, 1));
        case 11: return QString::fromStdString(FormatFixed(p.load, 1));
        // Column 7 reads zoneSeconds[2]. The load in column 11 needs its own case above, or it
        // would be read as a zone 6.
        default: return QString::fromStdString(DurationText(p.zoneSeconds[static_cast<size_t>(c - 5)]));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) {
            static const char* const titles[] = {"Zeitraum", "Trainings", "Dauer", "Strecke (km)", "Kcal"};
            // Asked before the zones, since section 11 would otherwise be titled "Z6".
            if (section == 11) return QStringLiteral("Belastung");
            return section < 5 ? QString::fromUtf8(titles[section]) : QStringLiteral("Z%1").arg(section - 5);
        }
        if (role == Qt::ToolTipRole && section == 11) return QStringLiteral("Summe der Trainingsbelastung (TRIMP)");
        if (role == Qt::ToolTipRole && section >= 5) return QStringLiteral("Zeit in Zone %1").arg(section - 5);
        return {};
    }

private:
    std::vector<TPeriodTotals> periods_;
};

namespace {
// A button that stays pressed. That only one of a row is pressed at a time comes from the
// QButtonGroup the caller adds it to.
QToolButton* kindButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

// A dock opened lower than this makes the window grow, by this much at most.
constexpr int kOpenHeight = 320;

QString axisTitle(TPeriodKind kind) {
    switch (kind) {
    case TPeriodKind::Week: return QStringLiteral("Wochen (ISO 8601)");
    case TPeriodKind::Month: return QStringLiteral("Monate");
    case TPeriodKind::Year: break;
    }
    return QStringLiteral("Jahre");
}
}  // namespace

TOverviewDock::TOverviewDock(TShownTraining& shown, QWidget* parent)
    : TSessionDock(QStringLiteral("Übersicht"), shown, parent) {
    setObjectName(QStringLiteral("OverviewDock"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);

    auto* row = new QHBoxLayout;
    weeks_ = kindButton(body, "OverviewWeeks", QStringLiteral("Wochen"));
    months_ = kindButton(body, "OverviewMonths", QStringLiteral("Monate"));
    years_ = kindButton(body, "OverviewYears", QStringLiteral("Jahre"));
    auto* kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    for (QAbstractButton* b : {weeks_, months_, years_}) {
        kinds->addButton(b);
        row->addWidget(b);
    }
    months_->setChecked(true);
    sport_ = new QComboBox(body);
    sport_->setObjectName(QStringLiteral("OverviewSport"));
    // Narrow beside the period buttons: the list's column keeps its width with the overview as a tab.
    sport_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sport_->setMinimumContentsLength(6);
    // The order of the items is what rebuild reads from the index: 0 is all trainings, 1 to n are
    // the entries of JournalSports, and n + 1 is those without a sport.
    sport_->addItem(QStringLiteral("Alle Sportarten"));
    for (const std::string& s : JournalSports()) sport_->addItem(QString::fromStdString(s));
    sport_->addItem(QStringLiteral("Ohne Sportart"));
    row->addSpacing(12);
    row->addWidget(sport_);
    // Connected after the items are added: the first item moves the index from -1 to 0, and
    // rebuild would then run before the table and the charts exist.
    connect(sport_, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
    // A sport given or taken back moves a training between the totals.
    connect(&shown_, &TShownTraining::journalChanged, this, [this] {
        // With all sports counted, a changed sport moves no training between the totals.
        if (sport_->currentIndex() > 0) rebuild();
    });
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("OverviewNote"));
    note_->setTextFormat(Qt::PlainText);
    row->addSpacing(12);
    row->addWidget(note_, 1);
    column->addLayout(row);

    split_ = new QSplitter(Qt::Horizontal, body);
    table_ = new QTableView(split_);
    table_->setObjectName(QStringLiteral("OverviewTable"));
    // The table is the model's parent and destroys it.
    model_ = new TPeriodModel(table_);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* charts = new QTabWidget(split_);
    charts->setObjectName(QStringLiteral("OverviewCharts"));
    charts->setDocumentMode(true);
    chart_ = new TZoneChart(charts);
    charts->addTab(chart_, QStringLiteral("Zonen"));
    auto* yearPage = new QWidget(charts);
    auto* yearColumn = new QVBoxLayout(yearPage);
    yearColumn->setContentsMargins(0, 4, 0, 0);
    auto* measures = new QHBoxLayout;
    auto* measureGroup = new QButtonGroup(this);
    const struct {
        const char* name;
        const char* text;
        TYearChart::Measure measure;
    } measureButtons[] = {{"YearDistance", "Strecke", TYearChart::Measure::Distance},
                          {"YearDuration", "Dauer", TYearChart::Measure::Duration},
                          {"YearLoad", "Belastung", TYearChart::Measure::Load}};
    // Made before the buttons, because the loop asks it which measure to show as pressed.
    yearChart_ = new TYearChart(yearPage);
    for (const auto& m : measureButtons) {
        QToolButton* b = kindButton(yearPage, m.name, QString::fromUtf8(m.text));
        measureGroup->addButton(b);
        measures->addWidget(b);
        if (m.measure == yearChart_->CurrentMeasure()) b->setChecked(true);
        // Copied for the lambda, since the array of buttons ends with the constructor.
        const TYearChart::Measure measure = m.measure;
        connect(b, &QToolButton::clicked, yearChart_, [this, measure] { yearChart_->SetMeasure(measure); });
    }
    measures->addStretch(1);
    yearColumn->addLayout(measures);
    yearColumn->addWidget(yearChart_, 1);
    charts->addTab(yearPage, QStringLiteral("Jahr gegen Jahr"));
    split_->addWidget(table_);
    split_->addWidget(charts);
    // The table needs room for its eleven columns; the chart scrolls.
    split_->setSizes({730, 350});
    column->addWidget(split_, 1);
    setWidget(body);

    // buttonClicked comes from a click, not from setChecked, so SetKind can press the button
    // itself without being called again.
    connect(kinds, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        SetKind(b == weeks_ ? TPeriodKind::Week : b == years_ ? TPeriodKind::Year : TPeriodKind::Month);
    });
    // Connected after setModel, which gives the table a new selection model.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (quiet_ || !current.isValid()) return;
                // A mouse press on another row changes the current row and chooses it; the click
                // that follows on release must not choose it a second time. Pressing row 5 while
                // row 3 is current stores 5 here, and the click on 5 is skipped and stores -1. A
                // second click on 5 changes no row, finds -1 and chooses 5 again.
                chosenByPress_ = current.row();
                choose(current.row());
            });
    // A click on the row already chosen chooses it again: the list may show another filter by now.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const bool justChosen = index.row() == chosenByPress_;
        chosenByPress_ = -1;
        if (!justChosen) choose(index.row());
    });
    connect(chart_, &TZoneChart::periodClicked, this, [this](int row) { choose(row); });
    // The table beside the chart at the top or bottom, above it at a side.
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        split_->setOrientation(area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Vertical
                                                                                                 : Qt::Horizontal);
    });
    connect(&shown_, &TShownTraining::trainingShown, this, [this](int64_t index) { followTraining(index); });
    // The list, wherever it is, shows the trainings of the period.
    connect(this, &TOverviewDock::periodActivated, &shown_, &TShownTraining::SetFilter);

    QAction* toggle = toggleViewAction();
    toggle->setObjectName(QStringLiteral("OverviewToggle"));
    // Opened by the user, not when the docks of the last run are put back at
    // the height the user left them; measured once the dock is laid out.
    connect(toggle, &QAction::triggered, this, [this](bool open) {
        if (open) QMetaObject::invokeMethod(this, &TOverviewDock::makeRoom, Qt::QueuedConnection);
    });
}

TOverviewDock::~TOverviewDock() = default;

// Opened at the height of its contents the dock shows a few rows and a flat
// chart, and the window above it has no height to spare: the window grows
// downwards, or upwards where the screen ends, as far as the screen allows.
void TOverviewDock::makeRoom() {
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (!window) return;
    const QScreen* screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen() || isHidden() || isFloating() ||
        window->dockWidgetArea(this) != Qt::BottomDockWidgetArea || height() >= kOpenHeight)
        return;
    const QRect free = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // The dock has taken its first height from the client area: the window
    // grows by the dock's whole height, so that the chart gets it back.
    const int grow = std::min(kOpenHeight, free.height() - frame.height());
    // The window already takes all the height there is.
    if (grow <= 0) return;
    const int dockHeight = std::max(height(), grow);
    frame.setHeight(frame.height() + grow);
    // The grown frame is no higher than the free area, so moving its bottom up to the screen's
    // cannot push its top out.
    if (frame.bottom() > free.bottom()) frame.moveBottom(free.bottom());
    // move takes the position of the frame, but resize the size without it. So the growth is added
    // to the window's own height and not taken from the frame's.
    window->move(frame.topLeft());
    window->resize(window->width(), window->height() + grow);
    // Without this the layout could give the new height to the rest of the window instead of the
    // dock.
    window->resizeDocks({this}, {dockHeight}, Qt::Vertical);
}

void TOverviewDock::SetKind(TPeriodKind kind) {
    kind_ = kind;
    QAbstractButton* button = kind == TPeriodKind::Week ? weeks_ : kind == TPeriodKind::Year ? years_ : months_;
    // Keeps the buttons in step when the kind is set by a call and not by a click.
    button->setChecked(true);
    rebuild();
}

// A session that cannot be read leaves no trainings and a text in error_, which rebuild shows in
// the note. The views are then emptied rather than left with old sums.
void TOverviewDock::Read() {
    trainings_.clear();
    error_.clear();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Also runs when SessionFigures throws, so the wait cursor does not stay after an error.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        trainings_ = SessionFigures(shown_.CurrentSession());
    } catch (const std::exception& e) {
        trainings_.clear();
        error_ = QStringLiteral("Fehler: ") + QString::fromStdString(ExceptionText(e));
    }
    rebuild();
}

// chosen holds just the trainings to sum, so its positions differ from the session's. counted and
// periodOf_ keep the session's index: if training 1 of 0, 1 and 2 has another sport, chosen has
// two elements and periodOf_[1] stays -1.
void TOverviewDock::rebuild() {
    // One sport's trainings on request ("Ohne Sportart": those without one), as summary --by-sport splits them.
    const int choice = sport_->currentIndex();
    std::vector<bool> counted(trainings_.size(), true);
    std::vector<TTrainingFigures> chosen;
    for (size_t k = 0; k < trainings_.size(); ++k) {
        if (choice > 0) {
            const TJournalEntry* e = shown_.EntryOf(static_cast<int64_t>(k));
            // A training without a journal entry counts as one without a sport.
            const std::string sport = e ? e->sport : std::string();
            const size_t sports = JournalSports().size();
            const std::string wanted =
                static_cast<size_t>(choice) <= sports ? JournalSports()[static_cast<size_t>(choice) - 1] : "";
            counted[k] = sport == wanted;
        }
        if (counted[k]) chosen.push_back(trainings_[k]);
    }
    std::vector<TPeriodTotals> periods = Summarize(chosen, kind_);
    // Which row each training counts in, for following the training shown.
    periodOf_.assign(trainings_.size(), -1);
    for (size_t k = 0; k < trainings_.size(); ++k) {
        if (!counted[k]) continue;
        const TPeriod period = PeriodOf(LocalDay(trainings_[k].start), kind_);
        // The binary search needs the periods in ascending order of their first day, as Summarize
        // must return them. In months, a training of 14 March has the first day 1 March and finds
        // the row that begins there.
        const auto it = std::lower_bound(periods.begin(), periods.end(), period.firstDay,
                                         [](const TPeriodTotals& p, const TDay& d) { return p.period.firstDay < d; });
        if (it != periods.end()) periodOf_[k] = static_cast<int>(it - periods.begin());
    }
    // Must come before the periods are moved into the model below.
    chart_->SetPeriods(periods, axisTitle(kind_));
    yearChart_->SetTrainings(trainings_, shown_.CurrentSession().dm.Dates.Year());
    {
        // quiet_ is a flag and not a counter: an inner guard would clear it for the outer one too.
        // So this block ends before followTraining sets its own.
        quiet_ = true;
        const auto loud = qScopeGuard([this] { quiet_ = false; });
        model_->SetPeriods(std::move(periods));
    }
    if (!error_.isEmpty())
        note_->setText(error_);
    else if (shown_.HRMax() > 0)
        note_->setText(QStringLiteral("Zonen für eine maximale Herzfrequenz von %1 /min").arg(shown_.HRMax()));
    else
        note_->clear();
    // Brings the latest periods into view; followTraining then scrolls to the row of the training
    // shown, if it has one.
    table_->scrollToBottom();
    followTraining(shown_.Index());
}

// The common way for the table and the chart. Each is marked here, so a click in one shows in the
// other too.
void TOverviewDock::choose(int row) {
    const std::vector<TPeriodTotals>& periods = model_->Periods();
    if (row < 0 || row >= static_cast<int>(periods.size())) return;
    chart_->SetCurrent(row);
    {
        quiet_ = true;
        const auto loud = qScopeGuard([this] { quiet_ = false; });
        table_->selectRow(row);
    }
    // Emitted after quiet_ is cleared, because the new filter may lead back into this dock. The
    // label is turned into a text of its own before a receiver runs.
    emit periodActivated(QString::fromStdString(periods[static_cast<size_t>(row)].period.label));
}

// Only marks the period and does not emit periodActivated, so showing a training leaves the list's
// filter alone. An index outside periodOf_, or a training the chosen sport leaves out, gives row
// -1 and no mark.
void TOverviewDock::followTraining(int64_t index) {
    const int row = index >= 0 && index < static_cast<int64_t>(periodOf_.size()) ? periodOf_[size_t(index)] : -1;
    chart_->SetCurrent(row);
    quiet_ = true;
    const auto loud = qScopeGuard([this] { quiet_ = false; });
    if (row < 0) {
        // The current row stays what it was. A press on it then reports no change of row, and the
        // table's clicked signal is what chooses it.
        table_->clearSelection();
        return;
    }
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0));
}
