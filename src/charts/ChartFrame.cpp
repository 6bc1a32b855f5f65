// One paint of the chart: the view's picture(s) stretched over the whole box
// (nearest pixel, so curve colours stay pure), then the view's lines.
#include <QPalette>

#include "charts/Charts.h"

namespace {

// A null picture leaves the target's pixels as they were, so the caller's background stays
// visible.
void Stretch(QPainter& p, int width, int height, const QImage& picture) {
    if (picture.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(0, 0, width, height), picture, picture.rect());
}

// The pulse picture over the altitude picture: wherever the stretched pulse
// picture is grey (its white background; no zone colour is grey), the altitude
// picture shows through.
QImage Merge(int width, int height, const QImage& pulsImage, const QImage& altiImage) {
    QImage a(width, height, QImage::Format_RGB32);
    QImage b(width, height, QImage::Format_RGB32);
    // White beforehand, because Stretch draws nothing for a null picture: without a pulse picture
    // every pixel counts as grey and the altitude picture shows whole.
    a.fill(Qt::white);
    b.fill(Qt::white);
    {
        // The block ends both painters before the loop below reads and rewrites the pixels
        // directly.
        QPainter pa(&a);
        Stretch(pa, width, height, altiImage);
        QPainter pb(&b);
        Stretch(pb, width, height, pulsImage);
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        QRgb* rowB = reinterpret_cast<QRgb*>(b.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb px = rowB[x];
            // Equal channels mean grey: white (255, 255, 255) takes the altitude pixel at the same
            // place, while pure red (255, 0, 0) stays. Both images have the box's size, so x and y
            // need no conversion.
            if (qRed(px) == qGreen(px) && qGreen(px) == qBlue(px)) rowB[x] = rowA[x];
        }
    }
    return b;
}

}  // namespace

TChartView ChartViewFor(bool cbProfil, bool cbGps) {
    // The first switch wins: with both set the result is Overlay, with neither it is Pulse.
    return cbProfil ? TChartView::Overlay : cbGps ? TChartView::Altitude : TChartView::Pulse;
}

void PaintChart(QPainter& p, int width, int height, TChartView view, const QImage& pulsImage, const QImage& altiImage,
                int32_t hrMax, double altitudeMax, const QFont& font, int designHeight) {
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (view) {
    case TChartView::Pulse:
        Stretch(p, width, height, pulsImage);
        PaintPulsLine(p, width, height, hrMax, font, designHeight);
        break;
    case TChartView::Altitude:
        Stretch(p, width, height, altiImage);
        PaintAltiLine(p, width, height, altitudeMax, font, designHeight);
        break;
    case TChartView::Overlay:
        // An empty box would give Merge images without pixels to paint on, so it is skipped.
        if (width > 0 && height > 0) p.drawImage(0, 0, Merge(width, height, pulsImage, altiImage));
        // The guide lines come before the grid: PaintPulsLine sets the painter's background to
        // white, and the grid's labels are then drawn on that.
        PaintPulsLine(p, width, height, hrMax, font, designHeight);
        PaintAltiLine(p, width, height, altitudeMax, font, designHeight);
        break;
    }
}

QImage RenderChart(int width, int height, TChartView view, const QImage& pulsImage, const QImage& altiImage,
                   int32_t hrMax, double altitudeMax, const QFont& font, const QColor& background) {
    if (width <= 0 || height <= 0) return QImage();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    // In the Altitude view no guide lines set a background, so the grid's labels take this one.
    p.setBackground(background);
    PaintChart(p, width, height, view, pulsImage, altiImage, hrMax, altitudeMax, font);
    return img;
}
