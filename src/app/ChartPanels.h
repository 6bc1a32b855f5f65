// Beside the chart: the figures of the range marked on it, and the automatic
// laps of the training, a click on one marking it on the chart. Both show the
// rows of the figure tables the tool prints.
#pragma once

#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableWidget;
class TTrainingChart;

class TRangePanel : public QWidget {
    Q_OBJECT
public:
    explicit TRangePanel(TTrainingChart& chart, QWidget* parent = nullptr);
    // The figures of the chart's range, or a hint how to mark one.
    void Refresh();

private:
    TTrainingChart& chart_;
    QLabel* hint_;
    QWidget* figures_;
    std::vector<QLabel*> fields_;  // one per row of the range table, objectName "Range_" + its key
};

class TLapsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLapsPanel(TTrainingChart& chart, QWidget* parent = nullptr);
    // The laps of the chart's training at the length chosen.
    void Refresh();
    double Every() const;  // metres

private:
    TTrainingChart& chart_;
    QComboBox* every_;
    QStackedWidget* stack_;
    QTableWidget* table_;
    QLabel* none_;
};
