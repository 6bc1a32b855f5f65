/*
 * Stacks the seconds per heart-rate zone of each period into bars and lets the user scroll, point
 * at and click them. The geometry is worked out on demand: axisHours gives the top of the scale,
 * plotRect leaves room for its label, and slotWidth and ShownCount divide the width that remains.
 * Painting, hit test and scroll bar share these methods and so agree. The scroll bar's value is
 * the index of the leftmost period, mirrored in first_; new periods or a new size must pass
 * through updateScrollBar before that value is set, as its range depends on both.
 */
#include "app/ZoneChart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "base/Conversions.h"
#include "zones/Zones.h"

namespace {
constexpr int kMinSlot = 14;  // narrower bars could not be told apart or hit
constexpr int kMaxSlot = 48;  // wider ones would look like a few blocks
constexpr int kMargin = 6;

QColor zoneColor(int zone) { return QColor(QRgb(PulsZoneColor(zone))); }

// The height of a bar comes from this sum and not from durationSeconds, so the scale has to be
// built on it too.
int64_t zoneTotal(const TPeriodTotals& p) {
    int64_t s = 0;
    for (int64_t z : p.zoneSeconds) s += z;
    return s;
}

// A step of 1, 2 or 5 times a power of ten that gives at most ticks steps up to top.
double niceStep(double top, int ticks) {
    // top must be above zero, as the logarithm below has no finite value at 0; axisHours sees to
    // that. For 7.3 hours and 6 ticks raw is about 1.22 and the magnitude 1, so 1 is too small and
    // 2 is returned.
    const double raw = top / std::max(1, ticks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * magnitude >= raw) return f * magnitude;
    // Reached when raw lies above 5 times the magnitude: 7 gives 10.
    return 10.0 * magnitude;
}

QString hoursText(double hours) { return QString::number(hours, 'g', 4); }
}  // namespace

TZoneChart::TZoneChart(QWidget* parent) : QWidget(parent), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("OverviewChart"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    scroll_->setObjectName(QStringLiteral("OverviewChartScroll"));
    scroll_->hide();
    // Dragging, the wheel and setValue all end here, so first_ follows the bar whichever way it
    // was moved.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        first_ = v;
        update();
    });
}

QSize TZoneChart::sizeHint() const { return {520, 280}; }
QSize TZoneChart::minimumSizeHint() const { return {260, 180}; }

void TZoneChart::SetPeriods(std::vector<TPeriodTotals> periods, const QString& axisTitle) {
    periods_ = std::move(periods);
    axisTitle_ = axisTitle;
    maxHours_ = 0;
    for (const TPeriodTotals& p : periods_) maxHours_ = std::max(maxHours_, static_cast<double>(zoneTotal(p)) / 3600.0);
    // An index into the old periods could mean another period in the new list, or none.
    current_ = -1;
    // The maximum asked for in the next line is right only after the range has been fitted to the
    // new periods.
    updateScrollBar();
    scroll_->setValue(scroll_->maximum());
    first_ = scroll_->value();
    update();
}

// An index out of range clears the mark. No signal is emitted, so a caller can follow a selection
// made elsewhere without getting an answer back.
void TZoneChart::SetCurrent(int index) {
    current_ = index >= 0 && index < static_cast<int>(periods_.size()) ? index : -1;
    if (current_ >= 0) {
        // Into the middle, with its neighbours on either side.
        const int count = ShownCount();
        // With 9 periods shown, number 20 sets the bar to 16, and 16 to 24 come into view. Near
        // either end the scroll bar keeps the value within its range.
        if (current_ < first_ || current_ >= first_ + count) scroll_->setValue(current_ - count / 2);
    }
    update();
}

QRect TZoneChart::plotRect() const {
    const QFontMetrics fm = fontMetrics();
    const double top = axisHours();
    int labelWidth = fm.horizontalAdvance(hoursText(top));
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(QStringLiteral("Stunden")) / 2);
    const int left = kMargin + labelWidth + 6;
    const int topEdge = kMargin + fm.height() + 8;  // the legend and the unit of the y axis
    int bottom = kMargin + 2 * fm.height() + 6;     // the labels and the title of the x axis
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // chart's window is not yet shown, and the room for the bar would be missing.
    if (!scroll_->isHidden()) bottom += scroll_->sizeHint().height();
    // At least one pixel each way, however small the widget gets, so that the divisions and clamps
    // built on it keep working.
    return {left, topEdge, std::max(1, width() - left - kMargin - 4), std::max(1, height() - topEdge - bottom)};
}

int TZoneChart::slotWidth() const {
    const int n = std::max<int>(1, static_cast<int>(periods_.size()));
    // In a plot 480 pixels wide, 6 periods would get 80 each and are held to 48, while 52 periods
    // would get 9 and are raised to 14, so that not all fit.
    return std::clamp(plotRect().width() / n, kMinSlot, kMaxSlot);
}

