// The chart under the figures: the two pictures rendered at each load, and the
// paint that composes them on the box.
#include <QCheckBox>
#include <QPainter>

#include "app/TfmForm.h"
#include "charts/Charts.h"
#include "data/cl_fbData.h"

// Both pictures are rendered for the box's designed height; the paint stretches
// them over the box as it is then.
void TfmForm::DrawPulsImage(int32_t hrMax, int32_t pulsCount) {
    DrawPulsImageInto(PD_IMG, MDS2, hrMax, pulsCount, centralWidget()->width());
    pulsFull_ = std::max<int64_t>(pulsCount, std::max(centralWidget()->width(), 1));
    takeChartSeries();
}

void TfmForm::DrawAltiImage(int32_t count, double altitudeMax) {
    DrawAltiImageInto(PG_IMG, MDS3, count, altitudeMax, centralWidget()->width(), kPaintBoxHeight);
    trackFull_ = std::max<int64_t>(count, std::max(centralWidget()->width(), 1));
    takeChartSeries();
}

void TfmForm::takeChartSeries() {
    auto series = std::make_shared<TTrainingSeries>(TrainingSeries(MDS1, shown_));
    chart_->SetSeries(std::move(series), pulsFull_, trackFull_);
    emit chartSeriesChanged();
}

void TfmForm::PB_PulsPaint(QPainter& painter) {
    if (!chart_->isVisible() || !shown_.puls) return;
    // The pictures stretch over the box as it is; the guide lines are reckoned
    // at the designed height and put where the curve's heart rates and
    // altitudes then lie, their labels at their own size.
    // The zone lines follow the profile the pictures were drawn with, never another file's.
    const TChartView view = ChartViewFor(overlayBox_->isChecked(), withGpsBox_->isChecked());
    chart_->SetTrackBasis(view == TChartView::Altitude);
    const double from = chart_->ViewFrom(), to = chart_->ViewTo();
    PaintChart(painter, chart_->width(), chart_->height(), view, PictureInView(PD_IMG, from, to),
               PictureInView(PG_IMG, from, to), view == TChartView::Altitude ? 0 : shown_.hrMax,
               TrackSummary.Altitude.Max, chart_->font(), kPaintBoxHeight);
}

QString TfmForm::chartKey() const {
    const TChartView view = ChartViewFor(overlayBox_->isChecked(), withGpsBox_->isChecked());
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(int(view))
        .arg(PD_IMG.cacheKey())
        .arg(PG_IMG.cacheKey())
        .arg(shown_.puls ? shown_.hrMax : -1)
        .arg(TrackSummary.Altitude.Max, 0, 'g', 17)
        .arg(chart_->ViewFrom(), 0, 'g', 17)
        .arg(chart_->ViewTo(), 0, 'g', 17)
        .arg(chart_->isVisible());
}
