#include "app/ChartPanels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/TrainingChart.h"
#include "base/Conversions.h"

namespace {

QLabel* field(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString metres(double m) { return QString::fromStdString(FormatFixed(m, 0)) + QStringLiteral(" m"); }

}  // namespace

TRangePanel::TRangePanel(TTrainingChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("RangePanel"));
    auto* column = new QVBoxLayout(this);
    hint_ = new QLabel(QStringLiteral("Mit gedrückter Umschalttaste über die Kurve ziehen, um einen Bereich zu markieren."),
                       this);
    hint_->setObjectName(QStringLiteral("RangeHint"));
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    figures_ = new QWidget(this);
    auto* form = new QFormLayout(figures_);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Bereich"), span_ = field(figures_, "RangeSpan"));
    form->addRow(QStringLiteral("Dauer"), duration_ = field(figures_, "RangeDuration"));
    form->addRow(QStringLiteral("Strecke"), distance_ = field(figures_, "RangeDistance"));
    form->addRow(QStringLiteral("Puls min/Ø/max"), heartRate_ = field(figures_, "RangeHeartRate"));
    for (int z = 5; z >= 0; --z) {
        zones_[static_cast<size_t>(z)] = field(figures_, qPrintable(QStringLiteral("RangeZone%1").arg(z)));
        form->addRow(QStringLiteral("Zone %1").arg(z), zones_[static_cast<size_t>(z)]);
    }
    form->addRow(QStringLiteral("Anstieg"), ascent_ = field(figures_, "RangeAscent"));
    form->addRow(QStringLiteral("Abstieg"), descent_ = field(figures_, "RangeDescent"));
    form->addRow(QStringLiteral("Geschwindigkeit"), speed_ = field(figures_, "RangeSpeed"));
    form->addRow(QStringLiteral("Pace"), pace_ = field(figures_, "RangePace"));
    column->addWidget(figures_);
    column->addStretch(1);
    connect(&chart_, &TTrainingChart::rangeMarked, this, &TRangePanel::Refresh);
    connect(&chart_, &TTrainingChart::seriesChanged, this, &TRangePanel::Refresh);
    Refresh();
}

void TRangePanel::Refresh() {
    const TChartSeries* s = chart_.Series();
    const bool shown = s && chart_.HasRange();
    hint_->setVisible(!shown);
    figures_->setVisible(shown);
    if (!shown) return;
    const TChartRange r = ChartRangeOf(*s, chart_.RangeFrom(), chart_.RangeTo());
    span_->setText(QStringLiteral("%1 – %2").arg(ElapsedText(r.from), ElapsedText(r.to)));
    duration_->setText(ElapsedText(r.to - r.from));
    distance_->setText(s->positioned ? DistanceText(r.distance) : QStringLiteral("–"));
    heartRate_->setText(r.hasHr ? QStringLiteral("%1 / %2 / %3").arg(r.hrMin).arg(r.hrAvg).arg(r.hrMax)
                                : QStringLiteral("–"));
    for (int z = 0; z < 6; ++z)
        zones_[static_cast<size_t>(z)]->setText(ElapsedText(static_cast<double>(r.zoneSeconds[z])));
    ascent_->setText(r.hasTrack ? metres(r.ascent) : QStringLiteral("–"));
    descent_->setText(r.hasTrack ? metres(r.descent) : QStringLiteral("–"));
    speed_->setText(r.distance > 0 ? SpeedText(r.speed) : QStringLiteral("–"));
    pace_->setText(r.distance > 0 ? PaceText(r.pace) : QStringLiteral("–"));
}

TLapsPanel::TLapsPanel(TTrainingChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("LapsPanel"));
    auto* column = new QVBoxLayout(this);
    every_ = new QComboBox(this);
    every_->setObjectName(QStringLiteral("LapEvery"));
    every_->addItem(QStringLiteral("je 1 km"), 1000.0);
    every_->addItem(QStringLiteral("je 5 km"), 5000.0);
    every_->addItem(QStringLiteral("je Meile"), 1609.344);
    column->addWidget(every_);
    stack_ = new QStackedWidget(this);
    table_ = new QTableWidget(0, 8, stack_);
    table_->setObjectName(QStringLiteral("LapsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Runde"), QStringLiteral("Zeit"), QStringLiteral("Split"),
                                       QStringLiteral("Strecke"), QStringLiteral("Puls Ø"), QStringLiteral("Puls max"),
                                       QStringLiteral("Anstieg"), QStringLiteral("Pace")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    none_ = new QLabel(QStringLiteral("Dieses Training hat keine GPS-Daten und daher keine Runden."), stack_);
    none_->setObjectName(QStringLiteral("LapsNone"));
    none_->setWordWrap(true);
    none_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack_->addWidget(table_);
    stack_->addWidget(none_);
    column->addWidget(stack_, 1);
    connect(every_, &QComboBox::currentIndexChanged, this, &TLapsPanel::Refresh);
    connect(&chart_, &TTrainingChart::seriesChanged, this, &TLapsPanel::Refresh);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        QTableWidgetItem* item = table_->item(row, 0);
        if (!item) return;
        chart_.markRange(item->data(Qt::UserRole).toDouble(), item->data(Qt::UserRole + 1).toDouble());
    });
    Refresh();
}

double TLapsPanel::Every() const { return every_->currentData().toDouble(); }

void TLapsPanel::Refresh() {
    const TChartSeries* s = chart_.Series();
    const std::vector<TChartRange> laps = s ? ChartLapsOf(*s, Every()) : std::vector<TChartRange>{};
    stack_->setCurrentWidget(laps.empty() ? static_cast<QWidget*>(none_) : table_);
    none_->setText(s && !s->positioned && (!s->hrTime.empty() || !s->trackTime.empty())
                       ? QStringLiteral("Dieses Training hat keine GPS-Daten und daher keine Runden.")
                       : QStringLiteral("Keine Runden."));
    table_->setRowCount(static_cast<int>(laps.size()));
    for (size_t k = 0; k < laps.size(); ++k) {
        const TChartRange& r = laps[k];
        const int row = static_cast<int>(k);
        const QStringList cells{QString::number(row + 1),
                                ElapsedText(r.to - r.from),
                                ElapsedText(r.to),
                                DistanceText(r.distance),
                                r.hasHr ? QString::number(r.hrAvg) : QStringLiteral("–"),
                                r.hasHr ? QString::number(r.hrMax) : QStringLiteral("–"),
                                QString::fromStdString(FormatFixed(r.ascent, 0)) + QStringLiteral(" m"),
                                PaceText(r.pace)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, c, item);
        }
        table_->item(row, 0)->setData(Qt::UserRole, r.from);
        table_->item(row, 0)->setData(Qt::UserRole + 1, r.to);
    }
}
