// One open database as the window and the command-line tool both see it: the
// profile, the trainings with their tab texts and time spans, the training
// index, and the selection of one training. Neither face loads a database its
// own way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Database.h"
#include "data/MemDataSet.h"
#include "data/Selection.h"
#include "data/Snapshot.h"
#include "data/TrainingIndex.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "zones/HeartRateSettings.h"
#include "zones/PulsTally.h"

// How often a read that met a writer is made: the data module has switched to
// a private copy taken while the files keep still, so a new read may succeed.
struct TRetryPolicy {
    int attempts = 1;  // reads in all, the first included
    static TRetryPolicy WhileChanging() { return {3}; }
};

// One training selected: the samples and the GPS points of its time span.
struct SelectedTraining {
    TMemDataSet samples, track;
    std::unique_ptr<TfbData> puls;  // the reader that loaded samples, with its figures
    int32_t hrMax = 0;              // the maximum heart rate in force for the training's zones
    THeartRateLimits limits;        // the maximum and the rest in force for the training's load
    int32_t gender = 0;             // the profile's, for the load
    TGpsTrackpoint trackRecord;     // the GPS reader's record before the limit rule
};

// What Refresh found, comparing the file with the one the load read.
enum class TFileChange {
    None,      // as loaded
    Written,   // the same file written in place, its trainings starting as they did; they are read again
    Reloaded,  // another file in its place, or other trainings: opened again as a whole
    Vanished,  // no file there any more; the session is closed
};

class Session {
public:
    // dates: how the data module's readers read every date of the session.
    explicit Session(const TDateSettings& dates, TRetryPolicy retry = TRetryPolicy::WhileChanging());

    // The profile and the trainings of the file at path. Throws with a message
    // fit for "Fehler: "; the session is then closed, its data module still
    // naming path.
    void Open(const std::string& path);
    // Forgets the trainings; path and the data module's name stay.
    void Close();
    bool IsOpen() const { return open_; }

    // index is 0-based; with no trainings, index 0 loads every sample and point.
    // An open session puts the trainings table on the training's record first,
    // where it rests, also when a read fails; sel then holds the samples and
    // puls only where they were read in full.
    void Select(int64_t index, SelectedTraining& sel);
    // Every training selected in turn, in table order, through the training
    // index; the trainings table rests on its record while each runs. Held
    // as one run (see Hold) unless the caller holds already.
    void ForEach(const std::function<void(size_t index, SelectedTraining& sel)>& each);
    // Every training's heart-rate figures, in table order, for the zones of
    // the maximum in force, as a selection of it would show them, and its
    // load for the limits in force.
    // The samples are read in the pass that builds the training index, once
    // per state of the file; each maximum's figures are kept until then. The
    // reference holds until the next call. Throws as a selection does, and
    // EDatabaseChanged where the file is no longer in the state the trainings
    // were read from (a Refresh reads both again); none without trainings.
    const std::vector<TPulsFigures>& Figures();
    // Every training's climb (index.ClimbOf), of the state Figures reads:
    // one pass over the track table per state of the file, asked for only by
    // what shows the climbs of all trainings. Throws as Figures does.
    void Climb();
    // The same climbs made on another thread (TTrainingIndex::ClimbLater),
    // where the index holds the state the trainings were read from and has
    // not climbed: the window's load need not wait for them. TakeClimbs
    // takes them where that still holds; Climb then reads nothing.
    std::unique_ptr<TTrainingIndex::ClimbWork> ClimbLater() const;
    bool TakeClimbs(TTrainingIndex::ClimbWork& work);
    bool Climbed() const { return open_ && index.ClimbedFrom(realPath_, loaded_); }
    // Any other read through the data module, under the retry policy.
    void Read(const std::function<void()>& read);

    // A whole-file run (every training shown, exported or tallied) reads one
    // committed state: from Hold to Release every read of the session is made
    // in one read of the file, one private copy or the file in place, and
    // never goes back to the file. On an open session Hold reads the profile
    // and the trainings again in it, should the file have changed since the
    // load; on a closed one Open reads them in it. Then the training index is
    // built in it, where it is in use. A writer met until then makes those
    // reads again in a new read, under the retry policy; one met later ends
    // every read with EDatabaseChanged until Release.
    void Hold();
    // Ends the held read; throws EDatabaseChanged when the file read in place
    // changed during it (what was read before is one state's all the same).
    void Release();

    // Compares the file with the one the load read, before a selection. index,
    // a training of the list before, becomes the training of the same start in
    // the list after, or 0 when there is none; the trainings table rests on it. A read that
    // met a writer leaves the session as it was, unless the file was replaced;
    // any other failure closes it.
    TFileChange Refresh(int64_t& index);

    // The heart-rate limits that bound the zones and weigh the load: the
    // row of the user's settings in force on a training's day, else the
    // profile's maximum and a rest of 60; the tool's --hr-max and --hr-rest
    // (or the window's one maximum) over every row. The one place they are
    // applied: every selection and Figures take them from here. They outlast
    // Open and Close, as settings of the face.
    void SetHeartRateSettings(const THeartRateSettings& settings);
    const THeartRateSettings& HeartRateSettings() const { return settings_; }
    void SetHRMaxOverride(int32_t hrMax) { settings_.OverrideMax(hrMax); }
    int32_t HRMaxOverride() const { return settings_.MaxOverride(); }
    void SetHRRestOverride(int32_t rest) { settings_.OverrideRest(rest); }
    // In force for the training at index (0-based); the profile's and the
    // defaults for an index that is no training.
    THeartRateLimits LimitsOf(size_t index) const;
    int32_t HRMaxOf(size_t index) const { return LimitsOf(index).max; }

    // Read by the faces; Open, Refresh and Close keep them in step.
    std::string path;
    TDMS dm;  // reads path, with the session's date settings
    std::string headline;
    int32_t hrMax = 0;   // the profile's maximum heart rate (HRMaxOf: the one in force)
    int32_t gender = 0;  // the profile's: 0 a man, else a woman
    TMemDataSet trainings;
    std::vector<std::string> tabTexts;  // one per training, in table order
    std::vector<TTimeSpan> spans;       // the same, each training's UTC time span
    std::vector<TDay> days;             // the same, each training's day (LocalDay of its local start)
    TTrainingIndex index;               // where each training's rows lie, built by the first selection

private:
    struct Listing;
    void retry(const std::function<void()>& read);
    void asOneRun(const std::function<void()>& run);
    void readOfLoadedState(const std::function<bool()>& has, const std::function<void()>& read);
    void startHeld(const std::function<void()>& read);
    bool unchanged() const;  // the file is as the load read it
    void readListing(Listing& l);
    void take(Listing& l);
    void forgetFigures();

    TRetryPolicy retry_;
    bool open_ = false;
    bool holding_ = false;
    std::string realPath_;               // the file the load read, links resolved
    snapshot::SourceState loaded_;       // and its state before that read
    std::vector<TPulsFigures> figures_;  // of the index's tallies, for figuresSettings_
    bool figuresKnown_ = false;
    THeartRateSettings figuresSettings_;
    uint64_t figuresGeneration_ = 0;
    THeartRateSettings settings_;
};

// The profile track in place of the training's GPS points: one point per
// heart-rate sample from the local start of the current training in trainings to its end,
// the levels stretched over them (none: the default levels). Without a
// training nothing changes and the result is empty.
std::optional<TGpsTrackpoint> ProfileTrack(const TMemDataSet& trainings, const TMemDataSet& samples,
                                           std::vector<std::string> levels, TMemDataSet& track);
