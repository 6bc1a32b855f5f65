// The walk of the heart-rate samples with the GPS points that
// every per-sample writer shares, so a TCX trackpoint, a FIT record and a row
// of the sample table cannot disagree about which point belongs to a sample.
#pragma once

#include <cstdint>

#include "data/MemDataSet.h"

// One sample in table order and, where one applies, its GPS point.
struct TMergedSample {
    double datum = 0;   // the sample's local date-time
    int64_t recNo = 0;  // its record in the heart-rate table
    int32_t puls = 0;
    bool hasPoint = false;
    double pointDatum = 0, latitude = 0, longitude = 0, altitude = 0, distance = 0, speed = 0;
};

class TTrackMerge {
public:
    // Merges only when withGps is set and the GPS table is open and not empty.
    // Throws EDatabaseError for a missing field. The sample cursor starts on
    // the first record.
    TTrackMerge(TMemDataSet& pulsTable, TMemDataSet& gpsTable, bool withGps);
    TTrackMerge(const TTrackMerge&) = delete;
    TTrackMerge& operator=(const TTrackMerge&) = delete;

    bool Merging() const { return merging_; }
    // The sample under the cursor and its point, then the cursor moves on;
    // false after the last sample.
    bool Next(TMergedSample& s);

private:
    TMemDataSet& puls_;
    TMemDataSet& gps_;
    bool merging_;
    int fDatum_, fPuls_;
    int gDatum_ = -1, gLat_ = -1, gLon_ = -1, gAlt_ = -1, gDist_ = -1, gSpeed_ = -1;
    double n_ = 0;  // a round without a next point compares the previous round's n
};
