// "Bestwerte": the best values over all years and per year, each with its
// value, its day and its training; a click on a row shows the training.
#pragma once

#include <QDockWidget>
#include <cstdint>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TShownTraining;

class TRecordsDock : public QDockWidget {
    Q_OBJECT
public:
    explicit TRecordsDock(TShownTraining& shown, QWidget* parent = nullptr);

    // Reads the records anew when shown, else when it is shown next.
    void Refresh();
    QTreeWidget& Tree() const { return *tree_; }

private:
    void choose(QTreeWidgetItem* item);

    TShownTraining& shown_;
    bool stale_ = true;
    QTreeWidget* tree_;
    QLabel* note_;
};
