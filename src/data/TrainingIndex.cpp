#include "data/TrainingIndex.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "base/Conversions.h"
#include "data/Database.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/SpanRouter.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "zones/ZoneTimes.h"

namespace {

// Each table is read in this many stretches of rowids.
constexpr int kStretches = 8;

// Rows between two runs closer than this are read and skipped rather than sought.
constexpr uint64_t kRunGap = 4096;

bool spanLess(const TTimeSpan& a, const TTimeSpan& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A read that has to give way ends without a word: the training's own reads
// that follow tell whatever is wrong.
void closeQuietly(TDMS& dm) {
    try {
        dm.CloseSQL1();
    } catch (const std::exception&) {
    }
}

}  // namespace

void TTrainingIndex::Reset(std::vector<TTimeSpan> spans) {
    std::sort(spans.begin(), spans.end(), spanLess);
    spans.erase(std::unique(spans.begin(), spans.end(),
                            [](const TTimeSpan& a, const TTimeSpan& b) { return a.from == b.from && a.to == b.to; }),
                spans.end());
    spans_ = std::move(spans);
    fb_ = Table();
    gps_ = Table();
    forget();
    lastServed_ = false;
}

void TTrainingIndex::forget() {
    state_ = State::Unbuilt;
    std::vector<TPulsTally>().swap(tallies_);
    std::vector<TClimb>().swap(climbs_);
    climbed_ = false;
    tallied_ = false;
    ++tallyGeneration_;
    ++generation_;
}

bool TTrainingIndex::TalliedFrom(const std::string& path, const snapshot::SourceState& state) const {
    return tallied_ && builtFrom(path, state);
}

bool TTrainingIndex::builtFrom(const std::string& path, const snapshot::SourceState& state) const {
    return state_ != State::Unbuilt && path == path_ && state == stamp_;
}

// Whether the file is, by its state, the one the last build read.
bool TTrainingIndex::current(const TDMS& dm) const {
    try {
        const std::string real = snapshot::Resolve(dm.DBFileName);
        return builtFrom(real, snapshot::StateOf(real));
    } catch (const std::exception&) {
        return false;
    }
}

// A table that every query scans in rowid order, whose rows the index can
// name: an ordinary rowid table without any index (an index could serve a
// training's bounded query in timestamp order). False where a training's own
// query could differ.
bool TTrainingIndex::plainTable(TDMS& dm, const char* table, Table& t) {
    const std::string quoted = std::string("'") + table + "'";
    {
        TSQLQuery q;
        q.SQL = "SELECT type, wr FROM pragma_table_list(" + quoted + ")";
        dm.OpenQuery(q);
        int tables = 0;
        for (; !q.Eof(); q.Next())
            if (++tables > 1 || q.AsString(0) != "table" || q.AsLargeInt(1) != 0) return false;
        if (tables != 1) return false;
    }
    {
        TSQLQuery q;
        q.SQL = "SELECT count(*) FROM pragma_index_list(" + quoted + ")";
        dm.OpenQuery(q);
        if (q.AsLargeInt(0) != 0) return false;
    }
    TSQLQuery q;
    q.SQL = "SELECT name FROM pragma_table_info(" + quoted + ")";
    dm.OpenQuery(q);
    std::set<std::string> names;
    for (; !q.Eof(); q.Next()) names.insert(lower(q.AsString(0)));
    t.rowid.clear();
    for (const char* alias : {"_rowid_", "rowid", "oid"})
        if (names.count(alias) == 0) {
            t.rowid = alias;
            break;
        }
    return !t.rowid.empty();
}

// What a pass over a stretch of a table's rowids finds, per span: its runs,
// its rows, the places of its first and last row among the stretch's, and
// the tally of its heart rates.
struct TTrainingIndex::Stretch {
    std::optional<int64_t> above, upTo;  // the rowids: above < rowid <= upTo
    struct Rows {
        std::vector<Run> runs;
        int64_t count = 0, first = -1, last = -2;  // the places of its first and last row
        TPulsTallier* tallier = nullptr;           // in talliers
        TClimb climb;                              // of its GPS points, in rowid order
    };
    std::vector<Rows> spans;  // per span of spans_
    std::deque<TPulsTallier> talliers;
    int64_t rows = 0, lastRowid = 0;
};

// A table cut into stretches of about equal rowid ranges, for passes on
// threads of their own: the rows cost SQLite about the same work each.
std::vector<TTrainingIndex::Stretch> TTrainingIndex::cut(TDMS& dm, const Table& t, const char* table, int parts) {
    // One aggregate each: SQLite seeks a lone min() or max() of the rowid, but scans for both.
    const auto end = [&](const char* aggregate) {
        TSQLQuery q;
        q.SQL = std::string("SELECT ") + aggregate + "(" + t.rowid + ") FROM " + table;
        dm.OpenQuery(q);
        return q.AsLargeInt(0);
    };
    const int64_t lo = end("min"), hi = end("max");
    std::vector<Stretch> stretches(1);
    const uint64_t range = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    if (hi <= lo || range < static_cast<uint64_t>(parts)) return stretches;
    for (int i = 1; i < parts; ++i) {
        const int64_t at = static_cast<int64_t>(static_cast<uint64_t>(lo) + range / static_cast<uint64_t>(parts) * i);
        stretches.back().upTo = at;
        stretches.emplace_back().above = at;
    }
    return stretches;
}

// Records the runs of a stretch of the table; false where a timestamp is
// compared by other rules than an integer's, as a fraction or a text is, so
// that it could fall into a span unseen. SQLite hands the rows over in rowid
// order from within its own loop.
bool TTrainingIndex::scan(const TDMS& dm, const std::vector<TTimeSpan>& spans, const char* table,
                          const std::string& rowid, Stretch& s, bool tally, bool climb, const std::atomic<bool>* stop) {
    TSpanRouter router(spans);
    if (!router.Representable()) return false;
    s.spans.assign(spans.size(), {});
    int64_t seq = -1, lastRowid = 0;  // kept here: a write per row beside the other stretches' would be shared
    bool usable = true;
    const TZoneClock clock(dm.Dates.zone);
    // The spans of the last timestamp routed, which hold for the rows up to
    // routedUntil that follow in time, as nearly all do.
    std::vector<uint32_t> routed;
    int64_t routedFrom = 1, routedUntil = 0;
    std::string where;
    if (s.above) where = " WHERE " + rowid + " > " + std::to_string(*s.above);
    if (s.upTo) where += (where.empty() ? " WHERE " : " AND ") + rowid + " <= " + std::to_string(*s.upTo);
    // The heart rate as the reader's column reads it: correctedHr of its select
    // list; the point's values as the GPS reader reads those it keeps.
    const std::string values = rowid + ", timestamp" + (tally ? ", correctedHr" : "") +
                               (climb ? ", longnitude, latitude, altitude, groundspeed, distance" : "");
    dm.VisitRows("SELECT visit(" + values + ") FROM " + table + where, [&](const TSQLRow& v) {
        if ((++seq & 0xFFFF) == 0 && stop && stop->load(std::memory_order_relaxed)) throw EWorkStopped();
        const int64_t id = v.AsLargeInt(0);
        lastRowid = id;
        if (!usable) return;
        switch (v.StorageOf(1)) {
        case TSQLQuery::Storage::Integer: break;
        case TSQLQuery::Storage::Null: return;  // no span's query selects it
        case TSQLQuery::Storage::Float:
            if (v.AsFloat(1) > 0) usable = false;
            return;
        default: usable = false; return;
        }
        const int64_t ts = v.AsLargeInt(1);
        if (ts <= 0) return;
        if (ts < routedFrom || ts > routedUntil) {
            routed.clear();
            routedUntil = router.Route(ts, [&](uint32_t k) { routed.push_back(k); });
            routedFrom = ts;
        }
        const int32_t hr = tally && !routed.empty() ? StoredHeartRate(v, 2) : kNoHeartRate;
        const double alt = climb ? v.AsFloat(4) : 0;
        const bool kept = climb && !routed.empty() &&
                          KeepsPoint(StoredCoordinate(v, 2), StoredCoordinate(v, 3), alt, v.AsFloat(5), v.AsFloat(6));
        for (const uint32_t k : routed) {
            Stretch::Rows& r = s.spans[k];
            if (r.last == seq - 1)
                r.runs.back().last = id;
            else
                r.runs.push_back({id, id});
            if (r.count++ == 0) r.first = seq;
            r.last = seq;
            if (kept) r.climb.Add(alt);
            if (!tally) continue;
            if (!r.tallier) r.tallier = &s.talliers.emplace_back();  // a deque keeps its elements in place
            r.tallier->Add(clock(ts), hr);
        }
    });
    s.rows = seq + 1;
    s.lastRowid = lastRowid;
    return usable;
}

// The stretches' runs as one pass over the whole table would have found them:
// a span's run that ends a stretch goes on where the next stretch with rows
// begins with that span's row.
void TTrainingIndex::join(Table& t, std::vector<Stretch>& stretches) const {
    t.runs.assign(spans_.size(), {});
    t.counts.assign(spans_.size(), 0);
    t.rows = 0;
    t.lastRowid = 0;
    std::vector<char> atEnd(spans_.size(), 0);  // the span holds the last row joined so far
    for (Stretch& s : stretches) {
        if (s.rows == 0) continue;
        t.rows += s.rows;
        t.lastRowid = s.lastRowid;
        for (size_t k = 0; k < spans_.size(); ++k) {
            Stretch::Rows& r = s.spans[k];
            if (r.count == 0) {
                atEnd[k] = 0;
                continue;
            }
            std::vector<Run>& runs = t.runs[k];
            auto part = r.runs.begin();
            if (atEnd[k] && r.first == 0) runs.back().last = (part++)->last;
            runs.insert(runs.end(), part, r.runs.end());
            t.counts[k] += r.count;
            atEnd[k] = r.last == s.rows - 1;
            std::vector<Run>().swap(r.runs);
        }
    }
}

// Both tables in stretches that a few threads take in turn, the heavier
// samples first, so that they end at about the same time: the pass is bound
// by SQLite's work per row, not by the disk. A SQLite built without threads
// scans them one after the other. The tallies of spans whose rows lie in more
// than one stretch, or far out of time order, are left in recount, to be
// counted again from their rows once the index is built.
bool TTrainingIndex::scanBoth(TDMS& dm, bool tally, std::vector<size_t>& recount) {
    std::vector<Stretch> fb = cut(dm, fb_, "fbData", kStretches), gps = cut(dm, gps_, "gpstrack", kStretches);
    std::vector<std::function<bool()>> passes;
    for (Stretch& s : fb)
        passes.emplace_back([this, &dm, &s, tally] { return scan(dm, spans_, "fbData", fb_.rowid, s, tally, false); });
    for (Stretch& s : gps)
        passes.emplace_back([this, &dm, &s] { return scan(dm, spans_, "gpstrack", gps_.rowid, s, false, false); });
    if (!runPasses(passes)) return false;
    join(fb_, fb);
    join(gps_, gps);
    tallies_.assign(tally ? spans_.size() : 0, TPulsTally());
    for (size_t k = 0; k < tallies_.size(); ++k) {
        TPulsTallier* only = nullptr;
        int in = 0;
        for (Stretch& s : fb)
            if (s.spans[k].tallier) ++in, only = s.spans[k].tallier;
        // A span without rows keeps the empty tally.
        if (in == 1 && only->Ordered())
            tallies_[k] = only->Finish();
        else if (in > 0)
            recount.push_back(k);
    }
    return true;
}

// The passes on as many threads as SQLite and the cores allow; false where
// one of them was. A stop throws EWorkStopped.
bool TTrainingIndex::runPasses(const std::vector<std::function<bool()>>& passes, const std::atomic<bool>* stop) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};  // a stretch that the index cannot serve ends the others' work
    const auto work = [&] {
        try {
            for (size_t i; !failed && (i = next++) < passes.size();) {
                if (stop && *stop) throw EWorkStopped();
                if (!passes[i]()) failed = true;
            }
        } catch (...) {
            failed = true;
            throw;
        }
    };
    const unsigned threads = TDMS::ThreadsAllowed() ? std::clamp(std::thread::hardware_concurrency(), 1U, 8U) : 1;
    {
        // Each future waits for its thread when it goes, also when a pass throws.
        std::vector<std::future<void>> others;
        for (unsigned i = 1; i < threads; ++i) others.push_back(std::async(std::launch::async, work));
        work();
        for (std::future<void>& f : others) f.get();
    }
    return !failed;
}

