// "Jahr gegen Jahr": the running total of each year by its day, one line per
// year, this year bold and the others lighter; of the distance, the duration
// or the load.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "figures/TrainingFigures.h"

class TYearChart : public QWidget {
    Q_OBJECT
public:
    enum class Measure { Distance, Duration, Load };

    explicit TYearChart(QWidget* parent = nullptr);

    // thisYear is drawn bold; a year without trainings is left out.
    void SetTrainings(const std::vector<TTrainingFigures>& trainings, int64_t thisYear);
    void SetMeasure(Measure measure);
    Measure CurrentMeasure() const { return measure_; }

    struct Year {
        int64_t year = 0;
        std::vector<double> total;  // by day of the year, 0-based, running
    };
    const std::vector<Year>& Years() const { return years_; }  // of the measure, ascending
    int64_t BoldYear() const { return bold_; }

    QSize sizeHint() const override { return {520, 260}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::vector<TTrainingFigures> trainings_;
    std::vector<Year> years_;
    int64_t thisYear_ = 0, bold_ = 0;
    Measure measure_ = Measure::Distance;
};
