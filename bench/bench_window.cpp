// Benchmarks of the window under the offscreen platform: its first load of the
// database named by CORVELA_BENCH_DB, and how adding n tabs to a tab bar grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QSignalBlocker>
#include <QTabBar>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DM_SQLITE.h"
#include "TabStrip.h"
#include "TfmForm.h"
#include "cl_lib.h"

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
        TfmForm form(QStringList{QString::fromStdString(DbPath())}, QStringLiteral("/nonexistent/CorvelaReader"));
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetZoneOffsetMinutes(SystemZoneOffsetMinutes());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
