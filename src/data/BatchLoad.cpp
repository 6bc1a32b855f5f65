#include "BatchLoad.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "DM_SQLITE.h"
#include "Errors.h"
#include "MemDataSet.h"
#include "cl_fbData.h"
#include "cl_gpstrack.h"
#include "cl_lib.h"

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// Longer than any training (its duration is at most 65535 s); a longer range is
// one without a bound and is tested for every row rather than indexed.
constexpr int64_t kWideRange = int64_t{1} << 31;

// The rows that no training's query skips: every bound implies timestamp > 0.
const std::string kFbSql =
    "SELECT correctedHr, CAST(timestamp AS BIGINT) AS time2, timestamp FROM fbData" + TimestampCondition(0, 0);

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void TTrainingRows::LoadPuls(TfbData& reader, TMemDataSet& mds2) const {
    TfbData::DefineFields(mds2);
    reader.StartLoad();
    for (const Sample& s : samples_) reader.AddSample(mds2, s.time2, s.puls);
    reader.FinishLoad();
}

void TTrainingRows::LoadGps(TGpsTrack& reader, TMemDataSet& mds3) const {
    TGpsTrack::InitDataSet(mds3);
    reader.TrackPoint.Count = 0;
    for (const Point& p : points_) reader.AddPoint(mds3, p.time2, p.lon, p.lat, p.alt, p.speed, p.dist, p.dir);
    reader.FinishLoad(mds3);
}

TWindowRouter::TWindowRouter(const std::vector<TTimeWindow>& windows) {
    for (size_t k = 0; k < windows.size(); ++k) {
        const TTimeWindow& w = windows[k];
        // The readers append "000" to the seconds; beyond 64 bits SQLite would
        // compare with a float.
        if (w.from > kMax / 1000 || w.to > kMax / 1000) {
            representable_ = false;
            return;
        }
        const Range r{w.from > 0 ? w.from * 1000 : 1, w.to > 0 ? w.to * 1000 : kMax, static_cast<uint32_t>(k)};
        if (r.lo > r.hi) continue;  // selects nothing
        (r.hi - r.lo > kWideRange ? wide_ : ranges_).push_back(r);
    }
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
    maxHi_.resize(ranges_.size());
    for (size_t i = 0; i < ranges_.size(); ++i)
        maxHi_[i] = std::max(ranges_[i].hi, i > 0 ? maxHi_[i - 1] : ranges_[i].hi);
}

TBatchLoad::TBatchLoad(std::vector<TTimeWindow> windows) : windows_(std::move(windows)), router_(windows_) {}

// An ordinary table without any index: every one of its queries scans it in
// rowid order, whatever its bounds. An index could serve the bounded queries of
// the readers in timestamp order and the unbounded one here in rowid order.
bool TBatchLoad::plainTable(TDMS& dm, const char* table) {
    TSQLQuery q;
    q.SQL = std::string("SELECT type, sql FROM sqlite_master WHERE tbl_name = '") + table + "' COLLATE NOCASE";
    dm.OpenQuery(q);
    const int cType = q.FieldIndex("type"), cSql = q.FieldIndex("sql");
    int tables = 0;
    bool plain = true;
    for (; !q.Eof(); q.Next()) {
        if (q.AsString(cType) != "table") {
            plain = false;  // an index, or a view of that name
            continue;
        }
        ++tables;
        const std::string sql = upper(q.AsString(cSql));
        if (sql.find("VIRTUAL") != std::string::npos || sql.find("WITHOUT") != std::string::npos) plain = false;
    }
    return plain && tables == 1;
}

// The rows each training's query selects from the table; false when a
// timestamp is not an integer (SQLite would compare it by other rules).
bool TBatchLoad::countRows(TDMS& dm, const char* table, std::vector<uint64_t>& counts) {
    TSQLQuery q;
    q.SQL = std::string("SELECT timestamp, typeof(timestamp) = 'integer' AS whole FROM ") + table +
            TimestampCondition(0, 0);
    dm.OpenQuery(q);
    const int cTs = q.FieldIndex("timestamp"), cWhole = q.FieldIndex("whole");
    counts.assign(windows_.size(), 0);
    for (; !q.Eof(); q.Next()) {
        if (q.AsLargeInt(cWhole) != 1) return false;
        router_.Route(q.AsLargeInt(cTs), [&](uint32_t k) { ++counts[k]; });
    }
    return true;
}

