/*
 * Draws load, fitness, fatigue and form day by day and puts the chart into a dock with buttons for
 * the span. Read turns the session's figures into a series of days and the first training of each
 * day, and hands both to the chart. The chart counts in positions within that series: day i covers
 * i to i + 1, and from_ and to_ bound the part in view, which setShown keeps within the series. A
 * click on a day asks TShownTraining for its training, and the training shown comes back through
 * follow, which marks its day.
 */
#include "app/TrendView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/ShownTraining.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "data/Session.h"

namespace {
const QColor kFitness(0x1f, 0x5f, 0xbf);
const QColor kFatigue(0xd0, 0x6a, 0x10);
const QColor kForm(0x2e, 0x8b, 0x3e);
const QColor kLoad(0x9a, 0xa4, 0xb0);
constexpr int64_t kFewestDays = 7;
constexpr double kBarShare = 0.4;  // of the plot's height, for the highest bar

QString number(double v) { return QString::fromStdString(FormatFixed(v, 1)); }

// A step between date labels of at least minDays, in days a reader counts by.
int64_t labelStep(double minDays) {
    // Takes the smallest step that is long enough: 11.7 days give 14, and anything above 1826
    // gives 3652.
    for (const int64_t step : {1, 2, 7, 14, 28, 91, 182, 365, 730, 1826})
        if (static_cast<double>(step) >= minDays) return step;
    return 3652;
}
}  // namespace

TTrendChart::TTrendChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrendChart"));
    // Without tracking, moves would arrive only while a button is held, and the read-out would not
    // follow the pointer.
    setMouseTracking(true);
    // Qt then no longer clears the background, so paintEvent has to fill the whole widget, as it
    // does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrendChart::SetSeries(std::vector<TTrendDay> days, std::vector<int64_t> trainingOfDay) {
    days_ = std::move(days);
    trainingOfDay_ = std::move(trainingOfDay);
    // One entry for each day, -1 where none was given: mouseReleaseEvent looks up the day clicked
    // without checking the length.
    trainingOfDay_.resize(days_.size(), -1);
    // The old mark was a position in the old series.
    current_ = -1;
    setShown(0, static_cast<double>(days_.size()));
}

void TTrendChart::ShowLast(int64_t count) {
    const auto n = static_cast<double>(days_.size());
    // A count beyond the series gives a negative start, which setShown corrects: 91 of 40 days ask
    // for -51 to 40 and get 0 to 40.
    setShown(count > 0 ? n - static_cast<double>(count) : 0, n);
}

void TTrendChart::SetCurrentDay(int64_t day) {
    current_ = day >= 0 && day < static_cast<int64_t>(days_.size()) ? day : -1;
    // The day comes into view, the span kept.
    if (current_ >= 0 && (static_cast<double>(current_) < from_ || static_cast<double>(current_) >= to_)) {
        const double span = to_ - from_;
        setShown(static_cast<double>(current_) - span / 2, static_cast<double>(current_) + span / 2);
    }
    update();
}

// Within the series, at least a week unless the series is shorter.
void TTrendChart::setShown(double from, double to) {
    const auto n = static_cast<double>(days_.size());
    // The span is settled before the start, so that the start can be moved to fit it. In a series
    // of 100 days, 98 to 101 is widened to 7 days and then moved back to 93 to 100.
    double span = std::min(n, std::max(to - from, static_cast<double>(kFewestDays)));
    if (!(span > 0)) span = n;
    from = std::clamp(from, 0.0, std::max(0.0, n - span));
    from_ = from;
    to_ = from + span;
    update();
}

QRect TTrendChart::plotRect() const {
    // The margins grow with the font: values stand left and right of the plot, the legend above it
    // and the dates below.
    const int em = fontMetrics().height();
    return QRect(QPoint(em * 3, em + 6), QPoint(width() - em * 3, height() - em - 8));
}