// This is the room, not the number of periods present: 480 pixels at 48 each give 10 even for 6
// periods. Users of it must also stop at the end of periods_.
int TZoneChart::ShownCount() const { return std::max(1, plotRect().width() / slotWidth()); }

double TZoneChart::axisHours() const {
    const double top = maxHours_ > 0 ? maxHours_ : 1.0;
    const int ticks = std::clamp((height() - 80) / std::max(1, 2 * fontMetrics().height()), 2, 8);
    const double step = niceStep(top, ticks);
    // Rounds up to a whole number of steps: 7.3 hours at a step of 2 make 8. The small amount
    // taken off keeps a quotient a hair above a whole number, through rounding, from adding an
    // empty step.
    return std::ceil(top / step - 1e-9) * step;
}

void TZoneChart::updateScrollBar() {
    // Whether the bar shows changes the room for bars; the second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = ShownCount();
        const int n = static_cast<int>(periods_.size());
        scroll_->setVisible(n > count);
        // The largest value puts the last period into the last column; it is 0 when all fit.
        scroll_->setRange(0, std::max(0, n - count));
        scroll_->setPageStep(count);
    }
    const QRect plot = plotRect();
    const int h = scroll_->sizeHint().height();
    scroll_->setGeometry(plot.left(), height() - kMargin - h, plot.width(), h);
    // Fitting the range may have moved the value, so it is read back.
    first_ = scroll_->value();
}

void TZoneChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Has to be asked before the range changes. A bar with nothing to scroll counts as at its end,
    // so a chart that becomes too narrow shows the latest periods first.
    const bool atEnd = scroll_->value() == scroll_->maximum();
    updateScrollBar();
    // The latest periods stay in view while the chart grows or shrinks.
    if (atEnd) scroll_->setValue(scroll_->maximum());
}

int TZoneChart::PeriodAt(const QPoint& pos) const {
    const QRect plot = plotRect();
    // The row of labels below the plot counts as part of the column. Positions left of the plot
    // must be refused here, since integer division would round -5 / 20 to 0 and hit the first
    // column.
    if (pos.x() < plot.left() || pos.y() < plot.top() || pos.y() > plot.bottom() + fontMetrics().height() + 4)
        return -1;
    // With first_ at 10, the plot starting at x = 50 and columns of 20, x = 95 gives 10 + 45 / 20
    // = 12.
    const int i = first_ + (pos.x() - plot.left()) / slotWidth();
    if (i >= first_ + ShownCount() || i >= static_cast<int>(periods_.size())) return -1;
    return i;
}

void TZoneChart::mousePressEvent(QMouseEvent* event) {
    const int i = PeriodAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || i < 0) return QWidget::mousePressEvent(event);
    // The mark is set before the signal goes out, so a receiver that asks Current() gets the
    // period clicked.
    SetCurrent(i);
    emit periodClicked(i);
}

void TZoneChart::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The stronger direction wins. A usual wheel notch of 120 moves three periods; less than 40 in
    // one event moves none and goes to the base class.
    const int steps = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 40;
    if (steps == 0 || scroll_->isHidden()) return QWidget::wheelEvent(event);
    // Turning the wheel up gives positive steps and leads to earlier periods.
    scroll_->setValue(scroll_->value() - steps);
    event->accept();
}