// A pass over the track table of the index's state that climbs every
// training's points: a track in one stretch in its reader's order, one
// across stretches read back by rowid, as sums in another order may differ in
// the last bit. False where the index cannot serve.
bool TTrainingIndex::climbPass(TDMS& dm, const std::vector<TTimeSpan>& spans, const Table& track,
                               std::vector<TClimb>& climbs, const std::atomic<bool>* stop) {
    std::vector<Stretch> gps = cut(dm, track, "gpstrack", kStretches);
    std::vector<std::function<bool()>> passes;
    for (Stretch& s : gps)
        passes.emplace_back(
            [&dm, &spans, &track, &s, stop] { return scan(dm, spans, "gpstrack", track.rowid, s, false, true, stop); });
    if (!runPasses(passes, stop)) return false;
    climbs.assign(spans.size(), TClimb());
    for (size_t k = 0; k < climbs.size(); ++k) {
        const Stretch* only = nullptr;
        int64_t count = 0;
        int in = 0;
        for (const Stretch& s : gps)
            if (s.spans[k].count > 0) ++in, only = &s, count += s.spans[k].count;
        if (count != track.counts[k]) return false;  // not the rows the index knows
        if (in == 1) {
            climbs[k] = only->spans[k].climb;
        } else if (in > 1) {
            if (stop && *stop) throw EWorkStopped();
            const auto row = [&](const TSQLQuery& q, const TGpsTrack::Columns& c) {
                TGpsTrack::AddClimb(climbs[k], q, c);
            };
            if (!readRuns<TGpsTrack::Columns>(dm, track, "gpstrack", TGpsTrack::SelectList, k, spans[k], row))
                return false;
        }
    }
    return true;
}