bool TBatchLoad::Run(TDMS& dm, const std::function<void(size_t index, const TTrainingRows& rows)>& ready) {
    if (!router_.Representable()) return false;
    // Opened first and in the readers' order, with their columns looked up, so
    // that a missing table or column fails as a training's own reads fail.
    dm.SQLQ1.SQL = kFbSql;
    dm.OpenSQL1();
    TSQLQuery& fb = dm.SQLQ1;
    const TfbData::Columns fc(fb);
    const int fTs = fb.FieldIndex("timestamp");
    TSQLQuery gps;
    gps.SQL = TGpsTrack::BuildQuery("gpstrack", 0, 0);
    dm.OpenQuery(gps);
    const TGpsTrack::Columns gc(gps);
    const int gTs = gps.FieldIndex("timestamp");

    std::vector<uint64_t> fbLeft, gpsLeft;
    if (!plainTable(dm, "fbData") || !plainTable(dm, "gpstrack") || !countRows(dm, "fbData", fbLeft) ||
        !countRows(dm, "gpstrack", gpsLeft)) {
        TDMS::CloseQuery(gps);
        dm.CloseSQL1();
        return false;
    }

    // A training is handed over once the rows counted for it have all come;
    // until then it holds its own rows only.
    std::vector<TTrainingRows> rows(windows_.size());
    auto finish = [&](uint32_t k) {
        ready(k, rows[k]);
        rows[k] = TTrainingRows();
    };
    auto changed = [] { return EDatabaseError("Die Datenbank hat sich beim Lesen geändert"); };
    for (uint32_t k = 0; k < windows_.size(); ++k)
        if (fbLeft[k] == 0 && gpsLeft[k] == 0) finish(k);

    // Both tables side by side, the earlier row first, so that trainings end in
    // time order and few are held at once.
    while (!fb.Eof() || !gps.Eof()) {
        if (gps.Eof() || (!fb.Eof() && fb.AsLargeInt(fTs) <= gps.AsLargeInt(gTs))) {
            const TTrainingRows::Sample s{fb.AsLargeInt(fc.time2), fb.AsInteger(fc.hr)};
            router_.Route(fb.AsLargeInt(fTs), [&](uint32_t k) {
                if (fbLeft[k] == 0) throw changed();
                std::vector<TTrainingRows::Sample>& v = rows[k].samples_;
                if (v.empty()) v.reserve(fbLeft[k]);
                v.push_back(s);
                if (--fbLeft[k] == 0 && gpsLeft[k] == 0) finish(k);
            });
            fb.Next();
        } else {
            const TTrainingRows::Point p{gps.AsLargeInt(gc.time2), gps.AsFloat(gc.lon),   gps.AsFloat(gc.lat),
                                         gps.AsFloat(gc.alt),      gps.AsFloat(gc.speed), gps.AsFloat(gc.dist),
                                         gps.AsFloat(gc.dir)};
            router_.Route(gps.AsLargeInt(gTs), [&](uint32_t k) {
                if (gpsLeft[k] == 0) throw changed();
                std::vector<TTrainingRows::Point>& v = rows[k].points_;
                if (v.empty()) v.reserve(gpsLeft[k]);
                v.push_back(p);
                if (--gpsLeft[k] == 0 && fbLeft[k] == 0) finish(k);
            });
            gps.Next();
        }
    }
    for (size_t k = 0; k < windows_.size(); ++k)
        if (fbLeft[k] != 0 || gpsLeft[k] != 0) throw changed();
    TDMS::CloseQuery(gps);
    dm.CloseSQL1();
    return true;
}
