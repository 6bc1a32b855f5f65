/*
 * Checks how points of a track get from a companion database into an in-memory table and a summary
 * record. Most tests write rows with InsertPoint or raw SQL, run TGpsTrack::SetDataSet over them,
 * then compare the columns of mds3_ and the figures in TrackPoint. The profile track takes the
 * other way in: SetETDataSet fills the same kind of table from a list of altitude levels, without
 * a database. Reading a column moves the cursor of mds3_ to its end, so a test that wants a single
 * row must call First again.
 */
#include <gtest/gtest.h>

#include "CompanionDbTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_gpstrack.h"
#include "view/TrainingView.h"

namespace {

constexpr int64_t kS = 1420070400;  // 1 January 2015, 00:00:00 UTC, in seconds
// Date-times here are counted in days, 42005.0 being the day of kS, so a second is 1/86400 of the
// unit.
constexpr double kSecond = 1.0 / 86400.0;

// An aggregate whose first two members have no default: {100, 1} gives altitude and speed, and the
// other four keep a fixed position with distance and direction 0.
struct Point {
    double alt, speed;
    double lon = 13.4, lat = 52.5, distance = 0, direction = 0;
};

// Adds the point loader and the target table to the database helpers of the base class, which
// supplies makeDb, dates_ and dir_.
class GpsTrackTest : public CompanionDbTest {
protected:
    // Loads the points (one a second from kS on) without a window.
    TGpsTrackpoint load(const std::vector<Point>& points) {
        std::string rows;
        // The table stores milliseconds while kS is in seconds, hence the factor here and the step
        // of 1000 for each point.
        int64_t t = kS * 1000;
        for (const Point& p : points) {
            rows += InsertPoint(t, p.lon, p.lat, p.alt, p.speed, p.distance, p.direction);
            t += 1000;
        }
        FixtureDms dms(makeDb(rows), dates_);
        TGpsTrack reader;
        reader.SetDataSet(dms, mds3_, 0, 0);
        // Returned as a copy, because the reader and the database module end with this call. The
        // rows stay readable in mds3_, which belongs to the fixture.
        return reader.TrackPoint;
    }

    // Collects one field over all rows in table order. The cursor is past the last row afterwards.
    std::vector<double> column(const char* field) {
        std::vector<double> out;
        for (mds3_.First(); !mds3_.Eof(); mds3_.Next()) out.push_back(mds3_.FieldByName(field).AsFloat());
        return out;
    }

    // A member rather than a local of load, so that a test can inspect the rows after the reader
    // is gone. Repeated loads within a test use the same table.
    TMemDataSet mds3_;
};

}  // namespace

