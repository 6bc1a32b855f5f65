// Benchmarks of the loads the window runs, through the same core functions and
// without widgets, on the database named by CORVELA_BENCH_DB (scripts/bench.sh
// makes the large one). "--print-sql select|load|one:N" prints the statements that
// a benchmark runs, one per line, so that the script can time the sqlite3 shell
// on exactly those.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Conversions.h"
#include "charts/Charts.h"
#include "cli/Cli.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "data/cl_config.h"
#include "data/cl_event.h"
#include "export/Formats.h"
#include "figures/Records.h"
#include "figures/Trend.h"
#include "figures/RangeFigures.h"
#include "figures/TrainingSeries.h"

namespace {

std::string DbPath() {
    const char* p = std::getenv("CORVELA_BENCH_DB");
    return p ? p : "";
}

// Which training "select" picks: the middle one, a training like any other.
int64_t SelectIndex(const Session& db) { return db.trainings.RecordCount() / 2; }

// What the window does after the summary: ShowHeartRate, then ShowTrack, both
// pictures rendered at the window's client width.
struct Pictures {
    QImage puls, alti;
};
Pictures ShowTraining(Session& db, int64_t index) {
    SelectedTraining sel;
    db.Select(index, sel);
    Pictures p;
    p.puls = DrawPulsImage(sel.samples, sel.hrMax, sel.puls->PulsCount, kDefaultClientWidth);
    p.alti = DrawAltiImage(sel.track, sel.trackRecord.Count, sel.trackRecord.Altitude.Max, kDefaultClientWidth);
    return p;
}

// The dates read as the programs read them: the offset taken at the start.
class DbFixture : public benchmark::Fixture {
protected:
    const TDateSettings dates_ = TDateSettings::System();
};

bool RequireDb(benchmark::State& state) {
    if (DbPath().empty() || !std::filesystem::exists(DbPath())) {
        state.SkipWithError("CORVELA_BENCH_DB names no database");
        return false;
    }
    return true;
}

}  // namespace

