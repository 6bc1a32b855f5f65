// Benchmarks of the window under the offscreen platform: its first load of the
// database named by CORVELA_BENCH_DB, how adding n tabs to a tab bar grows,
// and the training list's sorting of 2,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TabStrip.h"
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
    std::vector<TTrainingRow> rows;
    uint64_t seed = 12345;
    auto next = [&seed](uint64_t range) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % range;
    };
    double start = EncodeDateTime(2010, 1, 1, 7);
    for (int k = 0; k < 2000; ++k) {
        TTrainingRow r;
        start += 0.5 + static_cast<double>(next(1000)) / 500.0;
        r.start = start;
        const TDateTimeParts p = DecodeDateTime(start);
        r.year = p.year;
        r.month = p.month;
        r.day = p.day;
        r.durationSeconds = 1200 + static_cast<int64_t>(next(6000));
        r.distance = static_cast<double>(next(25000));
        r.calories = static_cast<double>(next(1500));
        r.figures = next(10) != 0;
        r.pulsAvg = 90 + static_cast<int32_t>(next(80));
        r.pulsMax = r.pulsAvg + static_cast<int32_t>(next(40));
        for (int64_t& z : r.zoneSeconds) z = static_cast<int64_t>(next(1800));
        r.gps = next(4) != 0 ? 1 : 0;
        rows.push_back(r);
    }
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