// The bounds come in seconds and are multiplied by 1000 for the column. A lower bound of 0 or less
// turns into "timestamp > 0", and an upper bound of 0 or less adds no condition, so 0, 0 selects
// the whole track.
TEST(GpsTrackQuery, BoundsBecomeMillisecondConditions) {
    struct Case {
        int64_t lower, upper;
        const char* where;
    };
    const Case cases[] = {
        {1000, 2000, "WHERE (timestamp >= 1000000) AND (timestamp <= 2000000)"},
        {0, 0, "WHERE (timestamp > 0)"},
        {-3, 2000, "WHERE (timestamp > 0) AND (timestamp <= 2000000)"},
        {1000, -1, "WHERE (timestamp >= 1000000)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGpsTrack::BuildQuery("gpstrack", c.lower, c.upper),
                  std::string("SELECT *, CAST(timestamp AS BIGINT) AS time2 FROM gpstrack ") + c.where);
}

// An altitude of 0 counts as a gap and takes the value before it, so 100, 0, 120, 110 climbs 20
// and falls 10. Taken literally, the 0 would give a minimum of 0, an ascent of 120 and a descent
// of 110.
TEST_F(GpsTrackTest, AltitudeZeroCarriesThePreviousAltitude) {
    const TGpsTrackpoint t = load({{100, 1}, {0, 1}, {120, 1}, {110, 1}});
    EXPECT_EQ(column("altitude"), (std::vector<double>{100, 100, 120, 110}));
    EXPECT_EQ(t.Altitude.Min, 100);
    EXPECT_EQ(t.Altitude.Max, 120);
    EXPECT_EQ(t.Ascent, 20);
    EXPECT_EQ(t.Descent, 10);
    EXPECT_EQ(t.LastAltitude, 110);
    EXPECT_EQ(t.Count, 4);
}

TEST_F(GpsTrackTest, StatisticsEdgeCases) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        double altMin, altMax, ascent, descent, speedMin, speedMax, speedAvg;
    };
    // A leading altitude of 0 has nothing to carry over and stays, so 0, 250 climbs 250. A speed
    // of 0 sets the minimum only as the first point: 3, 0, 5 keeps the minimum 3, yet its average
    // is 8 / 3 because the point is counted. A negative speed adds nothing to the sum but is
    // counted too, so 2, -4 averages 2 / 2 = 1.
    const Case cases[] = {
        {"one point", {{250, 3.5}}, 250, 250, 0, 0, 3.5, 3.5, 3.5},
        {"first altitude 0", {{0, 1}, {250, 1}}, 0, 250, 250, 0, 1, 1, 1},
        {"speeds 0 2 4 0", {{10, 0}, {10, 2}, {10, 4}, {10, 0}}, 10, 10, 0, 0, 0, 4, 1.5},
        {"speeds 3 0 5", {{10, 3}, {10, 0}, {10, 5}}, 10, 10, 0, 0, 3, 5, 8.0 / 3.0},
        {"negative speed changes nothing", {{10, 2}, {10, -4}}, 10, 10, 0, 0, 2, 2, 1},
        {"all altitudes 0", {{0, 1}, {0, 1}}, 0, 0, 0, 0, 1, 1, 1},
        {"up and down", {{500, 1}, {480, 1}, {0, 1}, {530, 1}, {530, 1}}, 480, 530, 50, 20, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGpsTrackpoint t = load(c.points);
        EXPECT_EQ(t.Count, static_cast<int32_t>(c.points.size()));
        EXPECT_EQ(t.Altitude.Min, c.altMin);
        EXPECT_EQ(t.Altitude.Max, c.altMax);
        EXPECT_EQ(t.Ascent, c.ascent);
        EXPECT_EQ(t.Descent, c.descent);
        EXPECT_EQ(t.GroundSpeed.Min, c.speedMin);
        EXPECT_EQ(t.GroundSpeed.Max, c.speedMax);
        // The average is a quotient such as 8 / 3 with no exact binary form, so it is compared
        // with a tolerance of a few units in the last place.
        EXPECT_DOUBLE_EQ(t.GroundSpeed.Avg, c.speedAvg);
    }
}

