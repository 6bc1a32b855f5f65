/*
 * Shows the trainings as a filter line over a sortable table and keeps the selected row in step
 * with the shared TShownTraining. A row the user chooses goes to TShownTraining, and the training
 * shown there comes back through ShowTraining; a typed filter goes to the proxy first and then to
 * TShownTraining. Both directions meet in syncing_, a count that is above zero while the program
 * itself changes rows or selection, so that such changes choose no training. The zone bars of the
 * table and the widths of a window with the list docked are worked out here too.
 */
#include "app/TrainingList.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ShownTraining.h"
#include "data/cl_fbData.h"
#include "zones/Zones.h"

namespace {
constexpr int kLeastWidth = 240;  // the date and a few figures

// Rows are what the list is made of: Home and End go to the first and the
// last row, in the column the cursor is in, not along the row.
class TRowTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // With 200 rows, End in column 3 goes to row 199, column 3. Without a current cell the column
    // is 0, and an empty model leaves the move to the base class.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
            const int column = currentIndex().isValid() ? currentIndex().column() : 0;
            return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
        }
        return QTableView::moveCursor(action, modifiers);
    }
};
}  // namespace

void TZoneBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The base class draws the background and the selection first, so the bar lies on top of them.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariantList seconds = index.data(TTrainingTableModel::ZoneSecondsRole).toList();
    double total = 0;
    // Negative times count as zero here and in the loop below, so that the running sum ends
    // exactly at total. An empty list, as for zones not known, gives 0 and no bar.
    for (const QVariant& s : seconds) total += static_cast<double>(std::max<qint64>(s.toLongLong(), 0));
    if (total <= 0) return;
    const QRect bar = option.rect.adjusted(4, 4, -4, -4);
    if (bar.width() <= 0 || bar.height() <= 0) return;
    painter->save();
    double sum = 0;
    int x = bar.left();
    for (int z = 0; z < seconds.size(); ++z) {
        sum += static_cast<double>(std::max<qint64>(seconds[z].toLongLong(), 0));
        // Each edge is rounded from the running sum, not each width by itself, so that rounding
        // errors do not add up and the last zone ends at the bar's right edge. Three equal times
        // in a bar of 100 pixels give the edges 33, 67 and 100.
        const int right = bar.left() + static_cast<int>(std::lround(sum / total * bar.width()));
        if (right > x) painter->fillRect(QRect(x, bar.top(), right - x, bar.height()), QColor(QRgb(PulsZoneColor(z))));
        x = right;
    }
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    painter->restore();
}

TTrainingList::TTrainingList(TTrainingTableModel& trainings, TShownTraining& shown, QWidget* parent)
    : QWidget(parent), model_(trainings), shownTraining_(shown) {
    setObjectName(QStringLiteral("TrainingList"));
    setMinimumWidth(kLeastWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("TrainingFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter: Jahr, Monat (3.2015, 2015-03), Woche (2015-W11) oder Text"));
    filter_->setClearButtonEnabled(true);
    column->addWidget(filter_);
    noMatches_ = new QLabel(QStringLiteral("Keine Treffer"), this);
    noMatches_->setObjectName(QStringLiteral("NoMatches"));
    noMatches_->setAlignment(Qt::AlignCenter);
    noMatches_->hide();
    column->addWidget(noMatches_);

    proxy_ = new TTrainingProxyModel(this);
    proxy_->setSourceModel(&model_);
    // Before the table's selection model, which moves the current row as rows go.
    holdWhileModelChanges();

    table_ = new TRowTable(this);
    table_->setObjectName(QStringLiteral("TrainingTable"));
    table_->setModel(proxy_);
    // After the selection model, which forgets the selection in a reset.
    releaseWhenModelChanged();
    table_->setItemDelegateForColumn(TTrainingTableModel::Zonen, new TZoneBarDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    // Rows of one height: the view never measures thousands of them.
    const int rowHeight = fontMetrics().height() + 6;
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = table_->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    const QFontMetrics fm = fontMetrics();
    const QFontMetrics hm = header->fontMetrics();
    // Ten samples for thirteen columns: the last three entries are null, which fromUtf8 turns into
    // an empty string, so Belastung, Sport and Titel are as wide as their titles need.
    const char* samples[TTrainingTableModel::ColumnCount] = {"0000", "Mo 00.00.0000", "00:00", "00:00:00", "000,00",
                                                             "0000", "000",           "000",   "",         "✓"};
    for (int c = 0; c < TTrainingTableModel::ColumnCount; ++c) {
        const QString title = model_.headerData(c, Qt::Horizontal).toString();
        // Room for the sort arrow beside the title.
        int w = std::max(fm.horizontalAdvance(QString::fromUtf8(samples[c])) + 10, hm.horizontalAdvance(title) + 18);
        if (c == TTrainingTableModel::Zonen) w = std::max(w, 72);
        header->resizeSection(c, w);
    }
    table_->setSortingEnabled(true);
    table_->sortByColumn(TTrainingTableModel::Datum, Qt::DescendingOrder);  // newest first
    column->addWidget(table_, 1);

    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& line) { filterChanged(line); });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current); });
    connect(&shown, &TShownTraining::trainingShown, this, [this](int64_t index) { ShowTraining(index); });
    connect(&shown, &TShownTraining::filterChanged, this, [this](const QString& line) {
        // Setting the text would put the cursor at its end, so a line that comes back to the field
        // it was typed in is left alone.
        if (filter_->text() != line) SetFilterText(line);
    });
    // Set after the connections, so that a filter already there runs through filterChanged. An
    // empty one changes no text and emits nothing, so ShowTraining is called in either case.
    filter_->setText(shown.Filter());
    ShowTraining(shown.Index());
}