// Within the read that OpenSQL1 began, stamped with what that read sees. The
// caller forgets the index when the read ends in a failure: a file written
// meanwhile may have mixed two versions.
void TTrainingIndex::build(TDMS& dm, bool tally) {
    ++builds_;
    forget();
    state_ = State::Unusable;
    fb_ = Table();
    gps_ = Table();
    path_ = dm.ReadPath();
    stamp_ = dm.ReadSource();
    if (spans_.empty()) return;
    try {
        // The readers' statements first, so that a table or column they lack
        // leaves the reads to them, and their errors with them.
        TSQLQuery q;
        q.SQL = std::string("SELECT ") + TfbData::SelectList + " FROM fbData WHERE 0";
        dm.OpenQuery(q);
        (void)TfbData::Columns(q);
        q.SQL = std::string("SELECT ") + TGpsTrack::SelectList + " FROM gpstrack WHERE 0";
        dm.OpenQuery(q);
        (void)TGpsTrack::Columns(q);
        TDMS::CloseQuery(q);
        std::vector<size_t> recount;
        if (plainTable(dm, "fbData", fb_) && plainTable(dm, "gpstrack", gps_) && scanBoth(dm, tally, recount)) {
            state_ = State::Built;
            bool sorted = tally;
            for (const size_t k : recount) sorted = sorted && tallySorted(dm, k);
            tallied_ = sorted;
        }
    } catch (const std::exception&) {
        state_ = State::Unusable;
    }
    if (state_ != State::Built) {
        fb_ = Table();
        gps_ = Table();
        std::vector<TPulsTally>().swap(tallies_);
        tallied_ = false;
    }
}

