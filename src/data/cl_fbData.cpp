#include "cl_fbData.h"

#include "DM_SQLITE.h"
#include "MemDataSet.h"
#include "cl_lib.h"

TfbData::TfbData() : TableName("fbData") {}

const char* const TfbData::SelectList = "correctedHr, CAST(timestamp AS BIGINT) AS time2";

std::string TfbData::BuildQuery(const std::string& table, int64_t fromSeconds, int64_t toSeconds) {
    return std::string("SELECT ") + SelectList + " FROM " + table + TimestampCondition(fromSeconds, toSeconds);
}

TfbData::Columns::Columns(const TSQLQuery& q) : time2(q.FieldIndex("time2")), hr(q.FieldIndex("correctedHr")) {}

void TfbData::AddRow(TMemDataSet& ds, const TSQLQuery& q, const Columns& c) {
    AddSample(ds, q.AsLargeInt(c.time2), q.AsInteger(c.hr));
}

void TfbData::DefineFields(TMemDataSet& ds) {
    ds.Close();
    ds.Clear();
    ds.ClearFields();
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("puls", TFieldType::ftInteger);
    ds.Open();
}

void TfbData::StartLoad() {
    PulsCount = 0;
    PulsAvg = 0;
    PulsMin = 999;
    PulsMax = 0;
    pulsSum_ = 0;
}

void TfbData::AddSample(TMemDataSet& ds, int64_t time2, int32_t puls) {
    SampleTime = time2;
    SampleUtcTime = UnixMsToUTC(SampleTime);
    SampleLocalTime = UTCToLocalTime(SampleUtcTime);
    Puls = puls;
    pulsSum_ += Puls;
    if (Puls < PulsMin) PulsMin = Puls;
    if (Puls > PulsMax) PulsMax = Puls;
    ++PulsCount;
    ds.Append();
    ds.SetDateTime(0, SampleLocalTime);
    ds.SetInteger(1, Puls);
}

void TfbData::FinishLoad() {
    if (PulsCount > 0) PulsAvg = static_cast<int32_t>(pulsSum_ / PulsCount);
}

void TfbData::SetDataSet(TDMS& dm, TMemDataSet& ds, int64_t fromSeconds, int64_t toSeconds) {
    DefineFields(ds);
    dm.SQLQ1.SQL = BuildQuery(TableName, fromSeconds, toSeconds);
    dm.OpenSQL1();
    TSQLQuery& q = dm.SQLQ1;
    StartLoad();
    const Columns c(q);
    for (; !q.Eof(); q.Next()) AddRow(ds, q, c);
    FinishLoad();
    dm.CloseSQL1();
}
