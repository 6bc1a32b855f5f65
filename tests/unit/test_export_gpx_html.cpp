// The GPX writer and the map pages: the documents line by line, the track name
// as a well-formed text; the historical page byte for byte, the default page
// with its library, its title and the points it can place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "ExportSupport.h"
#include "FixtureDb.h"
#include "export/ExportFiles.h"

using namespace exporttest;

namespace {

// Three points with a negative longitude and latitude, two of them at the same second.
void FillTrack(TMemDataSet& gps) {
    FillGps(gps, {{At(10, 0, 2), -0.127758, 51.507351, 35.5, 1.5, 0.0},
                  {At(10, 0, 2), -0.1277, 51.5074, 36.25, 0.0, 7.25},
                  {At(10, 0, 7), 151.20929, -33.86882, -12.0, 4.25, 12.5}});
}

std::string ExportGpxText(TMemDataSet& gps, int offset, const std::string& name) {
    TempDir dir;
    ExportGpxFile(gps, offset, dir.file(name));
    return ReadFile(dir.file(name));
}

}  // namespace

TEST(ExportGpx, WritesOneTrackPointPerRowInTableOrder) {
    const int offset = 120;
    TMemDataSet gps;
    FillTrack(gps);
    EXPECT_TRUE(MatchesFixture(ExportGpxText(gps, offset, "Activity 24-5-15 10_00_02.gpx"), "track.gpx"));
    EXPECT_TRUE(gps.Eof());
}

TEST(ExportGpx, EmptyTableGivesAnEmptySegment) {
    const int offset = 120;
    TMemDataSet gps;
    TGpsTrack::InitDataSet(gps);
    EXPECT_TRUE(MatchesFixture(ExportGpxText(gps, offset, "Activity 24-5-15 10_00_02.gpx"), "empty.gpx"));
}

TEST(ExportGpx, TrackNameIsTheFileNameAndReadsBackFromWellFormedXml) {
    const int offset = 0;
    TMemDataSet gps;
    FillTrack(gps);
    for (const std::string name : {"Tom & Jerry <1>.gpx", "a>b & c.gpx", "Zürich \"Runde\".gpx"}) {
        const std::string text = ExportGpxText(gps, offset, name);
        QXmlStreamReader xml(QByteArray::fromStdString(text));
        QString read;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("name"))
                read = xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << name << ": " << xml.errorString().toStdString();
        EXPECT_EQ(read.toStdString(), name);
    }
}

