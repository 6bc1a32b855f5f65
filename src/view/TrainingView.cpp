/*
 * Fills the text and control states of a training's display from its figures. ViewOf computes the
 * figures once for the summary and heart-rate texts, while TrackView builds its own from the track
 * record alone, so it also works for a track without a selected training.
 */
#include "view/TrainingView.h"

#include <cmath>

#include "data/Session.h"
#include "figures/FigureTable.h"

TSummaryTexts SummaryTexts(const TTrainingFigures& f) {
    TSummaryTexts s;
    s.start = FigureText("start", f);
    s.end = FigureText("end", f);
    s.duration = FigureText("duration_s", f);
    s.calories = FigureText("calories_kcal", f);
    s.intensity = FigureText("intensity", f);
    s.distance = FigureText("distance_m", f);
    s.effect = FigureText("effect", f);
    return s;
}

TPulsTexts PulsTexts(const TTrainingFigures& f) {
    return {FigureText("hr_min", f), FigureText("hr_max", f), FigureText("hr_avg", f)};
}

TTrackView TrackView(const TGpsTrackpoint& track) {
    TTrackView v;
    v.summary = LimitedTrack(track);
    const TGpsTrackpoint& s = v.summary;
    // Starts empty and gets only what AddTrack takes from the track as passed in; the spans below
    // come from the limited record instead.
    TTrainingFigures f;
    AddTrack(f, track);
    v.speedMin = FigureText("speed_min", f);
    v.speedMax = FigureText("speed_max", f);
    v.speedAvg = FigureText("speed_avg", f);
    v.altMin = FigureText("altitude_min_m", f);
    v.altMax = FigureText("altitude_max_m", f);
    v.altDiff = FigureText("altitude_diff_m", f);
    v.ascent = FigureText("ascent_m", f);
    v.descent = FigureText("descent_m", f);
    const double latSpan = std::fabs(s.Latitude.Max - s.Latitude.Min);
    const double lonSpan = std::fabs(s.Longitude.Max - s.Longitude.Min);
    v.gpxEnabled = track.Count > 0;
    // One direction over 0.01 is enough. A track from 13.0 to 13.005 in longitude and 51.0 to
    // 51.005 in latitude enables the controls but leaves this false.
    v.gpsTicked = v.gpxEnabled && (latSpan > 0.01 || lonSpan > 0.01);
    return v;
}

TProfileTexts ProfileTexts(const TGpsTrackpoint& track) {
    return {Fmt1(track.Altitude.Max, " X"), std::to_string(track.Count)};
}

TTrainingView ViewOf(const Session& db, const SelectedTraining& sel) {
    const TTrainingFigures f = TrainingFigures(db, sel);
    TTrainingView v;
    v.summary = SummaryTexts(f);
    v.puls = PulsTexts(f);
    v.track = TrackView(sel.trackRecord);
    return v;
}