TEST_F(GpsTrackTest, EveryColumnLandsInItsFieldAndTheRecordTracksTheLastPoint) {
    // The zone is in minutes: 60 moves midnight UTC to 01:00:00 in the datum column and DateLocal
    // by 1/24 of a day, while TimeStamp and DateUTC stay in UTC.
    dates_.zone = 60;
    const TGpsTrackpoint t = load({{Point{300, 2.5, 13.1, 51.2, 4.5, 90}},
                                   {Point{310, 3.5, 13.3, 51.1, 5.5, 180}},
                                   {Point{305, 3.0, 13.2, 51.4, 6.0, 270}}});
    // Fatal, since the loop below reads seven field definitions by index.
    ASSERT_EQ(mds3_.FieldCount(), 7);
    const char* names[] = {"datum", "longitude", "latitude", "altitude", "groundspeed", "direction", "distance"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(mds3_.FieldDef(i).Name, names[i]);
    EXPECT_EQ(column("longitude"), (std::vector<double>{13.1, 13.3, 13.2}));
    EXPECT_EQ(column("latitude"), (std::vector<double>{51.2, 51.1, 51.4}));
    EXPECT_EQ(column("groundspeed"), (std::vector<double>{2.5, 3.5, 3.0}));
    EXPECT_EQ(column("direction"), (std::vector<double>{90, 180, 270}));
    EXPECT_EQ(column("distance"), (std::vector<double>{4.5, 5.5, 6.0}));
    // The column calls above left the cursor at the end, and the next line needs the first row.
    mds3_.First();
    EXPECT_EQ(DateTimeToStr(mds3_.FieldByName("datum").AsDateTime()), "1-1-15 01:00:00");

    EXPECT_EQ(t.Longitude.Min, 13.1);
    EXPECT_EQ(t.Longitude.Max, 13.3);
    EXPECT_EQ(t.Latitude.Min, 51.1);
    EXPECT_EQ(t.Latitude.Max, 51.4);
    // Sum adds the distances of all points, 4.5 + 5.5 + 6.0 = 16, whereas Value holds that of the
    // last point.
    EXPECT_EQ(t.Distance.Sum, 16.0);
    EXPECT_EQ(t.Distance.Value, 6.0);
    EXPECT_EQ(t.Direction.Value, 270);
    EXPECT_EQ(t.Altitude.Value, 305);
    // Three points a second apart: the last one lies two seconds after kS, here in milliseconds.
    EXPECT_EQ(t.TimeStamp, (kS + 2) * 1000);
    EXPECT_EQ(t.DateUTC, 42005.0 + 2 * kSecond);
    EXPECT_NEAR(t.DateLocal, 42005.0 + 2 * kSecond + 1.0 / 24, 1e-10);
    EXPECT_NEAR(t.GroundSpeed.Avg, 3.0, 1e-12);
}

// The window from kS + 1 to kS + 29 falls between the two stored points. The table must still be
// open with its seven fields, and the extremes must read 0 rather than some start value of the
// search for them.
TEST_F(GpsTrackTest, NoPointInTheWindow) {
    const std::string path =
        makeDb(InsertPoint(kS * 1000, 13, 51, 100, 1) + InsertPoint((kS + 30) * 1000, 13, 51, 100, 1));
    FixtureDms dms(path, dates_);
    TGpsTrack reader;
    reader.SetDataSet(dms, mds3_, kS + 1, kS + 29);
    EXPECT_TRUE(mds3_.Active());
    EXPECT_EQ(mds3_.FieldCount(), 7);
    EXPECT_EQ(mds3_.RecordCount(), 0);
    const TGpsTrackpoint& t = reader.TrackPoint;
    EXPECT_EQ(t.Count, 0);
    for (double v : {t.Altitude.Min, t.Altitude.Max, t.GroundSpeed.Avg, t.Longitude.Max, t.Ascent, t.Descent})
        EXPECT_EQ(v, 0.0);

    // Both bounds are inclusive.
    TGpsTrack again;
    again.SetDataSet(dms, mds3_, kS, kS + 30);
    EXPECT_EQ(again.TrackPoint.Count, 2);
}

// A NULL, a text or a blob where a coordinate belongs is no position (read as
// 0 it would be a place off Africa): the point keeps its time, altitude and
// speed, its position stays out of the figures, and every file leaves it out.
// Other columns read such a value as 0, or as the number it begins with.
TEST_F(GpsTrackTest, NullsAndTextAreNoPosition) {
    // Written as raw SQL, because Point holds doubles and cannot express a NULL, a text or a blob.
    const std::string path = makeDb(
        "INSERT INTO gpstrack (timestamp) VALUES (1420070400000);"
        "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) "
        "VALUES (1420070401000, 'east', '51.5x', 'high', '3.5 fast');"
        "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) "
        "VALUES (1420070402000, 13.4, 52, 120, 2);"
        "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) "
        "VALUES (1420070403000, 13.5, NULL, 130, 2);"
        "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) "
        "VALUES (1420070404000, x'0d', 52.1, 140, 2);"
        "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) "
        "VALUES (1420070405000, 13.3, 52.2, 150, 2);");
    FixtureDms dms(path, dates_);
    TGpsTrack reader;
    reader.SetDataSet(dms, mds3_, 0, 0);
    const TGpsTrackpoint& t = reader.TrackPoint;
    EXPECT_EQ(t.Count, 6);
    // One unusable half voids both: the fourth row has a longitude of 13.5 but a NULL latitude,
    // and both of its coordinates are expected as NaN.
    const std::vector<bool> positioned = {false, false, true, false, false, true};
    const std::vector<double> lon = column("longitude"), lat = column("latitude");
    // NaN compares unequal even to itself, so the coordinate columns cannot be checked against a
    // vector as the others are.
    for (size_t i = 0; i < positioned.size(); ++i) {
        EXPECT_EQ(std::isnan(lon[i]), !positioned[i]) << i;
        EXPECT_EQ(std::isnan(lat[i]), !positioned[i]) << i;
    }
    EXPECT_EQ(lon[2], 13.4);
    EXPECT_EQ(lat[5], 52.2);
    EXPECT_EQ(column("altitude"), (std::vector<double>{0, 0, 120, 130, 140, 150}));
    EXPECT_EQ(column("groundspeed"), (std::vector<double>{0, 3.5, 2, 2, 2, 2}));
    // The extremes of the two positions only.
    EXPECT_EQ(t.Longitude.Min, 13.3);
    // 13.4 and not the 13.5 of the row without a latitude, which shows that the halves are not
    // counted separately.
    EXPECT_EQ(t.Longitude.Max, 13.4);
    EXPECT_EQ(t.Latitude.Min, 52.0);
    EXPECT_EQ(t.Latitude.Max, 52.2);
    EXPECT_EQ(t.Altitude.Max, 150);

    // A track without any position has extremes of 0, also after a load that had some.
    ExecDb(path, "UPDATE gpstrack SET latitude = NULL;");
    // The same reader runs again on purpose: extremes left from the first load would show up here.
    reader.SetDataSet(dms, mds3_, 0, 0);
    EXPECT_EQ(reader.TrackPoint.Count, 6);
    for (double v : {reader.TrackPoint.Longitude.Min, reader.TrackPoint.Longitude.Max, reader.TrackPoint.Latitude.Min,
                     reader.TrackPoint.Latitude.Max})
        EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(TrackView(reader.TrackPoint).gpsTicked);
}

// A latitude beyond a pole or a longitude beyond 180 degrees is no position
// either: the point keeps its time, altitude and speed.
TEST_F(GpsTrackTest, CoordinatesOffTheGlobeAreNoPosition) {
    std::string rows;
    // Seven of the nine pairs probe one limit or the other from outside or inside. The last two
    // lie exactly on the edges, 180 with 90 and -180 with -90, and are valid positions.
    const std::pair<const char*, const char*> stored[] = {{"13.4", "52"},     {"13.5", "91"},   {"13.5", "-90.5"},
                                                          {"181", "52"},      {"-180.5", "52"}, {"1e308", "52"},
                                                          {"13.5", "-1e308"}, {"180", "90"},    {"-180", "-90"}};
    for (size_t i = 0; i < std::size(stored); ++i)
        rows += "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed) VALUES (" +
                std::to_string((kS + static_cast<int64_t>(i)) * 1000) + ", " + stored[i].first + ", " +
                stored[i].second + ", " + std::to_string(100 + i) + ", 2);";
    FixtureDms dms(makeDb(rows), dates_);
    TGpsTrack reader;
    reader.SetDataSet(dms, mds3_, 0, 0);
    const TGpsTrackpoint& t = reader.TrackPoint;
    EXPECT_EQ(t.Count, 9);
    const std::vector<bool> positioned = {true, false, false, false, false, false, false, true, true};
    const std::vector<double> lon = column("longitude"), lat = column("latitude");
    for (size_t i = 0; i < positioned.size(); ++i) {
        EXPECT_EQ(std::isnan(lon[i]), !positioned[i]) << i;
        EXPECT_EQ(std::isnan(lat[i]), !positioned[i]) << i;
    }
    // The altitude is 100 plus the row number, so this also shows that no row was dropped or
    // moved.
    EXPECT_EQ(column("altitude"), (std::vector<double>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    // The extremes come from the two edge rows. Had 181 or 1e308 been counted, the maximum
    // longitude would be larger.
    EXPECT_EQ(t.Longitude.Min, -180);
    EXPECT_EQ(t.Longitude.Max, 180);
    EXPECT_EQ(t.Latitude.Min, -90);
    EXPECT_EQ(t.Latitude.Max, 90);
}

TEST_F(GpsTrackTest, AMissingColumnFails) {
    // The table has no direction column. The error must come with an empty table too, not only
    // once a row is read.
    for (const char* rows : {"", "INSERT INTO gpstrack VALUES (1420070400000, 13, 51, 0, 0, 0);"}) {
        SCOPED_TRACE(rows);
        const std::string path = dir_.file("lacking.sqlite");
        MakeDb(path, std::string("CREATE TABLE gpstrack (timestamp INTEGER, longnitude REAL, latitude REAL, "
                                 "altitude REAL, groundspeed REAL, distance REAL);") +
                         rows);
        FixtureDms dms(path, dates_);
        TGpsTrack reader;
        try {
            reader.SetDataSet(dms, mds3_, 0, 0);
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("direction"), std::string::npos) << e.what();
        }
    }
}

// --- The profile track -------------------------------------------------------

TEST_F(GpsTrackTest, ProfileTrackSpreadsTheLevelsOverTheSamples) {
    struct Case {
        const char* name;
        std::vector<std::string> levels;
        int n;
        std::vector<double> altitudes;  // every point, or empty to check the first few via the default list
    };
    std::vector<double> default48;
    for (const char* level : {"300", "300", "400", "400", "500", "500", "600", "600", "500", "700", "700", "500", "500",
                              "400", "400", "300"})
        for (int k = 0; k < 3; ++k) default48.push_back(std::stod(level));
    // The expected values fit the rule that point i of n takes level i * levels / n, rounded down.
    // Three levels over seven points give the indexes 0 0 0 1 1 2 2, and four levels over two
    // points give 0 and 2, hence 1 and 3. An empty list selects the default levels, and " 0800 "
    // is read as decimal 800.
    const Case cases[] = {
        {"default levels, 48 points", {}, 48, default48},
        {"one level", {"250"}, 5, {250, 250, 250, 250, 250}},
        {"more levels than points", {"1", "2", "3", "4"}, 2, {1, 3}},
        {"blanks and leading zeros", {" 0800 ", "300 ", "+5", "2.5"}, 4, {800, 300, 5, 2.5}},
        {"three levels over seven points", {"10", "20", "30"}, 7, {10, 10, 10, 20, 20, 30, 30}},
    };
    const double start = EncodeDateTime(2015, 5, 24, 10), end = EncodeDateTime(2015, 5, 24, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGpsTrack reader;
        reader.SetETDataSet(mds3_, start, end, c.n, c.levels);
        EXPECT_EQ(reader.TrackPoint.Count, c.n);
        EXPECT_EQ(mds3_.RecordCount(), c.n);
        EXPECT_EQ(column("altitude"), c.altitudes);
        EXPECT_EQ(column("longitude"), std::vector<double>(static_cast<size_t>(c.n), 13.0));
        EXPECT_EQ(column("latitude"), std::vector<double>(static_cast<size_t>(c.n), 51.0));
        for (const char* zero : {"groundspeed", "direction", "distance"})
            EXPECT_EQ(column(zero), std::vector<double>(static_cast<size_t>(c.n), 0.0)) << zero;
        // The altitude range is fixed at 0 to 1000 for a profile track, whatever levels it is
        // given.
        EXPECT_EQ(reader.TrackPoint.Altitude.Max, 1000.0);
        EXPECT_EQ(reader.TrackPoint.Altitude.Min, 0.0);
        // The first point at the start, the last one step before the end.
        const std::vector<double> times = column("datum");
        EXPECT_EQ(times.front(), start);
        // The hour is split into n steps, with no point at the end itself: five points are twelve
        // minutes apart and the last is at 10:48.
        EXPECT_NEAR(times.back(), end - (end - start) / c.n, 1e-9);
    }
}

TEST_F(GpsTrackTest, ProfileTrackOf160PointsHoldsEachLevelTenTimes) {
    TGpsTrack reader;
    // 160 points over 160 seconds make the step one second, and sixteen levels over them make ten
    // points each.
    reader.SetETDataSet(mds3_, 42005.0, 42005.0 + 160 * kSecond, 160, {});
    const std::vector<double> alts = column("altitude");
    ASSERT_EQ(alts.size(), 160u);
    const std::vector<std::string>& levels = DefaultProfileLevels();
    // Keeps levels[i / 10] below within the list, as i goes up to 159.
    ASSERT_EQ(levels.size(), 16u);
    EXPECT_EQ(levels.back(), "300 ");
    for (size_t i = 0; i < alts.size(); ++i) ASSERT_EQ(alts[i], std::stod(levels[i / 10])) << i;
    const std::vector<double> times = column("datum");
    // A double near 42005 resolves about 7e-12 of a day, so the difference of two times is not
    // exactly one second.
    EXPECT_NEAR(times[37] - times[36], kSecond, 1e-10);
}

TEST_F(GpsTrackTest, ProfileTrackEdgeCases) {
    TGpsTrack reader;
    reader.SetETDataSet(mds3_, 42005.0, 42005.1, 0, {});
    EXPECT_EQ(mds3_.RecordCount(), 0);  // without heart-rate samples: no point
    EXPECT_EQ(reader.TrackPoint.Count, 0);
    EXPECT_EQ(reader.TrackPoint.Altitude.Max, 1000.0);
    EXPECT_TRUE(mds3_.Active());

    // A level that is no number stops the load after the points before it.
    for (const char* bad : {"abc", "", "1,5", "nan", "inf", "0x10", "12 m"}) {
        SCOPED_TRACE(bad);
        TGpsTrack r;
        // Four points on four levels give each level one point, so the bad third level leaves two
        // rows and a count of 2. "nan", "inf" and "0x10" would pass strtod, and "12 m" begins with
        // a number, so the whole text has to be a plain decimal.
        EXPECT_THROW(r.SetETDataSet(mds3_, 42005.0, 42005.1, 4, {"100", "200", bad, "400"}), EConvertError);
        EXPECT_EQ(column("altitude"), (std::vector<double>{100, 200}));
        EXPECT_EQ(r.TrackPoint.Count, 2);
    }
}