// Inverse of dayAtX. It divides by the span in view, so it may be called only for a series that
// has days.
double TTrendChart::xOf(double day) const {
    const QRect r = plotRect();
    return r.left() + (day - from_) / (to_ - from_) * r.width();
}

double TTrendChart::dayAtX(double x) const {
    const QRect r = plotRect();
    return from_ + (x - r.left()) / std::max(1, r.width()) * (to_ - from_);
}

int64_t TTrendChart::DayAt(const QPoint& pos) const {
    if (days_.empty() || !plotRect().contains(pos)) return -1;
    // Takes the middle of the pixel and rounds down, since a day reaches from its own position to
    // the next.
    const auto d = static_cast<int64_t>(std::floor(dayAtX(pos.x() + 0.5)));
    return d >= 0 && d < static_cast<int64_t>(days_.size()) ? d : -1;
}

QString TTrendChart::ReadOut(const QPoint& pos) const {
    const int64_t d = DayAt(pos);
    if (d < 0) return {};
    const TTrendDay& t = days_[static_cast<size_t>(d)];
    return QStringLiteral("%1   Trainings %2   Belastung %3   Fitness %4   Ermüdung %5   Form %6")
        .arg(QString::fromStdString(DayText(t.day)))
        .arg(t.trainings)
        .arg(number(t.load), number(t.fitness), number(t.fatigue), number(t.form));
}

void TTrendChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRect r = plotRect();
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // An empty series has a span of zero, by which dayWidth and xOf would divide, so drawing ends
    // here for it.
    if (days_.empty() || r.width() < 10 || r.height() < 10) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Keine Trainings"));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const auto first = static_cast<size_t>(std::max(0.0, std::floor(from_)));
    // One day more than the view needs, so that the curves run out through the right edge instead
    // of stopping short of it. From 10.3 to 17.3 the days 10 to 18 are drawn.
    const size_t end = std::min(days_.size(), static_cast<size_t>(std::ceil(to_)) + 1);

    // Bars per day, or per ISO week where a day is too narrow for one.
    const double dayWidth = r.width() / (to_ - from_);
    // A plot of 700 pixels gives 7.7 for each of 91 days and draws daily bars; 365 days get 1.9
    // each and are added up by week.
    const bool weekly = dayWidth < 3;
    struct Bar {
        double from, to, load;
    };
    std::vector<Bar> bars;
    for (size_t i = first; i < end; ++i) {
        const auto d = static_cast<double>(i);
        if (!weekly) {
            if (days_[i].load > 0) bars.push_back({d, d + 1, days_[i].load});
            continue;
        }
        // Position of the week's Monday, which may lie before the first day drawn: a Wednesday at
        // 9 gives 7. These are whole numbers, so the comparison below is exact.
        const double monday = d - (days_[i].day.DayOfWeek() - 1);
        if (bars.empty() || bars.back().from != monday) bars.push_back({monday, monday + 7, 0});
        bars.back().load += days_[i].load;
    }
    double highest = 0;
    for (const Bar& b : bars) highest = std::max(highest, b.load);
    // Starting from 0 and 1 keeps the zero line in the plot and hi above lo, so that yOf never
    // divides by zero.
    double lo = 0, hi = 1;
    for (size_t i = first; i < end; ++i) {
        const TTrendDay& t = days_[i];
        lo = std::min({lo, t.form, t.fitness, t.fatigue});
        hi = std::max({hi, t.form, t.fitness, t.fatigue});
    }
    hi += (hi - lo) * 0.05;
    const auto yOf = [&](double v) { return r.bottom() - (v - lo) / (hi - lo) * r.height(); };

    p.save();
    // Bars and curves begin and end outside the view, and the clip cuts them at the frame.
    p.setClipRect(r);
    if (highest > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(kLoad);
        for (const Bar& b : bars) {
            // The bars have a scale of their own: in a plot of 400 pixels the highest is 160 high,
            // and one with half its load 80.
            const double h = b.load / highest * r.height() * kBarShare;
            // Leaves a gap between neighbours, yet keeps each bar at least one pixel wide.
            const double x0 = xOf(b.from) + (weekly ? 1 : 0), x1 = std::max(x0 + 1, xOf(b.to) - 1);
            p.drawRect(QRectF(x0, r.bottom() - h, x1 - x0, h));
        }
    }
    // Form as an area around zero: above it fresh, below it tired.
    const double zero = yOf(0);
    QPainterPath form;
    // The outline starts and ends on the zero line, so that closing it encloses just the area
    // between the curve and zero. It is filled twice, clipped to one side of zero each time, to
    // give the two sides different colours.
    form.moveTo(xOf(static_cast<double>(first) + 0.5), zero);
    for (size_t i = first; i < end; ++i) form.lineTo(xOf(static_cast<double>(i) + 0.5), yOf(days_[i].form));
    form.lineTo(xOf(static_cast<double>(end - 1) + 0.5), zero);
    form.closeSubpath();
    p.save();
    p.setClipRect(QRectF(r.left(), r.top(), r.width(), zero - r.top()), Qt::IntersectClip);
    p.fillPath(form, QColor(kForm.red(), kForm.green(), kForm.blue(), 70));
    p.restore();
    p.save();
    p.setClipRect(QRectF(r.left(), zero, r.width(), r.bottom() - zero), Qt::IntersectClip);
    p.fillPath(form, QColor(0xc0, 0x30, 0x30, 70));
    p.restore();
    p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    p.drawLine(QPointF(r.left(), zero), QPointF(r.right(), zero));

    const auto line = [&](auto value, const QColor& colour, double width) {
        QPainterPath path;
        for (size_t i = first; i < end; ++i) {
            const QPointF at(xOf(static_cast<double>(i) + 0.5), yOf(value(days_[i])));
            if (i == first)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.strokePath(path, QPen(colour, width));
    };
    // Fitness is drawn last and widest, so it stays visible where the curves cross.
    line([](const TTrendDay& t) { return t.form; }, kForm, 1);
    line([](const TTrendDay& t) { return t.fatigue; }, kFatigue, 1.5);
    line([](const TTrendDay& t) { return t.fitness; }, kFitness, 2.2);
    if (current_ >= 0) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        const double x = xOf(static_cast<double>(current_) + 0.5);
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    // Ends the clip to the plot; the labels below lie outside it.
    p.restore();

    // Axes: the values on the left, the load's on the right, dates below.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm = fontMetrics();
    for (const double v : {lo, 0.0, hi}) {
        const int y = static_cast<int>(std::lround(yOf(v)));
        p.drawText(QRect(0, y - fm.height() / 2, r.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(std::lround(v)));
    }
    // The load's only label stands at the height of the highest bar, as the values on the left do
    // not apply to the bars.
    if (highest > 0)
        p.drawText(QRect(r.right() + 4, static_cast<int>(r.bottom() - r.height() * kBarShare) - fm.height() / 2,
                         width() - r.right() - 4, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(std::lround(highest)));
    // The days one label takes up: 90 pixels at 7.7 a day are 11.7 days, so labelStep gives 14.
    const double labelDays = (fm.horizontalAdvance(QStringLiteral("2015-03-01")) + 16) / dayWidth;
    const int64_t step = labelStep(labelDays);
    // Labels stand on multiples of the step, not at the edge of the view, so they move with their
    // days while the chart is dragged. From 30 with a step of 14 the first is at 42.
    const auto startLabel = static_cast<int64_t>(std::ceil(from_ / static_cast<double>(step))) * step;
    for (int64_t d = startLabel; static_cast<double>(d) < to_ && d < static_cast<int64_t>(days_.size()); d += step) {
        const int x = static_cast<int>(std::lround(xOf(static_cast<double>(d))));
        p.drawLine(x, r.bottom(), x, r.bottom() + 3);
        p.drawText(QRect(x - 60, r.bottom() + 4, 120, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(DayText(days_[static_cast<size_t>(d)].day)));
    }
    // The legend above the plot.
    int x = r.left();
    const struct {
        const char* text;
        QColor colour;
    } legend[] = {{"Fitness", kFitness}, {"Ermüdung", kFatigue}, {"Form", kForm},
                  {weekly ? "Belastung je Woche" : "Belastung je Tag", kLoad}};
    for (const auto& l : legend) {
        const QString text = QString::fromUtf8(l.text);
        p.fillRect(QRect(x, r.top() - fm.height() / 2 - 6, 12, 6), l.colour);
        p.drawText(QPoint(x + 16, r.top() - 6), text);
        x += 16 + fm.horizontalAdvance(text) + 16;
    }
}

void TTrendChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragged_ = false;
    pressAt_ = event->position().toPoint();
    // A drag is measured against the span at the press, not from move to move, so stopping at an
    // end of the series adds no lasting offset.
    pressFrom_ = from_;
    pressTo_ = to_;
}

void TTrendChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Up to 4 pixels still count as a click. Once beyond that it stays a drag, even if the pointer
    // returns.
    if (pressed_ && (dragged_ || (at - pressAt_).manhattanLength() > 4)) {
        dragged_ = true;
        setCursor(Qt::ClosedHandCursor);
        // Pulling right shows earlier days: 100 of 700 pixels over a span of 70 days move the view
        // back by 10.
        const double shift = (at.x() - pressAt_.x()) / static_cast<double>(std::max(1, plotRect().width())) *
                             (pressTo_ - pressFrom_);
        setShown(pressFrom_ - shift, pressTo_ - shift);
    }
    emit readOutChanged(ReadOut(at));
}

void TTrendChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    unsetCursor();
    // A drag moves the view and chooses no training.
    if (dragged_) return;
    const int64_t d = DayAt(event->position().toPoint());
    if (d >= 0 && trainingOfDay_[static_cast<size_t>(d)] >= 0) emit trainingClicked(trainingOfDay_[static_cast<size_t>(d)]);
}

