// What the window and the command-line tool show of a selected training: the
// texts of its figures, made by the table of figures, and the states of the
// controls that follow them.
#pragma once

#include <string>

#include "data/cl_gpstrack.h"
#include "figures/FigureTable.h"
#include "figures/TrainingFigures.h"

// The summary edits of the current training.
struct TSummaryTexts {
    std::string start, end, duration, intensity, effect, calories, distance;
};
TSummaryTexts SummaryTexts(const TTrainingFigures& f);

// The heart-rate row after a load.
struct TPulsTexts {
    std::string min, max, avg;
};
TPulsTexts PulsTexts(const TTrainingFigures& f);

// The speed (in km/h) and altitude rows and the control states after a GPS load.
struct TTrackView {
    TGpsTrackpoint summary;  // the window's TrackSummary: the reader's record after the limit rule
    std::string speedMin, speedMax, speedAvg, altMin, altMax, altDiff, ascent, descent;
    bool gpxEnabled = false;  // also "Anzeige OS Map" and whether "mit GPS Daten" is enabled
    bool gpsTicked = false;   // "mit GPS Daten", and so "Anzeige Überlagern"
};
TTrackView TrackView(const TGpsTrackpoint& track);

// The figures after a profile load ("Profil").
struct TProfileTexts {
    std::string altMax;  // "%.1f X"
    std::string count;
};
TProfileTexts ProfileTexts(const TGpsTrackpoint& track);

// All of a selected training at once.
struct TTrainingView {
    TSummaryTexts summary;
    TPulsTexts puls;
    TTrackView track;
};
// Made right after db.Select(index, sel), while the trainings table rests on
// the training's record, also when the selection failed on the way: the summary
// is empty when the session is closed, the heart-rate row without samples.
TTrainingView ViewOf(const Session& db, const SelectedTraining& sel);
