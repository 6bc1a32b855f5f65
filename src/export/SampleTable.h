// The raw samples of one training as a table for other programs.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/LocalZone.h"
#include "export/TableText.h"

class TMemDataSet;
class TfbData;

// One row per heart-rate sample in table order: its time (UTC, ISO 8601, to the millisecond that reader, the reader
// that loaded pulsTable, kept; none: whole seconds), heart rate and zone (of hrMax) (empty cells for a sample without
// a heart rate), and where the TCX export merges a GPS point into it, that point's latitude, longitude, altitude, speed
// and distance (empty cells, JSON null, otherwise). Written as the rows come, to out. The tables' local times stand
// as zone has them against UTC. Throws EDatabaseError for a missing field, EFileError when out fails.
void WriteSampleTable(TMemDataSet& pulsTable, TMemDataSet& gpsTable, const TLocalZone& zone, int32_t hrMax,
                      const TfbData* reader,
                      TTableFormat format, std::ostream& out);
