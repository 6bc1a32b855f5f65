#include "view/TrainingView.h"

#include <cmath>

#include "data/Conversions.h"
#include "data/MemDataSet.h"
#include "data/Session.h"
#include "data/cl_fbData.h"

std::string Fmt1(double value, const char* suffix) { return FormatFixed(value, 1) + suffix; }

TSummaryTexts SummaryTexts(const TMemDataSet& trainings) {
    TSummaryTexts s;
    auto num = [&](const char* field) {
        return trainings.FieldCount() > 0 && trainings.FieldIndex(field) >= 0 ? trainings.FieldByName(field).AsFloat()
                                                                              : 0.0;
    };
    auto text = [&](const char* field) {
        return trainings.FieldCount() > 0 && trainings.FieldIndex(field) >= 0 ? trainings.FieldByName(field).AsString()
                                                                              : std::string();
    };
    s.start = DateTimeToStr(num("datum"));
    s.end = DateTimeToStr(num("trainingEnded"));
    int64_t duration = 0;
    if (!TryStrToDuration(text("trainingTime"), duration)) duration = 0;
    s.duration = DurationText(duration);
    s.calories = Fmt1(num("caloriesBurned"), " Kcal");
    s.intensity = Fmt1(num("trainingIntensity"));
    s.distance = Fmt1(num("distance"), " m");
    s.effect = Fmt1(num("trainingEffect"));
    return s;
}

TPulsTexts PulsTexts(const TfbData& reader) {
    TPulsTexts t;
    t.min = std::to_string(reader.ShownPulsMin());
    t.max = std::to_string(reader.PulsMax);
    t.avg = std::to_string(reader.PulsAvg);
    return t;
}

TTrackView TrackView(const TGpsTrackpoint& track) {
    TTrackView v;
    v.summary = track;
    TGpsTrackpoint& s = v.summary;
    if (s.GroundSpeed.Min > 9000) s.GroundSpeed.Min = 0;
    if (s.Altitude.Min > 9000) s.Altitude.Min = 0;
    v.speedMin = Fmt1(s.GroundSpeed.Min);
    v.speedMax = Fmt1(s.GroundSpeed.Max);
    v.speedAvg = Fmt1(s.GroundSpeed.Avg);
    v.altMin = Fmt1(s.Altitude.Min, " m");
    v.altMax = Fmt1(s.Altitude.Max, " m");
    v.altDiff = Fmt1(s.Altitude.Max - s.Altitude.Min, " m");
    v.ascent = Fmt1(s.Ascent, " m");
    v.descent = Fmt1(s.Descent, " m");
    const double latSpan = std::fabs(s.Latitude.Max - s.Latitude.Min);
    const double lonSpan = std::fabs(s.Longitude.Max - s.Longitude.Min);
    v.gpxEnabled = track.Count > 0;
    v.gpsTicked = v.gpxEnabled && (latSpan > 0.01 || lonSpan > 0.01);
    return v;
}

TProfileTexts ProfileTexts(const TGpsTrackpoint& track) {
    return {Fmt1(track.Altitude.Max, " X"), std::to_string(track.Count)};
}

TTrainingView ViewOf(const Session& db, const SelectedTraining& sel) {
    TTrainingView v;
    if (db.IsOpen()) v.summary = SummaryTexts(db.trainings);
    if (sel.puls) v.puls = PulsTexts(*sel.puls);
    v.track = TrackView(sel.trackRecord);
    return v;
}
