/*
 * Loads heart-rate samples from a table into a data set of local time and heart rate, and gathers
 * count, minimum, maximum and average on the way. A load runs StartLoad, then AddRow for each row,
 * then FinishLoad; SetDataSet does so over its own query, and another caller can drive the same
 * steps. Rows without a usable heart rate are still appended and counted, but stay out of the
 * other figures.
 */
#include "data/cl_fbData.h"

#include "base/Conversions.h"
#include "data/Database.h"
#include "data/MemDataSet.h"

namespace {
template <typename Row>
int32_t storedHeartRate(const Row& row, int column) {
    switch (row.StorageOf(column)) {
    case TSQLQuery::Storage::Integer: {
        const int64_t bpm = row.AsLargeInt(column);
        // The range is tested on the full 64 bits, before the cast could turn a huge number into a
        // plausible one.
        return IsHeartRate(bpm) ? static_cast<int32_t>(bpm) : kNoHeartRate;
    }
    case TSQLQuery::Storage::Float: {
        // The range of the stored value: -0.5 and 255.5 are none, as an integer read would not tell.
        const double bpm = row.AsFloat(column);
        return bpm >= 0 && bpm <= 255 ? static_cast<int32_t>(bpm) : kNoHeartRate;
    }
    default: return kNoHeartRate;
    }
}
}  // namespace

int32_t StoredHeartRate(const TSQLQuery& q, int column) { return storedHeartRate(q, column); }
int32_t StoredHeartRate(const TSQLRow& row, int column) { return storedHeartRate(row, column); }

TfbData::TfbData() : TableName("fbData") {}

const char* const TfbData::SelectList = "correctedHr, CAST(timestamp AS BIGINT) AS time2";

std::string TfbData::BuildQuery(const std::string& table, int64_t fromSeconds, int64_t toSeconds) {
    return std::string("SELECT ") + SelectList + " FROM " + table + TimestampCondition(fromSeconds, toSeconds);
}

TfbData::Columns::Columns(const TSQLQuery& q) : time2(q.FieldIndex("time2")), hr(q.FieldIndex("correctedHr")) {}

void TfbData::AddRow(TMemDataSet& ds, const TSQLQuery& q, const Columns& c) {
    AddSample(ds, q.AsLargeInt(c.time2), StoredHeartRate(q, c.hr));
}

void TfbData::DefineFields(TMemDataSet& ds) {
    ds.Close();
    ds.Clear();
    ds.ClearFields();
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("puls", TFieldType::ftInteger);
    ds.Open();
}

void TfbData::StartLoad(const TLocalZone& zone) {
    zone_ = zone;
    PulsCount = 0;
    PulsAvg = 0;
    // Starts above PulsMax so that the first heart rate replaces it; if none comes, minimum stays
    // above maximum, which ShownPulsMin turns into 0.
    PulsMin = 999;
    PulsMax = 0;
    pulsSum_ = 0;
    pulsValid_ = 0;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<int16_t>().swap(subSecondMs_);
    subSecondKept_ = false;
}

void TfbData::AddSample(TMemDataSet& ds, int64_t time2, int32_t puls) {
    SampleTime = time2;
    SampleUtcTime = UnixMsToUTC(SampleTime);
    SampleLocalTime = zone_.ToLocal(SampleUtcTime);
    Puls = puls;
    if (IsHeartRate(Puls)) {
        pulsSum_ += Puls;
        ++pulsValid_;
        if (Puls < PulsMin) PulsMin = Puls;
        if (Puls > PulsMax) PulsMax = Puls;
    }
    const auto subSecond = static_cast<int16_t>(time2 % 1000);
    if (subSecond != 0 && !subSecondKept_) {
        // Backfills zeros for the samples already loaded, so that the index stays the record
        // number: times 1000, 2000 and 3250 end as 0, 0, 250. This needs PulsCount before its
        // increment below.
        subSecondMs_.assign(static_cast<size_t>(PulsCount), 0);
        subSecondKept_ = true;
    }
    if (subSecondKept_) subSecondMs_.push_back(subSecond);
    ++PulsCount;
    ds.Append();
    ds.SetDateTime(0, SampleLocalTime);
    ds.SetInteger(1, Puls);
}

void TfbData::FinishLoad() {
    // The average is truncated: 70 and 71 give 70. With no heart rate it stays 0.
    if (pulsValid_ > 0) PulsAvg = static_cast<int32_t>(pulsSum_ / pulsValid_);
}

void TfbData::SetDataSet(TDMS& dm, TMemDataSet& ds, int64_t fromSeconds, int64_t toSeconds) {
    DefineFields(ds);
    dm.SQLQ1.SQL = BuildQuery(TableName, fromSeconds, toSeconds);
    dm.OpenSQL1();
    TSQLQuery& q = dm.SQLQ1;
    StartLoad(dm.Dates.zone);
    // Looked up once, before the loop, so a missing column fails even when no row matches.
    const Columns c(q);
    for (; !q.Eof(); q.Next()) AddRow(ds, q, c);
    FinishLoad();
    dm.CloseSQL1();
}
