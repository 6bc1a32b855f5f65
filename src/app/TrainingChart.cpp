/*
 * Draws a training's curves with a cursor, a marked range and an axis, and turns mouse input into
 * changes of these. Positions rest on one mapping: x gives a fraction of the whole width through
 * from_ and to_, the fraction a record index, and the index a time; XOfElapsed goes the same way
 * back. The input handlers change the state through SetView, setCursorSeconds and setRange, which
 * ask for a repaint. SetView also emits viewChanged, on which the axis repaints and works out its
 * labels from the chart afresh.
 */
#include "app/TrainingChart.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "base/Conversions.h"
#include "figures/RangeFigures.h"

namespace {

constexpr double kWheelStep = 0.8;  // the share in view after one notch in
const QColor kCursorColour(40, 40, 40);
const QColor kRangeColour(0, 120, 215, 48);
const QColor kCurveColour(0, 90, 200);

// Index (with fraction) of time t in non-falling times; clamped to the records.
double IndexOf(const std::vector<double>& times, double t) {
    if (times.empty()) return 0;
    if (t <= times.front()) return 0;
    // Where several records share the last time, the first of them is taken: for times 0, 1, 2, 2
    // and t = 2 the index is 2, not 3.
    if (t >= times.back()) return static_cast<double>(std::lower_bound(times.begin(), times.end(), times.back()) - times.begin());
    // A number t left here lies strictly between the first and the last time, so hi is at least 1
    // and at most the last index. For times 0, 10, 20 and t = 15, hi is 2, lo is 1 and the result
    // 1.5.
    const auto hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const size_t lo = hi - 1;
    const double span = times[hi] - times[lo];
    return static_cast<double>(lo) + (span > 0 ? (t - times[lo]) / span : 0.0);
}

double TimeAtIndex(const std::vector<double>& times, double index) {
    if (times.empty()) return 0;
    const double i = std::clamp(index, 0.0, static_cast<double>(times.size() - 1));
    const auto lo = static_cast<size_t>(std::floor(i));
    if (lo + 1 >= times.size()) return times[lo];
    return times[lo] + (i - static_cast<double>(lo)) * (times[lo + 1] - times[lo]);
}

QString TimeOfDayText(double localDateTime) {
    return QString::fromStdString(TimeToStr(localDateTime));
}

// A step of 1, 2 or 5 times a power of ten, not below raw.
double NiceStep(double raw) {
    // The logarithm needs raw above zero; the callers hold it at 1 or 10 at least. For 30 the
    // magnitude is 10 and the step 50; for 60 even 50 is too small, so the step is 100.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * magnitude >= raw) return f * magnitude;
    return 10.0 * magnitude;
}

// Steps of time that read well on a clock.
double TimeStep(double raw) {
    static const double steps[] = {1,   2,    5,    10,   15,   30,    60,    120,   300,  600,
                                   900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    for (double s : steps)
        if (s >= raw) return s;
    return std::ceil(raw / 86400) * 86400;
}

}  // namespace

QString ElapsedQText(double seconds) { return QString::fromStdString(ElapsedText(std::isfinite(seconds) ? seconds : 0)); }

QString PaceQText(double secondsPerKm) {
    const std::string text = PaceText(secondsPerKm);
    return text.empty() ? QStringLiteral("–") : QString::fromStdString(text) + QStringLiteral(" min/km");
}

QString SpeedText(double kmh) { return QString::fromStdString(FormatFixed(std::isfinite(kmh) ? kmh : 0, 1)) + QStringLiteral(" km/h"); }

QString DistanceText(double metres) {
    return QString::fromStdString(FormatFixed(std::isfinite(metres) ? metres / 1000.0 : 0, 2)) + QStringLiteral(" km");
}

QImage PictureInView(const QImage& picture, double from, double to) {
    if (picture.isNull() || (from <= 0 && to >= 1)) return picture;
    const int w = picture.width();
    // Rounds outwards, so columns cut by an edge are included: at width 100, 0.255 to 0.503 takes
    // columns 25 to 50. The limits of both clamps leave at least one column even for an empty
    // part.
    const int x0 = std::clamp(static_cast<int>(std::floor(from * w)), 0, w - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(to * w)), x0 + 1, w);
    return picture.copy(x0, 0, x1 - x0, picture.height());
}

