// Which training is selected, and the time span whose samples and GPS points
// are its own.
#pragma once

#include <cstdint>

class TMemDataSet;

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
// The current training's start, the local date-time its tab shows; 0 when the
// trainings table is closed or empty.
double TrainingStartTime(const TMemDataSet& trainings);
