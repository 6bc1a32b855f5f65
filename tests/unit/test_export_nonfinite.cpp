// Numbers that are not finite: SQLite keeps ±Inf in a REAL column (9e999), and
// a table may hold NaN. No file and no figure may read "inf" or "nan"; such a
// point is left out of every format, the others stay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ExportSupport.h"
#include "FixtureDb.h"

using namespace exporttest;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool HasNonFiniteText(const std::string& text) {
    static const std::regex word("(^|[^A-Za-z])-?(inf|nan)([^A-Za-z]|$)", std::regex::icase);
    return std::regex_search(text, word);
}

// The map page without its library, whose own code may well name NaN.
std::string Written(const char* format, TMemDataSet& puls, TMemDataSet& gps) {
    TStringOutput out;
    FindExportFormat(format)->write({puls, gps, 0, "t", true, 0, 0}, out);
    return std::string(format) == "html" ? MapPageWithoutLibrary(out.Text()) : out.Text();
}

}  // namespace

TEST(ExportNonFinite, PointsWithoutFiniteNumbersAreLeftOutOfEveryFormat) {
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90},
                    {At(10, 0, 1), 91},
                    {At(10, 0, 2), 92},
                    {At(10, 0, 3), 93},
                    {At(10, 0, 4), 94},
                    {At(10, 0, 5), 95}});
    FillGps(gps, {{At(10, 0, 0), 13.1, 52.1, 40, 1, 1},
                  {At(10, 0, 1), 13.2, kInf, 40, 1, 2},
                  {At(10, 0, 2), kNaN, 52.3, 40, 1, 3},
                  {At(10, 0, 3), 13.4, 52.4, -kInf, 1, 4},
                  {At(10, 0, 4), 13.5, 52.5, 40, kInf, 5},
                  {At(10, 0, 5), 13.6, 52.6, 41, 1, 6}});
    struct Case {
        const char* format;
        const char* perPoint;  // appears once per written point
    };
    for (const Case& c : {Case{"gpx", "<trkpt "}, Case{"tcx", "<Position>"}, Case{"html", "],\n"}}) {
        SCOPED_TRACE(c.format);
        const std::string text = Written(c.format, puls, gps);
        EXPECT_FALSE(HasNonFiniteText(text)) << text;
        EXPECT_EQ(CountOf(text, c.perPoint), 2u) << text;
        EXPECT_NE(text.find("13.6"), std::string::npos);
    }
    // Every sample stays in the TCX, the ones without a point as such.
    EXPECT_EQ(CountOf(Written("tcx", puls, gps), "<Trackpoint>"), 6u);
    // The page's track starts at the first point it draws.
    EXPECT_NE(Written("html", puls, gps).find("var track = [\n[52.100000, 13.100000],\n"), std::string::npos);
    // The historical page, too, centres on it and leaves the others out.
    TStringOutput historical;
    WriteMapPage({gps, gps, 0, "", false, 0, 0, TMapTiles::MapQuest}, historical);
    EXPECT_FALSE(HasNonFiniteText(historical.Text()));
    EXPECT_NE(historical.Text().find("transform([13.100000, 52.100000]"), std::string::npos);
    EXPECT_EQ(CountOf(historical.Text(), "AddMarker("), 3u);  // with the function's own definition
}

// From the database through the readers: the figures leave the points out and
// print no "inf"; a training's own figure that is infinite reads as 0.
TEST(ExportNonFinite, DatabaseValuesBeyondDoubleReachNoFigureAndNoFile) {
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    std::ostringstream sql;
    const int64_t t0 = UtcMs(2015, 5, 24, 8, 0, 0);
    sql << kCompanionSchema << InsertTraining(t0, 10, 100, 2, 1.0, 500)
        << "UPDATE trainingevent SET caloriesBurned = 9e999, distance = -9e999;\n";
    for (int s = 0; s < 10; ++s) sql << InsertSample(t0 + s * 1000, 100 + s);
    sql << InsertPoint(t0, 13.40, 52.50, 40, 2.0, 1.0) << InsertPoint(t0 + 1000, 13.41, 52.51, 41, 2.0, 2.0)
        << "INSERT INTO gpstrack VALUES (" << t0 + 2000 << ", 13.42, 9e999, 42, 2.0, 3.0, 0, 5);\n"
        << "INSERT INTO gpstrack VALUES (" << t0 + 3000 << ", 13.43, 52.53, -9e999, 2.0, 4.0, 0, 5);\n"
        << "INSERT INTO gpstrack VALUES (" << t0 + 4000 << ", 13.44, 52.54, 44, 9e999, 5.0, 0, 5);\n"
        << "INSERT INTO gpstrack VALUES (" << t0 + 5000 << ", 13.45, 52.55, 45, 1e308, 6.0, 0, 5);\n";
    MakeDb(db, sql.str());

    const CliRun show = RunCorvela({"show", db});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_FALSE(HasNonFiniteText(show.out)) << show.out;

    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--format", "tcx", "--gps", "on"}, {"--format", "gpx"}, {"--format", "html"}}) {
        SCOPED_TRACE(options[1]);
        std::vector<std::string> args = {"export", db, "--out", "-"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = RunCorvela(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(HasNonFiniteText(options[1] == "html" ? MapPageWithoutLibrary(r.out) : r.out)) << r.out;
        EXPECT_EQ(CountOf(r.out, "13.43"), 0u);  // the point below any altitude
    }
}
