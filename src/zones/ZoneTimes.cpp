#include "zones/ZoneTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/Conversions.h"
#include "data/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

namespace {
struct Sample {
    int64_t ms;
    int32_t puls;
};

// The samples of the table with a heart rate, in table order, each with its
// time as stored, in milliseconds (local; only differences count).
class SampleWalk {
public:
    SampleWalk(TMemDataSet& table, const TfbData& loaded)
        : table_(table), loaded_(loaded), fDatum_(table.FieldIndex("datum")), fPuls_(table.FieldIndex("puls")) {
        if (fDatum_ < 0 || fPuls_ < 0) throw EDatabaseError("Feld \"datum\" oder \"puls\" fehlt");
        table_.First();
    }
    bool Next(Sample& s) {
        for (; !table_.Eof(); table_.Next()) {
            const int32_t puls = table_.AsInteger(fPuls_);
            if (!IsHeartRate(puls)) continue;  // a sample without a heart rate is as if missing
            s = {ZoneClockMs(table_.AsFloat(fDatum_), loaded_.SubSecondMs(table_.RecNo())), puls};
            table_.Next();
            return true;
        }
        return false;
    }

private:
    TMemDataSet& table_;
    const TfbData& loaded_;
    int fDatum_, fPuls_;
};

// The running sum of the time order: each sample counts until the next one.
class Spans {
public:
    explicit Spans(const TZoneOf& zoneOf) : zoneOf_(zoneOf) {}
    void Add(const Sample& s) {
        if (any_) times_.ms[static_cast<size_t>(zoneOf_(last_.puls))] += std::min(s.ms - last_.ms, kZonePauseMs);
        last_ = s;
        any_ = true;
    }
    TZoneTimes Finish() {
        if (any_) times_.ms[static_cast<size_t>(zoneOf_(last_.puls))] += 1000;
        return times_;
    }

private:
    const TZoneOf& zoneOf_;
    TZoneTimes times_;
    Sample last_{};
    bool any_ = false;
};
}  // namespace

TZoneOf::TZoneOf(int32_t hrMax) {
    for (int z = 0; z < 6; ++z) ranges_[static_cast<size_t>(z)] = PulsZoneRange(hrMax, z);
}

TZoneOf::TZoneOf(TfbData& zones) : TZoneOf(zones.HRMax) {}

int32_t TZoneOf::operator()(int32_t puls) const {
    for (size_t z = 0; z < ranges_.size(); ++z)
        if (ranges_[z].Min <= puls && puls < ranges_[z].Max) return static_cast<int32_t>(z);
    return 5;
}

// The date-times stem from whole seconds, so their milliseconds are exact.
int64_t ZoneClockMs(double datum, int32_t subSecondMs) { return std::llround(datum * 86400000.0) + subSecondMs; }

namespace {
// Zone offsets beyond three weeks are left to the date-time's own arithmetic.
constexpr int kExactOffsetMinutes = 1 << 15;
}  // namespace

// Below 2^45 ms the local date-time stays under 2^19 days, where its rounding
// errs by far less than half a millisecond: the clock is then exactly the
// milliseconds since 30 December 1899, local.
TZoneClock::TZoneClock(int zoneOffsetMinutes)
    : zoneOffset_(zoneOffsetMinutes),
      exact_(zoneOffsetMinutes > -kExactOffsetMinutes && zoneOffsetMinutes < kExactOffsetMinutes),
      shift_(exact_ ? ZoneClockMs(UTCToLocalTime(UnixDateDelta, zoneOffsetMinutes), 0) : 0) {}

int64_t TZoneClock::far(int64_t time2) const {
    return ZoneClockMs(UTCToLocalTime(UnixMsToUTC(time2), zoneOffset_), static_cast<int16_t>(time2 % 1000));
}

TZoneTimes ZoneTimes(TMemDataSet& pulsTable, TfbData& zones) { return ZoneTimes(pulsTable, zones, TZoneOf(zones)); }

TZoneTimes ZoneTimes(TMemDataSet& pulsTable, const TfbData& loaded, const TZoneOf& zoneOf) {
    if (!pulsTable.Active() || pulsTable.RecordCount() == 0) return {};

    // The tables come in time order but for a few late rows. A sample earlier
    // than one before it in the table is late: only those are copied and
    // sorted, and then merged into the others, which are in order already.
    // A sample on the time of a late one comes before it in the table, and so
    // in the order of a stable sort of all of them.
    std::vector<Sample> late;
    {
        SampleWalk walk(pulsTable, loaded);
        int64_t latest = INT64_MIN;
        for (Sample s; walk.Next(s);) {
            if (s.ms < latest)
                late.push_back(s);
            else
                latest = s.ms;
        }
    }
    std::stable_sort(late.begin(), late.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });

    Spans spans(zoneOf);
    auto nextLate = late.begin();
    SampleWalk walk(pulsTable, loaded);
    int64_t latest = INT64_MIN;
    for (Sample s; walk.Next(s);) {
        if (s.ms < latest) continue;
        latest = s.ms;
        for (; nextLate != late.end() && nextLate->ms < s.ms; ++nextLate) spans.Add(*nextLate);
        spans.Add(s);
    }
    for (; nextLate != late.end(); ++nextLate) spans.Add(*nextLate);
    pulsTable.First();
    return spans.Finish();
}
