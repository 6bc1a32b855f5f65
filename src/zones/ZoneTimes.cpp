#include "zones/ZoneTimes.h"

#include <cmath>
#include <cstdint>

#include "base/Conversions.h"

TZoneOf::TZoneOf(int32_t hrMax) {
    for (int z = 0; z < 6; ++z) ranges_[static_cast<size_t>(z)] = PulsZoneRange(hrMax, z);
}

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
TZoneClock::TZoneClock(const TLocalZone& zone)
    : zone_(zone.PerDate() ? TLocalZone() : zone),
      exact_(zone_.FixedOffsetMinutes() > -kExactOffsetMinutes && zone_.FixedOffsetMinutes() < kExactOffsetMinutes),
      shift_(exact_ ? ZoneClockMs(UTCToLocalTime(UnixDateDelta, zone_.FixedOffsetMinutes()), 0) : 0) {}

int64_t TZoneClock::far(int64_t time2) const {
    return ZoneClockMs(UTCToLocalTime(UnixMsToUTC(time2), zone_.FixedOffsetMinutes()), static_cast<int16_t>(time2 % 1000));
}
