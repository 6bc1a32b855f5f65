// The list of every training beside the window's figures: a filter line over
// a table that sorts by any column. Choosing a row shows its training as its
// tab does; the training shown has its row selected.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>
#include <cstdint>

#include "app/TrainingTable.h"

class QLineEdit;
class QTableView;
class Session;
class TfmForm;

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
    explicit TTrainingList(QWidget* parent = nullptr);

    // Every training of the session, the one at shown selected.
    void Fill(Session& session, int64_t shown);
    // GPS flags the session has learnt since the fill (its index is built by
    // the first selection).
    void UpdateGps(Session& session);
    // Selects the row of the training at tab position index (-1: none) without
    // choosing it again.
    void ShowTraining(int64_t index);

    const TTrainingTableModel& Model() const { return *model_; }
    // As if typed into the filter line.
    void SetFilterText(const QString& line);
    int PreferredWidth() const;  // every column in full

signals:
    void trainingChosen(int64_t index);

private:
    void currentRowChanged(const QModelIndex& current);
    void filterChanged(const QString& line);

    QLineEdit* filter_;
    QTableView* table_;
    TTrainingTableModel* model_;
    TTrainingProxyModel* proxy_;
    int64_t shown_ = -1;
    bool syncing_ = false;  // the selection follows the window, or rows come and go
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

// The list in a dock "Trainings" on the window's left, with the menu "Ansicht"
// (showing the list, "Gehe zu Datum …", the training keys), and the window
// widened for it where the screen has room.
void AddTrainingList(TfmForm& form);
