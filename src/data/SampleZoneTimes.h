// The zone times of a loaded samples table, by the rule of zones/ZoneTimes.h.
#pragma once

#include "zones/PulsTally.h"
#include "zones/ZoneTimes.h"

class TMemDataSet;
class TfbData;

// The samples of the table, each at its time as stored, to the millisecond;
// a sample without a heart rate is left out as if it were missing. loaded is
// the reader that filled the table (it keeps the milliseconds that the
// table's date-times drop). The cursor ends on the first record; the samples
// are not copied unless rows stand out of time order.
TZoneTimes ZoneTimes(TMemDataSet& pulsTable, const TfbData& loaded, const TZoneOf& zoneOf);
// The time per heart rate of the same samples, by the same rule, as the
// index pass tallies it.
TPulsTally SampleTally(TMemDataSet& pulsTable, const TfbData& loaded);
