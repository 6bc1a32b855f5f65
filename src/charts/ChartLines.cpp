// The horizontal lines drawn over the chart at every paint: three zone guide lines
// and the altitude grid, dotted, with labels in the box's font at size 8.
#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "charts/ChartGeometry.h"
#include "charts/Charts.h"
#include "zones/Zones.h"

namespace {

// Labels are placed by their top left corner (drawText takes the baseline) and
// drawn on the current background; only the text is opaque, so the gaps of the
// dotted lines stay transparent.
void DrawLabel(QPainter& p, int x, int64_t top, const QString& text) {
    const QPen line = p.pen();
    p.setPen(QPen(Qt::black));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.drawText(QPoint(x, chart::Limit(top + p.fontMetrics().ascent())), text);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(line);
}

void SetLabelFont(QPainter& p, const QFont& font) {
    QFont f(font);
    f.setPointSize(8);
    p.setFont(f);
}

// A row reckoned in a box of designHeight, in a box of height.
int64_t Placed(int64_t row, int height, int designHeight) {
    if (designHeight <= 0 || designHeight == height) return row;
    const double y = std::round(static_cast<double>(row) * height / designHeight);
    return chart::Limit(static_cast<int64_t>(std::clamp(y, -0x1p62, 0x1p62)));
}

}  // namespace

void PaintPulsLine(QPainter& p, int width, int height, int32_t hrMax, const QFont& font, int designHeight) {
    p.setRenderHint(QPainter::Antialiasing, false);
    SetLabelFont(p, font);
    p.setBrush(Qt::white);
    p.setBackground(Qt::white);  // for the labels, here and in the grid after it

    static const struct {
        int zone;
        QRgb colour;
    } guides[] = {{2, 0xC0C0C0}, {4, 0xFF00FF}, {5, 0xFF0000}};  // silver, fuchsia, red
    const QFontMetrics metrics = p.fontMetrics();
    // In a low box the lines come close: a label that would touch the one
    // below it moves right of it, on its own line's height.
    int64_t belowTop = INT64_MAX;
    int belowRight = 0;
    for (const auto& g : guides) {
        const int32_t v = PulsZoneRange(hrMax, g.zone).Min;
        const int reference = designHeight > 0 ? designHeight : height;
        const int64_t y = Placed(int64_t{reference} - (int64_t{v} - 35), height, designHeight);
        p.setPen(QPen(QColor::fromRgb(g.colour), 1, Qt::DotLine));
        p.drawLine(1, chart::Limit(y), width, chart::Limit(y));
        const QString label = QString::number(v);
        const int x = y - 10 + metrics.height() > belowTop ? belowRight + 4 : 1;
        DrawLabel(p, x, y - 10, label);
        belowTop = y - 10;
        belowRight = x + metrics.horizontalAdvance(label);
    }
}

void PaintAltiLine(QPainter& p, int width, int height, double altitudeMax, const QFont& font, int designHeight) {
    p.setRenderHint(QPainter::Antialiasing, false);
    SetLabelFont(p, font);
    // Labels lie on the current background: white after the guide lines, else the box's own.
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    const QFontMetrics metrics = p.fontMetrics();

    // One line for every full 100 m up to M + 20 m.
    const double lines = std::trunc((20.0 + altitudeMax) / 100.0);
    if (!std::isgreaterequal(lines, 1.0)) return;  // also NaN, without raising
    const int64_t n = lines < 0x1p61 ? static_cast<int64_t>(lines) : int64_t{1} << 61;
    const chart::AltiScale scale(altitudeMax);
    const int reference = designHeight > 0 ? designHeight : height;
    auto row = [&](int64_t i) {
        return Placed(scale.Row(reference, static_cast<double>(i) * 100.0), height, designHeight);
    };
    int64_t labelTop = INT64_MAX;  // of the label drawn last, below the next
    for (int64_t i = 1; i <= n; ++i) {
        const int64_t y = row(i);
        // Rows fall as i grows (M is at least 80 here): past the top nothing more shows.
        if (y < 0 && y - 14 + metrics.height() < 0) break;
        // A huge M puts many lines on one row; the last one's line and label cover
        // the others (labels grow to the left), so only it is drawn.
        int64_t last = i;
        if (last < n && row(last + 1) == y) {
            int64_t lo = last + 1, hi = n + 1;  // row(lo) == y; hi is past the run
            for (int64_t step = 1; lo + step <= n; step *= 2) {
                if (row(lo + step) != y) {
                    hi = lo + step;
                    break;
                }
                lo += step;
            }
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                (row(mid) == y ? lo : hi) = mid;
            }
            last = lo;
        }
        i = last;
        p.drawLine(1, chart::Limit(y), width, chart::Limit(y));
        const QString label = QString::number(i) + QStringLiteral("00m");
        // Lines closer than a label's height keep only the labels that stay apart.
        if (y - 14 + metrics.height() > labelTop) continue;
        DrawLabel(p, width - metrics.horizontalAdvance(label) - 4, y - 14, label);
        labelTop = y - 14;
    }
}
