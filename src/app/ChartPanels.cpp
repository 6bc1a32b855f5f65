/*
 * Builds the two panels beside the chart. Neither keeps figures of its own: each holds a reference
 * to the chart, which must therefore outlive it, and works everything out again in Refresh, once
 * at the end of its constructor and then on the chart's signals. The range panel writes into
 * labels made once, one per row of its table, while the laps panel makes new cells for the lap
 * length chosen. Control also runs back: a click on a lap hands that lap's seconds to the chart as
 * the marked range.
 */
#include "app/ChartPanels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/TrainingChart.h"
#include "figures/RangeFigures.h"

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
QString orDash(const std::string& s) { return s.empty() ? QStringLiteral("–") : qs(s); }
}  // namespace

TRangePanel::TRangePanel(TTrainingChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("RangePanel"));
    auto* column = new QVBoxLayout(this);
    hint_ = new QLabel(
        QStringLiteral("Mit gedrückter Umschalttaste über die Kurve ziehen, um einen Bereich zu markieren."), this);
    hint_->setObjectName(QStringLiteral("RangeHint"));
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    figures_ = new QWidget(this);
    auto* form = new QFormLayout(figures_);
    form->setContentsMargins(0, 0, 0, 0);
    // The labels are pushed in table order, and Refresh pairs fields_[k] with row k of the same
    // table, so nothing may be added to fields_ out of step with it.
    for (const TRangeFigure& row : RangeFigureTable()) {
        auto* field = new QLabel(figures_);
        field->setObjectName(QStringLiteral("Range_") + QLatin1String(row.key));
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(row.caption), field);
        fields_.push_back(field);
    }
    column->addWidget(figures_);
    column->addStretch(1);
    connect(&chart_, &TTrainingChart::rangeMarked, this, &TRangePanel::Refresh);
    connect(&chart_, &TTrainingChart::seriesChanged, this, &TRangePanel::Refresh);
    Refresh();
}

void TRangePanel::Refresh() {
    const TTrainingSeries* s = chart_.Series();
    // The series pointer is tested first because it is dereferenced below; hint and figures share
    // one spot and exactly one of them is visible.
    const bool shown = s && chart_.HasRange();
    hint_->setVisible(!shown);
    figures_->setVisible(shown);
    if (!shown) return;
    const TRangeFigures f = RangeFigures(*s, chart_.RangeFrom(), chart_.RangeTo());
    const std::vector<TRangeFigure>& rows = RangeFigureTable();
    for (size_t k = 0; k < rows.size(); ++k) fields_[k]->setText(orDash(RowText(rows[k], f)));
}

TLapsPanel::TLapsPanel(TTrainingChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("LapsPanel"));
    auto* column = new QVBoxLayout(this);
    every_ = new QComboBox(this);
    every_->setObjectName(QStringLiteral("LapEvery"));
    // The item's data is the lap length in metres, stored as a double for Every() to read back;
    // the text is for display only.
    every_->addItem(QStringLiteral("je 1 km"), 1000.0);
    every_->addItem(QStringLiteral("je 5 km"), 5000.0);
    every_->addItem(QStringLiteral("je Meile"), 1609.344);
    column->addWidget(every_);
    stack_ = new QStackedWidget(this);
    const std::vector<TLapFigure>& rows = LapTable();
    table_ = new QTableWidget(0, static_cast<int>(rows.size()), stack_);
    table_->setObjectName(QStringLiteral("LapsTable"));
    QStringList headers;
    for (const TLapFigure& row : rows)
        headers << (*row.unit ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row.caption), QString::fromUtf8(row.unit))
                              : QString::fromUtf8(row.caption));
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    none_ = new QLabel(stack_);
    none_->setObjectName(QStringLiteral("LapsNone"));
    none_->setWordWrap(true);
    none_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack_->addWidget(table_);
    stack_->addWidget(none_);
    column->addWidget(stack_, 1);
    // Connected only after the items are in: adding the first one already changes the current
    // index, and Refresh would then run before table_ and none_ exist.
    connect(every_, &QComboBox::currentIndexChanged, this, &TLapsPanel::Refresh);
    connect(&chart_, &TTrainingChart::seriesChanged, this, &TLapsPanel::Refresh);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Whichever column was clicked, the seconds are read from column 0, the one cell of a row
        // that carries them.
        const QTableWidgetItem* item = table_->item(row, 0);
        if (item) chart_.markRange(item->data(Qt::UserRole).toDouble(), item->data(Qt::UserRole + 1).toDouble());
    });
    Refresh();
}

double TLapsPanel::Every() const { return every_->currentData().toDouble(); }

void TLapsPanel::Refresh() {
    const TTrainingSeries* s = chart_.Series();
    // Without a series the list is empty, which clears the table and turns the stack to the label.
    const std::vector<TLap> laps = s ? Laps(*s, Every()) : std::vector<TLap>{};
    stack_->setCurrentWidget(laps.empty() ? static_cast<QWidget*>(none_) : table_);
    none_->setText(s ? QStringLiteral("Dieses Training hat keine GPS-Daten und daher keine Runden.")
                     : QStringLiteral("Kein Training gewählt."));
    const std::vector<TLapFigure>& rows = LapTable();
    // Shrinking the table deletes the surplus cells, and setItem below takes ownership of each new
    // item and deletes the one it replaces.
    table_->setRowCount(static_cast<int>(laps.size()));
    for (size_t k = 0; k < laps.size(); ++k) {
        for (size_t c = 0; c < rows.size(); ++c) {
            // The unit stands in the header.
            auto* item = new QTableWidgetItem(orDash(rows[c].text(laps[k])));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(static_cast<int>(k), static_cast<int>(c), item);
        }
        // The lap's own seconds go with the row, so a click need not parse the displayed text.
        table_->item(static_cast<int>(k), 0)->setData(Qt::UserRole, laps[k].fromSec);
        table_->item(static_cast<int>(k), 0)->setData(Qt::UserRole + 1, laps[k].toSec);
    }
}
