// The GPX writer and the map page: the documents line by line, the track name
// as a well-formed text, and the page's tile choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <QXmlStreamReader>
#include <filesystem>

#include "FixtureDb.h"
#include "export/ExportFiles.h"
#include "test_export_support.h"

using namespace exporttest;

namespace {

// Three points with a negative longitude and latitude, two of them at the same second.
void FillTrack(TMemDataSet& gps) {
    FillGps(gps, {{At(10, 0, 2), -0.127758, 51.507351, 35.5, 1.5, 0.0},
                  {At(10, 0, 2), -0.1277, 51.5074, 36.25, 0.0, 7.25},
                  {At(10, 0, 7), 151.20929, -33.86882, -12.0, 4.25, 12.5}});
}

std::string ExportGpxText(TMemDataSet& gps, const std::string& name) {
    TempDir dir;
    ExportGpxFile(gps, dir.file(name));
    return ReadFile(dir.file(name));
}

}  // namespace

TEST(ExportGpx, WritesOneTrackPointPerRowInTableOrder) {
    ZoneOffset zone(120);
    TMemDataSet gps;
    FillTrack(gps);
    EXPECT_TRUE(MatchesFixture(ExportGpxText(gps, "Activity 24-5-15 10_00_02.gpx"), "track.gpx"));
    EXPECT_TRUE(gps.Eof());
}

TEST(ExportGpx, EmptyTableGivesAnEmptySegment) {
    ZoneOffset zone(120);
    TMemDataSet gps;
    TGpsTrack::InitDataSet(gps);
    EXPECT_TRUE(MatchesFixture(ExportGpxText(gps, "Activity 24-5-15 10_00_02.gpx"), "empty.gpx"));
}

TEST(ExportGpx, TrackNameIsTheFileNameAndReadsBackFromWellFormedXml) {
    ZoneOffset zone(0);
    TMemDataSet gps;
    FillTrack(gps);
    for (const std::string name : {"Tom & Jerry <1>.gpx", "a>b & c.gpx", "Zürich \"Runde\".gpx"}) {
        const std::string text = ExportGpxText(gps, name);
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

TEST(MapPage, OsmTilesChangeOnlyTheTileSourceLine) {
    TMemDataSet gps;
    FillTrack(gps);
    std::string expected = ReadFile(FixturePath("track.html"));
    const std::string from = "                source: new ol.source.MapQuest({layer: 'osm'})\n";
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, from.size(),
                     "                source: new ol.source.OSM({url: "
                     "'https://tile.openstreetmap.org/{z}/{x}/{y}.png'})\n");
    EXPECT_EQ(MapPageHTML(gps, TMapTiles::OSM), expected);
    EXPECT_EQ(MapPageHTML(gps, TMapTiles::MapQuest), ReadFile(FixturePath("track.html")));
}
