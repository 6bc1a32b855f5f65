// Heart-rate samples of the table "fbData": loading into the samples table with its figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/LocalZone.h"
#include "zones/Zones.h"

class TDMS;
class TMemDataSet;
class TSQLQuery;

// A stored heart rate that is none (IsHeartRate) the samples table holds as
// kNoHeartRate; the figures, the zone times and the files leave such a
// sample's heart rate out.
constexpr int32_t kNoHeartRate = -1;

class TSQLRow;
// The heart rate of a stored correctedHr, or kNoHeartRate. Only a number stored
// as one counts, an INTEGER or a REAL taken whole: NULL, which SQLite would read
// as 0, a text, also one that reads as a number ('150' in a column that keeps
// texts), and a blob are none. Every reader of the column reads it so.
int32_t StoredHeartRate(const TSQLQuery& q, int column);
int32_t StoredHeartRate(const TSQLRow& row, int column);

class TfbData {
public:
    TfbData();  // Create
    virtual ~TfbData() = default;

    std::string TableName;
    int64_t SampleTime = 0;
    double SampleLocalTime = 0;
    double SampleUtcTime = 0;
    int32_t Puls = 0;
    int32_t PulsCount = 0;  // samples loaded, with a heart rate or without
    int32_t PulsAvg = 0;    // the figures of the heart rates among them
    int32_t PulsMin = 0;
    int32_t PulsMax = 0;

    // PulsMin as shown: 0 when no heart rate was loaded.
    int32_t ShownPulsMin() const { return PulsMin <= PulsMax ? PulsMin : 0; }
    // The milliseconds that the samples table's datum drops, of the record at recNo of the
    // last load: time2 - 1000 * (time2 div 1000).
    const TLocalZone& Zone() const { return zone_; }  // of the last load
    int32_t SubSecondMs(int64_t recNo) const {
        return recNo >= 0 && static_cast<size_t>(recNo) < subSecondMs_.size() ? subSecondMs_[static_cast<size_t>(recNo)]
                                                                              : 0;
    }

    // Bounds in Unix seconds, UTC, both inclusive; 0 or less leaves a side open.
    void SetDataSet(TDMS& dm, TMemDataSet& ds, int64_t fromSeconds, int64_t toSeconds);
    static std::string BuildQuery(const std::string& table, int64_t fromSeconds, int64_t toSeconds);
    // What every load of the table selects, and where its values stand.
    static const char* const SelectList;
    struct Columns {
        explicit Columns(const TSQLQuery& q);  // throws the reader's error for a missing column
        int time2, hr;
    };
    void AddRow(TMemDataSet& ds, const TSQLQuery& q, const Columns& c);
    static void DefineFields(TMemDataSet& ds);
    // The steps of SetDataSet around its rows, for the training index, which
    // reads them by rowid: StartLoad, AddRow per row in table order, FinishLoad.
    // The samples' local times stand from UTC as zone has it.
    void StartLoad(const TLocalZone& zone);
    void FinishLoad();

private:
    void AddSample(TMemDataSet& ds, int64_t time2, int32_t puls);
    // The running sum is kept wide: millions of samples overflow 32 bits.
    int64_t pulsSum_ = 0;
    int64_t pulsValid_ = 0;
    // Empty while every sample stands on a whole second, as the app stores them,
    // so that the usual load pays nothing for it.
    std::vector<int16_t> subSecondMs_;
    bool subSecondKept_ = false;  // from the first sample off a whole second on, also the first of all
    TLocalZone zone_;             // of the load under way
};
