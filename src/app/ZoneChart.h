// Stacked bars of the time in each heart-rate zone per period, in the zone
// colours, with a legend and both axes. Bars keep a readable width: when
// there are more periods than fit, a scroll bar pages through them and the
// axis of hours stays in place, scaled to the largest period of all.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "figures/PeriodTotals.h"

class QScrollBar;

class TZoneChart : public QWidget {
    Q_OBJECT
public:
    explicit TZoneChart(QWidget* parent = nullptr);

    // periods in ascending order; the latest come into view. axisTitle names
    // the kind of period under the x axis.
    void SetPeriods(std::vector<TPeriodTotals> periods, const QString& axisTitle);
    // Marks a period and scrolls it into view; -1 marks none.
    void SetCurrent(int index);
    int Current() const { return current_; }
    // The period whose bar column holds pos, or -1.
    int PeriodAt(const QPoint& pos) const;
    // The leftmost period shown and how many fit.
    int FirstShown() const { return first_; }
    int ShownCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void periodClicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect plotRect() const;  // where the bars stand, axes outside it
    int slotWidth() const;   // one period's column
    double axisHours() const;
    void updateScrollBar();

    std::vector<TPeriodTotals> periods_;
    QString axisTitle_;
    int current_ = -1;
    int first_ = 0;
    double maxHours_ = 0;
    QScrollBar* scroll_;
};
