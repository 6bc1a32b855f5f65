// The list of every training beside the window's figures: a filter line over
// a table that sorts by any column. Choosing a row shows its training as its
// tab does; the training shown has its row selected.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>
#include <cstdint>

#include "app/TrainingTableModel.h"

class QLabel;
class QLineEdit;
class QTableView;
class TShownTraining;

// Time in the six zones as one bar in the zone colours.
class TZoneBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TTrainingList : public QWidget {
    Q_OBJECT
public:
    // Shows the rows of trainings, whoever fills them; follows the training
    // shown and the filter of shown, and asks shown for a training chosen.
    TTrainingList(TTrainingTableModel& trainings, TShownTraining& shown, QWidget* parent = nullptr);

    // Selects the row of the training at tab position index (-1: none) without
    // choosing it again.
    void ShowTraining(int64_t index);

    const TTrainingTableModel& Model() const { return model_; }
    // As if typed into the filter line.
    void SetFilterText(const QString& line);
    int PreferredWidth() const;  // every column in full

private:
    void currentRowChanged(const QModelIndex& current);
    void filterChanged(const QString& line);
    void sayMatches();  // "Keine Treffer" under a filter that keeps no row
    // Rows that come, go or move while the model changes choose nothing.
    void holdWhileModelChanges();
    void releaseWhenModelChanged();

    TTrainingTableModel& model_;
    TShownTraining& shownTraining_;
    QLineEdit* filter_;
    QLabel* noMatches_;
    QTableView* table_;
    TTrainingProxyModel* proxy_;
    int64_t shown_ = -1;
    int syncing_ = 0;  // the selection follows the window, or rows come and go
};

// The widths of a window that gains the list beside its client area, which
// keeps clientWidth where it can: the list takes what the screen (0: not
// known) leaves, up to dockWant. Where that is less than dockMin the list
// keeps dockMin and the client area gives way down to clientMin (its figures
// wrap); on a screen narrower still the list starts hidden (dock 0).
struct TDockedWidths {
    int window = 0;
    int dock = 0;
};
TDockedWidths DockedWidths(int clientWidth, int separator, int dockWant, int dockMin, int screenWidth, int clientMin);