bool TZoneChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int i = PeriodAt(help->pos());
    if (i < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const TPeriodTotals& p = periods_[static_cast<size_t>(i)];
    // The label is joined on outside the pattern, so a percent sign in it could not be taken for a
    // placeholder.
    QString text =
        QString::fromStdString(p.period.label) + QStringLiteral(": %1 Training%2, %3")
                                                     .arg(p.trainings)
                                                     .arg(p.trainings == 1 ? QString() : QStringLiteral("s"))
                                                     .arg(QString::fromStdString(DurationText(p.durationSeconds)));
    // From zone 5 down, the order in which the bar shows them from top to bottom.
    for (int z = 5; z >= 0; --z)
        text += QStringLiteral("\nZone %1: %2")
                    .arg(z)
                    .arg(QString::fromStdString(DurationText(p.zoneSeconds[static_cast<size_t>(z)])));
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void TZoneChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    const QRect plot = plotRect();
    const QColor text = palette().color(QPalette::Text);

    // Legend at the top right, the unit of the y axis at the top left; a
    // narrow chart names the zones as the table's columns do.
    p.setPen(text);
    const QString unit = QStringLiteral("Stunden");
    p.drawText(kMargin, kMargin + fm.ascent(), unit);
    const int swatch = fm.height() - 4;
    const auto legendWidth = [&](const QString& pattern) {
        int w = 0;
        for (int z = 0; z < 6; ++z) w += swatch + 4 + fm.horizontalAdvance(pattern.arg(z)) + 12;
        return w;
    };
    const QString pattern = legendWidth(QStringLiteral("Zone %1")) + fm.horizontalAdvance(unit) + 2 * kMargin < width()
                                ? QStringLiteral("Zone %1")
                                : QStringLiteral("Z%1");
    // Laid out from the right edge leftwards, hence zone 5 first; read from the left the zones run
    // from 0 to 5.
    int x = width() - kMargin;
    for (int z = 5; z >= 0; --z) {
        const QString label = pattern.arg(z);
        x -= fm.horizontalAdvance(label);
        p.drawText(x, kMargin + fm.ascent(), label);
        x -= swatch + 4;
        p.fillRect(x, kMargin + 2, swatch, swatch, zoneColor(z));
        x -= 12;
    }

    if (periods_.empty()) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("Keine Trainings"));
        return;
    }

    // The hours: grid lines and their labels.
    const double top = axisHours();
    // Must stay the same formula as in axisHours. The rounded top then leads to the same step
    // again, 8 hours over 6 ticks to 2, and the last grid line falls on the top of the plot.
    const int ticks = std::clamp((height() - 80) / std::max(1, 2 * fm.height()), 2, 8);
    const double step = niceStep(top, ticks);
    // Zero lies one pixel below bottom(), which is the last row inside a QRect, so that top falls
    // exactly on plot.top().
    const auto yOf = [&](double hours) { return plot.bottom() + 1 - hours / top * plot.height(); };
    for (int k = 0; k * step <= top + step * 1e-6; ++k) {
        const double h = k * step;
        const int y = static_cast<int>(std::lround(yOf(h)));
        p.setPen(QColor(0, 0, 0, k == 0 ? 255 : 40));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(text);
        const QString label = hoursText(h);
        p.drawText(plot.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1, label);
    }
    p.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());

    // The bars, each period's zones stacked from zone 0 upwards.
    const int slot = slotWidth();
    const int count = ShownCount();
    const int last = std::min(static_cast<int>(periods_.size()), first_ + count);
    const double barWidth = std::max(3.0, slot * 0.7);
    // The widest label in view decides how many are skipped: 52 pixels in columns of 14 give (52 +
    // 10 + 13) / 14 = 5, so each fifth period is labelled.
    int labelWidth = 0;
    for (int i = first_; i < last; ++i)
        labelWidth =
            std::max(labelWidth, fm.horizontalAdvance(QString::fromStdString(periods_[size_t(i)].period.label)));
    // Every every-th period is labelled, counted from the first of all, so labels keep their periods while scrolling.
    const int every = std::max(1, (labelWidth + 10 + slot - 1) / slot);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = first_; i < last; ++i) {
        const TPeriodTotals& period = periods_[static_cast<size_t>(i)];
        const int left = plot.left() + (i - first_) * slot;
        // Painted before the bar, which would otherwise be tinted by it.
        if (i == current_) {
            QColor mark = palette().color(QPalette::Highlight);
            mark.setAlpha(60);
            p.fillRect(QRect(left, plot.top(), slot, plot.height()), mark);
        }
        double hours = 0;
        const double bx = left + (slot - barWidth) / 2.0;
        for (int z = 0; z < 6; ++z) {
            const double h = static_cast<double>(period.zoneSeconds[static_cast<size_t>(z)]) / 3600.0;
            if (h <= 0) continue;
            // hours holds the zones already stacked: with 1 hour in zone 0 and 2 in zone 1, the
            // second block reaches from 1 to 3.
            const double y0 = yOf(hours), y1 = yOf(hours + h);
            p.fillRect(QRectF(bx, y1, barWidth, y0 - y1), zoneColor(z));
            hours += h;
        }
        if (i % every == 0) {
            const QString label = QString::fromStdString(period.period.label);
            const int lx = left + slot / 2 - fm.horizontalAdvance(label) / 2;
            p.setPen(text);
            p.drawLine(left + slot / 2, plot.bottom() + 1, left + slot / 2, plot.bottom() + 4);
            // A label that would run over the right edge is left out rather than cut; one too far
            // left is moved to 0.
            if (lx + fm.horizontalAdvance(label) <= width())
                p.drawText(std::max(0, lx), plot.bottom() + 4 + fm.ascent(), label);
        }
    }
    p.setPen(text);
    p.drawText(QRect(plot.left(), plot.bottom() + 4 + fm.height(), plot.width(), fm.height() + 2), Qt::AlignCenter,
               axisTitle_);
}