TTrainingChart::TTrainingChart(QWidget* parent) : TPaintBox(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TTrainingChart::SetSeries(std::shared_ptr<const TTrainingSeries> series, int64_t pulsFull, int64_t trackFull) {
    series_ = std::move(series);
    sampleSec_.clear();
    if (series_) {
        sampleSec_.reserve(series_->sampleMs.size());
        for (int64_t ms : series_->sampleMs) sampleSec_.push_back(static_cast<double>(ms) / 1000.0);
    }
    pulsFull_ = pulsFull;
    trackFull_ = trackFull;
    from_ = 0;
    to_ = 1;
    cursor_ = rangeFrom_ = rangeTo_ = NAN;
    // The state is complete before the signals, as a receiver may ask for the view or the labels
    // at once. viewChanged is due even if the whole was in view before, since the same fractions
    // now stand for other times.
    emit seriesChanged();
    emit viewChanged();
    update();
}

void TTrainingChart::SetTrackBasis(bool track) {
    if (trackBasis_ == track) return;
    trackBasis_ = track;
    emit viewChanged();
    update();
}

// Either basis gives way to the other when its own list is empty: the track basis to the samples,
// the sample basis to the track. The result must refer to the member itself and not to a copy,
// because basisFull() tells the two apart by address.
const std::vector<double>& TTrainingChart::basis() const {
    static const std::vector<double> none;
    if (!series_) return none;
    const bool track = trackBasis_ ? !series_->pointSec.empty() : sampleSec_.empty();
    return track ? series_->pointSec : sampleSec_;
}

int64_t TTrainingChart::basisFull() const {
    if (!series_) return 1;
    return std::max<int64_t>(1, &basis() == &series_->pointSec ? trackFull_ : pulsFull_);
}

bool TTrainingChart::HasData() const { return !basis().empty(); }

// The smallest share the view may have is eight columns: 8 / 4000 = 0.002 for 4000 columns. With
// eight columns or fewer it is 1 and there is no zoom; above 16384 columns it stays at about
// 0.0005.
double TTrainingChart::minSpan() const {
    // Zoomed further, a picture column would fill the box.
    return std::min(1.0, 8.0 / static_cast<double>(std::min<int64_t>(basisFull(), 16384)));
}

// Record k stands at fraction (k + 1) / full, hence the 1 taken off. With 100 columns, a box 500
// wide and the whole in view, x = 50 is fraction 0.1 and index 9, the tenth record. Outside the
// records the time of the nearest one comes back.
double TTrainingChart::ElapsedAtX(double x) const {
    const double f = from_ + x / std::max(1, width()) * (to_ - from_);
    return TimeAtIndex(basis(), f * static_cast<double>(basisFull()) - 1.0);
}

double TTrainingChart::XOfElapsed(double elapsed) const {
    const double f = (IndexOf(basis(), elapsed) + 1.0) / static_cast<double>(basisFull());
    return (f - from_) / (to_ - from_) * width();
}

// The span is settled first and the start then moved to fit, so a view pushed past an end keeps
// its width: 0.9 to 1.1 becomes 0.8 to 1. An unchanged view emits nothing.
void TTrainingChart::SetView(double from, double to) {
    const double span = std::clamp(to - from, minSpan(), 1.0);
    from = std::clamp(from, 0.0, 1.0 - span);
    if (from == from_ && from + span == to_) return;
    from_ = from;
    to_ = from + span;
    emit viewChanged();
    update();
}

void TTrainingChart::showAll() { SetView(0, 1); }

void TTrainingChart::zoomAt(double x, double factor) {
    const double at = from_ + x / std::max(1, width()) * (to_ - from_);
    // Clamped before the start is worked out; left to SetView, the clamp would make the moment
    // slip from under x. With the whole in view, x at a quarter of the width and factor 0.8, the
    // view becomes 0.05 to 0.85, in which 0.25 is again at a quarter.
    const double span = std::clamp((to_ - from_) * factor, minSpan(), 1.0);
    SetView(at - (at - from_) / (to_ - from_) * span, at - (at - from_) / (to_ - from_) * span + span);
}

void TTrainingChart::SetThirdCurve(TThirdCurve curve) {
    curve_ = curve;
    update();
}

void TTrainingChart::setCursorSeconds(double elapsedSeconds) {
    // NaN does not equal itself, so "still no cursor" needs its own test. cursorMoved is left to
    // mouseMoveEvent: a cursor set from outside gives no echo.
    if (elapsedSeconds == cursor_ || (std::isnan(elapsedSeconds) && std::isnan(cursor_))) return;
    cursor_ = elapsedSeconds;
    update();
}

void TTrainingChart::setRange(double from, double to) {
    // HasRange looks at rangeFrom_ alone, so the bounds are either both set or both NaN; one bound
    // that is not finite clears the range.
    if (!std::isfinite(from) || !std::isfinite(to)) return clearRange();
    if (to < from) std::swap(from, to);
    rangeFrom_ = from;
    rangeTo_ = to;
    update();
}

void TTrainingChart::markRange(double from, double to) {
    setRange(from, to);
    if (HasRange()) emit rangeMarked(rangeFrom_, rangeTo_);
}

void TTrainingChart::clearRange() {
    rangeFrom_ = rangeTo_ = NAN;
    update();
}

QString TTrainingChart::ReadOut() const {
    if (std::isnan(cursor_) || !series_) return {};
    const TSeriesValue v = series_->ValueAt(cursor_);
    QStringList lines;
    lines << QStringLiteral("%1 · %2").arg(ElapsedQText(cursor_), TimeOfDayText(series_->LocalTimeAt(cursor_)));
    if (v.heartRate) lines << QStringLiteral("Puls %1 · Zone %2").arg(v.hr).arg(v.zone);
    if (v.track) {
        lines << QStringLiteral("Höhe %1 m").arg(QString::fromStdString(FormatFixed(v.altitude, 0)));
        if (series_->HasDistance()) {
            lines << QStringLiteral("%1 · %2").arg(SpeedText(v.speedKmh), PaceQText(v.paceSecPerKm));
            lines << QStringLiteral("Strecke %1").arg(DistanceText(v.distance));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TTrainingChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The curves are painted once per state and kept; a move of the pointer
    // only draws the marks over them again.
    const QString key = BaseKey ? BaseKey() : QString();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Without BaseKey nothing tells whether the kept curves still hold, so they are painted each
    // time. Size and ratio count too, as the image is in device pixels.
    if (!BaseKey || base_.size() != pixels || key != baseKey_ || base_.devicePixelRatio() != ratio) {
        base_ = QImage(pixels, QImage::Format_RGB32);
        base_.setDevicePixelRatio(ratio);
        const QColor background = palette().color(QPalette::Window);
        base_.fill(background);
        // This painter ends with the block, before base_ is drawn into the box.
        QPainter p(&base_);
        p.setBackground(background);
        p.setFont(font());
        if (OnPaint) OnPaint(p);
        baseKey_ = key;
    }
    painter.drawImage(QPoint(0, 0), base_);
    paintCurve(painter);
    paintMarks(painter);
}

void TTrainingChart::paintCurve(QPainter& p) const {
    if (curve_ == TThirdCurve::None || !series_ || !series_->HasDistance() || series_->speedKmh.empty()) return;
    const std::vector<double>& speed = series_->speedKmh;
    const double top = NiceStep(std::max(1.0, *std::max_element(speed.begin(), speed.end())));
    const int h = height();
    const double plotTop = 6, plotBottom = h - 4;
    // Pace: fast at the top; slower than a third of the top speed lies at the bottom.
    const double fast = 3600.0 / top, slow = 3600.0 / std::max(top / 3.0, 1.0);
    // With top at 20 km/h, fast is 180 and slow 540 s/km: 10 km/h is 360 s/km and lies at half
    // height, 5 km/h is held at 540 and lies at the bottom, as does a standstill.
    auto yOf = [&](double v) {
        double share;
        if (curve_ == TThirdCurve::Speed)
            share = v / top;
        else
            share = v > 0 ? 1.0 - (std::min(3600.0 / v, slow) - fast) / (slow - fast) : 0.0;
        return plotBottom - std::clamp(share, 0.0, 1.0) * (plotBottom - plotTop);
    };
    const double full = static_cast<double>(std::max<int64_t>(1, trackFull_));
    const auto n = static_cast<int64_t>(speed.size());
    // The margins take in a record beyond either edge where there is one, so the line runs out of
    // the box instead of ending inside it. With full 100 and a view from 0.5, first is 48, which
    // stands at 0.49.
    const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(std::floor(from_ * full)) - 2, 0, n - 1);
    const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(to_ * full)) + 1, 0, n - 1);
    // Per pixel column the extremes, so that a long training costs a few thousand points.
    QPolygonF line;
    int column = INT32_MIN;
    double lo = 0, hi = 0;
    auto flush = [&] {
        if (column == INT32_MIN) return;
        line << QPointF(column, lo);
        if (hi != lo) line << QPointF(column, hi);
    };
    for (int64_t k = first; k <= last; ++k) {
        const double x = ((static_cast<double>(k) + 1.0) / full - from_) / (to_ - from_) * width();
        const double y = yOf(speed[static_cast<size_t>(k)]);
        // Held within a million pixels, as casting a double outside the range of int is undefined.
        const int c = static_cast<int>(std::floor(std::clamp(x, -1e6, 1e6)));
        if (c != column) {
            flush();
            column = c;
            lo = hi = y;
        } else {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    flush();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kCurveColour, 1.5));
    p.drawPolyline(line);
    // Its scale at the top, left of where the altitude grid has its labels.
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString label = curve_ == TThirdCurve::Speed ? SpeedText(top) : PaceQText(fast);
    const int x = width() - fm.horizontalAdvance(QStringLiteral("1000m")) - 12 - fm.horizontalAdvance(label);
    p.setPen(kCurveColour);
    p.drawText(x, static_cast<int>(plotTop) + fm.ascent(), label);
    p.restore();
}