// Target 1: selecting a training of the loaded database.
BENCHMARK_DEFINE_F(DbFixture, SelectTraining)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    const int64_t index = SelectIndex(db);
    for (auto _ : state) {
        Pictures p = ShowTraining(db, index);
        benchmark::DoNotOptimize(p.puls.constBits());
        benchmark::DoNotOptimize(p.alti.constBits());
    }
}
BENCHMARK_REGISTER_F(DbFixture, SelectTraining)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A later selection: the first one built the training index, this one reads
// only the training's own rows through it.
BENCHMARK_DEFINE_F(DbFixture, SelectAfterFirstLoad)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    const int64_t index = SelectIndex(db);
    for (auto _ : state) {
        Pictures p = ShowTraining(db, index);
        benchmark::DoNotOptimize(p.puls.constBits());
        benchmark::DoNotOptimize(p.alti.constBits());
    }
}
BENCHMARK_REGISTER_F(DbFixture, SelectAfterFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target 2: the first load: headline, trainings and their tab texts, first training shown.
BENCHMARK_DEFINE_F(DbFixture, FirstLoad)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    for (auto _ : state) {
        Session db(dates_);
        db.Open(DbPath());
        Pictures p = ShowTraining(db, 0);
        benchmark::DoNotOptimize(p.puls.constBits());
        state.counters["trainings"] = static_cast<double>(db.tabTexts.size());
    }
}
BENCHMARK_REGISTER_F(DbFixture, FirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The first load with every training's heart-rate figures, as a training list
// needs them: from the pass that the first selection makes for the index.
BENCHMARK_DEFINE_F(DbFixture, FirstLoadWithFigures)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    for (auto _ : state) {
        Session db(dates_);
        db.Open(DbPath());
        Pictures p = ShowTraining(db, 0);
        const std::vector<TPulsFigures>& figures = db.Figures();
        benchmark::DoNotOptimize(p.puls.constBits());
        benchmark::DoNotOptimize(figures.data());
        state.counters["trainings"] = static_cast<double>(figures.size());
    }
}
BENCHMARK_REGISTER_F(DbFixture, FirstLoadWithFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The tab texts alone, for n trainings: must grow linearly.
static void TabTexts(benchmark::State& state) {
    TMemDataSet mds1;
    TTrainingevent::DefineFields(mds1);
    for (int64_t i = 0; i < state.range(0); ++i) {
        mds1.Append();
        mds1.SetDateTime(0, EncodeDateTime(2010, 1, 1, 7) + static_cast<double>(i) * 1.05);
    }
    for (auto _ : state) {
        std::vector<std::string> texts;
        for (mds1.First(); !mds1.Eof(); mds1.Next())
            texts.push_back(DateTimeToStr(mds1.FieldByName("datum").AsDateTime()));
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TabTexts)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

// The TCX writer alone on the selected training, GPS merged: the per-row cost
// of the text (time stamps, decimals) that an export of every training pays.
BENCHMARK_DEFINE_F(DbFixture, WriteTcx)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    SelectedTraining sel;
    db.Select(SelectIndex(db), sel);
    const std::string out = std::filesystem::temp_directory_path() / "corvela-bench.tcx";
    for (auto _ : state)
        ExportFile(*FindExportFormat("tcx"),
                   {sel.samples, sel.track, db.dm.Dates.zone, "", true, 1000, 500}, out, db.path);
    std::filesystem::remove(out);
    state.SetItemsProcessed(state.iterations() * sel.samples.RecordCount());
}
BENCHMARK_REGISTER_F(DbFixture, WriteTcx)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load of every training, the daily series and the records, as the
// window makes them once the first load has its figures: from the index
// pass's tallies, without a read. The counter "kib" is what they hold.
namespace {
struct TYearsViews {
    std::vector<TTrendDay> series;
    TRecordSet records;
    std::vector<TRecordSet> byYear;
};
TYearsViews MakeYearsViews(Session& db) {
    std::vector<TTrainingFigures> figures = SessionFigures(db);
    AddClimbs(db, figures);
    return {TrendSeries(TrainingLoads(figures)), Records(figures), RecordsByYear(figures)};
}
// What the views hold beyond the figures the training list keeps anyway.
double KiB(const TYearsViews& v) {
    size_t bytes = v.series.capacity() * sizeof(TTrendDay) + v.records.records.capacity() * sizeof(TRecord);
    for (const TRecordSet& s : v.byYear) bytes += sizeof(TRecordSet) + s.records.capacity() * sizeof(TRecord);
    return static_cast<double>(bytes) / 1024;
}
}  // namespace

BENCHMARK_DEFINE_F(DbFixture, YearsViewsAfterFirstLoad)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    db.Figures();
    db.Climb();  // once per load: ClimbsAfterFirstLoad
    for (auto _ : state) {
        TYearsViews v = MakeYearsViews(db);
        benchmark::DoNotOptimize(v.series.data());
        state.counters["days"] = static_cast<double>(v.series.size());
        state.counters["kib"] = KiB(v);
    }
}
BENCHMARK_REGISTER_F(DbFixture, YearsViewsAfterFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The records' climbs: one pass over the track table, the first time the
// records are asked for after a load.
BENCHMARK_DEFINE_F(DbFixture, ClimbsAfterFirstLoad)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    db.Figures();
    for (auto _ : state) db.Climb();
}
BENCHMARK_REGISTER_F(DbFixture, ClimbsAfterFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same climbs as the window makes them, beside it after the first load:
// from the work handed out to the climbs taken, the time "Bestwerte" shows
// "wird ermittelt …" for the ascent at most.
BENCHMARK_DEFINE_F(DbFixture, ClimbsBesideFirstLoad)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    db.Figures();
    for (auto _ : state) {
        std::unique_ptr<TTrainingIndex::ClimbWork> work = db.ClimbLater();
        if (!work) return state.SkipWithError("no climbs to make");
        const std::atomic<bool> stop{false};
        std::thread beside([&] { work->Run(stop); });
        beside.join();
        if (!db.TakeClimbs(*work)) return state.SkipWithError("climbs not taken");
    }
}
BENCHMARK_REGISTER_F(DbFixture, ClimbsBesideFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A selection while the climbs are made beside it, again and again: what the
// user feels of them in the window.
BENCHMARK_DEFINE_F(DbFixture, SelectWhileClimbingBeside)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    db.Figures();
    std::unique_ptr<TTrainingIndex::ClimbWork> work = db.ClimbLater();
    if (!work) return state.SkipWithError("no climbs to make");
    std::atomic<bool> stop{false};
    std::thread beside([&] {
        while (!stop) work->Run(stop);
    });
    const int64_t index = SelectIndex(db);
    for (auto _ : state) {
        Pictures p = ShowTraining(db, index);
        benchmark::DoNotOptimize(p.puls.constBits());
    }
    stop = true;
    beside.join();
}
BENCHMARK_REGISTER_F(DbFixture, SelectWhileClimbingBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

// A change of the heart-rate settings: every training's zones and load weighed
// anew from the tallies, then the series and the records.
BENCHMARK_DEFINE_F(DbFixture, YearsViewsAfterSettingsChange)(benchmark::State& state) {
    if (!RequireDb(state)) return;
    Session db(dates_);
    db.Open(DbPath());
    ShowTraining(db, 0);
    db.Figures();
    db.Climb();
    const THeartRateSettings a({{TDay::FromDate(2012, 1, 1), 190, 55}, {TDay::FromDate(2014, 6, 1), 185, 50}});
    const THeartRateSettings b({{TDay::FromDate(2011, 3, 1), 195, 60}});
    bool flip = false;
    for (auto _ : state) {
        db.SetHeartRateSettings((flip = !flip) ? a : b);
        TYearsViews v = MakeYearsViews(db);
        benchmark::DoNotOptimize(v.series.data());
    }
}
BENCHMARK_REGISTER_F(DbFixture, YearsViewsAfterSettingsChange)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The statements of a run, as the readers build them.
int PrintSql(const std::string& what) {
    Session db(TDateSettings::System());
    db.Open(DbPath());
    // "one:N": what corvela show --training N reads, in its order.
    const bool one = what.rfind("one:", 0) == 0;
    const int64_t index = what == "select" ? SelectIndex(db) : one ? std::stoll(what.substr(4)) - 1 : 0;
    if (one || what == "load") {
        std::cout << "SELECT confName, confVal FROM config;\n";
        std::cout << "SELECT *, CAST(timestamp AS BIGINT) AS time2 FROM trainingevent;\n";
    } else if (what != "select") {
        std::cerr << "--print-sql takes select, load or one:N\n";
        return 2;
    }
    db.trainings.First();
    for (int64_t i = 0; i < index && !db.trainings.Eof(); ++i) db.trainings.Next();
    const TTimeSpan w = TrainingSpan(db.trainings);
    std::cout << TfbData::BuildQuery("fbData", w.from, w.to) << ";\n";
    if (what == "load") std::cout << "SELECT confName, confVal FROM config;\n";  // the zone colours
    std::cout << TGpsTrack::BuildQuery("gpstrack", w.from, w.to) << ";\n";
    return 0;
}

}  // namespace