// The training's rows by rowid in table order, one statement per group of runs
// lying close together, under the training's own condition. False where that
// condition takes a row between runs or leaves one of a run, or the table's
// last rowid differs from the pass that built the index: a change that the
// file's state did not tell. Some rows may have gone to row() by then.
template <typename Columns, typename Row>
bool TTrainingIndex::readRuns(TDMS& dm, const Table& t, const char* table, const char* selectList, size_t k,
                              const TTimeSpan& w, Row row) {
    TSQLQuery q;
    q.SQL = "SELECT " + t.rowid + " FROM " + table + " ORDER BY " + t.rowid + " DESC LIMIT 1";
    dm.OpenQuery(q);
    if (q.Eof() ? t.rows != 0 : t.rows == 0 || q.AsLargeInt(0) != t.lastRowid) return false;
    const std::string span = TimestampSpan(w.from, w.to);
    const std::vector<Run>& runs = t.runs[k];
    int64_t count = 0;
    for (size_t i = 0; i < runs.size();) {
        size_t j = i;
        // Runs follow in rowid order: their distance fits in 64 bits unsigned, even across the whole range.
        while (j + 1 < runs.size() &&
               static_cast<uint64_t>(runs[j + 1].first) - static_cast<uint64_t>(runs[j].last) <= kRunGap)
            ++j;
        // The rowid comes first, the select list after it keeps its own order.
        q.SQL = "SELECT " + t.rowid + ", " + selectList + " FROM " + table + " WHERE (" + t.rowid + " BETWEEN " +
                std::to_string(runs[i].first) + " AND " + std::to_string(runs[j].last) + ") AND " + span;
        dm.OpenQuery(q);
        const Columns columns(q);
        size_t r = i;
        std::optional<int64_t> previous;  // the least rowid is a rowid too
        for (; !q.Eof(); q.Next()) {
            const int64_t id = q.AsLargeInt(0);
            // Out of rowid order only if an index serves the condition now, as it would the training's own query.
            if (previous && id <= *previous) return false;
            previous = id;
            while (r <= j && runs[r].last < id) ++r;
            if (r > j || id < runs[r].first) return false;
            ++count;
            row(q, columns);
        }
        i = j + 1;
    }
    return count == t.counts[k];
}

