/*
 * Fills TTrainingFigures part by part, each step setting the flags of the parts it knows and
 * leaving the rest at zero. For a selected training the current record comes first, then heart
 * rate and track, and the zones once CountZones is called. SessionFigures instead walks the whole
 * table and takes heart rate and zones from the index pass; AddClimbs then adds ascent and descent
 * to its result. Both ways read the record through TTrainingFields, which depends on where the
 * table's cursor rests.
 */
#include "figures/TrainingFigures.h"

#include "base/Conversions.h"
#include "data/MemDataSet.h"
#include "data/SampleZoneTimes.h"
#include "data/Session.h"
#include "data/cl_fbData.h"
#include "zones/PulsTally.h"
#include "zones/TrainingLoad.h"

TTrainingFields::TTrainingFields(const TMemDataSet& trainings)
    : trainings_(trainings),
      start_(trainings.FieldIndex("datum")),
      end_(trainings.FieldIndex("trainingEnded")),
      duration_(trainings.FieldIndex("trainingTime")),
      intensity_(trainings.FieldIndex("trainingIntensity")),
      effect_(trainings.FieldIndex("trainingEffect")),
      calories_(trainings.FieldIndex("caloriesBurned")),
      distance_(trainings.FieldIndex("distance")) {}

TTrainingFigures TTrainingFields::Read() const {
    TTrainingFigures f;
    // A field with a negative index is not asked for and reads as 0.
    auto num = [&](int field) { return field >= 0 ? trainings_.AsFloat(field) : 0.0; };
    f.record = true;
    f.start = num(start_);
    f.end = num(end_);
    // The duration is stored as a text, "1:02:03".
    if (duration_ < 0 || !TryStrToDuration(trainings_.AsString(duration_), f.durationSeconds)) f.durationSeconds = 0;
    f.intensity = num(intensity_);
    f.effect = num(effect_);
    f.calories = num(calories_);
    f.distance = num(distance_);
    return f;
}

void AddHeartRate(TTrainingFigures& f, const TPulsFigures& puls) {
    f.heartRate = true;
    f.zones = true;
    f.hrAvg = puls.pulsAvg;
    f.hrMax = puls.pulsMax;
    f.zoneSeconds = puls.zoneSeconds;
    f.load = puls.load;
}

// Works on a copy, so the caller's track keeps its own minimum.
TGpsTrackpoint LimitedTrack(const TGpsTrackpoint& track) {
    TGpsTrackpoint s = track;
    if (s.GroundSpeed.Min > 9000) s.GroundSpeed.Min = 0;
    if (s.Altitude.Min > 9000) s.Altitude.Min = 0;
    return s;
}

TTrainingFigures TrainingFigures(const Session& db, const SelectedTraining& sel) {
    TTrainingFigures f;
    if (db.IsOpen()) f = TTrainingFields(db.trainings).Read();
    if (sel.puls) {
        f.heartRate = true;
        f.hrMin = sel.puls->ShownPulsMin();
        f.hrMax = sel.puls->PulsMax;
        f.hrAvg = sel.puls->PulsAvg;
    }
    AddTrack(f, sel.trackRecord);
    return f;
}

void AddTrack(TTrainingFigures& f, const TGpsTrackpoint& track) {
    const TGpsTrackpoint s = LimitedTrack(track);
    f.track = true;
    // An empty track still sets track, but climb needs a point; otherwise a training without GPS
    // would claim a known ascent of 0 m.
    f.climb = track.Count > 0;
    f.speedMin = s.GroundSpeed.Min;
    f.speedMax = s.GroundSpeed.Max;
    f.speedAvg = s.GroundSpeed.Avg;
    f.altitudeMin = s.Altitude.Min;
    f.altitudeMax = s.Altitude.Max;
    // Taken after the limit rule: a maximum of 0 with a minimum of 10000 gives 0, not -10000.
    f.altitudeDiff = s.Altitude.Max - s.Altitude.Min;
    f.ascent = s.Ascent;
    f.descent = s.Descent;
}

void CountZones(TTrainingFigures& f, SelectedTraining& sel) {
    if (!sel.puls) return;
    const TZoneTimes zones = ZoneTimes(sel.samples, *sel.puls, TZoneOf(sel.hrMax));
    f.zones = true;
    for (int z = 0; z < 6; ++z) f.zoneSeconds[static_cast<size_t>(z)] = zones.Seconds(z);
    f.load = TrainingLoad(SampleTally(sel.samples, *sel.puls), sel.limits, sel.gender);
}

TTrainingFigures AllFigures(const Session& db, SelectedTraining& sel) {
    TTrainingFigures f = TrainingFigures(db, sel);
    CountZones(f, sel);
    return f;
}

std::vector<TTrainingFigures> SessionFigures(Session& db, THeartRateNeed need) {
    std::vector<TTrainingFigures> all;
    if (!db.IsOpen() || !db.trainings.Active()) return all;
    // Null stands for no heart-rate figures: with IfReadable the records are still read without
    // them, with Required the exception reaches the caller before the loop starts.
    const std::vector<TPulsFigures>* puls = nullptr;
    try {
        puls = &db.Figures();
    } catch (const std::exception&) {
        if (need == THeartRateNeed::Required) throw;
    }
    TMemDataSet& trainings = db.trainings;
    const TTrainingFields fields(trainings);
    const int64_t at = trainings.RecNo();
    all.reserve(static_cast<size_t>(trainings.RecordCount()));
    // MoveTo returns false past the last record, which ends the loop. Figures and records are
    // matched by position, and a record beyond the end of the figures keeps heartRate and zones
    // false.
    for (int64_t k = 0; trainings.MoveTo(k); ++k) {
        all.push_back(fields.Read());
        if (puls && static_cast<size_t>(k) < puls->size()) AddHeartRate(all.back(), (*puls)[static_cast<size_t>(k)]);
    }
    if (at >= 0) trainings.MoveTo(at);
    return all;
}

void AddClimbs(Session& db, std::vector<TTrainingFigures>& trainings) {
    // Spans and figures are paired by index, so where the counts differ nothing is added, rather
    // than climbs given to the wrong trainings.
    if (!db.IsOpen() || trainings.size() != db.spans.size()) return;
    db.Climb();
    for (size_t k = 0; k < trainings.size(); ++k) {
        const TClimb& climb = db.index.ClimbOf(db.spans[k]);
        // climb stays false here, which tells a training without points from a flat one, whose
        // ascent of 0 is known.
        if (climb.points == 0) continue;
        trainings[k].climb = true;
        trainings[k].ascent = climb.ascent;
        trainings[k].descent = climb.descent;
    }
}
