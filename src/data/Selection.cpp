/*
 * Moves the trainings cursor and reads start and end times from its current record.
 */
#include "data/Selection.h"

#include "base/Conversions.h"
#include "data/MemDataSet.h"

bool SelectTrainingAt(TMemDataSet& trainings, int64_t index) { return trainings.Active() && trainings.MoveTo(index); }

TTimeSpan TrainingSpan(const TMemDataSet& trainings) {
    TTimeSpan w;
    if (trainings.Active() && trainings.RecordCount() > 0) {
        // FieldByName throws when the column is absent, so only a closed or empty table gives the
        // zero span.
        w.from = DateTimeToUnixSeconds(trainings.FieldByName("utcDateBegin").AsDateTime());
        w.to = DateTimeToUnixSeconds(trainings.FieldByName("utcDateEnded").AsDateTime());
    }
    return w;
}

double TrainingStartTime(const TMemDataSet& trainings) {
    return trainings.Active() && trainings.RecordCount() > 0 ? trainings.FieldByName("datum").AsDateTime() : 0;
}
