// A test with its own folder, a companion database made in it, and the zone
// offset pinned to 0 (and put back) so that date-times are UTC.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FixtureDb.h"
#include "cl_lib.h"

class CompanionDbTest : public ::testing::Test {
protected:
    void SetUp() override { SetZoneOffsetMinutes(0); }
    void TearDown() override { SetZoneOffsetMinutes(0); }

    // The four tables, then the given statements (usually INSERTs).
    std::string makeDb(const std::string& rows) {
        const std::string path = dir_.file("pulsedb.sqlite");
        MakeDb(path, std::string(kCompanionSchema) + rows);
        return path;
    }

    TempDir dir_;
};
