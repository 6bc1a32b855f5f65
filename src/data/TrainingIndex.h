// Where every training's rows lie in fbData and gpstrack. The first selection
// after a load reads each table once and records, per training, the runs of
// rows (in table order) that the training's own query returns; later
// selections read just those rows back by rowid, a seek instead of two scans.
// The same pass tallies every training's heart rates.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Selection.h"
#include "data/Snapshot.h"
#include "data/cl_gpstrack.h"
#include "zones/PulsTally.h"

class TDMS;
class TMemDataSet;
class TfbData;

// A work on another thread that was told to stop.
struct EWorkStopped : std::exception {
    const char* what() const noexcept override { return "stopped"; }
};

class TTrainingIndex {
public:
    class ClimbWork;

    // The trainings of a load (their spans, in any order); forgets the runs.
    void Reset(std::vector<TTimeSpan> spans);

    // The samples or the track of the training with span w and the reader's figures,
    // exactly as reader.SetDataSet(dm, ...) loads them: through the index
    // where it serves, else by the reader's own query. The index is built in
    // the read that first needs it, and again in a read that sees another
    // state of the file than the one it was built from, or rows that disagree
    // with it.
    void SetPulsData(TDMS& dm, const TTimeSpan& w, TfbData& reader, TMemDataSet& samples);
    void SetGpsData(TDMS& dm, const TTimeSpan& w, TGpsTrack& reader, TMemDataSet& track);

    // The GPS points of the training of span w, as its own read returns
    // them; -1 while the index is not built (before the first selection, or
    // for a file it cannot serve).
    int64_t GpsPoints(const TTimeSpan& w) const;
    // Every training's heart-rate tally as one read sees the file: from the
    // pass that builds the index, where it serves, else from each training's
    // own query within that read. Without a read while the file is as the
    // tallies have it. Throws the reader's errors, and EDatabaseChanged for a
    // file written during the read.
    void Tally(TDMS& dm);
    // The tally of the training with span w, after Tally; an empty one for
    // a span that is not of the load.
    const TPulsTally& TallyOf(const TTimeSpan& w) const;
    // Every training's ascent and descent, as its GPS reader sums them, from
    // a pass over the track table in the read of the index's state (built
    // first where it is not of the state the read sees), else from each
    // training's own query. Throws as Tally does.
    void Climb(TDMS& dm);
    bool ClimbedFrom(const std::string& path, const snapshot::SourceState& state) const;
    // The same climbs, of the state the index was built from, made on another
    // thread (ClimbWork::Run) in a read alongside dm's, so that whoever waits
    // for the index need not wait for them too; null where the index is not
    // built, or has climbed. TakeClimbs takes them where the index still
    // holds that state and has not climbed meanwhile; false, and nothing
    // changes, otherwise.
    std::unique_ptr<ClimbWork> ClimbLater(const TDMS& dm) const;
    bool TakeClimbs(ClimbWork& work);
    // Whether the index was built from that state of the file (links resolved).
    bool BuiltFrom(const std::string& path, const snapshot::SourceState& state) const {
        return builtFrom(path, state);
    }
    // One of no points where none, or not climbed.
    const TClimb& ClimbOf(const TTimeSpan& w) const;
    // Whether the tallies are of that state of the file (links resolved).
    bool TalliedFrom(const std::string& path, const snapshot::SourceState& state) const;
    // Changes whenever the tallies do: a build or a reset forgets them.
    uint64_t TallyGeneration() const { return tallyGeneration_; }
    // Whether a selection's pass tallies too (so it does by default): a face
    // that never asks for the tallies spares the pass that work, and Tally
    // then makes a pass of its own.
    void TallyInPass(bool on) { tallyInPass_ = on; }
    // Whether selections go through the index (so they do by default): a face
    // that reads one training reads it by the training's own query, sparing
    // the pass over every row.
    void Use(bool on) { use_ = on; }
    // In the read that OpenSQL1 began, or a new one: builds the index where it
    // is in use and was not built from the state the read sees, so that the
    // selections that follow within that read only seek. Throws
    // EDatabaseChanged for a file written during the read; the index's own
    // failures leave the selections to the trainings' own queries.
    void Prepare(TDMS& dm);

