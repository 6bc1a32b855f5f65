// The FIT activity file: binary, little-endian, the messages of the public
// global profile (file_id, event, record, lap, session, activity).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/LocalZone.h"

class TMemDataSet;

// Writes one activity of the heart-rate samples (one record each, with the GPS
// point the TCX export merges into it when withGps), their local times
// as zone has them against UTC, to out, in one forward
// pass: the sizes are known before the first byte, so out may be a pipe.
// Values a field cannot hold (non-finite, out of its range) are written as the
// field's invalid value. Throws EDatabaseError for a missing field and
// EFileError when out fails.
// The sport of the lap and the session, and, where given, a sport message of
// its own; without, both say "generic" as they always did.
struct TFitSport {
    uint8_t sport = 0, subSport = 0;
    bool given = false;
};
// The FIT sport of a journal's sport ("" for none).
TFitSport FitSportOf(const std::string& sport);

void WriteFIT(TMemDataSet& pulsTable, TMemDataSet& gpsTable, const TLocalZone& zone, std::ostream& out, bool withGps,
              int32_t lapDistance, int32_t lapCalories, TFitSport sport = {});

// Seconds of the FIT epoch 1989-12-31T00:00:00Z after the Unix epoch.
constexpr int64_t kFitEpochUnixSeconds = 631065600;
