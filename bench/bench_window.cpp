// Benchmarks of the window under the offscreen platform: its first load of the
// database named by CORVELA_BENCH_DB, how adding n tabs to a tab bar grows,
// the training list's sorting of 2,000 rows, and the chart of a long training
// under the pointer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <QHash>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TabStrip.h"
#include "app/TrainingChart.h"
#include "charts/Charts.h"
#include "data/MemDataSet.h"
#include "app/TfmForm.h"
#include "app/TrainingTableModel.h"
#include "base/Conversions.h"
#include "data/Database.h"

namespace {

std::string DbPath() {
    const char* p = std::getenv("CORVELA_BENCH_DB");
    return p ? p : "";
}

}  // namespace

// The window's start with the database as its argument: shown, the first
// activation's load (headline, the tabs of every training, the first training
// with both pictures) and the first paint.
static void WindowFirstLoad(benchmark::State& state) {
    if (DbPath().empty() || !std::filesystem::exists(DbPath())) {
        state.SkipWithError("CORVELA_BENCH_DB names no database");
        return;
    }
    for (auto _ : state) {
        TfmForm form(QStringList{QString::fromStdString(DbPath())}, QStringLiteral("/nonexistent/CorvelaReader"),
                     TDateSettings::System());
        form.show();
        QApplication::processEvents();
        state.PauseTiming();
        const TTabStrip* tabs = form.findChild<TTabStrip*>(QStringLiteral("TabControl1"));
        if (tabs->count() < 2) state.SkipWithError(form.SimpleText().toStdString().c_str());
        state.counters["tabs"] = tabs->count();
        state.ResumeTiming();
    }
}
BENCHMARK(WindowFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A tab bar that measures each text once; the layout asks for the size of
// every tab at each addition.
class MeasuringOnceTabBar : public QTabBar {
protected:
    QSize tabSizeHint(int index) const override {
        const QString text = tabText(index);
        auto it = sizes_.constFind(text);
        if (it == sizes_.constEnd()) it = sizes_.insert(text, QTabBar::tabSizeHint(index));
        return *it;
    }

private:
    mutable QHash<QString, QSize> sizes_;
};

// n tabs added to a shown tab bar, signals blocked as the window adds them.
// Qt 6.4 lays out every tab at each addition: insertTab asks which tab lies
// under the mouse, and that lays out a bar marked for layout even while it is
// hidden, so hiding it during the fill does not help either.
template <typename Bar>
static void AddTabs(benchmark::State& state, bool hideWhileFilling) {
    const int n = static_cast<int>(state.range(0));
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << QString::fromStdString(DateTimeToStr(EncodeDateTime(2010, 1, 1, 7) + i * 1.05));
    for (auto _ : state) {
        state.PauseTiming();
        Bar bar;
        bar.resize(1078, 30);
        bar.show();
        QApplication::processEvents();
        state.ResumeTiming();
        {
            const QSignalBlocker block(&bar);
            if (hideWhileFilling) bar.hide();
            for (const QString& t : texts) bar.addTab(t);
            if (hideWhileFilling) bar.show();
        }
        QApplication::processEvents();
    }
    state.SetComplexityN(n);
}
static void AddTabsShown(benchmark::State& state) { AddTabs<QTabBar>(state, false); }
static void AddTabsHidden(benchmark::State& state) { AddTabs<QTabBar>(state, true); }
static void AddTabsMeasuringOnce(benchmark::State& state) { AddTabs<MeasuringOnceTabBar>(state, false); }
// 250 to 4,000 tabs, so the fitted growth shows.
static void TabCounts(benchmark::internal::Benchmark* b) {
    for (int n : {250, 500, 1000, 2000, 4000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity();
}

static void AddTabsStrip(benchmark::State& state) { AddTabs<TTabStrip>(state, false); }
BENCHMARK(AddTabsStrip)->Apply(TabCounts);
BENCHMARK(AddTabsShown)->Apply(TabCounts);
BENCHMARK(AddTabsHidden)->Apply(TabCounts);
BENCHMARK(AddTabsMeasuringOnce)->Apply(TabCounts);

// 2,000 trainings over six years as the large database has them: 20 to 120
// minutes, most with heart rates, three of four with GPS.
static std::vector<TTrainingRow> ListRows() {
    std::vector<TTrainingFigures> figures;
    std::vector<int> gps;
    uint64_t seed = 12345;
    auto next = [&seed](uint64_t range) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % range;
    };
    double start = EncodeDateTime(2010, 1, 1, 7);
    for (int k = 0; k < 2000; ++k) {
        TTrainingFigures f;
        f.record = true;
        start += 0.5 + static_cast<double>(next(1000)) / 500.0;
        f.start = start;
        f.durationSeconds = 1200 + static_cast<int64_t>(next(6000));
        f.distance = static_cast<double>(next(25000));
        f.calories = static_cast<double>(next(1500));
        f.heartRate = f.zones = next(10) != 0;
        f.hrAvg = 90 + static_cast<int32_t>(next(80));
        f.hrMax = f.hrAvg + static_cast<int32_t>(next(40));
        for (int64_t& z : f.zoneSeconds) z = static_cast<int64_t>(next(1800));
        f.load = static_cast<double>(next(300));
        figures.push_back(f);
        gps.push_back(next(4) != 0 ? 1 : 0);
    }
    std::vector<TTrainingRow> rows = TrainingRows(figures);
    for (size_t k = 0; k < rows.size(); ++k) rows[k].gps = gps[k];
    return rows;
}

// The rows' texts and sort values worked out, as at every load.
static void ListFill(benchmark::State& state) {
    const std::vector<TTrainingRow> rows = ListRows();
    TTrainingTableModel model;
    for (auto _ : state) model.SetRows(rows);
}
BENCHMARK(ListFill)->Unit(benchmark::kMillisecond);

// A click on a column's header: the 2,000 rows sorted by it, in turn
// ascending and descending, and the rows in sight painted.
static void ListSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    TTrainingTableModel model;
    model.SetRows(ListRows());
    TTrainingProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.resize(600, 900);
    view.show();
    QApplication::processEvents();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        proxy.sort(column, order);
        view.repaint();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetLabel(model.headerData(column, Qt::Horizontal).toString().toStdString());
}
BENCHMARK(ListSort)->DenseRange(0, TTrainingTableModel::ColumnCount - 1)->Unit(benchmark::kMillisecond);

// The chart of a 20-hour training (72,000 samples and GPS points, one a
// second) at the window's designed size, in the overlay view with the speed
// curve: a move of the pointer with its read-out, and one notch of the wheel,
// each up to its paint.
struct LongTrainingChart {
    static constexpr int kSeconds = 72000;
    TMemDataSet samples, track;
    QImage puls, alti;
    TTrainingChart chart;

    LongTrainingChart() {
        samples.AddField("datum", TFieldType::ftDateTime);
        samples.AddField("puls", TFieldType::ftInteger);
        samples.Open();
        for (const char* name : {"datum", "longitude", "latitude", "altitude", "groundspeed", "direction", "distance"})
            track.AddField(name, name == std::string("datum") ? TFieldType::ftDateTime : TFieldType::ftFloat);
        track.Open();
        std::vector<TSeriesSample> hr;
        std::vector<TSeriesPoint> points;
        const double start = 42000.25;
        for (int k = 0; k < kSeconds; ++k) {
            const int32_t bpm = 110 + (k / 7) % 60;
            const double altitude = 300 + 200 * std::sin(k / 3000.0);
            samples.Append();
            samples.SetDateTime(0, start + k / 86400.0);
            samples.SetInteger(1, bpm);
            track.Append();
            track.SetDateTime(0, start + k / 86400.0);
            track.SetFloat(1, 13.0);
            track.SetFloat(2, 52.0 + k * 0.00003);
            track.SetFloat(3, altitude);
            track.SetFloat(6, 3.3);
            hr.push_back({int64_t{k} * 1000, bpm});
            points.push_back({static_cast<double>(k), altitude, 3.3, 52.0 + k * 0.00003, 13.0});
        }
        DrawPulsImageInto(puls, samples, 180, kSeconds, 1095);
        DrawAltiImageInto(alti, track, kSeconds, 500, 1095);
        chart.resize(1095, 192);
        chart.OnPaint = [this](QPainter& p) {
            PaintChart(p, chart.width(), chart.height(), TChartView::Overlay,
                       PictureInView(puls, chart.ViewFrom(), chart.ViewTo()),
                       PictureInView(alti, chart.ViewFrom(), chart.ViewTo()), 180, 500, chart.font(), 192);
        };
        chart.BaseKey = [this] { return QStringLiteral("%1 %2").arg(chart.ViewFrom()).arg(chart.ViewTo()); };
        chart.SetSeries(std::make_shared<TTrainingSeries>(MakeSeries(hr, points, 180, start)), kSeconds, kSeconds);
        chart.SetThirdCurve(TThirdCurve::Speed);
        chart.show();
        benchmark::DoNotOptimize(chart.grab());
    }

    void move(double x) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 96), chart.mapToGlobal(QPointF(x, 96)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
        // Painted into a picture: the offscreen platform paints no widget on repaint().
        benchmark::DoNotOptimize(chart.grab());
    }
};

static void ChartPointerMove(benchmark::State& state) {
    LongTrainingChart c;
    int x = 0;
    for (auto _ : state) {
        c.move(100 + x);
        x = (x + 37) % 900;
        if (c.chart.ReadOut().isEmpty()) state.SkipWithError("no read-out");
    }
}
BENCHMARK(ChartPointerMove)->Unit(benchmark::kMillisecond)->UseRealTime();

static void ChartZoomStep(benchmark::State& state) {
    LongTrainingChart c;
    int notch = 0;
    for (auto _ : state) {
        // In and out by turns, so each step paints another part.
        const int delta = notch++ % 16 < 8 ? 120 : -120;
        QWheelEvent wheel(QPointF(500, 96), c.chart.mapToGlobal(QPointF(500, 96)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c.chart, &wheel);
        benchmark::DoNotOptimize(c.chart.grab());
        if (c.chart.ViewTo() - c.chart.ViewFrom() >= LongTrainingChart::kSeconds && delta > 0) state.SkipWithError("no zoom");
    }
}
BENCHMARK(ChartZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
