// "Gehe zu Datum …": a date field over a calendar with the days of trainings
// in bold, in which the user types or picks a day; the window then shows the
// training nearest to it.
#pragma once

#include <QDate>
#include <QDialog>
#include <cstdint>
#include <vector>

#include "app/TrainingTableModel.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

class TGoToDateDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on shown (an invalid date: the latest training's day, or today).
    TGoToDateDialog(const std::vector<TTrainingRow>& rows, QDate shown, QWidget* parent = nullptr);
    // The day the field shows, which the calendar shows too.
    QDate SelectedDate() const;
    QCalendarWidget* Calendar;
    QLineEdit* Field;  // takes 14.03.2013, 14.3.13 and 2013-03-14

private:
    QLabel* fieldProblem_;
    QPushButton* ok_;
};

// The calendar day of a training; invalid beyond the years a calendar shows.
QDate TrainingDay(const TTrainingRow& row);

// The tab position of the training nearest to a day: the fewest days between
// the day it starts on and day. Among equally near ones the earliest start
// wins, so a day halfway between two trainings leads to the earlier, and a
// day of several trainings to its first; equal starts go by tab order. -1
// without trainings.
int64_t NearestTraining(const std::vector<TTrainingRow>& rows, QDate day);
