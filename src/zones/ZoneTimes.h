// Time spent in each of the six heart-rate zones during one training.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TMemDataSet;

#include "data/cl_fbData.h"

// TfbData::GetPulsZone with the bounds read once, for questions per sample:
// a maximum of 0 would read the profile again at every question.
class TZoneOf {
public:
    explicit TZoneOf(TfbData& zones);
    int32_t operator()(int32_t puls) const;

private:
    std::array<TbMinMax, 6> ranges_;
};

struct TZoneTimes {
    std::array<int64_t, 6> ms{};
    // Whole seconds, as every output shows them: the zone's milliseconds
    // rounded to the nearest second, halves up.
    int64_t Seconds(int zone) const { return (ms[static_cast<size_t>(zone)] + 500) / 1000; }
};

// The samples of MDS2 in time order, each at its time as stored, to the
// millisecond: each counts the time until the next, at most kZonePauseMs (a
// longer gap is a pause), and the last counts 1 s, in the zone of its heart
// rate. A sample without a heart rate is left out as if it were missing.
// loaded is the reader that filled the table (it keeps the milliseconds that
// the table's date-times drop). The cursor ends on the first record; the
// samples are not copied unless rows stand out of time order.
constexpr int64_t kZonePauseMs = 10000;
TZoneTimes ZoneTimes(TMemDataSet& pulsTable, const TfbData& loaded, const TZoneOf& zoneOf);
// The zones of the reader that loaded the table.
TZoneTimes ZoneTimes(TMemDataSet& pulsTable, TfbData& loaded);

