// The samples and GPS points of many trainings, read with one pass over each
// table instead of two full-table scans per training: an export of every
// training of a database that holds years of recordings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Selection.h"

class TDMS;
class TMemDataSet;
class TfbData;
class TGpsTrack;

// The rows of one training in table order, as its own two reads return them.
class TTrainingRows {
public:
    // Fill MDS2 and MDS3 with their figures as TfbData::SetDataSet and
    // TGpsTrack::SetDataSet do.
    void LoadPuls(TfbData& reader, TMemDataSet& mds2) const;
    void LoadGps(TGpsTrack& reader, TMemDataSet& mds3) const;
    size_t SampleCount() const { return samples_.size(); }
    size_t PointCount() const { return points_.size(); }

private:
    friend class TBatchLoad;
    struct Sample {
        int64_t time2;
        int32_t puls;
    };
    struct Point {
        int64_t time2;
        double lon, lat, alt, speed, dist, dir;
    };
    std::vector<Sample> samples_;
    std::vector<Point> points_;
};

// Which of many time windows hold a stored timestamp: the stored bounds that
// each window's query selects, looked up in time order.
class TWindowRouter {
public:
    explicit TWindowRouter(const std::vector<TTimeWindow>& windows);
    // False when a bound lies beyond 64 bits (SQLite would compare with a float).
    bool Representable() const { return representable_; }
    // Calls f(index) for every window whose query selects the timestamp t.
    template <typename F>
    void Route(int64_t t, F&& f);

private:
    struct Range {
        int64_t lo, hi;  // the stored timestamps a training's query selects, inclusive
        uint32_t training;
    };
    std::vector<Range> ranges_;   // by lo
    std::vector<int64_t> maxHi_;  // greatest hi of ranges_[0..i]
    std::vector<Range> wide_;     // ranges longer than any training, checked for every row
    size_t last_ = 0;
    bool representable_ = true;
};

class TBatchLoad {
public:
    // One window per training; the index handed to ready() is its position here.
    explicit TBatchLoad(std::vector<TTimeWindow> windows);

    // Reads fbData and gpstrack of the database that dm names, each once, and
    // hands every training to ready() as soon as its last row has been read
    // (so in no particular order, each training once). ready() must not read
    // the database: the read stays open around it.
    // Returns false, having handed over nothing, where one pass could differ
    // from the training's own reads: a table with an index (whose range scans
    // deliver another order), timestamps that are not stored as integers, or a
    // bound beyond 64 bits. Errors of the reads are those of the readers.
    bool Run(TDMS& dm, const std::function<void(size_t index, const TTrainingRows& rows)>& ready);

private:
    bool plainTable(TDMS& dm, const char* table);
    bool countRows(TDMS& dm, const char* table, std::vector<uint64_t>& counts);

    std::vector<TTimeWindow> windows_;
    TWindowRouter router_;
};

// Rows come mostly in time order, so the place among the ranges is looked for
// next to the last one first.
template <typename F>
void TWindowRouter::Route(int64_t t, F&& f) {
    const size_t n = ranges_.size();
    size_t end;  // ranges_[0, end) begin at or before t
    auto endsAt = [&](size_t e) { return e > 0 && e <= n && ranges_[e - 1].lo <= t && (e == n || ranges_[e].lo > t); };
    if (endsAt(last_ + 1))
        end = last_ + 1;
    else if (endsAt(last_ + 2))
        end = last_ + 2;
    else
        end = static_cast<size_t>(
            std::upper_bound(ranges_.begin(), ranges_.end(), t, [](int64_t v, const Range& r) { return v < r.lo; }) -
            ranges_.begin());
    if (end > 0) last_ = end - 1;
    for (size_t j = end; j-- > 0 && maxHi_[j] >= t;)
        if (ranges_[j].hi >= t) f(ranges_[j].training);
    for (const Range& r : wide_)
        if (r.lo <= t && t <= r.hi) f(r.training);
}
