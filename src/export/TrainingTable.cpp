#include "export/TrainingTable.h"

#include <cmath>
#include <vector>

#include "data/Conversions.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

TTrainingFigures TrainingFigures(const TMemDataSet& trainings, const TfbData& puls, const TTrackView& view,
                                 const TZoneTimes& zones) {
    auto num = [&](const char* field) {
        return trainings.FieldCount() > 0 && trainings.FieldIndex(field) >= 0 ? trainings.FieldByName(field).AsFloat()
                                                                              : 0.0;
    };
    TTrainingFigures f;
    f.start = num("datum");
    f.end = num("trainingEnded");
    const std::string text = trainings.FieldCount() > 0 && trainings.FieldIndex("trainingTime") >= 0
                                 ? trainings.FieldByName("trainingTime").AsString()
                                 : std::string();
    if (!TryStrToDuration(text, f.durationSeconds)) f.durationSeconds = 0;
    f.intensity = num("trainingIntensity");
    f.effect = num("trainingEffect");
    f.calories = num("caloriesBurned");
    f.distance = num("distance");
    f.hrMin = puls.ShownPulsMin();
    f.hrMax = puls.PulsMax;
    f.hrAvg = puls.PulsAvg;
    const TGpsTrackpoint& s = view.summary;
    f.speedMin = s.GroundSpeed.Min;
    f.speedMax = s.GroundSpeed.Max;
    f.speedAvg = s.GroundSpeed.Avg;
    f.altitudeMin = s.Altitude.Min;
    f.altitudeMax = s.Altitude.Max;
    f.altitudeDiff = s.Altitude.Max - s.Altitude.Min;
    f.ascent = s.Ascent;
    f.descent = s.Descent;
    f.zones = zones;
    return f;
}

namespace {
const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = {"number",         "tab",
                                               "start",          "end",
                                               "duration_s",     "intensity",
                                               "effect",         "calories_kcal",
                                               "distance_m",     "hr_min",
                                               "hr_max",         "hr_avg",
                                               "speed_min",      "speed_max",
                                               "speed_avg",      "altitude_min_m",
                                               "altitude_max_m", "altitude_diff_m",
                                               "ascent_m",       "descent_m",
                                               "zones_s"};
    return k;
}

std::vector<std::string> csvHeader() {
    std::vector<std::string> h(keys().begin(), keys().end() - 1);
    for (int z = 0; z < 6; ++z) h.push_back("zone" + std::to_string(z) + "_s");
    return h;
}
}  // namespace

TTrainingTable::TTrainingTable(std::ostream& out, TTableFormat format, int zoneOffsetMinutes)
    : table_(std::make_unique<TTableWriter>(out, format, keys(), csvHeader())), zoneOffset_(zoneOffsetMinutes) {}

TTrainingTable::~TTrainingTable() = default;

void TTrainingTable::Add(int64_t number, const std::string& tab, const TTrainingFigures& f) {
    TTableWriter& t = *table_;
    t.BeginRow();
    t.Integer(number);
    t.Text(tab);
    t.Text(IsoLocal(f.start, zoneOffset_));
    t.Text(IsoLocal(f.end, zoneOffset_));
    t.Integer(f.durationSeconds);
    for (double v : {f.intensity, f.effect, f.calories, f.distance}) t.Number(v);
    for (int32_t v : {f.hrMin, f.hrMax, f.hrAvg}) t.Integer(v);
    for (double v :
         {f.speedMin, f.speedMax, f.speedAvg, f.altitudeMin, f.altitudeMax, f.altitudeDiff, f.ascent, f.descent})
        t.Number(v);
    t.BeginList();
    for (int z = 0; z < 6; ++z) t.Integer(f.zones.Seconds(z));
    t.EndList();
    t.EndRow();
}

void TTrainingTable::Finish() { table_->Finish(); }
