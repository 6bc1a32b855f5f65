/*
 * Turns stored rows, or a short list of altitude levels, into rows of a track table and keeps
 * running statistics in TrackPoint. A load clears the table, resets the count, feeds each row
 * through one filter and accumulation step, and at the end divides the speed total into an
 * average. The first kept point seeds the extremes and totals, so the count must be reset before
 * the first row. The synthetic profile fills the same columns without passing through that step.
 */
#include "data/cl_gpstrack.h"

#include <cmath>

#include "base/Conversions.h"
#include "data/Database.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/ReadDouble.h"

const std::vector<std::string>& DefaultProfileLevels() {
    static const std::vector<std::string> levels = {"300", "300", "400", "400", "500", "500", "600", "600",
                                                    "500", "700", "700", "500", "500", "400", "400", "300 "};
    return levels;
}

namespace {
// Strips blanks at both ends and one leading plus sign before parsing, so "300 " gives 300. Text
// that does not parse, or a value that is not finite, raises EConvertError quoting the level
// untrimmed.
double levelToAltitude(const std::string& level) {
    size_t b = 0, e = level.size();
    while (b < e && level[b] == ' ') ++b;
    while (e > b && level[e - 1] == ' ') --e;
    const char* first = level.data() + b;
    const char* last = level.data() + e;
    if (first < last && *first == '+') ++first;
    double v = 0;
    if (!ReadDouble(std::string_view(first, static_cast<size_t>(last - first)), v) || !std::isfinite(v))
        throw EConvertError("\"" + level + "\" ist keine gültige Zahl");
    return v;
}
}  // namespace

TGpsTrack::TGpsTrack() : TableName("gpstrack") {}

void TGpsTrack::InitDataSet(TMemDataSet& ds) {
    ds.Close();
    ds.Clear();
    ds.ClearFields();
    // The order of the fields fixes their indices: datum is 0 and distance 6. AddPoint and
    // SetETDataSet write by these numbers, so all three must change together.
    ds.AddField("datum", TFieldType::ftDateTime);
    for (const char* name : {"longitude", "latitude", "altitude", "groundspeed", "direction", "distance"})
        ds.AddField(name, TFieldType::ftFloat);
    ds.Open();
}

const char* const TGpsTrack::SelectList = "*, CAST(timestamp AS BIGINT) AS time2";

std::string TGpsTrack::BuildQuery(const std::string& table, int64_t lower, int64_t upper) {
    return std::string("SELECT ") + SelectList + " FROM " + table + TimestampCondition(lower, upper);
}

TGpsTrack::Columns::Columns(const TSQLQuery& q)
    : time2(q.FieldCount() - 1),
      lon(q.FieldIndex("longnitude")),
      lat(q.FieldIndex("latitude")),
      alt(q.FieldIndex("altitude")),
      speed(q.FieldIndex("groundspeed")),
      dist(q.FieldIndex("distance")),
      dir(q.FieldIndex("direction")) {}

void TGpsTrack::StartLoad(const TLocalZone& zone) {
    TrackPoint.Count = 0;
    zone_ = zone;
}

void TGpsTrack::AddRow(TMemDataSet& ds, const TSQLQuery& q, const Columns& c) {
    AddPoint(ds, q.AsLargeInt(c.time2), StoredCoordinate(q, c.lon), StoredCoordinate(q, c.lat), q.AsFloat(c.alt),
             q.AsFloat(c.speed), q.AsFloat(c.dist), q.AsFloat(c.dir));
}

// Applies the same KeepsPoint test as AddPoint, so both sums run over the same points.
void TGpsTrack::AddClimb(TClimb& climb, const TSQLQuery& q, const Columns& c) {
    const double alt = q.AsFloat(c.alt);
    if (KeepsPoint(StoredCoordinate(q, c.lon), StoredCoordinate(q, c.lat), alt, q.AsFloat(c.speed), q.AsFloat(c.dist)))
        climb.Add(alt);
}

