#include "data/SampleZoneTimes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

namespace {
struct Sample {
    int64_t ms;
    int32_t puls;
};

// The samples of the table with a heart rate, in table order, each with its
// time in milliseconds on the zone clock (TZoneClock; only differences count).
class SampleWalk {
public:
    SampleWalk(TMemDataSet& table, const TfbData& loaded)
        : table_(table), loaded_(loaded), utc_(loaded.Zone()), fDatum_(table.FieldIndex("datum")), fPuls_(table.FieldIndex("puls")) {
        if (fDatum_ < 0 || fPuls_ < 0) throw EDatabaseError("Feld \"datum\" oder \"puls\" fehlt");
        table_.First();
    }
    bool Next(Sample& s) {
        for (; !table_.Eof(); table_.Next()) {
            const int32_t puls = table_.AsInteger(fPuls_);
            if (!IsHeartRate(puls)) continue;  // a sample without a heart rate is as if missing
            const double datum = table_.AsFloat(fDatum_);
            s = {ZoneClockMs(loaded_.Zone().PerDate() ? utc_(datum) : datum, loaded_.SubSecondMs(table_.RecNo())), puls};
            table_.Next();
            return true;
        }
        return false;
    }

private:
    TMemDataSet& table_;
    const TfbData& loaded_;
    TUtcWalk utc_;
    int fDatum_, fPuls_;
};
}  // namespace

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

    TZoneCounter spans(zoneOf);
    auto nextLate = late.begin();
    SampleWalk walk(pulsTable, loaded);
    int64_t latest = INT64_MIN;
    for (Sample s; walk.Next(s);) {
        if (s.ms < latest) continue;
        latest = s.ms;
        for (; nextLate != late.end() && nextLate->ms < s.ms; ++nextLate) spans.Add(nextLate->ms, nextLate->puls);
        spans.Add(s.ms, s.puls);
    }
    for (; nextLate != late.end(); ++nextLate) spans.Add(nextLate->ms, nextLate->puls);
    pulsTable.First();
    return spans.Finish();
}

TPulsTally SampleTally(TMemDataSet& pulsTable, const TfbData& loaded) {
    if (!pulsTable.Active() || pulsTable.RecordCount() == 0) return {};
    std::vector<TPulsTallier::Sample> samples;
    samples.reserve(static_cast<size_t>(pulsTable.RecordCount()));
    SampleWalk walk(pulsTable, loaded);
    for (Sample s; walk.Next(s);) samples.push_back({s.ms, s.puls});
    pulsTable.First();
    return TPulsTallier::Tally(std::move(samples));
}
