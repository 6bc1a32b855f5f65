#include "data/cl_event.h"

#include <cstdint>

#include "base/Conversions.h"
#include "data/Database.h"
#include "data/MemDataSet.h"

TTrainingevent::TTrainingevent() : TableName("trainingevent") {}

void TTrainingevent::DefineFields(TMemDataSet& ds) {
    if (ds.Active()) ds.Clear();
    ds.Close();
    ds.ClearFields();
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("eventType", TFieldType::ftInteger);
    ds.AddField("trainingTime", TFieldType::ftString, kDurationTextSize);
    ds.AddField("trainingEnded", TFieldType::ftDateTime);
    for (const char* name : {"caloriesBurned", "maxHR", "avgHR", "trainingIntensity", "trainingEffect",
                             "recoveryAfterSports", "avgSpeed", "maxSpeed", "distance"})
        ds.AddField(name, TFieldType::ftFloat);
    ds.AddField("trainingLoadPeak", TFieldType::ftInteger);
    ds.AddField("eventClass", TFieldType::ftInteger);
    ds.AddField("utcDateBegin", TFieldType::ftDateTime);
    ds.AddField("utcDateEnded", TFieldType::ftDateTime);
    ds.Open();
}

void TTrainingevent::AppendEvent(TMemDataSet& ds, const TLocalZone& zone) {
    TrainingeventRec& e = Event;
    e.BeginUTC = UnixMsToUTC(e.TimeStamp);
    e.BeginLocal = zone.ToLocal(e.BeginUTC);
    // The whole count of seconds: a recording may run past 18 hours (65535 s). A
    // negative count is no duration.
    const int32_t seconds = e.TrainingTime > 0 ? e.TrainingTime : 0;
    e.Duration = SecondsToTime(static_cast<uint32_t>(seconds));
    e.EndUTC = e.Duration + e.BeginUTC;
    // A training may end in another offset than it began, as summer time ends.
    e.EndLocal = zone.PerDate() ? zone.ToLocal(e.EndUTC) : e.Duration + e.BeginLocal;
    ds.Append();
    ds.SetDateTime(0, e.BeginLocal);
    ds.SetInteger(1, e.EventType);
    ds.SetString(2, DurationText(seconds));
    ds.SetDateTime(3, e.EndLocal);
    const double doubles[] = {e.CaloriesBurned,      e.MaxHR,    e.AvgHR,    e.TrainingIntensity, e.TrainingEffect,
                              e.RecoveryAfterSports, e.AvgSpeed, e.MaxSpeed, e.Distance};
    for (int i = 0; i < 9; ++i) ds.SetFloat(4 + i, doubles[i]);
    ds.SetInteger(13, e.TrainingLoadPeak);
    ds.SetInteger(14, e.EventClass);
    ds.SetDateTime(15, e.BeginUTC);
    ds.SetDateTime(16, e.EndUTC);
}

void TTrainingevent::SetDataSet(TDMS& dm, TMemDataSet& ds) {
    DefineFields(ds);
    dm.SQLQ1.SQL = "SELECT *, CAST(timestamp AS BIGINT) AS time2 FROM " + TableName;
    dm.OpenSQL1();
    TSQLQuery& q = dm.SQLQ1;
    // Columns are looked up before the first row, so a table that lacks one
    // fails also while it is empty.
    // time2 by its place, the last: a column of the table may bear that name too.
    const int cTime = q.FieldCount() - 1, cType = q.FieldIndex("eventType"), cTraining = q.FieldIndex("trainingTime"),
              cCal = q.FieldIndex("caloriesBurned"), cMaxHR = q.FieldIndex("maxHR"), cAvgHR = q.FieldIndex("avgHR"),
              cIntensity = q.FieldIndex("trainingIntensity"), cEffect = q.FieldIndex("trainingEffect"),
              cRecovery = q.FieldIndex("recoveryAfterSports"), cAvgSpeed = q.FieldIndex("avgSpeed"),
              cMaxSpeed = q.FieldIndex("maxSpeed"), cDistance = q.FieldIndex("distance"),
              cLoad = q.FieldIndex("trainingLoadPeak"), cClass = q.FieldIndex("eventClass");
    while (!q.Eof()) {
        TrainingeventRec& e = Event;
        e.TimeStamp = q.AsLargeInt(cTime);
        e.EventType = q.AsInteger(cType);
        // A count past 32 bits is none, rather than what its low bits say.
        const int64_t trainingTime = q.AsLargeInt(cTraining);
        e.TrainingTime =
            trainingTime >= INT32_MIN && trainingTime <= INT32_MAX ? static_cast<int32_t>(trainingTime) : 0;
        e.CaloriesBurned = q.AsFloat(cCal);
        e.MaxHR = q.AsFloat(cMaxHR);
        e.AvgHR = q.AsFloat(cAvgHR);
        e.TrainingIntensity = q.AsFloat(cIntensity);
        e.TrainingEffect = q.AsFloat(cEffect);
        e.RecoveryAfterSports = q.AsFloat(cRecovery);
        e.AvgSpeed = q.AsFloat(cAvgSpeed);
        e.MaxSpeed = q.AsFloat(cMaxSpeed);
        e.Distance = q.AsFloat(cDistance);
        e.TrainingLoadPeak = q.AsInteger(cLoad);
        e.EventClass = q.AsInteger(cClass);
        AppendEvent(ds, dm.Dates.zone);
        q.Next();
    }
    dm.CloseSQL1();
}
