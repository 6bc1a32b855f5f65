// "Bestwerte": the best values over all years and per year, each with its
// value, its day and its training; a click on a row shows the training.
#pragma once

#include "app/SessionDock.h"
#include <cstdint>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TShownTraining;

class TRecordsDock : public TSessionDock {
    Q_OBJECT
public:
    explicit TRecordsDock(TShownTraining& shown, QWidget* parent = nullptr);

    QTreeWidget& Tree() const { return *tree_; }

protected:
    void Read() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(QTreeWidgetItem* item);
    void fitColumns();

    QTreeWidget* tree_;
    QLabel* note_;
};
