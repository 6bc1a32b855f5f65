#include "app/TrainingList.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/TfmForm.h"
#include "app/TrainingKeys.h"
#include "data/Session.h"
#include "zones/Zones.h"

namespace {
constexpr int kDockMin = 240;    // the date and a few figures
constexpr int kClientMin = 700;  // below this the figures take more rows than the chart can spare

// Rows are what the list is made of: Home and End go to the first and the
// last row, in the column the cursor is in, not along the row.
class TRowTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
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
    QStyledItemDelegate::paint(painter, option, index);
    const QVariantList seconds = index.data(TTrainingTableModel::ZoneSecondsRole).toList();
    double total = 0;
    for (const QVariant& s : seconds) total += static_cast<double>(std::max<qint64>(s.toLongLong(), 0));
    if (total <= 0) return;
    const QRect bar = option.rect.adjusted(4, 4, -4, -4);
    if (bar.width() <= 0 || bar.height() <= 0) return;
    painter->save();
    double sum = 0;
    int x = bar.left();
    for (int z = 0; z < seconds.size(); ++z) {
        sum += static_cast<double>(std::max<qint64>(seconds[z].toLongLong(), 0));
        const int right = bar.left() + static_cast<int>(std::lround(sum / total * bar.width()));
        if (right > x) painter->fillRect(QRect(x, bar.top(), right - x, bar.height()), QColor(QRgb(PulsZoneColor(z))));
        x = right;
    }
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    painter->restore();
}

TTrainingList::TTrainingList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrainingList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("TrainingFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter: Jahr, Monat (3.2015, 2015-03), Woche (2015-W11) oder Text"));
    filter_->setClearButtonEnabled(true);
    column->addWidget(filter_);

    model_ = new TTrainingTableModel(this);
    proxy_ = new TTrainingProxyModel(this);
    proxy_->setSourceModel(model_);

    table_ = new TRowTable(this);
    table_->setObjectName(QStringLiteral("TrainingTable"));
    table_->setModel(proxy_);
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
    const char* samples[TTrainingTableModel::ColumnCount] = {"0000", "Mo 00.00.0000", "00:00", "00:00:00", "000,00",
                                                             "0000", "000",           "000",   "",         "✓"};
    for (int c = 0; c < TTrainingTableModel::ColumnCount; ++c) {
        const QString title = model_->headerData(c, Qt::Horizontal).toString();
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
}

void TTrainingList::SetFilterText(const QString& line) { filter_->setText(line); }

int TTrainingList::PreferredWidth() const {
    const QHeaderView* header = table_->horizontalHeader();
    int w = 0;
    for (int c = 0; c < header->count(); ++c) w += header->sectionSize(c);
    return w + table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
}

void TTrainingList::Fill(Session& session, int64_t shown) {
    std::vector<TTrainingRow> rows;
    if (session.IsOpen()) {
        // The list goes without heart rates rather than the load failing for them.
        rows = TrainingRows(SessionFigures(session, THeartRateNeed::IfReadable));
        for (size_t k = 0; k < rows.size() && k < session.spans.size(); ++k) {
            const int64_t points = session.index.GpsPoints(session.spans[k]);
            rows[k].gps = points < 0 ? -1 : points > 0 ? 1 : 0;
        }
    }
    syncing_ = true;
    model_->SetRows(std::move(rows));
    syncing_ = false;
    ShowTraining(shown);
}

void TTrainingList::UpdateGps(Session& session) {
    const std::vector<TTrainingRow>& rows = model_->Rows();
    if (!session.IsOpen() || session.spans.size() != rows.size()) return;
    std::vector<int> gps(rows.size());
    bool changed = false;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int64_t points = session.index.GpsPoints(session.spans[k]);
        gps[k] = points < 0 ? -1 : points > 0 ? 1 : 0;
        changed = changed || gps[k] != rows[k].gps;
    }
    if (!changed) return;
    syncing_ = true;
    model_->SetGps(gps);
    syncing_ = false;
    ShowTraining(shown_);
}

