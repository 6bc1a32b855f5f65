// A test with its own folder, a companion database made in it, and the zone
// offset pinned to 0 (and put back) so that date-times are UTC.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FixtureDb.h"
#include "Pinned.h"

class CompanionDbTest : public ::testing::Test {
protected:
    // The four tables, then the given statements (usually INSERTs).
    std::string makeDb(const std::string& rows) {
        const std::string path = dir_.file("pulsedb.sqlite");
        MakeDb(path, std::string(kCompanionSchema) + rows);
        return path;
    }

    ZoneOffset zone_{0};
    TempDir dir_;
};