// The tally of a training with rows far out of time order, from its rows
// read back by rowid and sorted. False where they disagree with the index.
bool TTrainingIndex::tallySorted(TDMS& dm, size_t k) {
    const TZoneClock clock(dm.Dates.zone);
    std::vector<TPulsTallier::Sample> samples;
    const auto row = [&](const TSQLQuery& q, const TfbData::Columns& c) {
        const int32_t hr = StoredHeartRate(q, c.hr);
        if (IsHeartRate(hr)) samples.push_back({clock(q.AsLargeInt(c.time2)), hr});
    };
    if (!readRuns<TfbData::Columns>(dm, fb_, "fbData", TfbData::SelectList, k, spans_[k], row)) return false;
    tallies_[k] = TPulsTallier::Tally(std::move(samples));
    return true;
}

// Where the index cannot serve: each training's own query, in the read open.
void TTrainingIndex::tallyEach(TDMS& dm) {
    const TZoneClock clock(dm.Dates.zone);
    const std::string table = TfbData().TableName;
    tallies_.assign(spans_.size(), TPulsTally());
    for (size_t k = 0; k < spans_.size(); ++k) {
        TSQLQuery q;
        q.SQL = TfbData::BuildQuery(table, spans_[k].from, spans_[k].to);
        dm.OpenQuery(q);
        const TfbData::Columns c(q);
        std::vector<TPulsTallier::Sample> samples;
        for (; !q.Eof(); q.Next()) {
            const int32_t hr = StoredHeartRate(q, c.hr);
            if (IsHeartRate(hr)) samples.push_back({clock(q.AsLargeInt(c.time2)), hr});
        }
        tallies_[k] = TPulsTallier::Tally(std::move(samples));
    }
    tallied_ = true;
    ++tallyGeneration_;
}

// Each training's climb by its own query, in the read open; none known for a
// track table the reader cannot read, as the selections then tell.
void TTrainingIndex::climbEach(TDMS& dm, const std::vector<TTimeSpan>& spans, std::vector<TClimb>& climbs,
                               const std::atomic<bool>* stop) {
    const std::string table = TGpsTrack().TableName;
    climbs.assign(spans.size(), TClimb());
    try {
        for (size_t k = 0; k < spans.size(); ++k) {
            if (stop && *stop) throw EWorkStopped();
            TSQLQuery q;
            q.SQL = TGpsTrack::BuildQuery(table, spans[k].from, spans[k].to);
            dm.OpenQuery(q);
            const TGpsTrack::Columns c(q);
            for (; !q.Eof(); q.Next()) TGpsTrack::AddClimb(climbs[k], q, c);
        }
    } catch (const EDatabaseChanged&) {
        throw;
    } catch (const EWorkStopped&) {
        throw;
    } catch (const std::exception&) {
        climbs.assign(spans.size(), TClimb());
    }
}

// In the read open: a pass where the index was built (track: its table),
// else, or where the pass fails it, each training's own query.
void TTrainingIndex::climbAll(TDMS& dm, const std::vector<TTimeSpan>& spans, const Table* track,
                              std::vector<TClimb>& climbs, const std::atomic<bool>* stop) {
    if (!track || !climbPass(dm, spans, *track, climbs, stop)) climbEach(dm, spans, climbs, stop);
}