void TTrainingList::ShowTraining(int64_t index) {
    shown_ = index;
    syncing_ = true;
    const bool known = index >= 0 && index < model_->rowCount();
    const QModelIndex row = known ? proxy_->mapFromSource(model_->index(static_cast<int>(index), 0)) : QModelIndex();
    QItemSelectionModel* selection = table_->selectionModel();
    if (row.isValid()) {
        if (selection->currentIndex().row() != row.row() || !selection->isRowSelected(row.row()))
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollTo(row);
    } else {
        selection->clear();
    }
    syncing_ = false;
}

void TTrainingList::currentRowChanged(const QModelIndex& current) {
    if (syncing_ || !current.isValid()) return;
    const int64_t index = proxy_->mapToSource(current).row();
    if (index == shown_) return;
    emit trainingChosen(index);
}

void TTrainingList::filterChanged(const QString& line) {
    // Rows that go would move the current row to another training.
    syncing_ = true;
    proxy_->SetFilterLine(line);
    syncing_ = false;
    ShowTraining(shown_);
}

TDockedWidths DockedWidths(int clientWidth, int separator, int dockWant, int dockMin, int screenWidth, int clientMin) {
    if (screenWidth <= 0) return {clientWidth + separator + dockWant, dockWant};
    const int room = screenWidth - clientWidth - separator;
    const int least = std::min(dockMin, dockWant);
    if (room >= least) {
        const int dock = std::min(room, dockWant);
        return {clientWidth + separator + dock, dock};
    }
    // The client area gives way, its figures wrapping, as far as clientMin.
    if (screenWidth - separator - least >= clientMin) return {screenWidth, least};
    return {clientWidth, 0};
}

void AddTrainingList(TfmForm& form) {
    auto* dock = new QDockWidget(QStringLiteral("Trainings"), &form);
    dock->setObjectName(QStringLiteral("TrainingListDock"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* list = new TTrainingList(dock);
    list->setMinimumWidth(kDockMin);
    dock->setWidget(list);
    form.addDockWidget(Qt::LeftDockWidgetArea, dock);

    // The client area keeps the width it had without the list.
    const int clientWidth = form.width();
    const int separator = form.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &form);
    const QScreen* screen = form.screen();
    const TDockedWidths widths = DockedWidths(clientWidth, separator, list->PreferredWidth(), kDockMin,
                                              screen ? screen->availableGeometry().width() : 0, kClientMin);
    form.resize(widths.window, form.height());
    if (widths.dock > 0)
        form.resizeDocks({dock}, {widths.dock}, Qt::Horizontal);
    else
        dock->hide();
    // Laid out now, so that what is drawn before the window shows has its width.
    form.layout()->activate();
    // The dock's own margins are known only now; they come off the list, not the client area.
    const int short_ = clientWidth - form.centralWidget()->width();
    if (widths.dock > 0 && short_ > 0) {
        form.resizeDocks({dock}, {widths.dock - short_}, Qt::Horizontal);
        form.layout()->activate();
    }

    QObject::connect(&form, &TfmForm::databaseLoaded, list,
                     [&form, list] { list->Fill(form.CurrentSession(), form.ShownIndex()); });
    // The zone bars follow the maximum in force, as the figures and the overview do.
    QObject::connect(&form, &TfmForm::hrMaxChanged, list,
                     [&form, list] { list->Fill(form.CurrentSession(), form.ShownIndex()); });
    QObject::connect(&form, &TfmForm::trainingShown, list, [&form, list](int64_t index) {
        list->UpdateGps(form.CurrentSession());
        list->ShowTraining(index);
    });
    QObject::connect(list, &TTrainingList::trainingChosen, &form, [&form, list](int64_t index) {
        form.SelectTraining(index);
        // A selection that failed leaves the training shown before.
        list->ShowTraining(form.ShownIndex());
    });
    new TTrainingKeys(form, *list, *dock);
}
