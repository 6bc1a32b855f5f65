// Where every training's rows lie in fbData and gpstrack. The first selection
// after a load reads each table once and records, per training, the runs of
// rows (in table order) that the training's own query returns; later
// selections read just those rows back by rowid, a seek instead of two scans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileIdentity.h"
#include "Selection.h"

class TDMS;
class TMemDataSet;
class TfbData;
class TGpsTrack;

class TTrainingIndex {
public:
    // The trainings of a load (their windows, in any order); forgets the runs.
    void Reset(std::vector<TTimeWindow> windows);

    // MDS2 or MDS3 of the training with window w and the reader's figures,
    // exactly as reader.SetDataSet(dm, ...) loads them: through the index
    // where it serves, else by the reader's own query. The index is built at
    // its first use and again when the file or its side files change.
    void SetPulsData(TDMS& dm, const TTimeWindow& w, TfbData& reader, TMemDataSet& mds2);
    void SetGpsData(TDMS& dm, const TTimeWindow& w, TGpsTrack& reader, TMemDataSet& mds3);

    // Whether the last load went through the index, and how often it was built.
    bool LastServed() const { return lastServed_; }
    int Builds() const { return builds_; }

    struct Run {
        int64_t first, last;  // rowids
    };

private:
    struct Table {
        std::string rowid;                   // a name for the rowid that no column shadows
        std::vector<std::vector<Run>> runs;  // per window of windows_
    };
    const std::vector<Run>* runsOf(TDMS& dm, const Table& table, const TTimeWindow& w);
    bool fresh(const std::string& path) const;
    void build(TDMS& dm);
    static bool plainTable(TDMS& dm, const char* table, Table& t);
    bool scan(const TDMS& dm, const char* table, Table& t) const;
    bool scanBoth(const TDMS& dm);

    std::vector<TTimeWindow> windows_;  // distinct, sorted
    Table fb_, gps_;
    enum class State { Unbuilt, Built, Unusable } state_ = State::Unbuilt;
    std::string path_;
    FileIdentity stamp_[3];  // the file, its -wal and its -journal when the index was built
    bool lastServed_ = false;
    int builds_ = 0;
};
