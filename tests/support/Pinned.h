// The process-wide settings a test pins, each put back as it was when the
// guard goes, even when a failed assertion leaves the test early.
#pragma once

#include "data/Conversions.h"

// Holds a setting at a value for the guard's life.
template <int (*Get)(), void (*Set)(int)>
class Pinned {
public:
    explicit Pinned(int value) : saved_(Get()) { Set(value); }
    ~Pinned() { Set(saved_); }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    int saved_;
};

// The zone offset that date-times are shown in.
using ZoneOffset = Pinned<ZoneOffsetMinutes, SetZoneOffsetMinutes>;
// The year that two-digit years and ages are reckoned from.
using TestYear = Pinned<CurrentYearForTesting, SetCurrentYearForTesting>;
