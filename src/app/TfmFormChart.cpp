// The chart under the figures: the two pictures rendered at each load, and the
// paint that composes them on the box.
#include <QCheckBox>
#include <QPainter>

#include "app/TfmForm.h"
#include "charts/Charts.h"
#include "data/cl_fbData.h"

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (OnPaint) OnPaint(painter);
}

// Both pictures are rendered for the box's designed height; the paint stretches
// them over the box as it is then.
void TfmForm::DrawPulsImage(int32_t hrMax, int32_t pulsCount) {
    DrawPulsImageInto(PD_IMG, MDS2, hrMax, pulsCount, centralWidget()->width());
}

void TfmForm::DrawAltiImage(int32_t count, double altitudeMax) {
    DrawAltiImageInto(PG_IMG, MDS3, count, altitudeMax, centralWidget()->width(), kPaintBoxHeight);
}

void TfmForm::PB_PulsPaint(QPainter& painter) {
    if (!chart_->isVisible() || !shown_.puls) return;
    // The pictures stretch over the box as it is; the guide lines are reckoned
    // at the designed height and put where the curve's heart rates and
    // altitudes then lie, their labels at their own size.
    // The zone lines follow the profile the pictures were drawn with, never another file's.
    const TChartView view = ChartViewFor(overlayBox_->isChecked(), withGpsBox_->isChecked());
    PaintChart(painter, chart_->width(), chart_->height(), view, PD_IMG, PG_IMG,
               view == TChartView::Altitude ? 0 : shown_.hrMax, TrackSummary.Altitude.Max, chart_->font(),
               kPaintBoxHeight);
}