void TTrainingChart::paintMarks(QPainter& p) const {
    if (HasRange()) {
        // Bounds out of view are held one pixel outside the box. A range wholly out of view thus
        // stays unseen, although a range is drawn at least one pixel wide to keep a very short one
        // visible.
        const double x0 = std::clamp(XOfElapsed(rangeFrom_), -1.0, width() + 1.0);
        const double x1 = std::clamp(XOfElapsed(rangeTo_), -1.0, width() + 1.0);
        p.fillRect(QRectF(x0, 0, std::max(1.0, x1 - x0), height()), kRangeColour);
    }
    if (std::isnan(cursor_) || !HasData()) return;
    const double x = XOfElapsed(cursor_);
    if (x < 0 || x > width()) return;
    p.setPen(QPen(kCursorColour, 1));
    p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));

    QString text = ReadOut();
    if (text.isEmpty()) return;
    const QFontMetrics fm(font());
    QRect bounds = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text);
    if (bounds.height() + 12 > height()) {
        // A low chart takes the values two by two on a line.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QStringList pairs;
        for (qsizetype k = 0; k < lines.size(); k += 2)
            pairs << (k + 1 < lines.size() ? lines[k] + QStringLiteral("   ") + lines[k + 1] : lines[k]);
        text = pairs.join(QLatin1Char('\n'));
        bounds = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QRect box(0, 4, bounds.width() + 12, bounds.height() + 8);
    // Right of the cursor where it fits, else left of it; never over the box's edge.
    int left = static_cast<int>(x) + 10;
    if (left + box.width() > width()) left = static_cast<int>(x) - 10 - box.width();
    box.moveLeft(std::max(0, left));
    p.fillRect(box, QColor(255, 255, 255, 235));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
}

void TTrainingChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !HasData()) return TPaintBox::mousePressEvent(event);
    const double x = event->position().x();
    dragX_ = x;
    dragFrom_ = from_;
    dragTo_ = to_;
    dragMoved_ = false;
    if (marking_ || (event->modifiers() & Qt::ShiftModifier)) {
        drag_ = Drag::Mark;
        // Whole seconds, as the records are: a bound on a record takes it in.
        markStart_ = std::round(ElapsedAtX(x));
    } else {
        drag_ = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void TTrainingChart::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (!HasData()) return;
    if (drag_ == Drag::Pan) {
        dragMoved_ = dragMoved_ || std::fabs(x - dragX_) >= 2;
        // Measured from the press and not from the last move, so what SetView clamps at an end is
        // not lost when the pointer comes back. In a box 500 wide showing half the width, 100
        // pixels to the right shift the view by -0.1.
        const double shift = (dragX_ - x) / std::max(1, width()) * (dragTo_ - dragFrom_);
        SetView(dragFrom_ + shift, dragTo_ + shift);
    } else if (drag_ == Drag::Mark) {
        dragMoved_ = dragMoved_ || std::fabs(x - dragX_) >= 2;
        // Until the pointer has moved two pixels the old range stays, so a mere click does not
        // replace it.
        if (dragMoved_) setRange(markStart_, std::round(ElapsedAtX(x)));
    }
    // Comes after the pan, so the time is read from the moved view. During a drag Qt also sends
    // moves from outside the box, hence the clamp.
    const double t = ElapsedAtX(std::clamp(x, 0.0, static_cast<double>(width())));
    if (t != cursor_) {
        setCursorSeconds(t);
        emit cursorMoved(t);
    }
}

void TTrainingChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) return TPaintBox::mouseReleaseEvent(event);
    const Drag was = drag_;
    drag_ = Drag::None;
    unsetCursor();
    if (was == Drag::Mark && dragMoved_) {
        setRange(markStart_,
                 std::round(ElapsedAtX(std::clamp(event->position().x(), 0.0, static_cast<double>(width())))));
        emit rangeMarked(rangeFrom_, rangeTo_);
    }
    event->accept();
}

void TTrainingChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return TPaintBox::mouseDoubleClickEvent(event);
    // With no drag set, the release that follows the double click goes to the base class.
    drag_ = Drag::None;
    showAll();
    event->accept();
}

void TTrainingChart::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0 || !HasData()) return TPaintBox::wheelEvent(event);
    // A notch is 120 units: 120 gives factor 0.8, -240 gives 1.5625. Powers multiply, so the small
    // steps of a fine wheel add up to the zoom of a full notch.
    zoomAt(event->position().x(), std::pow(kWheelStep, delta / 120.0));
    event->accept();
}

void TTrainingChart::leaveEvent(QEvent* event) {
    // Away from the box the chart looks as it did before the pointer came.
    if (drag_ == Drag::None) setCursorSeconds(NAN);
    TPaintBox::leaveEvent(event);
}

TChartAxis::TChartAxis(TTrainingChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("ChartAxis"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedHeight(QFontMetrics(f).height() + 6);
    // SetSeries and SetTrackBasis emit viewChanged too, so this one signal covers another training
    // and another basis as well.
    connect(&chart_, &TTrainingChart::viewChanged, this, qOverload<>(&QWidget::update));
}

QSize TChartAxis::sizeHint() const { return {chart_.width(), QFontMetrics(font()).height() + 6}; }

void TChartAxis::SetKind(TAxisKind kind) {
    kind_ = kind;
    update();
}

QVector<std::pair<int, QString>> TChartAxis::Labels() const {
    QVector<std::pair<int, QString>> labels;
    const TTrainingSeries* s = chart_.Series();
    if (!s || !chart_.HasData()) return labels;
    const bool distance = kind_ == TAxisKind::Distance && s->HasDistance();
    const QFontMetrics fm(font());
    const int w = chart_.width();
    const double t0 = chart_.ElapsedAtX(0), t1 = chart_.ElapsedAtX(w);
    const double lo = distance ? s->DistanceAt(t0) : t0, hi = distance ? s->DistanceAt(t1) : t1;
    // Written this way round, the test also ends on NaN.
    if (!(hi > lo)) return labels;
    auto text = [&](double v) {
        if (distance) return DistanceText(v);
        if (kind_ == TAxisKind::TimeOfDay) return TimeOfDayText(s->LocalTimeAt(v)).left(5);
        return ElapsedQText(v);
    };
    const int room = fm.horizontalAdvance(text(hi)) + fm.horizontalAdvance(QStringLiteral("00")) + 12;
    // The room one label needs, in units of the axis: 3600 s on 600 pixels with a room of 60 give
    // 360, and so a step of 600 s. The lower limits of 10 m and 1 s match the last digit the texts
    // show.
    const double raw = (hi - lo) * room / std::max(1, w);
    const double step = distance ? NiceStep(std::max(raw, 10.0)) : TimeStep(std::max(raw, 1.0));
    // Time of day: ticks on round clock times.
    const double offset = kind_ == TAxisKind::TimeOfDay && !distance
                              ? std::fmod(std::round((s->startLocal - std::floor(s->startLocal)) * 86400.0), step)
                              : 0.0;
    // Low enough for the first label to pass the test below, yet adding 8 does not overflow.
    int right = INT32_MIN;
    // A start at 10:07:30 with step 600 has offset 450, so the first tick from 0 on is at 150 s,
    // which is 10:10:00. The 1e-9 keeps a tick at hi despite rounding.
    for (double v = std::ceil((lo + offset) / step) * step - offset; v <= hi + 1e-9; v += step) {
        // The chart maps times to x, so a distance is first turned into its time.
        const double t = distance ? s->TimeAtDistance(v) : v;
        const double x = chart_.XOfElapsed(t);
        const QString label = text(v);
        const int lw = fm.horizontalAdvance(label);
        const int left = std::clamp(static_cast<int>(std::lround(x)) - lw / 2, 0, std::max(0, w - lw));
        // A label that would touch the one before is left out.
        if (left < right + 8) continue;
        labels.append({left, label});
        right = left + lw;
    }
    return labels;
}

void TChartAxis::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QFontMetrics fm(font());
    p.setPen(QColor(90, 90, 90));
    p.drawLine(0, 0, width(), 0);
    for (const auto& [left, label] : Labels()) {
        const int centre = left + fm.horizontalAdvance(label) / 2;
        p.drawLine(centre, 0, centre, 3);
        p.drawText(left, 3 + fm.ascent(), label);
    }
}
