// The trainings of the table "trainingevent", one record of the trainings table each.
#pragma once

#include <cstdint>
#include <string>

#include "base/LocalZone.h"

class TDMS;
class TMemDataSet;

struct TrainingeventRec {
    int64_t TimeStamp = 0;
    double BeginUTC = 0, EndUTC = 0, BeginLocal = 0;
    int32_t EventType = 0, TrainingTime = 0;
    double Duration = 0, EndLocal = 0;
    double CaloriesBurned = 0, MaxHR = 0, AvgHR = 0, TrainingIntensity = 0, TrainingEffect = 0, RecoveryAfterSports = 0,
           AvgSpeed = 0, MaxSpeed = 0, Distance = 0;
    int32_t TrainingLoadPeak = 0, EventClass = 0;
};

// The text of the longest duration, 596523:14:07 (2^31 - 1 seconds).
constexpr int kDurationTextSize = 12;

class TTrainingevent {
public:
    TTrainingevent();  // Create

    std::string TableName;
    TrainingeventRec Event;

    void SetDataSet(TDMS& dm, TMemDataSet& ds);

    // The 17 fields of the trainings table, in order.
    static void DefineFields(TMemDataSet& ds);
    // Converts one row's raw values into Event and appends it to ds, its local
    // times as zone has them against UTC.
    void AppendEvent(TMemDataSet& ds, const TLocalZone& zone);
};