// --- One long training analysed: the 20-hour run of CORVELA_BENCH_DAY_DB --------

namespace {
std::string DayPath() {
    const char* p = std::getenv("CORVELA_BENCH_DAY_DB");
    return p ? p : "";
}

// The series of the database's first training, built once per benchmark.
bool DaySeries(benchmark::State& state, TTrainingSeries& series) {
    if (DayPath().empty() || !std::filesystem::exists(DayPath())) {
        state.SkipWithError("CORVELA_BENCH_DAY_DB names no database");
        return false;
    }
    Session db(TDateSettings::System());
    db.Open(DayPath());
    SelectedTraining sel;
    db.Select(0, sel);
    series = TrainingSeries(db.trainings, sel);
    state.counters["samples"] = static_cast<double>(series.sampleMs.size());
    state.counters["points"] = static_cast<double>(series.pointSec.size());
    return true;
}
}  // namespace

// Target: a range's figures, the worst range: the whole training.
static void DayRangeFigures(benchmark::State& state) {
    TTrainingSeries series;
    if (!DaySeries(state, series)) return;
    const double end = series.EndSec();
    for (auto _ : state) {
        const TRangeFigures f = RangeFigures(series, 0, end);
        benchmark::DoNotOptimize(f.hrAvg);
    }
}
BENCHMARK(DayRangeFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target: the value at a moment for the read-out, moments spread over the training.
static void DayValueAt(benchmark::State& state) {
    TTrainingSeries series;
    if (!DaySeries(state, series)) return;
    const double end = series.EndSec();
    double at = 0;
    for (auto _ : state) {
        at += 997.3;
        if (at > end) at -= end;
        const TSeriesValue v = series.ValueAt(at);
        benchmark::DoNotOptimize(v.distance);
    }
}
BENCHMARK(DayValueAt)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series itself, made once per selection from its tables.
static void DaySeriesBuild(benchmark::State& state) {
    TTrainingSeries series;
    if (!DaySeries(state, series)) return;
    Session db(TDateSettings::System());
    db.Open(DayPath());
    SelectedTraining sel;
    db.Select(0, sel);
    for (auto _ : state) {
        const TTrainingSeries s = TrainingSeries(db.trainings, sel);
        benchmark::DoNotOptimize(s.distance.data());
    }
}
BENCHMARK(DaySeriesBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The laps per kilometre of the whole training.
static void DayLaps(benchmark::State& state) {
    TTrainingSeries series;
    if (!DaySeries(state, series)) return;
    for (auto _ : state) {
        const std::vector<TLap> laps = Laps(series, 1000);
        benchmark::DoNotOptimize(laps.data());
        state.counters["laps"] = static_cast<double>(laps.size());
    }
}
BENCHMARK(DayLaps)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--print-sql") == 0) {
        try {
            return PrintSql(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << "corvela_bench: " << e.what() << "\n";
            return 1;
        }
    }
    // The pictures need no screen, but QImage painting wants a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The training journal of 2,000 trainings: read as the first load reads it
// (target 10 ms), and searched over titles, notes and tags as a filter line
// asks while typing (target 20 ms).
namespace {
std::string JournalOf2000() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "corvela-bench-journal.sqlite").string();
        for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(p + side);
        TJournalEntries entries;
        for (int64_t k = 0; k < 2000; ++k) {
            TJournalEntry e;
            e.start = 1262329200000 + k * 86400000;
            e.sport = JournalSports()[static_cast<size_t>(k) % JournalSports().size()];
            e.title = "Training " + std::to_string(k) + (k % 7 == 0 ? " am See" : " im Wald");
            e.notes = std::string(200, 'n') + (k % 13 == 0 ? " mit Erkältung" : "");
            e.tags = {"Woche" + std::to_string(k / 7), k % 5 == 0 ? "Intervall" : "Dauerlauf"};
            e.rating = static_cast<int>(k % 5) + 1;
            e.changed = 1;
            entries[e.start] = e;
        }
        TJournal(p, "").Merge(entries, nullptr);
        return p;
    }();
    return path;
}
}  // namespace

static void JournalLoad(benchmark::State& state) {
    const TJournal journal(JournalOf2000(), "");
    for (auto _ : state) benchmark::DoNotOptimize(journal.Load().size());
}
BENCHMARK(JournalLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

static void JournalSearch(benchmark::State& state) {
    const TJournalEntries entries = TJournal(JournalOf2000(), "").Load();
    for (auto _ : state) {
        size_t found = 0;
        for (const char* filter : {"see", "#intervall", "erkältung wald"})
            for (const auto& [start, e] : entries) found += JournalMatches(e, filter) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(JournalSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
