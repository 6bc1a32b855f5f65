// The process-wide settings a test pins, each put back as it was when the
// guard goes, even when a failed assertion leaves the test early.
#pragma once

#include "cl_lib.h"

// The zone offset that date-times are shown in.
class ZoneOffset {
public:
    explicit ZoneOffset(int minutes) : saved_(ZoneOffsetMinutes()) { SetZoneOffsetMinutes(minutes); }
    ~ZoneOffset() { SetZoneOffsetMinutes(saved_); }
    ZoneOffset(const ZoneOffset&) = delete;
    ZoneOffset& operator=(const ZoneOffset&) = delete;

private:
    int saved_;
};

// The year that two-digit years and ages are reckoned from.
class TestYear {
public:
    explicit TestYear(int year) : saved_(CurrentYearForTesting()) { SetCurrentYearForTesting(year); }
    ~TestYear() { SetCurrentYearForTesting(saved_); }
    TestYear(const TestYear&) = delete;
    TestYear& operator=(const TestYear&) = delete;

private:
    int saved_;
};