void TGpsTrack::AddPoint(TMemDataSet& ds, int64_t time2, double lon, double lat, double alt, double speed,
                         double distance, double direction) {
    // SQLite keeps ±Inf in a REAL column.
    if (!KeepsPoint(lon, lat, alt, speed, distance)) return;
    // Half a position is none, as is one off the globe; such a point keeps its time, altitude and speed.
    const bool positioned = IsPosition(lat, lon);
    // Latitude 95 with longitude 10 fails IsPosition, and both become kNoPosition.
    if (!positioned) lon = lat = kNoPosition;
    TGpsTrackpoint& t = TrackPoint;
    if (t.Count == 0) {
        positioned_ = false;
        t.Longitude.Min = t.Longitude.Max = t.Latitude.Min = t.Latitude.Max = 0;
    }
    // The first point with a position seeds the extremes, even if it is not the first row.
    // Widening from the initial 0 instead would give a track between 13 and 14 degrees a minimum
    // of 0.
    if (positioned && !positioned_) {
        t.Longitude.Min = t.Longitude.Max = lon;
        t.Latitude.Min = t.Latitude.Max = lat;
        positioned_ = true;
    } else if (positioned) {
        if (lon > t.Longitude.Max) t.Longitude.Max = lon;
        if (lon < t.Longitude.Min) t.Longitude.Min = lon;
        if (lat > t.Latitude.Max) t.Latitude.Max = lat;
        if (lat < t.Latitude.Min) t.Latitude.Min = lat;
    }
    t.TimeStamp = time2;
    t.DateUTC = UnixMsToUTC(time2);
    t.DateLocal = zone_.ToLocal(t.DateUTC);
    t.Longitude.Value = lon;
    t.Latitude.Value = lat;
    t.Altitude.Value = alt;
    t.GroundSpeed.Value = speed;
    t.Distance.Value = distance;
    t.Direction.Value = direction;
    if (t.Count == 0) {
        t.Altitude.Min = t.Altitude.Max = alt;
        t.GroundSpeed.Min = t.GroundSpeed.Max = t.GroundSpeed.Avg = speed;
        t.Distance.Sum = distance;
        t.LastAltitude = alt;
    } else {
        if (alt != 0) {
            if (alt < t.Altitude.Min) t.Altitude.Min = alt;
            if (alt > t.Altitude.Max) t.Altitude.Max = alt;
            // Altitudes 100, 120, 0, 110 add 20 to the ascent and 10 to the descent, because the 0
            // never becomes the last altitude.
            ClimbStep(t.LastAltitude, t.Ascent, t.Descent, alt);
        } else {
            // 0 marks a point without altitude: it keeps the previous one.
            t.Altitude.Value = t.LastAltitude;
        }
        if (speed > 0) {
            // Until FinishLoad runs, Avg holds the sum of the speeds.
            t.GroundSpeed.Avg += speed;
            if (speed < t.GroundSpeed.Min) t.GroundSpeed.Min = speed;
            if (speed > t.GroundSpeed.Max) t.GroundSpeed.Max = speed;
        }
        t.Distance.Sum += distance;
    }
    ds.Append();
    ds.SetDateTime(0, t.DateLocal);
    ds.SetFloat(1, t.Longitude.Value);
    ds.SetFloat(2, t.Latitude.Value);
    ds.SetFloat(3, t.Altitude.Value);
    ds.SetFloat(4, t.GroundSpeed.Value);
    ds.SetFloat(5, t.Direction.Value);
    ds.SetFloat(6, t.Distance.Value);
    ++t.Count;
}

void TGpsTrack::FinishLoad(TMemDataSet&) {
    // The average takes every point as divisor, also those that did not move.
    if (TrackPoint.Count > 0) TrackPoint.GroundSpeed.Avg /= TrackPoint.Count;
}

void TGpsTrack::SetDataSet(TDMS& dm, TMemDataSet& ds, int64_t lower, int64_t upper) {
    InitDataSet(ds);
    dm.SQLQ1.SQL = BuildQuery(TableName, lower, upper);
    dm.OpenSQL1();
    TSQLQuery& q = dm.SQLQ1;
    StartLoad(dm.Dates.zone);
    // Columns are looked up before the first row, so a table that lacks one
    // fails also while it is empty.
    const Columns c(q);
    for (; !q.Eof(); q.Next()) AddRow(ds, q, c);
    FinishLoad(ds);
    dm.CloseSQL1();
}

void TGpsTrack::SetETDataSet(TMemDataSet& ds, double start, double end, int32_t n, std::vector<std::string> levels) {
    InitDataSet(ds);
    // The parameter is a copy, so filling it in leaves the caller's list alone.
    if (levels.empty()) levels = DefaultProfileLevels();
    TrackPoint.Count = 0;
    // Without heart-rate samples there is nothing to spread the levels over.
    if (n > 0) {
        const double step = (end - start) / n;
        const double L = static_cast<double>(levels.size());
        double t = start;
        // The 64-bit counter can pass n even when n is the largest int32_t.
        for (int64_t i = 0; i <= n; ++i) {
            // Maps the point's share of the track to a level: with 16 levels and n = 4, points 0
            // to 3 take levels 0, 4, 8 and 12. With more points than levels, neighbours repeat a
            // level.
            const double idxf = std::trunc(L * (static_cast<double>(i) / n));
            // At i = n the index equals the number of levels, one past the end, so the loop stops
            // after n points.
            if (!(idxf < L)) break;
            const double alt = levelToAltitude(levels[static_cast<size_t>(idxf)]);
            ds.Append();
            ds.SetDateTime(0, t);
            ds.SetFloat(1, 13.0);
            ds.SetFloat(2, 51.0);
            ds.SetFloat(3, alt);
            ds.SetFloat(4, 0.0);
            ds.SetFloat(5, 0.0);
            ds.SetFloat(6, 0.0);
            ++TrackPoint.Count;
            t += step;
        }
    }
    // The altitude range is fixed rather than measured from the levels, and is set even when no
    // points were added.
    TrackPoint.Altitude.Max = 1000.0;
    TrackPoint.Altitude.Min = 0.0;
}
