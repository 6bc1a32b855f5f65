// The menu "Ansicht": "Gehe zu Datum …" and the keys that step from training
// to training wherever the focus is in the window.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TShownTraining;
class TTrainingTableModel;

enum class TStep { Previous, Next, First, Last, Newest };

// The tab position a step leads to from the training shown (-1: none), the
// trainings starting at starts in tab order: Previous and Next stop at the
// ends, Newest is the latest start (the first in tab order of equal ones).
// -1 without trainings.
int64_t StepTarget(TStep step, int64_t shown, const std::vector<double>& starts);

class TTrainingKeys : public QObject {
    Q_OBJECT
public:
    // Adds its entries to menu; the keys count in window and its children, a
    // floating dock among them. The steps go through the rows of trainings and
    // ask shown for their training.
    TTrainingKeys(QMenu& menu, QWidget& window, const TTrainingTableModel& trainings, TShownTraining& shown);

    QMenu* Menu;
    QAction* GoToDate;
    QAction* PreviousTraining;
    QAction* NextTraining;
    QAction* FirstTraining;
    QAction* LastTraining;
    QAction* NewestTraining;

protected:
    // Home, End, Page Up and Page Down stay with a text field or a table that
    // has the focus; the other keys reach the actions from everywhere.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(TStep step);
    void goToDate();
    void enable();
    bool inWindow(const QObject* object) const;

    QWidget& window_;
    const TTrainingTableModel& trainings_;
    TShownTraining& shown_;
};