// Qt calls slots in the order they were connected. This one therefore runs before table_->setModel
// and its counterpart after it, and the selection model moves its current row between the two.
void TTrainingList::holdWhileModelChanges() {
    auto hold = [this] { ++syncing_; };
    connect(proxy_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(proxy_, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(proxy_, &QAbstractItemModel::layoutAboutToBeChanged, this, hold);
    connect(proxy_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
}

// Lowers what holdWhileModelChanges raised, signal for signal. One connected on a single side
// would leave syncing_ out of balance for good, and with it the choice of rows.
void TTrainingList::releaseWhenModelChanged() {
    auto release = [this] { --syncing_; };
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, release);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, release);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, release);
    // Other trainings: the one shown now is the one loaded with them.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        // Only the end of the outermost change selects a row; above zero another change is still
        // under way.
        if (--syncing_ == 0) ShowTraining(shownTraining_.Index());
        sayMatches();
    });
}

void TTrainingList::SetFilterText(const QString& line) { filter_->setText(line); }

int TTrainingList::PreferredWidth() const {
    const QHeaderView* header = table_->horizontalHeader();
    int w = 0;
    for (int c = 0; c < header->count(); ++c) w += header->sectionSize(c);
    return w + table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
}

// The index is a source row, which the proxy maps to where sorting has put it. A row filtered out
// or an index out of range clears the selection, yet shown_ keeps the index, so that the row is
// selected again once the filter lets it through.
void TTrainingList::ShowTraining(int64_t index) {
    shown_ = index;
    ++syncing_;
    const bool known = index >= 0 && index < model_.rowCount();
    const QModelIndex row = known ? proxy_->mapFromSource(model_.index(static_cast<int>(index), 0)) : QModelIndex();
    QItemSelectionModel* selection = table_->selectionModel();
    if (row.isValid()) {
        // A row already current and selected is left as it is, so that the cursor keeps its column
        // instead of going to column 0.
        if (selection->currentIndex().row() != row.row() || !selection->isRowSelected(row.row()))
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollTo(row);
    } else {
        selection->clear();
    }
    --syncing_;
}

void TTrainingList::currentRowChanged(const QModelIndex& current) {
    if (syncing_ > 0 || !current.isValid()) return;
    // The view counts sorted and filtered rows: its row 0 may well be the training at position
    // 199.
    const int64_t index = proxy_->mapToSource(current).row();
    if (index == shown_) return;
    shownTraining_.Show(index);
    // A training that could not be shown leaves the one shown before.
    ShowTraining(shownTraining_.Index());
}

void TTrainingList::filterChanged(const QString& line) {
    // Rows that go would move the current row to another training.
    ++syncing_;
    proxy_->SetFilterLine(line);
    --syncing_;
    ShowTraining(shown_);
    sayMatches();
    // Told last, when the table and the label already agree with the line.
    shownTraining_.SetFilter(line);
}

void TTrainingList::sayMatches() {
    // A table without rows under a blank filter is no failed search, so the label stays hidden.
    noMatches_->setVisible(proxy_->rowCount() == 0 && !filter_->text().trimmed().isEmpty());
}

// Example with client 800, separator 4, dockWant 500, dockMin 240 and clientMin 600. A screen of
// 1920 gives window 1304 and dock 500; 1200 leaves room for 396, so window 1200 and dock 396. At
// 1000 only 196 are left, but the client can shrink to 756, so window 1000 and dock 240. At 820 it
// would have to shrink to 576, so window 800 and dock 0.
TDockedWidths DockedWidths(int clientWidth, int separator, int dockWant, int dockMin, int screenWidth, int clientMin) {
    if (screenWidth <= 0) return {clientWidth + separator + dockWant, dockWant};
    const int room = screenWidth - clientWidth - separator;
    // A list that wants less than dockMin needs no more than it wants.
    const int least = std::min(dockMin, dockWant);
    if (room >= least) {
        const int dock = std::min(room, dockWant);
        return {clientWidth + separator + dock, dock};
    }
    // The client area gives way, its figures wrapping, as far as clientMin.
    if (screenWidth - separator - least >= clientMin) return {screenWidth, least};
    return {clientWidth, 0};
}
