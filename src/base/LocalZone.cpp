#include "base/LocalZone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "base/Conversions.h"

namespace {
constexpr double kSecondsPerDay = 86400.0;
// Every instant the C library can turn into a date, with room to spare.
constexpr double kMaxSeconds = 6.0e15;

// Offsets change at most once within a quarter of an hour: a slot whose both
// ends share one offset has it throughout.
constexpr int64_t kSlotSeconds = 900;

std::atomic<unsigned> zoneGeneration{1};

bool offsetSeconds(int64_t t, long& off) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm local{};
    if (localtime_r(&tt, &local) == nullptr) return false;
    off = local.tm_gmtoff;
    return true;
}

int presentOffsetMinutes() {
    long off = 0;
    offsetSeconds(static_cast<int64_t>(std::time(nullptr)), off);
    return static_cast<int>(off / 60);
}

struct Slot {
    unsigned generation = 0;
    int64_t slot = 0;
    int minutes = 0;
};
// Per thread: the index pass asks from several at once.
thread_local std::array<Slot, 16> slots;

int systemOffsetMinutes(double utc) {
    // To the nearest millisecond first: a date-time of a whole second may lie a hair below it.
    const double ms = std::round((utc - UnixDateDelta) * kSecondsPerDay * 1000.0);
    if (!(std::fabs(ms) < kMaxSeconds * 1000.0)) return presentOffsetMinutes();
    const auto whole = static_cast<int64_t>(ms);
    const int64_t t = whole >= 0 ? whole / 1000 : -((-whole + 999) / 1000);
    const int64_t slot = t >= 0 ? t / kSlotSeconds : -((-t - 1) / kSlotSeconds) - 1;
    const unsigned generation = zoneGeneration.load(std::memory_order_relaxed);
    Slot& s = slots[static_cast<size_t>((static_cast<uint64_t>(slot) * 0x9E3779B97F4A7C15ULL) >> 60)];
    if (s.generation == generation && s.slot == slot) return s.minutes;
    long off = 0, first = 0, last = 0;
    if (!offsetSeconds(t, off)) return presentOffsetMinutes();
    const int minutes = static_cast<int>(off / 60);
    if (offsetSeconds(slot * kSlotSeconds, first) && offsetSeconds(slot * kSlotSeconds + kSlotSeconds - 1, last) &&
        first == off && last == off)
        s = {generation, slot, minutes};
    return minutes;
}

}  // namespace

TLocalZone TLocalZone::System() {
    tzset();
    zoneGeneration.fetch_add(1, std::memory_order_relaxed);
    TLocalZone zone;
    zone.perDate_ = true;
    return zone;
}

int TLocalZone::OffsetMinutesAt(double utc) const { return perDate_ ? systemOffsetMinutes(utc) : fixed_; }

double TLocalZone::ToLocal(double utc) const { return UTCToLocalTime(utc, OffsetMinutesAt(utc)); }

double TLocalZone::ToUtc(double local, double notBefore) const {
    if (!perDate_) return LocalTimeToUTC(local, fixed_);
    // The offsets in force half a day either side are all the candidates.
    const int around[3] = {systemOffsetMinutes(local - 0.6), systemOffsetMinutes(local),
                           systemOffsetMinutes(local + 0.6)};
    double earliest = std::numeric_limits<double>::infinity(), chosen = earliest;
    for (const int o : around) {
        const double u = LocalTimeToUTC(local, o);
        if (systemOffsetMinutes(u) != o) continue;
        earliest = std::min(earliest, u);
        if (u >= notBefore) chosen = std::min(chosen, u);
    }
    if (std::isfinite(chosen)) return chosen;
    if (std::isfinite(earliest)) return earliest;
    // A local time skipped when summer time began, or no date at all.
    return LocalTimeToUTC(local, around[2]);
}

int TLocalZone::OffsetMinutesAtLocal(double local) const {
    return perDate_ ? OffsetMinutesAt(ToUtc(local)) : fixed_;
}

double TUtcWalk::operator()(double local) {
    if (!zone_.PerDate()) return zone_.ToUtc(local);
    last_ = zone_.ToUtc(local, last_);
    return last_;
}
