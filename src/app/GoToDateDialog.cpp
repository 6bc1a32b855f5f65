#include "app/GoToDateDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <limits>

namespace {
// The widget's dates meet the program's days here, by their Julian day, which
// no numbering of years changes (QDate has no year 0).
constexpr int64_t kJulianDay1970 = 2440588;
}  // namespace

QDate TrainingDay(const TTrainingRow& row) {
    const int64_t year = row.day.Year();
    if (!row.day.IsValid() || year < -9999 || year > 9999) return {};
    return QDate::fromJulianDay(row.day.DaysSince1970() + kJulianDay1970);
}

int64_t NearestTraining(const std::vector<TTrainingRow>& rows, QDate day) {
    const TDay target = day.isValid() ? TDay::FromDays(day.toJulianDay() - kJulianDay1970) : TDay();
    if (!target.IsValid()) return -1;
    int64_t best = -1;
    uint64_t bestDistance = std::numeric_limits<uint64_t>::max();
    for (size_t k = 0; k < rows.size(); ++k) {
        const TTrainingRow& r = rows[k];
        if (!r.day.IsValid()) continue;
        const int64_t d = r.day.DaysSince1970() - target.DaysSince1970();
        const uint64_t distance = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
        const bool earlier = best >= 0 && r.start < rows[static_cast<size_t>(best)].start;
        if (distance < bestDistance || (distance == bestDistance && earlier)) {
            best = static_cast<int64_t>(k);
            bestDistance = distance;
        }
    }
    return best;
}

TGoToDateDialog::TGoToDateDialog(const std::vector<TTrainingRow>& rows, QDate shown, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("GoToDateDialog"));
    setWindowTitle(QStringLiteral("Gehe zu Datum"));
    auto* column = new QVBoxLayout(this);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("GoToDateCalendar"));
    Calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    Calendar->setFirstDayOfWeek(Qt::Monday);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setForeground(QColor(170, 0, 0));
    marked.setBackground(QColor(255, 228, 196));
    QDate latest;
    for (const TTrainingRow& r : rows) {
        const QDate d = TrainingDay(r);
        if (!d.isValid()) continue;
        Calendar->setDateTextFormat(d, marked);
        if (!latest.isValid() || d > latest) latest = d;
    }
    const QDate open = shown.isValid() ? shown : latest.isValid() ? latest : QDate::currentDate();
    Calendar->setSelectedDate(open);
    Calendar->setCurrentPage(open.year(), open.month());
    column->addWidget(Calendar);

    auto* hint = new QLabel(QStringLiteral("Tage mit Training sind hervorgehoben. Gezeigt wird das Training, "
                                           "das dem gewählten Tag am nächsten liegt."),
                            this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("GoToDateButtons"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click or Enter on a day chooses it.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate TGoToDateDialog::SelectedDate() const { return Calendar->selectedDate(); }
