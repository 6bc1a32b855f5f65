/*
 * Lets the user choose a day by typing or by calendar, and finds the training closest to a day.
 * The dialog marks the training days and sets its opening day first, and only then connects the
 * field and the calendar, whose handlers pass a new day from one to the other. Those handlers can
 * set each other off, so each update has to end where both already agree. All conversions between
 * TDay and QDate go through the Julian day, and NearestTraining works on day counts alone, without
 * the dialog.
 */
#include "app/GoToDateDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "base/Calendar.h"

namespace {
// The widget's dates meet the program's days here, by their Julian day, which
// no numbering of years changes (QDate has no year 0).
constexpr int64_t kJulianDay1970 = 2440588;
}  // namespace

QDate TrainingDay(const TTrainingRow& row) {
    const int64_t year = row.day.Year();
    // Years outside -9999 to 9999 give a null QDate, which callers have to test for.
    if (!row.day.IsValid() || year < -9999 || year > 9999) return {};
    // Day 0, 1 January 1970, becomes Julian day 2440588, and each later day adds one.
    return QDate::fromJulianDay(row.day.DaysSince1970() + kJulianDay1970);
}

int64_t NearestTraining(const std::vector<TTrainingRow>& rows, QDate day) {
    const TDay target = day.isValid() ? TDay::FromDays(day.toJulianDay() - kJulianDay1970) : TDay();
    if (!target.IsValid()) return -1;
    int64_t best = -1;
    // The largest possible distance, so that the first row with a valid day is taken whatever its
    // distance.
    uint64_t bestDistance = std::numeric_limits<uint64_t>::max();
    for (size_t k = 0; k < rows.size(); ++k) {
        const TTrainingRow& r = rows[k];
        if (!r.day.IsValid()) continue;
        const int64_t d = r.day.DaysSince1970() - target.DaysSince1970();
        // The sign is turned in unsigned arithmetic, which cannot overflow even for the smallest
        // int64_t; d = -3 gives 3.
        const uint64_t distance = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
        // best is tested first because it indexes rows. For days 10 and 14 and a target of 12 both
        // distances are 2, and the earlier start wins in either tab order; the strict comparison
        // keeps the first of equal starts.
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
        // A null date must not reach setDateTextFormat, which would take it as an order to clear
        // all the formats set so far.
        if (!d.isValid()) continue;
        Calendar->setDateTextFormat(d, marked);
        if (!latest.isValid() || d > latest) latest = d;
    }
    // latest is found in the loop by comparison, so the rows may come in any order.
    const QDate open = shown.isValid() ? shown : latest.isValid() ? latest : QDate::currentDate();
    Calendar->setSelectedDate(open);
    Calendar->setCurrentPage(open.year(), open.month());
    // The calendar's own typing knows no German dates; the field below takes them.
    Calendar->setDateEditEnabled(false);

    auto* fieldRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Datum:"), this);
    Field = new QLineEdit(this);
    Field->setObjectName(QStringLiteral("GoToDateField"));
    Field->setPlaceholderText(QStringLiteral("14.03.2013 oder 2013-03-14"));
    Field->setText(open.toString(QStringLiteral("dd.MM.yyyy")));
    caption->setBuddy(Field);
    fieldProblem_ = new QLabel(this);
    fieldProblem_->setObjectName(QStringLiteral("GoToDateProblem"));
    fieldProblem_->setStyleSheet(QStringLiteral("color: #a00000;"));
    fieldRow->addWidget(caption);
    fieldRow->addWidget(Field, 1);
    column->addLayout(fieldRow);
    column->addWidget(fieldProblem_);
    fieldProblem_->hide();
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
    // Kept so that the field's handler can disable the button while the text is no usable day.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // A double click or Enter on a day chooses it.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    // The field and the calendar show the same day; a text that is no day
    // says so and cannot be taken.
    connect(Field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from the user's typing only, not from setText, so a day written into
        // the field by the calendar's handler does not come back here.
        const TDay day = ParseDay(text.toStdString());
        const QDate date = day.IsValid() ? QDate::fromJulianDay(day.DaysSince1970() + kJulianDay1970) : QDate();
        // A real date beyond the calendar's limits is refused as well, since the calendar could
        // not select it.
        const bool known = date.isValid() && date >= Calendar->minimumDate() && date <= Calendar->maximumDate();
        fieldProblem_->setText(known ? QString()
                                     : QStringLiteral("Kein Datum: „%1“ (so: 14.03.2013, 14.3.13 oder 2013-03-14)")
                                           .arg(text.trimmed()));
        fieldProblem_->setVisible(!known);
        ok_->setEnabled(known);
        if (!known) return;
        // This raises selectionChanged, whose handler finds the field already on that day and
        // leaves it alone; otherwise "14.3.13" would be rewritten while the user is still typing.
        Calendar->setSelectedDate(date);
        // The page is turned after the day is selected. In the other order the page handler would
        // still see the old day, select one of its own in the new month and could overwrite the
        // typed text.
        Calendar->setCurrentPage(date.year(), date.month());
    });
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate date = Calendar->selectedDate();
        if (SelectedDate() == date) return;  // the field's own day, as typed
        Field->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        fieldProblem_->hide();
        ok_->setEnabled(true);
    });
    // A month or year chosen in the calendar's head moves the day with it:
    // Return takes the day shown, not one of a page no longer in view.
    connect(Calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        const QDate selected = Calendar->selectedDate();
        // Nothing to do when the page merely follows a day already selected; this also ends the
        // chain of signals.
        if (selected.year() == year && selected.month() == month) return;
        const QDate first(year, month, 1);
        // The day of the month is kept where it exists: from 31 January 2013 to February, min(31,
        // 28) selects the 28th.
        Calendar->setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
    });
    // With the whole text selected, the first key typed replaces the date.
    Field->setFocus();
    Field->selectAll();
}

QDate TGoToDateDialog::SelectedDate() const {
    // The field is parsed anew on each call, so there is no stored date to keep in step with it.
    const TDay day = ParseDay(Field->text().toStdString());
    return day.IsValid() ? QDate::fromJulianDay(day.DaysSince1970() + kJulianDay1970) : Calendar->selectedDate();
}
