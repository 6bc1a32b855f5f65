/*
 * Turns a list of trainings into one running total per calendar year and paints the totals as
 * curves over a shared axis of days, with a legend of the years. SetTrainings and SetMeasure store
 * their input and call rebuild, which works out years_ and bold_ afresh and asks for a repaint.
 * paintEvent only reads these results, so a change to the trainings, the current year or the
 * measure shows only once rebuild has run.
 */
#include "app/YearChart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "base/Calendar.h"
#include "figures/Trend.h"

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const QColor kOthers[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0x59, 0xa1, 0x4f),
                          QColor(0xb0, 0x7a, 0xa1), QColor(0x9c, 0x75, 0x5f), QColor(0x76, 0xb7, 0xb2),
                          QColor(0xed, 0xc9, 0x48), QColor(0xff, 0x9d, 0xa7)};
const QColor kBold(0xc0, 0x20, 0x20);

QString unitOf(TYearChart::Measure m) {
    switch (m) {
    case TYearChart::Measure::Distance: return QStringLiteral("km");
    case TYearChart::Measure::Duration: return QStringLiteral("h");
    case TYearChart::Measure::Load: break;
    }
    return QStringLiteral("Belastung");
}
}  // namespace

TYearChart::TYearChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("YearChart"));
    // Qt does not erase the background under this attribute, so paintEvent has to fill the whole
    // widget before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TYearChart::SetTrainings(const std::vector<TTrainingFigures>& trainings, int64_t thisYear) {
    trainings_ = trainings;
    thisYear_ = thisYear;
    rebuild();
}

void TYearChart::SetMeasure(Measure measure) {
    measure_ = measure;
    rebuild();
}

void TYearChart::rebuild() {
    std::map<int64_t, std::vector<double>> daily;
    for (const TTrainingFigures& t : trainings_) {
        const TDay day = TrainingDay(t);
        if (!day.IsValid()) continue;
        const int64_t year = day.Year();
        // The day's place in its year, from 0: January 1 gives 0, March 1 gives 59, or 60 in a
        // leap year.
        const int64_t n = TDay::FromDate(year, 1, 1).IsValid()
                              ? day.DaysSince1970() - TDay::FromDate(year, 1, 1).DaysSince1970()
                              : 0;
        std::vector<double>& d = daily[year];
        // The first training of a year makes room for all its days, so no entry of years_ has an
        // empty total and paintEvent may call back() on it.
        if (d.empty()) d.assign(IsLeapYear(year) ? 366 : 365, 0.0);
        const double v = measure_ == Measure::Distance   ? t.distance / 1000.0
                         : measure_ == Measure::Duration ? static_cast<double>(t.durationSeconds) / 3600.0
                                                         : t.load;
        // One NaN or infinity would spread through the running sum to all later days of the year,
        // so such a value is dropped.
        if (std::isfinite(v)) d[static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(d.size()) - 1))] += v;
    }
    years_.clear();
    for (auto& [year, d] : daily) {
        // Daily sums become running ones in place: 5, 0, 3 turns into 5, 5, 8. The last element is
        // then the year's total.
        for (size_t i = 1; i < d.size(); ++i) d[i] += d[i - 1];
        years_.push_back({year, std::move(d)});
    }
    // The map yields its years in ascending order, so back() is the latest. It stays bold only if
    // thisYear_ has no trainings: with 2021 and 2023 present and 2024 asked for, 2023 is bold.
    bold_ = years_.empty() ? 0 : years_.back().year;
    for (const Year& y : years_)
        if (y.year == thisYear_) bold_ = thisYear_;
    update();
}

void TYearChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    const int em = fm.height();
    const QRect r(QPoint(em * 3, em + 6), QPoint(width() - em * 5, height() - em - 8));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (years_.empty() || r.width() < 10 || r.height() < 10) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Keine Trainings"));
        return;
    }
    double highest = 0;
    for (const Year& y : years_) highest = std::max(highest, y.total.back());
    // yOf divides by this value, so totals of zero still need a positive scale.
    if (!(highest > 0)) highest = 1;
    // All years share 366 days, so the same day number lies at the same x in each; a common year
    // ends one day short of the right edge.
    const auto xOf = [&](double day) { return r.left() + day / 366.0 * r.width(); };
    const auto yOf = [&](double v) { return r.bottom() - v / (highest * 1.05) * r.height(); };

    p.setPen(palette().color(QPalette::Text));
    for (int m = 0; m < 12; ++m) {
        const double first = static_cast<double>(TDay::FromDate(2001, m + 1, 1).DaysSince1970() -
                                                 TDay::FromDate(2001, 1, 1).DaysSince1970());
        const int x = static_cast<int>(std::lround(xOf(first)));
        p.drawLine(x, r.bottom(), x, r.bottom() + 3);
        p.drawText(QRect(x, r.bottom() + 4, static_cast<int>(r.width() / 12.0), em), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromUtf8(kMonths[m]));
    }
    p.drawText(QRect(0, r.top() - em / 2, r.left() - 4, em), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(std::lround(highest)));
    p.drawText(QRect(0, r.bottom() - em / 2, r.left() - 4, em), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("0"));
    p.drawText(QPoint(r.left(), r.top() - 6), unitOf(measure_));

    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.setClipRect(r.adjusted(0, -2, 0, 0));
    size_t colour = 0;
    // The others first, this year over them.
    for (const bool bold : {false, true}) {
        // Counting starts again in both passes and in the legend, and a bold year takes no number.
        // That keeps the colour of a line and of its legend entry the same.
        colour = 0;
        for (const Year& y : years_) {
            const bool isBold = y.year == bold_;
            const QColor base = isBold ? kBold : kOthers[colour++ % std::size(kOthers)];
            if (isBold != bold) continue;
            QPainterPath path;
            path.moveTo(xOf(0), yOf(0));
            // A day's total stands at the end of that day: 10 km on January 1 rise from 0 at x = 0
            // to 10 at x = 1.
            for (size_t i = 0; i < y.total.size(); ++i) path.lineTo(xOf(static_cast<double>(i) + 1), yOf(y.total[i]));
            QColor c = base;
            if (!isBold) c.setAlpha(130);
            p.strokePath(path, QPen(c, isBold ? 3.0 : 1.3));
        }
    }
    // Lifts the clip to the plot, which would otherwise cut off the legend to its right.
    p.restore();
    // The legend at the right: each year with its total.
    p.setRenderHint(QPainter::Antialiasing, false);
    int y = r.top();
    colour = 0;
    for (const Year& yr : years_) {
        const bool isBold = yr.year == bold_;
        const QColor c = isBold ? kBold : kOthers[colour++ % std::size(kOthers)];
        p.fillRect(QRect(r.right() + 6, y + em / 2 - 2, 10, isBold ? 4 : 2), c);
        QFont f = font();
        f.setBold(isBold);
        p.setFont(f);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPoint(r.right() + 20, y + fm.ascent()), QString::fromStdString(YearText(yr.year)));
        y += em + 2;
        // Stops where another row would run past the plot's bottom.
        if (y > r.bottom() - em) break;
    }
}
