#include "data/Selection.h"

#include <cmath>

#include "data/Conversions.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

std::string Fmt1(double value, const char* suffix) { return FormatFixed(value, 1) + suffix; }

bool SelectTrainingAt(TMemDataSet& trainings, int64_t index) { return trainings.Active() && trainings.MoveTo(index); }

TTimeSpan TrainingSpan(const TMemDataSet& trainings) {
    TTimeSpan w;
    if (trainings.Active() && trainings.RecordCount() > 0) {
        w.from = DateTimeToUnixSeconds(trainings.FieldByName("utcDateBegin").AsDateTime());
        w.to = DateTimeToUnixSeconds(trainings.FieldByName("utcDateEnded").AsDateTime());
    }
    return w;
}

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
