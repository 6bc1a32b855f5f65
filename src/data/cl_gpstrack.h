// GPS points of the table "gpstrack" (or a synthetic profile track) in the track table with
// their statistics.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/LocalZone.h"

class TDMS;
class TMemDataSet;
class TSQLQuery;

// The longitude and latitude in the track table of a point stored without a position: no
// figure counts it, and every file leaves the position out, as for any value
// that is not a finite number.
constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();
// A position on the globe: a latitude from -90 to 90 and a longitude from -180
// to 180. Any other pair, kNoPosition or beyond a pole, is none, in the reader
// and in every file.
inline bool IsPosition(double lat, double lon) { return std::fabs(lat) <= 90 && std::fabs(lon) <= 180; }

// A coordinate as stored, of a query's row or a visited one: a NULL, a text
// or a blob is none (kNoPosition); read as 0 it would put the point off the
// coast of Africa.
template <typename Row>
double StoredCoordinate(const Row& row, int column) {
    using Storage = decltype(row.StorageOf(column));
    const Storage s = row.StorageOf(column);
    return s == Storage::Integer || s == Storage::Float ? row.AsFloat(column) : kNoPosition;
}

// Whether the reader keeps a point: a coordinate of ±Inf, or an altitude,
// speed or distance that is not finite, has no place in a figure or a file.
inline bool KeepsPoint(double lon, double lat, double alt, double speed, double distance) {
    return !std::isinf(lon) && !std::isinf(lat) && std::isfinite(alt) && std::isfinite(speed) &&
           std::isfinite(distance);
}

// One step of a track's ascent and descent, from the last altitude to alt;
// an altitude of 0 is none and leaves all three as they are.
inline void ClimbStep(double& last, double& ascent, double& descent, double alt) {
    if (alt == 0) return;
    if (last > alt) descent += last - alt;
    if (last < alt) ascent += alt - last;
    last = alt;
}

// A track's ascent and descent alone, summed as the reader sums them over the
// points it keeps, in the same order: the training index reckons them in its
// pass, without loading the points.
struct TClimb {
    int64_t points = 0;
    double last = 0, ascent = 0, descent = 0;
    void Add(double alt) {
        if (points++ == 0)
            last = alt;
        else
            ClimbStep(last, ascent, descent, alt);
    }
};

struct TRMM {
    double Value = 0, Min = 0, Max = 0, Avg = 0, Sum = 0;
};

struct TGpsTrackpoint {
    int32_t Count = 0;
    int64_t TimeStamp = 0;
    double DateLocal = 0, DateUTC = 0;
    TRMM Longitude, Latitude, Altitude, GroundSpeed, Distance, Direction;
    double Ascent = 0, Descent = 0, LastAltitude = 0;
};

// The levels the profile dialog starts with, top to bottom.
const std::vector<std::string>& DefaultProfileLevels();

class TGpsTrack {
public:
    TGpsTrack();  // Create

    std::string TableName;
    TGpsTrackpoint TrackPoint;

    static void InitDataSet(TMemDataSet& ds);

    // Bounds in Unix seconds, UTC, both inclusive; 0 or less leaves a side open.
    void SetDataSet(TDMS& dm, TMemDataSet& ds, int64_t lower, int64_t upper);
    static std::string BuildQuery(const std::string& table, int64_t lower, int64_t upper);
    // What every load of the table selects, and where its values stand: time2
    // by its place, the last, as a column of the table may bear that name too.
    static const char* const SelectList;
    struct Columns {
        explicit Columns(const TSQLQuery& q);  // throws the reader's error for a missing column
        int time2, lon, lat, alt, speed, dist, dir;
    };
    // The steps of SetDataSet around its rows, for the training index:
    // StartLoad, AddRow per row in table order, FinishLoad. The points' local
    // times stand from UTC as zone has them.
    void StartLoad(const TLocalZone& zone);
    void AddRow(TMemDataSet& ds, const TSQLQuery& q, const Columns& c);
    void FinishLoad(TMemDataSet& ds);
    // A row's altitude into climb, where the reader keeps the row's point.
    static void AddClimb(TClimb& climb, const TSQLQuery& q, const Columns& c);

    // The profile track: n points from start (local) on, spaced (end - start) / n,
    // altitudes stretched from the levels; an empty list means the default levels.
    // Throws EConvertError for a level that is not a number.
    void SetETDataSet(TMemDataSet& ds, double start, double end, int32_t n, std::vector<std::string> levels);

private:
    // Feeds one point into TrackPoint and appends it to ds; a longitude or
    // latitude of kNoPosition leaves it without a position.
    void AddPoint(TMemDataSet& ds, int64_t time2, double lon, double lat, double alt, double speed, double distance,
                  double direction);
    bool positioned_ = false;  // a point of this load had a position: the extremes hold
    TLocalZone zone_;          // of the load under way
};
