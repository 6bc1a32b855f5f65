// "Verlauf": fitness and fatigue as lines, form as an area around zero and
// each day's load as bars, over the days from the first training to the last.
// The mouse wheel zooms, a drag moves the days shown, the pointer reads out
// its day, and a click on a day with a training shows that training.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/SessionDock.h"
#include "figures/Trend.h"

class QAbstractButton;
class QLabel;
class TShownTraining;

class TTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TTrendChart(QWidget* parent = nullptr);

    // The days in order, and per day the first training on it (-1 for none).
    void SetSeries(std::vector<TTrendDay> days, std::vector<int64_t> trainingOfDay);
    // Shows the last count days, or all for 0.
    void ShowLast(int64_t count);
    // Shows the days from, inclusive, to end, exclusive (positions in the series), at least a week.
    void ShowDays(double from, double end) { setShown(from, end); }
    // The days shown, as positions in the series; the right one past the last day shown.
    double FirstShown() const { return from_; }
    double EndShown() const { return to_; }
    // The series' day at a point of the widget, -1 for none.
    int64_t DayAt(const QPoint& pos) const;
    // What the read-out says for a point: the day and its values.
    QString ReadOut(const QPoint& pos) const;
    // Marks the day of a training, -1 for none.
    void SetCurrentDay(int64_t day);

    QSize sizeHint() const override { return {640, 260}; }
    // Tall enough beside the figures that the lines can be told apart.
    QSize minimumSizeHint() const override { return {240, 200}; }

signals:
    void trainingClicked(int64_t index);
    void readOutChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect plotRect() const;
    double xOf(double day) const;
    double dayAtX(double x) const;
    void setShown(double from, double to);

    std::vector<TTrendDay> days_;
    std::vector<int64_t> trainingOfDay_;
    double from_ = 0, to_ = 0;
    int64_t current_ = -1;
    bool pressed_ = false, dragged_ = false;
    QPoint pressAt_;
    double pressFrom_ = 0, pressTo_ = 0;
};

class TTrendDock : public TSessionDock {
    Q_OBJECT
public:
    explicit TTrendDock(TShownTraining& shown, QWidget* parent = nullptr);

    TTrendChart& Chart() const { return *chart_; }

protected:
    void Read() override;

private:
    void follow(int64_t index);

    std::vector<TDay> dayOf_;  // per training
    TDay firstDay_;
    TTrendChart* chart_;
    QLabel* readOut_;
    QLabel* note_;
};