void TTrainingIndex::Climb(TDMS& dm) {
    if (climbed_ && current(dm)) return;
    try {
        dm.SQLQ1.SQL = std::string("SELECT ") + TGpsTrack::SelectList + " FROM gpstrack WHERE 0";
        dm.OpenSQL1();
        if (!builtFrom(dm.ReadPath(), dm.ReadSource())) build(dm, tallyInPass_);
        climbAll(dm, spans_, state_ == State::Built ? &gps_ : nullptr, climbs_, nullptr);
        climbed_ = true;
        dm.CloseSQL1();
    } catch (...) {
        // The climbs of a read that failed may mix two versions of the file.
        closeQuietly(dm);
        forget();
        throw;
    }
}

bool TTrainingIndex::ClimbedFrom(const std::string& path, const snapshot::SourceState& state) const {
    return climbed_ && builtFrom(path, state);
}

TTrainingIndex::ClimbWork::ClimbWork() : dm_(std::make_unique<TDMS>()) {}

TTrainingIndex::ClimbWork::~ClimbWork() = default;

std::unique_ptr<TTrainingIndex::ClimbWork> TTrainingIndex::ClimbLater(const TDMS& dm) const {
    if (climbed_ || state_ == State::Unbuilt || spans_.empty() || dm.DBFileName.empty()) return nullptr;
    std::unique_ptr<ClimbWork> work(new ClimbWork);
    work->dm_->ReadAlongside(dm);
    work->spans_ = spans_;
    work->built_ = state_ == State::Built;
    if (work->built_) work->gps_ = gps_;
    work->path_ = path_;
    work->stamp_ = stamp_;
    work->generation_ = generation_;
    return work;
}

void TTrainingIndex::ClimbWork::Run(const std::atomic<bool>& stop) {
    made_ = false;
    TDMS& dm = *dm_;
    try {
        dm.SQLQ1.SQL = std::string("SELECT ") + TGpsTrack::SelectList + " FROM gpstrack WHERE 0";
        dm.OpenSQL1();
        if (dm.ReadPath() == path_ && dm.ReadSource() == stamp_) {
            climbAll(dm, spans_, built_ ? &gps_ : nullptr, climbs_, &stop);
            made_ = !stop;
        }
        dm.CloseSQL1();
    } catch (const std::exception&) {
        // Another state of the file, or no read: the climbs are made in a read of the session's own.
        closeQuietly(dm);
        made_ = false;
    }
}

bool TTrainingIndex::TakeClimbs(ClimbWork& work) {
    if (!work.made_ || climbed_ || work.generation_ != generation_ || !builtFrom(work.path_, work.stamp_)) return false;
    climbs_ = std::move(work.climbs_);
    climbed_ = true;
    work.made_ = false;
    return true;
}

void TTrainingIndex::Tally(TDMS& dm) {
    if (tallied_ && current(dm)) return;
    try {
        dm.SQLQ1.SQL = std::string("SELECT ") + TfbData::SelectList + " FROM fbData WHERE 0";
        dm.OpenSQL1();
        // An index built without tallies is built again with them: one pass
        // rather than a query per training.
        if (!builtFrom(dm.ReadPath(), dm.ReadSource()) || (state_ == State::Built && !tallied_)) build(dm, true);
        if (!tallied_) tallyEach(dm);
        dm.CloseSQL1();
    } catch (...) {
        // The tallies of a read that failed may mix two versions of the file.
        closeQuietly(dm);
        forget();
        throw;
    }
}

void TTrainingIndex::Prepare(TDMS& dm) {
    if (!use_ || spans_.empty() || dm.DBFileName.empty()) return;
    try {
        dm.SQLQ1.SQL = std::string("SELECT ") + TfbData::SelectList + " FROM fbData WHERE 0";
        dm.OpenSQL1();
        if (!builtFrom(dm.ReadPath(), dm.ReadSource())) build(dm, tallyInPass_);
        dm.CloseSQL1();
    } catch (const EDatabaseChanged&) {
        closeQuietly(dm);
        forget();
        throw;
    } catch (const std::exception&) {
        // A table or column missing: the selections' own reads tell.
        closeQuietly(dm);
        forget();
    }
}

std::optional<size_t> TTrainingIndex::spanOf(const TTimeSpan& w) const {
    const auto it = std::lower_bound(spans_.begin(), spans_.end(), w, spanLess);
    if (it == spans_.end() || it->from != w.from || it->to != w.to) return std::nullopt;
    return static_cast<size_t>(it - spans_.begin());
}

