// A test with its own folder, a companion database made in it, and the date
// settings its data modules read with: UTC unless a test sets an offset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FixtureDb.h"
#include "base/DateSettings.h"

class CompanionDbTest : public ::testing::Test {
protected:
    // The four tables, then the given statements (usually INSERTs).
    std::string makeDb(const std::string& rows) {
        const std::string path = dir_.file("pulsedb.sqlite");
        MakeDb(path, std::string(kCompanionSchema) + rows);
        return path;
    }

    TDateSettings dates_;
    TempDir dir_;
};
