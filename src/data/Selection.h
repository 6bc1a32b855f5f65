// What the window shows for the selected training, in texts, computed in one
// place so that the window and the command-line tool cannot disagree.
#pragma once

#include <cstdint>
#include <string>

#include "data/cl_gpstrack.h"

class TMemDataSet;
class TfbData;

// Makes the training at a 0-based position (its tab's) the current record of
// trainings, raising AfterScroll once. Trainings that start in the same second have
// the same tab text, so only the position tells them apart. False, and trainings left
// where it was, when it is closed or has no such record.
bool SelectTrainingAt(TMemDataSet& trainings, int64_t index);

// The current training's UTC start and end in Unix seconds; 0, 0 when the trainings table is
// closed or empty (which loads every sample and point).
struct TTimeSpan {
    int64_t from = 0;
    int64_t to = 0;
};
TTimeSpan TrainingSpan(const TMemDataSet& trainings);

// The summary edits of the current training.
struct TSummaryTexts {
    std::string start, end, duration, intensity, effect, calories, distance;
};
TSummaryTexts SummaryTexts(const TMemDataSet& trainings);

// The heart-rate row after a load.
struct TPulsTexts {
    std::string min, max, avg;
};
TPulsTexts PulsTexts(const TfbData& reader);

// The speed and altitude rows and the control states after a GPS load.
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

// "%.1f" plus a unit, under the fixed format settings.
std::string Fmt1(double value, const char* suffix = "");