    // Whether the last load went through the index, and how often it was built.
    bool LastServed() const { return lastServed_; }
    int Builds() const { return builds_; }

private:
    struct Run {
        int64_t first, last;  // rowids
    };
    struct Table {
        std::string rowid;                   // a name for the rowid that no column shadows
        std::vector<std::vector<Run>> runs;  // per span of spans_
        std::vector<int64_t> counts;         // rows per span
        int64_t rows = 0;                    // in the table
        int64_t lastRowid = 0;
    };
    template <typename Columns, typename Start, typename Row>
    bool serve(TDMS& dm, Table& t, const char* table, const char* selectList, const TTimeSpan& w, Start start, Row row);
    template <typename Columns, typename Row>
    static bool readRuns(TDMS& dm, const Table& t, const char* table, const char* selectList, size_t k,
                         const TTimeSpan& w, Row row);
    bool builtFrom(const std::string& path, const snapshot::SourceState& state) const;
    bool current(const TDMS& dm) const;
    void forget();
    void build(TDMS& dm, bool tally);
    static bool plainTable(TDMS& dm, const char* table, Table& t);
    struct Stretch;
    static std::vector<Stretch> cut(TDMS& dm, const Table& t, const char* table, int parts);
    static bool scan(const TDMS& dm, const std::vector<TTimeSpan>& spans, const char* table, const std::string& rowid,
                     Stretch& s, bool tally, bool climb, const std::atomic<bool>* stop = nullptr);
    void join(Table& t, std::vector<Stretch>& stretches) const;
    std::optional<size_t> spanOf(const TTimeSpan& w) const;  // its place in spans_
    bool scanBoth(TDMS& dm, bool tally, std::vector<size_t>& recount);
    static bool runPasses(const std::vector<std::function<bool()>>& passes, const std::atomic<bool>* stop = nullptr);
    static bool climbPass(TDMS& dm, const std::vector<TTimeSpan>& spans, const Table& track,
                          std::vector<TClimb>& climbs, const std::atomic<bool>* stop);
    bool tallySorted(TDMS& dm, size_t k);
    void tallyEach(TDMS& dm);
    static void climbEach(TDMS& dm, const std::vector<TTimeSpan>& spans, std::vector<TClimb>& climbs,
                          const std::atomic<bool>* stop);
    static void climbAll(TDMS& dm, const std::vector<TTimeSpan>& spans, const Table* track,
                         std::vector<TClimb>& climbs, const std::atomic<bool>* stop);

    std::vector<TTimeSpan> spans_;  // distinct, sorted
    Table fb_, gps_;
    enum class State { Unbuilt, Built, Unusable } state_ = State::Unbuilt;
    // The file and the state of it that the read which built the index saw.
    std::string path_;
    snapshot::SourceState stamp_;
    bool lastServed_ = false;
    int builds_ = 0;
    std::vector<TPulsTally> tallies_;  // per span of spans_, where tallied_
    std::vector<TClimb> climbs_;       // the same, where climbed_
    bool climbed_ = false;
    bool tallied_ = false;
    uint64_t tallyGeneration_ = 0;
    uint64_t generation_ = 0;  // changes whenever the index forgets what it held
    bool tallyInPass_ = true;
    bool use_ = true;
};

// Every training's climb, made on one thread of its own (and the threads of
// its pass) from a copy of what the index knew of the track table.
class TTrainingIndex::ClimbWork {
public:
    ~ClimbWork();
    ClimbWork(const ClimbWork&) = delete;
    ClimbWork& operator=(const ClimbWork&) = delete;
    // Never throws: a file no longer in the index's state, a failure or a
    // stop leave no climbs made. stop is looked at now and then.
    void Run(const std::atomic<bool>& stop);
    bool Made() const { return made_; }

private:
    friend class TTrainingIndex;
    ClimbWork();
    std::unique_ptr<TDMS> dm_;  // reads alongside the session's
    std::vector<TTimeSpan> spans_;
    Table gps_;
    bool built_ = false;
    std::string path_;
    snapshot::SourceState stamp_;
    uint64_t generation_ = 0;
    std::vector<TClimb> climbs_;
    bool made_ = false;
};
