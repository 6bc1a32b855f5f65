// The two curves, rendered once per load: one column per record from column 1 on,
// pen 2 wide, each segment in the colour of the record it ends at.
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <vector>

#include "charts/ChartGeometry.h"
#include "charts/Charts.h"
#include "data/MemDataSet.h"
#include "zones/ZoneTimes.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr int kSlots = 6;  // zones 0 to 5; the altitude curve uses slot 0

// Takes the points of one curve in record order. Up to the cap it draws the
// segments as they come; above, it collects per column of the reduced picture and
// per colour the rows that the segments of the full picture would cover there.
class CurveRenderer {
public:
    CurveRenderer(QImage& img, int64_t fullWidth, std::array<QRgb, kSlots> colours)
        : img_(img), colours_(colours), fullWidth_(fullWidth) {
        img_.fill(kWhite);
        reduced_ = fullWidth_ > img_.width();
        if (reduced_) {
            spans_.assign(static_cast<size_t>(img_.width()) * kSlots, Span{});
        } else {
            painter_.begin(&img_);
            painter_.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    ~CurveRenderer() {
        if (painter_.isActive()) painter_.end();
    }

    // The k-th point (k = 1, 2, ...) at row y; the segment towards it takes colour slot.
    void Add(int64_t k, int64_t y, int slot) {
        if (k > 1) {
            if (reduced_)
                collect(k, y, slot);
            else
                draw(k, y, slot);
        }
        prevY_ = y;
    }

    void Finish() {
        if (reduced_) paintSpans();
        if (painter_.isActive()) painter_.end();
    }

private:
    struct Span {
        int lo = 0, hi = -1;  // rows of the pen, inclusive; empty while hi < lo
        int64_t last = 0;     // latest segment, so the latest colour lies on top
    };

    void draw(int64_t k, int64_t y, int slot) {
        if (penSlot_ != slot) {
            painter_.setPen(QPen(QColor::fromRgb(colours_[slot]), 2, Qt::SolidLine));
            penSlot_ = slot;
        }
        painter_.drawLine(chart::Limit(k - 1), chart::Limit(prevY_), chart::Limit(k), chart::Limit(y));
    }

    // The segment from k-1 to k passes through full column k-1 and, with the pen's
    // width, touches columns k-2 and k.
    void collect(int64_t k, int64_t y, int slot) {
        const int h = img_.height();
        const int64_t top = std::min(prevY_, y) - 1, bottom = std::max(prevY_, y);  // the pen covers y-1 and y
        if (bottom < 0 || top >= h) return;
        const int lo = static_cast<int>(std::max<int64_t>(top, 0));
        const int hi = static_cast<int>(std::min<int64_t>(bottom, h - 1));
        const int64_t columns = img_.width();
        int64_t lastColumn = -1;
        for (int64_t full = k - 2; full <= k; ++full) {
            if (full < 0 || full >= fullWidth_) continue;
            const int64_t column = full * columns / fullWidth_;
            if (column == lastColumn) continue;
            lastColumn = column;
            Span& s = spans_[static_cast<size_t>(column) * kSlots + slot];
            if (s.hi < s.lo) {
                s.lo = lo;
                s.hi = hi;
            } else {
                s.lo = std::min(s.lo, lo);
                s.hi = std::max(s.hi, hi);
            }
            s.last = k;
        }
    }

    void paintSpans() {
        const int w = img_.width();
        for (int c = 0; c < w; ++c) {
            Span* s = &spans_[static_cast<size_t>(c) * kSlots];
            std::array<int, kSlots> order{};
            int n = 0;
            for (int i = 0; i < kSlots; ++i)
                if (s[i].hi >= s[i].lo) order[n++] = i;
            for (int j = 1; j < n; ++j)  // at most six: insertion sort by the latest segment
                for (int i = j; i > 0 && s[order[i - 1]].last > s[order[i]].last; --i)
                    std::swap(order[i - 1], order[i]);
            for (int j = 0; j < n; ++j) {
                const Span& sp = s[order[j]];
                const QRgb colour = colours_[order[j]] | 0xFF000000u;
                for (int row = sp.lo; row <= sp.hi; ++row) reinterpret_cast<QRgb*>(img_.scanLine(row))[c] = colour;
            }
        }
    }

    QImage& img_;
    std::array<QRgb, kSlots> colours_;
    int64_t fullWidth_;
    bool reduced_ = false;
    QPainter painter_;
    int penSlot_ = -1;
    int64_t prevY_ = 0;
    std::vector<Span> spans_;
};

// The picture's width: the client width, or one column per record if that is more;
// above the cap (when the client is narrower) the cap.
struct Widths {
    int64_t full;
    int picture;
};
Widths PictureWidths(int64_t records, int clientWidth, int maxColumns) {
    const int64_t client = std::max(clientWidth, 1);
    const int64_t full = std::max(client, records);
    const int64_t cap = std::max<int64_t>(std::max(maxColumns, 1), client);
    return {full, static_cast<int>(std::min(full, cap))};
}

}  // namespace

void DrawPulsImageInto(QImage& pdImg, TMemDataSet& samples, int32_t hrMax, int32_t pulsCount, int clientWidth,
                       int maxColumns) {
    const Widths w = PictureWidths(pulsCount, clientWidth, maxColumns);
    pdImg = QImage(w.picture, kPulsImageHeight, QImage::Format_RGB32);
    std::array<QRgb, kSlots> colours{};
    for (int zone = 0; zone < kSlots; ++zone) colours[zone] = PulsZoneColor(zone);
    CurveRenderer curve(pdImg, w.full, colours);
    const TZoneOf zoneOf(hrMax);
    samples.First();
    if (!samples.Eof()) {
        const int field = samples.FieldIndex("puls");
        if (field < 0) samples.FieldByName("puls");  // throws the reader's error for a missing field
        for (int64_t k = 1; !samples.Eof(); ++k, samples.Next()) {
            const int32_t puls = samples.AsInteger(field);
            const int zone = std::clamp(zoneOf(puls), 0, kSlots - 1);
            curve.Add(k, int64_t{kPulsImageHeight} - (int64_t{puls} - 50), zone);
        }
    }
    curve.Finish();
    samples.First();
}

QImage DrawPulsImage(TMemDataSet& samples, int32_t hrMax, int32_t pulsCount, int clientWidth) {
    QImage img;
    DrawPulsImageInto(img, samples, hrMax, pulsCount, clientWidth);
    return img;
}

void DrawAltiImageInto(QImage& pgImg, TMemDataSet& track, int32_t count, double altitudeMax, int clientWidth,
                       int paintBoxHeight, int maxColumns) {
    const Widths w = PictureWidths(count, clientWidth, maxColumns);
    const int height = std::max(paintBoxHeight, 1);
    pgImg = QImage(w.picture, height, QImage::Format_RGB32);
    std::array<QRgb, kSlots> colours{};  // black
    CurveRenderer curve(pgImg, w.full, colours);
    const chart::AltiScale scale(altitudeMax);
    track.First();
    // An infinite scale would put every point on the base row: a black line along
    // the bottom edge that is no altitude at all.
    if (!track.Eof() && !scale.Infinite()) {
        const int field = track.FieldIndex("altitude");
        if (field < 0) track.FieldByName("altitude");
        for (int64_t k = 1; !track.Eof(); ++k, track.Next()) curve.Add(k, scale.Row(height, track.AsFloat(field)), 0);
    }
    curve.Finish();
    track.First();
}

QImage DrawAltiImage(TMemDataSet& track, int32_t count, double altitudeMax, int clientWidth, int paintBoxHeight) {
    QImage img;
    DrawAltiImageInto(img, track, count, altitudeMax, clientWidth, paintBoxHeight);
    return img;
}
