#include "TrainingIndex.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <set>

#include "DM_SQLITE.h"
#include "MemDataSet.h"
#include "WindowRouter.h"
#include "cl_fbData.h"
#include "cl_gpstrack.h"

namespace {

// Rows between two runs closer than this are read and skipped rather than sought.
constexpr int64_t kSpanGap = 4096;

bool windowLess(const TTimeWindow& a, const TTimeWindow& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rows of the runs in table order: one statement per span of runs lying
// close together, the rows between runs skipped. The rowid comes first, the
// select list after it keeps its own order.
template <typename Bind, typename Row>
void readRuns(TDMS& dm, const char* table, const std::string& rowid, const char* selectList,
              const std::vector<TTrainingIndex::Run>& runs, Bind bind, Row row) {
    TSQLQuery extra;
    bool first = true;
    for (size_t i = 0; i < runs.size();) {
        size_t j = i;
        while (j + 1 < runs.size() && runs[j + 1].first - runs[j].last <= kSpanGap) ++j;
        const std::string sql = "SELECT " + rowid + ", " + selectList + " FROM " + table + " WHERE " + rowid +
                                " BETWEEN " + std::to_string(runs[i].first) + " AND " + std::to_string(runs[j].last);
        TSQLQuery* q = &dm.SQLQ1;
        if (first) {
            dm.SQLQ1.SQL = sql;
            dm.OpenSQL1();
            first = false;
        } else {
            TDMS::CloseQuery(extra);
            extra.SQL = sql;
            dm.OpenQuery(extra);
            q = &extra;
        }
        const auto columns = bind(*q);
        size_t r = i;
        for (; !q->Eof(); q->Next()) {
            const int64_t id = q->AsLargeInt(0);
            while (r <= j && runs[r].last < id) ++r;
            if (r > j) break;
            if (id >= runs[r].first) row(*q, columns);
        }
        i = j + 1;
    }
    TDMS::CloseQuery(extra);
    if (!first) dm.CloseSQL1();
}

}  // namespace

void TTrainingIndex::Reset(std::vector<TTimeWindow> windows) {
    std::sort(windows.begin(), windows.end(), windowLess);
    windows.erase(
        std::unique(windows.begin(), windows.end(),
                    [](const TTimeWindow& a, const TTimeWindow& b) { return a.from == b.from && a.to == b.to; }),
        windows.end());
    windows_ = std::move(windows);
    fb_ = Table();
    gps_ = Table();
    state_ = State::Unbuilt;
    lastServed_ = false;
}

bool TTrainingIndex::fresh(const std::string& path) const {
    return path == path_ && IdentityOf(path) == stamp_[0] && IdentityOf(path + "-wal") == stamp_[1] &&
           IdentityOf(path + "-journal") == stamp_[2];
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

// Records the runs of the table; false where a timestamp is compared by other
// rules than an integer's, as a fraction or a text is, so that it could fall
// into a window unseen. SQLite hands the rows over in rowid order from within
// its own loop.
bool TTrainingIndex::scan(const TDMS& dm, const char* table, Table& t) const {
    TWindowRouter router(windows_);
    if (!router.Representable()) return false;
    t.runs.assign(windows_.size(), {});
    std::vector<int64_t> lastSeq(windows_.size(), -2);
    int64_t seq = -1;
    bool usable = true;
    dm.VisitRows("SELECT count(*) FROM " + std::string(table) + " WHERE visit(" + t.rowid + ", timestamp)",
                 [&](const TSQLValue* v, int) {
                     ++seq;
                     if (!usable) return;
                     const TSQLValue& ts = v[1];
                     switch (ts.storage) {
                     case TSQLQuery::Storage::Integer: break;
                     case TSQLQuery::Storage::Null: return;  // no window's query selects it
                     case TSQLQuery::Storage::Float:
                         if (ts.real > 0) usable = false;
                         return;
                     default: usable = false; return;
                     }
                     if (ts.integer <= 0) return;
                     const int64_t id = v[0].integer;
                     router.Route(ts.integer, [&](uint32_t k) {
                         std::vector<Run>& runs = t.runs[k];
                         if (lastSeq[k] == seq - 1)
                             runs.back().last = id;
                         else
                             runs.push_back({id, id});
                         lastSeq[k] = seq;
                     });
                 });
    return usable;
}

// The two tables are scanned side by side, gpstrack on another thread: the
// pass is bound by SQLite's work per row, not by the disk. A SQLite built
// without threads scans one after the other.
bool TTrainingIndex::scanBoth(const TDMS& dm) {
    if (!TDMS::ThreadsAllowed()) return scan(dm, "fbData", fb_) && scan(dm, "gpstrack", gps_);
    // The future waits for its thread when it goes, also when fbData's scan throws.
    auto gps = std::async(std::launch::async, [&] { return scan(dm, "gpstrack", gps_); });
    const bool fbOk = scan(dm, "fbData", fb_);
    return gps.get() && fbOk;
}

void TTrainingIndex::build(TDMS& dm) {
    ++builds_;
    state_ = State::Unusable;
    fb_ = Table();
    gps_ = Table();
    path_ = dm.DBFileName;
    stamp_[0] = IdentityOf(path_);
    stamp_[1] = IdentityOf(path_ + "-wal");
    stamp_[2] = IdentityOf(path_ + "-journal");
    if (windows_.empty() || path_.empty()) return;
    bool usable = false;
    try {
        // The readers' statements first, so that a table or column they lack
        // leaves the reads to them, and their errors with them.
        dm.SQLQ1.SQL = std::string("SELECT ") + TfbData::SelectList + " FROM fbData WHERE 0";
        dm.OpenSQL1();
        (void)TfbData::Columns(dm.SQLQ1);
        {
            TSQLQuery q;
            q.SQL = std::string("SELECT ") + TGpsTrack::SelectList + " FROM gpstrack WHERE 0";
            dm.OpenQuery(q);
            (void)TGpsTrack::Columns(q);
        }
        usable = plainTable(dm, "fbData", fb_) && plainTable(dm, "gpstrack", gps_) && scanBoth(dm);
    } catch (const std::exception&) {
        usable = false;
    }
    dm.CloseSQL1();
    // A file that changed during the pass may have mixed two versions.
    if (usable && fresh(path_)) {
        state_ = State::Built;
    } else {
        fb_ = Table();
        gps_ = Table();
    }
}

const std::vector<TTrainingIndex::Run>* TTrainingIndex::runsOf(TDMS& dm, const Table& table, const TTimeWindow& w) {
    lastServed_ = false;
    if (state_ == State::Unbuilt || !fresh(dm.DBFileName)) build(dm);
    if (state_ != State::Built) return nullptr;
    const auto it = std::lower_bound(windows_.begin(), windows_.end(), w, windowLess);
    if (it == windows_.end() || it->from != w.from || it->to != w.to) return nullptr;
    lastServed_ = true;
    return &table.runs[static_cast<size_t>(it - windows_.begin())];
}

void TTrainingIndex::SetPulsData(TDMS& dm, const TTimeWindow& w, TfbData& reader, TMemDataSet& mds2) {
    const std::vector<Run>* runs = runsOf(dm, fb_, w);
    if (!runs) {
        reader.SetDataSet(dm, mds2, w.from, w.to);
        return;
    }
    TfbData::DefineFields(mds2);
    reader.StartLoad();
    readRuns(
        dm, "fbData", fb_.rowid, TfbData::SelectList, *runs, [](const TSQLQuery& q) { return TfbData::Columns(q); },
        [&](const TSQLQuery& q, const TfbData::Columns& c) { reader.AddRow(mds2, q, c); });
    reader.FinishLoad();
}

void TTrainingIndex::SetGpsData(TDMS& dm, const TTimeWindow& w, TGpsTrack& reader, TMemDataSet& mds3) {
    const std::vector<Run>* runs = runsOf(dm, gps_, w);
    if (!runs) {
        reader.SetDataSet(dm, mds3, w.from, w.to);
        return;
    }
    TGpsTrack::InitDataSet(mds3);
    reader.TrackPoint.Count = 0;
    readRuns(
        dm, "gpstrack", gps_.rowid, TGpsTrack::SelectList, *runs,
        [](const TSQLQuery& q) { return TGpsTrack::Columns(q); },
        [&](const TSQLQuery& q, const TGpsTrack::Columns& c) { reader.AddRow(mds3, q, c); });
    reader.FinishLoad(mds3);
}
