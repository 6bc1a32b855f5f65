// The chart of the shown training as the user works with it: a vertical
// cursor with a read-out following the pointer, the wheel zooming around the
// pointer, a drag panning, a double click showing the whole, and a drag with
// Shift (or with marking switched on) marking a range. The curves stay the
// window's pictures, stretched over the box; zoomed, the part in view is.
// The axis under it reads the same mapping.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "app/PaintBox.h"
#include "figures/TrainingSeries.h"

enum class TAxisKind { Elapsed, TimeOfDay, Distance };
enum class TThirdCurve { None, Speed, Pace };

// The part of a picture from fraction from to fraction to of its width.
QImage PictureInView(const QImage& picture, double from, double to);

class TTrainingChart : public TPaintBox {
    Q_OBJECT
public:
    explicit TTrainingChart(QWidget* parent = nullptr);

    // The training shown; record k (0-based) of the samples stands at column
    // k + 1 of pulsFull columns, of the track at k + 1 of trackFull, as the
    // pictures place them. Shows the whole and forgets cursor and range.
    void SetSeries(std::shared_ptr<const TTrainingSeries> series, int64_t pulsFull, int64_t trackFull);
    const TTrainingSeries* Series() const { return series_.get(); }
    // The altitude view places the x axis by the track's points, the others by the samples.
    void SetTrackBasis(bool track);

    // The part in view, as fractions of the whole width.
    double ViewFrom() const { return from_; }
    double ViewTo() const { return to_; }
    bool Zoomed() const { return from_ > 0 || to_ < 1; }
    void SetView(double from, double to);

    void SetThirdCurve(TThirdCurve curve);
    TThirdCurve ThirdCurve() const { return curve_; }
    // A plain drag marks a range instead of panning.
    void SetMarking(bool on) { marking_ = on; }
    bool Marking() const { return marking_; }

    bool HasRange() const { return !std::isnan(rangeFrom_); }
    double RangeFrom() const { return rangeFrom_; }
    double RangeTo() const { return rangeTo_; }
    double CursorSeconds() const { return cursor_; }  // NaN: none
    // The read-out at the cursor, one line per value; empty without a cursor.
    QString ReadOut() const;

    // Seconds since the start shown at x of the box, and back.
    double ElapsedAtX(double x) const;
    double XOfElapsed(double elapsed) const;
    bool HasData() const;

    // Changes whenever the window's paint of the curves would: the curves are
    // kept between two paints that only move the cursor.
    std::function<QString()> BaseKey;

public slots:
    void setCursorSeconds(double elapsedSeconds);
    void setRange(double from, double to);
    // As a drag would: sets the range and tells of it.
    void markRange(double from, double to);
    void clearRange();
    void showAll();
    // Zooms by factor (below 1: in) keeping the moment under x where it is.
    void zoomAt(double x, double factor);

signals:
    void cursorMoved(double elapsedSeconds);
    void rangeMarked(double from, double to);
    void viewChanged();    // zoom or pan, or another training
    void seriesChanged();  // another training, or none

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag { None, Pan, Mark };
    const std::vector<double>& basis() const;
    int64_t basisFull() const;
    double minSpan() const;
    void paintCurve(QPainter& p) const;
    void paintMarks(QPainter& p) const;

    std::shared_ptr<const TTrainingSeries> series_;
    std::vector<double> sampleSec_;  // the samples' times in seconds, for the mapping
    int64_t pulsFull_ = 0, trackFull_ = 0;
    bool trackBasis_ = false;
    double from_ = 0, to_ = 1;
    double cursor_ = NAN;
    double rangeFrom_ = NAN, rangeTo_ = NAN;
    TThirdCurve curve_ = TThirdCurve::None;
    bool marking_ = false;
    Drag drag_ = Drag::None;
    double dragX_ = 0, dragFrom_ = 0, dragTo_ = 0, markStart_ = 0;
    bool dragMoved_ = false;
    QImage base_;  // the curves as last painted, for paints that only move marks
    QString baseKey_;
};

// The axis under the chart: elapsed time, time of day, or distance; labels
// keep apart at any width.
class TChartAxis : public QWidget {
    Q_OBJECT
public:
    explicit TChartAxis(TTrainingChart& chart, QWidget* parent = nullptr);
    void SetKind(TAxisKind kind);
    TAxisKind Kind() const { return kind_; }
    // The labels as the last paint placed them: left edge and text.
    QVector<std::pair<int, QString>> Labels() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TTrainingChart& chart_;
    TAxisKind kind_ = TAxisKind::Elapsed;
};

// Texts of the read-out and the axis.
QString ElapsedQText(double seconds);    // h:mm:ss
QString PaceQText(double secondsPerKm);  // m:ss min/km, "–" for none
QString SpeedText(double kmh);           // 12.3 km/h
QString DistanceText(double metres);     // 3.42 km
