#include "zones/ZoneTimes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

namespace {
struct Sample {
    int64_t ms;
    int32_t puls;
};
}  // namespace

TZoneOf::TZoneOf(TfbData& zones) {
    for (int z = 0; z < 6; ++z) ranges_[static_cast<size_t>(z)] = zones.GetPulsZoneRange(z);
}

int32_t TZoneOf::operator()(int32_t puls) const {
    for (size_t z = 0; z < ranges_.size(); ++z)
        if (ranges_[z].Min <= puls && puls < ranges_[z].Max) return static_cast<int32_t>(z);
    return 5;
}

TZoneTimes ZoneTimes(TMemDataSet& pulsTable, TfbData& zones) { return ZoneTimes(pulsTable, TZoneOf(zones)); }

TZoneTimes ZoneTimes(TMemDataSet& pulsTable, const TZoneOf& zoneOf) {
    TZoneTimes r;
    if (!pulsTable.Active() || pulsTable.RecordCount() == 0) return r;
    const int fDatum = pulsTable.FieldIndex("datum");
    const int fPuls = pulsTable.FieldIndex("puls");
    if (fDatum < 0 || fPuls < 0) throw EDatabaseError("Feld \"datum\" oder \"puls\" fehlt");

    // The date-times stem from whole seconds, so milliseconds are exact.
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(pulsTable.RecordCount()));
    for (pulsTable.First(); !pulsTable.Eof(); pulsTable.Next())
        samples.push_back({std::llround(pulsTable.AsFloat(fDatum) * 86400000.0), pulsTable.AsInteger(fPuls)});
    pulsTable.First();
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });

    for (size_t i = 0; i < samples.size(); ++i) {
        const int64_t span = i + 1 < samples.size() ? std::min(samples[i + 1].ms - samples[i].ms, kZonePauseMs) : 1000;
        r.ms[static_cast<size_t>(zoneOf(samples[i].puls))] += span;
    }
    return r;
}

std::string ZoneTimeText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    auto two = [](int64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}