// What no XML file can hold, a control character, a byte that is not UTF-8 or
// a noncharacter, is written as the error lines write it.
TEST(ExportGpx, TrackNameKeepsTheFileWellFormedWhateverItHolds) {
    TMemDataSet gps;
    FillTrack(gps);
    const std::pair<std::string, std::string> cases[] = {
        {"a\x01"
         "b & c.gpx",
         "  <name>a\\x01b &amp; c.gpx</name>\n"},
        {"tab\there\x7f.gpx", "  <name>tab\\there\\x7f.gpx</name>\n"},
        {"esc\x1b[31m.gpx", "  <name>esc\\x1b[31m.gpx</name>\n"},
        {"latin\xfc\xff.gpx", "  <name>latin\\xfc\\xff.gpx</name>\n"},
        {"half\xc3.gpx", "  <name>half\\xc3.gpx</name>\n"},
        {"none\xef\xbf\xbe\xef\xbf\xbf.gpx", "  <name>none\\ufffe\\uffff.gpx</name>\n"},
        {"Zürich.gpx", "  <name>Zürich.gpx</name>\n"},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(OneLineText(name));
        const std::string text = ExportGpxText(gps, 0, name);
        EXPECT_NE(text.find(line), std::string::npos) << text;
        QXmlStreamReader xml(QByteArray::fromStdString(text));
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
}

// A latitude beyond a pole or a longitude beyond 180 degrees is no position:
// the point is left out, as the map page and the FIT file leave it out. 180
// degrees east is the meridian of 180 west, which the schema takes.
TEST(ExportGpx, PointsOffTheGlobeAreLeftOut) {
    TMemDataSet gps;
    FillGps(gps, {{At(10, 0, 0), 13.5, 52.25, 10, 1, 0},
                  {At(10, 0, 1), 13.0, 91.0, 11, 1, 0},
                  {At(10, 0, 2), 13.0, -90.5, 12, 1, 0},
                  {At(10, 0, 3), 181.0, 52.0, 13, 1, 0},
                  {At(10, 0, 4), -180.5, 52.0, 14, 1, 0},
                  {At(10, 0, 5), 13.0, 1e308, 15, 1, 0},
                  {At(10, 0, 6), -1e308, 52.0, 16, 1, 0},
                  {At(10, 0, 7), -180.0, -90.0, 17, 1, 0},
                  {At(10, 0, 8), 180.0, 90.0, 18, 1, 0},
                  {At(10, 0, 9), 179.9999996, 0.0, 19, 1, 0}});
    const std::string text = ExportGpxText(gps, 0, "t.gpx");
    EXPECT_NE(text.find("  <trkseg>\n"
                        "    <trkpt lat=\"52.250000\" lon=\"13.500000\">\n"
                        "      <ele>10.000000</ele>\n"
                        "      <time>2015-05-24T10:00:00.000Z</time>\n"
                        "    </trkpt>\n"
                        "    <trkpt lat=\"-90.000000\" lon=\"-180.000000\">\n"
                        "      <ele>17.000000</ele>\n"
                        "      <time>2015-05-24T10:00:07.000Z</time>\n"
                        "    </trkpt>\n"
                        "    <trkpt lat=\"90.000000\" lon=\"-180.000000\">\n"
                        "      <ele>18.000000</ele>\n"
                        "      <time>2015-05-24T10:00:08.000Z</time>\n"
                        "    </trkpt>\n"
                        "    <trkpt lat=\"0.000000\" lon=\"-180.000000\">\n"
                        "      <ele>19.000000</ele>\n"
                        "      <time>2015-05-24T10:00:09.000Z</time>\n"
                        "    </trkpt>\n"
                        "  </trkseg>\n"),
              std::string::npos)
        << text;
}

TEST(MapPage, WritesTheTemplateWithCentreAndOneMarkerPerPoint) {
    TMemDataSet gps;
    FillTrack(gps);
    TempDir dir;
    ExportMapPageFile(gps, dir.file("map.html"));
    const std::string page = ReadFile(dir.file("map.html"));
    EXPECT_TRUE(MatchesFixture(page, "track.html"));
    EXPECT_EQ(MapPageHTML(gps, TMapTiles::MapQuest), page);
    EXPECT_TRUE(gps.Eof());
}

TEST(MapPage, EmptyTableCentresOnZeroWithoutMarkers) {
    TMemDataSet gps;
    TGpsTrack::InitDataSet(gps);
    EXPECT_TRUE(MatchesFixture(MapPageHTML(gps, TMapTiles::MapQuest), "empty.html"));
}

TEST(MapPage, TheTextAloneWritesNothing) {
    TMemDataSet gps;
    FillTrack(gps);
    TempDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string page = MapPageHTML(gps, TMapTiles::MapQuest);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(page, ReadFile(FixturePath("track.html")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The default page: Leaflet inside it, the track as a line between a start
// and a finish, OpenStreetMap's tiles over https, the start as its title.
TEST(MapPage, DefaultPageCarriesItsLibraryTheTrackAndTheStart) {
    TMemDataSet gps;
    FillTrack(gps);
    const std::string page = MapPageHTML(gps, TMapTiles::OSM, "24-5-15 10:00:02");
    EXPECT_TRUE(gps.Eof());
    EXPECT_TRUE(MatchesFixture(MapPageWithoutLibrary(page), "track_osm.html"));
    // Neither embedded file can end its element early; the page is ASCII and
    // ends its lines with a line feed alone.
    EXPECT_EQ(CountOf(page, "</script"), 2u);
    EXPECT_EQ(CountOf(page, "</style"), 2u);
    EXPECT_EQ(CountOf(page, "\r"), 0u);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_EQ(page.back(), '\n');
    // The file holds the same text; the tiles are the default.
    TempDir dir;
    ExportFile(*FindExportFormat("html"), {gps, gps, 0, "", false, 0, 0, TMapTiles::OSM, "24-5-15 10:00:02"},
               dir.file("map.html"), "");
    EXPECT_EQ(ReadFile(dir.file("map.html")), page);
    TExportInput defaults{gps, gps};
    EXPECT_EQ(defaults.tiles, TMapTiles::OSM);
}

TEST(MapPage, DefaultPageTitleIsTheStartAsText) {
    TMemDataSet gps;
    FillTrack(gps);
    const std::pair<std::string, std::string> cases[] = {
        {"24-5-15 10:00:02", "<title>24-5-15 10:00:02</title>"},
        {"2-8-15", "<title>2-8-15</title>"},
        {"", "<title>Training</title>"},
        {"a<b & \"c\">", "<title>a&lt;b &amp; &quot;c&quot;&gt;</title>"},
    };
    for (const auto& [start, title] : cases) {
        const std::string page = MapPageWithoutLibrary(MapPageHTML(gps, TMapTiles::OSM, start));
        EXPECT_EQ(CountOf(page, "<title>"), 1u) << start;
        EXPECT_EQ(CountOf(page, title), 1u) << start;
    }
}

// The map draws only what it can place: finite numbers (as every format), a
// position on the globe, and no 0/0, where a fix that is missing reads as NULLs.
TEST(MapPage, DefaultPageLeavesOutPointsItCannotPlace) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    TMemDataSet gps;
    FillGps(gps, {{At(10, 0, 0), 0.0, 0.0, 10, 1, 0},     // no fix
                  {At(10, 0, 1), 13.5, 52.25, 10, 1, 0},  // the start
                  {At(10, 0, 2), 181.0, 52.0, 10, 1, 0},  // beyond the date line
                  {At(10, 0, 3), -180.5, 52.0, 10, 1, 0},
                  {At(10, 0, 4), 13.0, 90.5, 10, 1, 0},  // beyond the pole
                  {At(10, 0, 5), 13.0, -91.0, 10, 1, 0},
                  {At(10, 0, 6), nan, 52.0, 10, 1, 0},
                  {At(10, 0, 7), 13.0, inf, 10, 1, 0},
                  {At(10, 0, 8), 13.0, 52.0, -inf, 1, 0},
                  {At(10, 0, 9), 13.0, 52.0, 10, nan, 0},
                  {At(10, 0, 10), 0.0, 51.5, 10, 1, 0},      // on the meridian: a place
                  {At(10, 0, 11), -180.0, -90.0, 10, 1, 0},  // the globe's edges
                  {At(10, 0, 12), 180.0, 90.0, 10, 1, 0}});  // the finish
    const std::string page = MapPageWithoutLibrary(MapPageHTML(gps, TMapTiles::OSM, "24-5-15 10:00:00"));
    EXPECT_NE(page.find("var track = [\n"
                        "[52.250000, 13.500000],\n"
                        "[51.500000, 0.000000],\n"
                        "[-90.000000, -180.000000],\n"
                        "[90.000000, 180.000000],\n"
                        "];\n"),
              std::string::npos)
        << page;
}

TEST(MapPage, DefaultPageWithoutPointsSaysSo) {
    TMemDataSet gps;
    TGpsTrack::InitDataSet(gps);
    const std::string page = MapPageWithoutLibrary(MapPageHTML(gps, TMapTiles::OSM, "7-7-15 18:00:00"));
    EXPECT_NE(page.find("var track = [\n];\n"), std::string::npos) << page;
    EXPECT_NE(page.find("if (track.length > 0) {"), std::string::npos) << page;
    EXPECT_EQ(CountOf(page, "div.textContent = 'Dieses Training hat keine GPS-Punkte.';"), 1u) << page;
}