void TTrendChart::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || days_.empty()) return;
    // The day under the pointer stays in place while the span shrinks or grows around it. With 0
    // to 100 in view and the pointer at 25, one step in gives 5 to 85, where 25 is again a quarter
    // of the way. In the margins the nearer end of the view is held.
    const double at = std::clamp(dayAtX(event->position().x()), from_, to_);
    const double factor = std::pow(0.8, steps);
    setShown(at - (at - from_) * factor, at + (to_ - at) * factor);
    emit readOutChanged(ReadOut(event->position().toPoint()));
    event->accept();
}

void TTrendChart::leaveEvent(QEvent*) { emit readOutChanged({}); }

// --- The dock ------------------------------------------------------------------

namespace {
// The name matters beyond styling: Read finds the buttons by it to learn which span is chosen.
QToolButton* spanButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(true);
    return b;
}
constexpr int64_t kQuarterDays = 91, kYearDays = 365;
}  // namespace

TTrendDock::TTrendDock(TShownTraining& shown, QWidget* parent)
    : TSessionDock(QStringLiteral("Verlauf"), shown, parent) {
    setObjectName(QStringLiteral("TrendDock"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    QToolButton* quarter = spanButton(body, "TrendQuarter", QStringLiteral("3 Monate"));
    QToolButton* year = spanButton(body, "TrendYear", QStringLiteral("1 Jahr"));
    QToolButton* all = spanButton(body, "TrendAll", QStringLiteral("Alles"));
    // A button group is exclusive by default, so one of the three stays checked, as Read expects.
    auto* spans = new QButtonGroup(this);
    for (QToolButton* b : {quarter, year, all}) {
        spans->addButton(b);
        row->addWidget(b);
    }
    year->setChecked(true);
    readOut_ = new QLabel(body);
    readOut_->setObjectName(QStringLiteral("TrendReadOut"));
    readOut_->setTextFormat(Qt::PlainText);
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("TrendNote"));
    note_->setTextFormat(Qt::PlainText);
    row->addSpacing(12);
    row->addWidget(readOut_, 1);
    row->addWidget(note_);
    column->addLayout(row);
    chart_ = new TTrendChart(body);
    column->addWidget(chart_, 1);
    setWidget(body);

    // Reacts to the click, not to a change of state, so pressing the checked button again brings
    // its span back after zooming or dragging. The 0 for the last button stands for the whole
    // series.
    connect(spans, &QButtonGroup::buttonClicked, this, [this, quarter, year](QAbstractButton* b) {
        chart_->ShowLast(b == quarter ? kQuarterDays : b == year ? kYearDays : 0);
    });
    connect(chart_, &TTrendChart::readOutChanged, readOut_, &QLabel::setText);
    connect(chart_, &TTrendChart::trainingClicked, &shown_, &TShownTraining::Show);
    connect(&shown_, &TShownTraining::trainingShown, this, &TTrendDock::follow);
    toggleViewAction()->setObjectName(QStringLiteral("TrendToggle"));
}

void TTrendDock::Read() {
    dayOf_.clear();
    firstDay_ = {};
    note_->clear();
    std::vector<TTrendDay> days;
    std::vector<int64_t> trainingOfDay;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the block is left by an exception too, before the error text is
        // set.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const std::vector<TTrainingFigures> trainings = SessionFigures(shown_.CurrentSession());
        days = TrendSeries(TrainingLoads(trainings));
        if (!days.empty()) firstDay_ = days.front().day;
        trainingOfDay.assign(days.size(), -1);
        for (size_t k = 0; k < trainings.size(); ++k) {
            // Added before anything is skipped, so that dayOf_[k] stays the day of the training at
            // position k.
            dayOf_.push_back(TrainingDay(trainings[k]));
            if (!firstDay_.IsValid() || !dayOf_.back().IsValid()) continue;
            // The distance to the first day is the position in the series, which relies on the
            // series holding each calendar day in turn: if it starts on 1 March, 14 March is at
            // 13.
            const int64_t d = dayOf_.back().DaysSince1970() - firstDay_.DaysSince1970();
            if (d < 0 || d >= static_cast<int64_t>(days.size())) continue;
            int64_t& first = trainingOfDay[static_cast<size_t>(d)];
            // Of several trainings on a day, the earliest start wins: with one at 8:00 and one at
            // 18:00, a click shows the first.
            if (first < 0 || trainings[k].start < trainings[static_cast<size_t>(first)].start)
                first = static_cast<int64_t>(k);
        }
    } catch (const std::exception& e) {
        // Nothing half read is kept: the chart gets an empty series, and follow finds no day to
        // mark.
        days.clear();
        trainingOfDay.clear();
        dayOf_.clear();
        note_->setText(QStringLiteral("Fehler: ") + QString::fromStdString(ExceptionText(e)));
    }
    chart_->SetSeries(std::move(days), std::move(trainingOfDay));
    // SetSeries has just put the whole series in view, so the span of the checked button is
    // applied again.
    const auto* checked = findChild<QToolButton*>(QStringLiteral("TrendQuarter"));
    chart_->ShowLast(checked->isChecked()                                                    ? kQuarterDays
                     : findChild<QToolButton*>(QStringLiteral("TrendYear"))->isChecked() ? kYearDays
                                                                                          : 0);
    // Comes last, since SetSeries removed the mark and the marked day may have to move the span
    // just set.
    follow(shown_.Index());
}

// An index without a day, be it -1, beyond the trainings read or of an invalid date, takes the
// mark away.
void TTrendDock::follow(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(dayOf_.size()) || !firstDay_.IsValid() ||
        !dayOf_[static_cast<size_t>(index)].IsValid())
        return chart_->SetCurrentDay(-1);
    chart_->SetCurrentDay(dayOf_[static_cast<size_t>(index)].DaysSince1970() - firstDay_.DaysSince1970());
}