const TClimb& TTrainingIndex::ClimbOf(const TTimeSpan& w) const {
    static const TClimb none;
    const std::optional<size_t> k = climbed_ ? spanOf(w) : std::nullopt;
    return k && *k < climbs_.size() ? climbs_[*k] : none;
}

const TPulsTally& TTrainingIndex::TallyOf(const TTimeSpan& w) const {
    static const TPulsTally none;
    const std::optional<size_t> k = tallied_ ? spanOf(w) : std::nullopt;
    return k && *k < tallies_.size() ? tallies_[*k] : none;
}

// One read: the index is built in it where the read sees another state of the
// file than the one the index was built from, or where the training's rows
// disagree with it; then the rows go to row() after start(), which may come
// twice. False where the training's own reads must serve instead.
template <typename Columns, typename Start, typename Row>
bool TTrainingIndex::serve(TDMS& dm, Table& t, const char* table, const char* selectList, const TTimeSpan& w,
                           Start start, Row row) {
    lastServed_ = false;
    if (!use_ || dm.DBFileName.empty()) return false;
    const std::optional<size_t> span = spanOf(w);
    if (!span) return false;
    const size_t k = *span;
    // Not worth a read while the file is as it was when the index failed it.
    if (state_ == State::Unusable) {
        try {
            const std::string real = snapshot::Resolve(dm.DBFileName);
            if (builtFrom(real, snapshot::StateOf(real))) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    bool served = false;
    try {
        dm.SQLQ1.SQL = std::string("SELECT ") + selectList + " FROM " + table + " WHERE 0";
        dm.OpenSQL1();
        const bool builtHere = !builtFrom(dm.ReadPath(), dm.ReadSource());
        if (builtHere) build(dm, tallyInPass_);
        if (state_ == State::Built) {
            start();
            served = readRuns<Columns>(dm, t, table, selectList, k, w, row);
            if (!served && !builtHere) {
                build(dm, tallyInPass_);
                if (state_ == State::Built) {
                    start();
                    served = readRuns<Columns>(dm, t, table, selectList, k, w, row);
                }
            }
            // Rows that disagree with an index built in this very read: nothing to trust.
            if (!served && state_ == State::Built) forget();
        }
        dm.CloseSQL1();
    } catch (const std::exception&) {
        closeQuietly(dm);
        forget();
        served = false;
    }
    lastServed_ = served;
    return served;
}

int64_t TTrainingIndex::GpsPoints(const TTimeSpan& w) const {
    const std::optional<size_t> k = state_ == State::Built ? spanOf(w) : std::nullopt;
    return k ? gps_.counts[*k] : -1;
}

void TTrainingIndex::SetPulsData(TDMS& dm, const TTimeSpan& w, TfbData& reader, TMemDataSet& samples) {
    // Each try starts from the reader as it came, also the training's own read.
    const TfbData before = reader;
    const auto start = [&] {
        reader = before;
        TfbData::DefineFields(samples);
        reader.StartLoad(dm.Dates.zone);
    };
    const auto row = [&](const TSQLQuery& q, const TfbData::Columns& c) { reader.AddRow(samples, q, c); };
    if (serve<TfbData::Columns>(dm, fb_, "fbData", TfbData::SelectList, w, start, row)) {
        reader.FinishLoad();
        return;
    }
    reader = before;
    reader.SetDataSet(dm, samples, w.from, w.to);
}

void TTrainingIndex::SetGpsData(TDMS& dm, const TTimeSpan& w, TGpsTrack& reader, TMemDataSet& track) {
    const TGpsTrackpoint before = reader.TrackPoint;
    const auto start = [&] {
        reader.TrackPoint = before;
        TGpsTrack::InitDataSet(track);
        reader.StartLoad(dm.Dates.zone);
    };
    const auto row = [&](const TSQLQuery& q, const TGpsTrack::Columns& c) { reader.AddRow(track, q, c); };
    if (serve<TGpsTrack::Columns>(dm, gps_, "gpstrack", TGpsTrack::SelectList, w, start, row)) {
        reader.FinishLoad(track);
        return;
    }
    reader.TrackPoint = before;
    reader.SetDataSet(dm, track, w.from, w.to);
}
