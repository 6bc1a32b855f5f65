// Every training as one row of figures: the numbers behind the texts of
// "corvela show", for a spreadsheet or a script.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "export/TableText.h"
#include "view/TrainingView.h"
#include "zones/ZoneTimes.h"

class TMemDataSet;
class TfbData;

struct TTrainingFigures {
    double start = 0, end = 0;  // local date-times
    int64_t durationSeconds = 0;
    double intensity = 0, effect = 0, calories = 0, distance = 0;
    int32_t hrMin = 0, hrMax = 0, hrAvg = 0;
    double speedMin = 0, speedMax = 0, speedAvg = 0;
    double altitudeMin = 0, altitudeMax = 0, altitudeDiff = 0, ascent = 0, descent = 0;
    TZoneTimes zones;
};

// The figures of the current record of trainings with its loaded samples and track, as
// SummaryTexts, PulsTexts and TrackView turn them into texts.
TTrainingFigures TrainingFigures(const TMemDataSet& trainings, const TfbData& puls, const TTrackView& view,
                                 const TZoneTimes& zones);

// The table: a header (CSV) or the array (JSON), then one row per Add. The
// figures' local times stand zoneOffsetMinutes from UTC.
class TTrainingTable {
public:
    TTrainingTable(std::ostream& out, TTableFormat format, int zoneOffsetMinutes);
    ~TTrainingTable();
    // number: 1-based, as "corvela list" counts; tab: the tab text.
    void Add(int64_t number, const std::string& tab, const TTrainingFigures& f);
    void Finish();

private:
    std::unique_ptr<TTableWriter> table_;
    int zoneOffset_;
};
