// One training's figures, made in one place: from its record in the trainings
// table, from the heart-rate figures of the index pass, and from a selection's
// samples and track. The window's fields, its training list, "corvela show"
// and its tables, the overview and "corvela summary" all read them here, and
// their texts and columns through the table of figures (FigureTable.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/cl_gpstrack.h"

class Session;
class TMemDataSet;
struct SelectedTraining;
struct TPulsFigures;

struct TTrainingFigures {
    // Which parts are known; a part not known reads as zeros, and its texts are empty.
    bool record = false;     // the trainings table's record
    bool heartRate = false;  // hrMax and hrAvg; hrMin only from a selection
    bool zones = false;      // zoneSeconds
    bool track = false;      // the GPS figures, from a selection
    bool climb = false;      // ascent and descent of a track with points: with track, or from the index pass

    // The record.
    double start = 0, end = 0;  // local date-times
    int64_t durationSeconds = 0;
    double intensity = 0, effect = 0, calories = 0, distance = 0;  // distance in m, calories in kcal

    // The heart rate: the samples' lowest, highest and mean, and the whole
    // seconds in each zone of the maximum in force.
    int32_t hrMin = 0, hrMax = 0, hrAvg = 0;
    std::array<int64_t, 6> zoneSeconds{};
    double load = 0;  // known with the zones: the time per heart rate it weighs (zones/TrainingLoad.h)

    // The track after the limit rule (TrackView).
    double speedMin = 0, speedMax = 0, speedAvg = 0;
    double altitudeMin = 0, altitudeMax = 0, altitudeDiff = 0, ascent = 0, descent = 0;
};

// Reads the record's fields, each looked up once per table.
class TTrainingFields {
public:
    explicit TTrainingFields(const TMemDataSet& trainings);
    // The current record's figures; zeros without a record.
    TTrainingFigures Read() const;

private:
    const TMemDataSet& trainings_;
    int start_, end_, duration_, intensity_, effect_, calories_, distance_;
};

// With the heart-rate figures of the index pass.
void AddHeartRate(TTrainingFigures& f, const TPulsFigures& puls);

// The training selected: right after db.Select(index, sel), while the
// trainings table rests on the training's record, also when the selection
// failed on the way (its parts then as far as they were read). Its zone times
// are counted apart (CountZones), as a walk over the samples.
TTrainingFigures TrainingFigures(const Session& db, const SelectedTraining& sel);
// The zone times of the selection's samples for the zones of its maximum, and
// its load for its limits; the samples' cursor ends on their first record.
// Nothing without samples.
void CountZones(TTrainingFigures& f, SelectedTraining& sel);
// Both: every figure of the training selected.
TTrainingFigures AllFigures(const Session& db, SelectedTraining& sel);

// With a track's figures, after the limit rule.
void AddTrack(TTrainingFigures& f, const TGpsTrackpoint& track);

// A track's figures as they are shown: a minimum speed or altitude above 9000
// (none met) is 0.
TGpsTrackpoint LimitedTrack(const TGpsTrackpoint& track);

// Every training of an open session in table order, with the heart-rate
// figures of the index pass for the zones of the maximum in force
// (Session::Figures); without them where that pass fails and withHeartRate
// says to go on. The trainings table's cursor stays. Throws as Figures does.
enum class THeartRateNeed { Required, IfReadable };
std::vector<TTrainingFigures> SessionFigures(Session& db, THeartRateNeed need = THeartRateNeed::Required);
// With every training's climb (Session::Climb), for SessionFigures of the
// same session and state; a training without GPS points has none.
void AddClimbs(Session& db, std::vector<TTrainingFigures>& trainings);
