// A stretch of a training for the chart: the records of a samples or track
// table from one moment to another. The curves are drawn one column per
// record, so the chart of a stretch is the chart of these records.
#pragma once

#include <cstdint>

class TMemDataSet;

// Copies the fields of source, and those of its records whose date-time (the
// first field) lies from firstMs to lastMs on the zone times' clock, both
// inclusive, into span; returns their number. source's cursor ends on its first record.
int64_t CopySpan(TMemDataSet& source, TMemDataSet& span, int64_t firstMs, int64_t lastMs);
