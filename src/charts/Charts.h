// The chart under the figures: two pictures rendered once per load, and the
// views composed from them at every paint. QImage and QPainter only, no widgets.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <string>

#include "charts/ChartSizes.h"

class TMemDataSet;

// Pulse picture: max(clientWidth, pulsCount) wide, 176 high, white, the curve in the
// colours of the zones of hrMax.
// Leaves samples on its first record.
QImage DrawPulsImage(TMemDataSet& samples, int32_t hrMax, int32_t pulsCount, int clientWidth);

// Altitude picture: max(clientWidth, count) wide, paintBoxHeight high, black curve.
QImage DrawAltiImage(TMemDataSet& track, int32_t count, double altitudeMax, int clientWidth,
                     int paintBoxHeight = kPaintBoxHeight);

// The two renderings into a picture kept by the caller (PD_IMG, PG_IMG): the picture
// is replaced before the first line is drawn, so a failing zone question leaves the
// partly drawn picture in place. maxColumns caps the width as
// kMaxChartColumns says (tests lift it).
void DrawPulsImageInto(QImage& pdImg, TMemDataSet& samples, int32_t hrMax, int32_t pulsCount, int clientWidth,
                       int maxColumns = kMaxChartColumns);
void DrawAltiImageInto(QImage& pgImg, TMemDataSet& track, int32_t count, double altitudeMax, int clientWidth,
                       int paintBoxHeight = kPaintBoxHeight, int maxColumns = kMaxChartColumns);

enum class TChartView { Pulse, Altitude, Overlay };
// CB_Profil ticked: overlay; else CB_GPS ticked: altitude; else pulse.
TChartView ChartViewFor(bool cbProfil, bool cbGps);

// Zone guide lines at the zone bounds of hrMax (the profile's maximum heart rate).
// designHeight: the height whose rows the lines are reckoned at, each then put
// on its place in a box of height; 0 is height itself. The labels keep their size.
void PaintPulsLine(QPainter& p, int width, int height, int32_t hrMax, const QFont& font, int designHeight = 0);
// Altitude grid lines every 100 m up to altitudeMax + 20.
void PaintAltiLine(QPainter& p, int width, int height, double altitudeMax, const QFont& font, int designHeight = 0);

// One paint of PB_Puls of size width × height: the view's picture(s) stretched
// over the box, then its lines. A null image stands for a picture not yet rendered.
// hrMax serves the zone guide lines; the altitude view has none.
void PaintChart(QPainter& p, int width, int height, TChartView view, const QImage& pulsImage, const QImage& altiImage,
                int32_t hrMax, double altitudeMax, const QFont& font, int designHeight = 0);

// The same paint into a new image (for the command-line tool and tests).
// background: the box's own colour, behind anything not covered and under the
// altitude view's labels.
QImage RenderChart(int width, int height, TChartView view, const QImage& pulsImage, const QImage& altiImage,
                   int32_t hrMax, double altitudeMax, const QFont& font, const QColor& background);
