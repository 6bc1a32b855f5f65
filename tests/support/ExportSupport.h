// Shared by the export tests: record tables filled as the readers fill them
// and byte-for-byte comparison with the files under tests/fixtures/export/.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "export/Formats.h"

namespace exporttest {

// A local date-time on 24 May 2015.
inline double At(int hour, int minute, int second) { return EncodeDateTime(2015, 5, 24, hour, minute, second); }

struct Sample {
    double datum;
    int32_t puls;
};
struct Point {
    double datum, lon, lat, alt, speed, distance;
};

inline void FillPuls(TMemDataSet& ds, std::initializer_list<Sample> samples) {
    TfbData::DefineFields(ds);
    for (const Sample& s : samples) {
        ds.Append();
        ds.SetDateTime(0, s.datum);
        ds.SetInteger(1, s.puls);
    }
}

inline void FillGps(TMemDataSet& ds, std::initializer_list<Point> points) {
    TGpsTrack::InitDataSet(ds);
    for (const Point& p : points) {
        ds.Append();
        ds.SetDateTime(0, p.datum);
        ds.SetFloat(1, p.lon);
        ds.SetFloat(2, p.lat);
        ds.SetFloat(3, p.alt);
        ds.SetFloat(4, p.speed);
        ds.SetFloat(5, 0.0);
        ds.SetFloat(6, p.distance);
    }
}

// The writers as the window calls them, into a file; no database is open. The
// tables' local times stand zoneOffsetMinutes from UTC.
inline void ExportTcxFile(TMemDataSet& puls, TMemDataSet& gps, int zoneOffsetMinutes, const std::string& file,
                          bool withGps, int32_t distance, int32_t calories) {
    ExportFile(*FindExportFormat("tcx"), {puls, gps, zoneOffsetMinutes, "", withGps, distance, calories}, file, "");
}
inline void ExportGpxFile(TMemDataSet& gps, int zoneOffsetMinutes, const std::string& file) {
    ExportFile(*FindExportFormat("gpx"), {gps, gps, zoneOffsetMinutes, ""}, file, "");
}
inline void ExportMapPageFile(TMemDataSet& gps, const std::string& file) {
    ExportFile(*FindExportFormat("html"), {.puls = gps, .gps = gps, .tiles = TMapTiles::MapQuest}, file, "");
}

inline std::string FixturePath(const std::string& name) {
    return std::string(CORVELA_SOURCE_DIR) + "/tests/fixtures/export/" + name;
}

// Equal bytes, or the first line that differs. CORVELA_UPDATE_FIXTURES=1
// rewrites the fixture instead (review the diff before committing it).
inline ::testing::AssertionResult MatchesFixture(const std::string& actual, const std::string& name) {
    const std::string path = FixturePath(name);
    if (const char* update = std::getenv("CORVELA_UPDATE_FIXTURES"); update && std::string(update) == "1") {
        WriteFile(path, actual);
        return ::testing::AssertionSuccess();
    }
    const std::string expected = ReadFile(path);
    if (expected == actual) return ::testing::AssertionSuccess();
    if (expected.empty()) return ::testing::AssertionFailure() << "fixture " << path << " is missing or empty";
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        const bool eMore = static_cast<bool>(std::getline(e, el));
        const bool aMore = static_cast<bool>(std::getline(a, al));
        if (!eMore && !aMore) break;
        if (eMore != aMore || el != al) {
            return ::testing::AssertionFailure() << name << " differs first at line " << line
                                                 << "\n  expected: " << (eMore ? "\"" + el + "\"" : "(end of file)")
                                                 << "\n  actual:   " << (aMore ? "\"" + al + "\"" : "(end of file)");
        }
    }
    // Same lines: the difference is in the line ends (a missing last line feed, a CR).
    return ::testing::AssertionFailure() << name << " differs in line ends: expected " << expected.size()
                                         << " bytes, actual " << actual.size();
}

inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size())) ++n;
    return n;
}

// The default map page with each vendored Leaflet file, found once and whole
// (with line feeds alone), replaced by a comment naming it: what remains is the
// writer's own text, small enough for a fixture.
inline std::string MapPageWithoutLibrary(std::string page) {
    for (const std::string name : {"leaflet.css", "leaflet.js"}) {
        std::string library = ReadFile(std::string(CORVELA_SOURCE_DIR) + "/third_party/leaflet/" + name);
        std::erase(library, '\r');
        if (!library.empty() && library.back() == '\n') library.pop_back();
        const size_t at = page.find(library + "\n");
        EXPECT_TRUE(!library.empty() && at != std::string::npos) << name << " is not in the page whole";
        if (library.empty() || at == std::string::npos) continue;
        EXPECT_EQ(page.find(library, at + 1), std::string::npos) << name << " is in the page twice";
        page.replace(at, library.size(), "/* third_party/leaflet/" + name + " */");
    }
    return page;
}

}  // namespace exporttest
