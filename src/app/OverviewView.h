// "Übersicht": the totals of the trainings per week, month or year beside the
// window, as a table and as a chart of the time in each heart-rate zone, and
// the years against each other (YearChart.h). The
// figures are those of "corvela summary": the same totals of the same
// trainings, their zones for the maximum heart rate of the training shown's
// settings.
#pragma once

#include "app/SessionDock.h"
#include <QString>
#include <cstdint>
#include <vector>

#include "figures/PeriodTotals.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QSplitter;
class QTableView;
class TPeriodModel;
class TShownTraining;
class TYearChart;
class TZoneChart;

class TOverviewDock : public TSessionDock {
    Q_OBJECT
public:
    // The trainings of shown's session; a period chosen becomes shown's
    // filter. Opened by the user in a main window, it makes room for itself.
    explicit TOverviewDock(TShownTraining& shown, QWidget* parent = nullptr);
    ~TOverviewDock() override;

    TPeriodKind Kind() const { return kind_; }
    void SetKind(TPeriodKind kind);

signals:
    // The user chose a period: its text for the training list's filter,
    // "2015" for a year, "2015-03" for a month, "2015-W11" for an ISO week.
    void periodActivated(const QString& filterText);

protected:
    void Read() override;

private:
    void rebuild();  // from the totals read, for the kind chosen
    void makeRoom();
    void choose(int row);
    void followTraining(int64_t index);

    TPeriodKind kind_ = TPeriodKind::Month;
    std::vector<TTrainingFigures> trainings_;
    std::vector<int> periodOf_;  // per training, its row
    QString error_;              // why the totals could not be read
    bool quiet_ = false;      // the row changes by the program, not by the user
    int chosenByPress_ = -1;  // the row a press has just chosen, which its click must not choose again
    QAbstractButton* weeks_;
    QAbstractButton* months_;
    QAbstractButton* years_;
    QComboBox* sport_;  // the totals of every training, or of one sport of the journal
    QLabel* note_;
    QSplitter* split_;
    QTableView* table_;
    TPeriodModel* model_;
    TZoneChart* chart_;
    TYearChart* yearChart_;
};
