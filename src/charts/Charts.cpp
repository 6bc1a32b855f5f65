/*
 * Supplies pictures of the requested size whose pixels are left unset, and chooses the view from
 * two switches; the painting functions leave their painter untouched.
 */
#include "Charts.h"

QImage DrawPulsImage(TMemDataSet&, TfbData&, int32_t, int clientWidth) {
    return QImage(clientWidth, kPulsImageHeight, QImage::Format_RGB32);
}
QImage DrawAltiImage(TMemDataSet&, int32_t, double, int clientWidth, int paintBoxHeight) {
    return QImage(clientWidth, paintBoxHeight, QImage::Format_RGB32);
}
TChartView ChartViewFor(bool cbProfil, bool cbGps) {
    // cbGps counts only while cbProfil is false: true and true give Overlay, false and true
    // Altitude.
    return cbProfil ? TChartView::Overlay : cbGps ? TChartView::Altitude : TChartView::Pulse;
}
void PaintPulsLine(QPainter&, int, int, const std::string&, const QFont&) {}
void PaintAltiLine(QPainter&, int, int, double, const QFont&) {}
void PaintChart(QPainter&, int, int, TChartView, const QImage&, const QImage&, const std::string&, double,
                const QFont&) {}
QImage RenderChart(int width, int height, TChartView, const QImage&, const QImage&, const std::string&, double,
                   const QFont&) {
    return QImage(width, height, QImage::Format_RGB32);
}
