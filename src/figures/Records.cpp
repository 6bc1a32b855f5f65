/*
 * Finds the best value for each rule over trainings put in time order, so that of equal values the
 * earliest holds the record. Each set is made by recordsOf from a list of indices into the
 * caller's trainings: Records hands it every index, RecordsByYear those of one year. Single
 * trainings are judged by valueOf, weeks by sums gathered beforehand. Each set holds its records
 * in the order of kRules, and RecordsByYear relies on that when it swaps in the week records.
 */
#include "figures/Records.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "base/Conversions.h"
#include "figures/Trend.h"

namespace {
using K = TRecordKind;

// A rule's position here is its record's position in each TRecordSet. A new kind also needs a case
// in valueOf or a branch in recordsOf, without which it is never found, and RecordText prints it
// with one decimal unless told otherwise.
const std::vector<TRecordRule> kRules = {
    {K::LongestDuration, "duration_s", "Längste Dauer", ""},
    {K::FarthestDistance, "distance_m", "Weiteste Strecke", "m"},
    {K::MostCalories, "calories_kcal", "Meiste Kalorien", "Kcal"},
    {K::HighestLoad, "load", "Höchste Belastung", ""},
    {K::HighestHRAvg, "hr_avg", "Höchster Durchschnittspuls (ab 10 min)", ""},
    {K::HighestHRMax, "hr_max", "Höchster Maximalpuls", ""},
    {K::MostAscent, "ascent_m", "Größter Aufstieg", "m"},
    {K::FastestSpeed, "speed_kmh", "Höchste Geschwindigkeit (ab 5 km)", "km/h"},
    {K::WeekDuration, "week_duration_s", "Längste Woche", ""},
    {K::WeekLoad, "week_load", "Höchste Wochenbelastung", ""},
};

// Both limits are inclusive and also stand in the captions of kRules, so a changed limit needs a
// changed caption.
constexpr int64_t kHRAvgLeastSeconds = 600;
constexpr double kSpeedLeastMetres = 5000;

// A training's value for a record; false where it does not qualify.
bool valueOf(TRecordKind kind, const TTrainingFigures& t, double& v) {
    // v may be set even where the result is false, so the caller has to look at the result first.
    switch (kind) {
    case K::LongestDuration: v = static_cast<double>(t.durationSeconds); return t.record;
    case K::FarthestDistance: v = t.distance; return t.record;
    case K::MostCalories: v = t.calories; return t.record;
    case K::HighestLoad: v = t.load; return t.zones;
    case K::HighestHRAvg: v = t.hrAvg; return t.heartRate && t.durationSeconds >= kHRAvgLeastSeconds;
    case K::HighestHRMax: v = t.hrMax; return t.heartRate;
    case K::MostAscent: v = t.ascent; return t.climb;
    case K::FastestSpeed:
        // 6000 m in 1200 s are 6 km in a third of an hour, so 18 km/h. A duration of 0 would
        // divide by zero; it gives 0 here and does not qualify below.
        v = t.durationSeconds > 0 ? t.distance / 1000.0 / (static_cast<double>(t.durationSeconds) / 3600.0) : 0;
        return t.record && t.distance >= kSpeedLeastMetres && t.durationSeconds > 0;
    case K::WeekDuration:
    case K::WeekLoad: return false;
    }
    return false;
}

struct TWeek {
    TPeriod period;
    double duration = 0, load = 0;
};

// The trainings' indices in time order; of one start, in their order.
std::vector<size_t> inTimeOrder(const std::vector<TTrainingFigures>& trainings, const std::vector<size_t>& which) {
    std::vector<size_t> order = which;
    // Two NaN starts count as equal, which keeps the strict weak order that std::stable_sort
    // needs; a plain x < y would make NaN equal to every start.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double x = trainings[a].start, y = trainings[b].start;
        // NaN sorts first, as the earliest day it is shown on.
        return (std::isnan(x) && !std::isnan(y)) || x < y;
    });
    return order;
}

// The indices stay those of the whole vector, so a year's record can be looked up in the caller's
// list. An empty which still gives one record per rule, none of them found.
TRecordSet recordsOf(const std::vector<TTrainingFigures>& trainings, const std::vector<size_t>& which) {
    TRecordSet set;
    const std::vector<size_t> order = inTimeOrder(trainings, which);
    std::map<TDay, TWeek> weeks;
    for (const size_t k : order) {
        const TTrainingFigures& t = trainings[k];
        if (!t.record) continue;
        const TPeriod period = PeriodOf(TrainingDay(t), TPeriodKind::Week);
        // Keyed by its first day, the map yields the weeks in ascending order, so a tie goes to
        // the earliest week.
        TWeek& w = weeks[period.firstDay];
        w.period = period;
        w.duration += static_cast<double>(t.durationSeconds);
        if (t.zones) w.load += t.load;
    }
    for (const TRecordRule& rule : kRules) {
        TRecord r;
        r.kind = rule.kind;
        if (rule.kind == K::WeekDuration || rule.kind == K::WeekLoad) {
            for (const auto& [monday, w] : weeks) {
                const double v = rule.kind == K::WeekDuration ? w.duration : w.load;
                // Asking found first lets a first value of 0 count. Later ones must be greater: of
                // the loads 40, 55 and 55 the second week keeps the record.
                if (r.found && !(v > r.value)) continue;
                r.found = true;
                r.value = v;
                r.day = monday;
                r.week = w.period.label;
            }
        } else {
            for (const size_t k : order) {
                double v = 0;
                // A NaN taken as the first value would stay for good, as no number compares
                // greater than it.
                if (!valueOf(rule.kind, trainings[k], v) || !std::isfinite(v)) continue;
                if (r.found && !(v > r.value)) continue;
                r.found = true;
                r.value = v;
                r.day = TrainingDay(trainings[k]);
                r.training = static_cast<int64_t>(k);
            }
        }
        set.records.push_back(r);
    }
    return set;
}

std::vector<size_t> all(size_t n) {
    std::vector<size_t> v(n);
    std::iota(v.begin(), v.end(), size_t{0});
    return v;
}

// The year a week counts in: its Thursday's.
int64_t yearOfWeek(const TDay& day) {
    int64_t isoYear = 0;
    day.WeekNumber(&isoYear);
    return isoYear;
}
}  // namespace

const std::vector<TRecordRule>& RecordRules() { return kRules; }

TRecordSet Records(const std::vector<TTrainingFigures>& trainings) {
    return recordsOf(trainings, all(trainings.size()));
}

std::vector<TRecordSet> RecordsByYear(const std::vector<TTrainingFigures>& trainings) {
    // One training may fall into two years: 2014-12-30 is a Tuesday whose week has its Thursday on
    // 2015-01-01, so it counts for 2014 and its week for 2015.
    std::map<int64_t, std::vector<size_t>> byYear, weekYear;
    for (size_t k = 0; k < trainings.size(); ++k) {
        const TDay day = TrainingDay(trainings[k]);
        byYear[day.Year()].push_back(k);
        weekYear[yearOfWeek(day)].push_back(k);
    }
    // A year found in one map alone, as 2015 may be above, gets its set too. std::unique drops
    // only neighbours, so the sort has to come first.
    std::vector<int64_t> years;
    for (const auto& [year, which] : byYear) years.push_back(year);
    for (const auto& [year, which] : weekYear) years.push_back(year);
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    std::vector<TRecordSet> sets;
    for (const int64_t year : years) {
        const auto of = byYear.find(year);
        TRecordSet set = recordsOf(trainings, of == byYear.end() ? std::vector<size_t>() : of->second);
        set.year = year;
        // The weeks of the year are those whose Thursday lies in it.
        const auto weeks = weekYear.find(year);
        const TRecordSet ofWeeks =
            recordsOf(trainings, weeks == weekYear.end() ? std::vector<size_t>() : weeks->second);
        // Week sums over a calendar year would cut a week at New Year in two, so they give way to
        // those of whole weeks. The offset of r in its vector is the index of the same rule in
        // ofWeeks.
        for (TRecord& r : set.records)
            if (r.kind == K::WeekDuration || r.kind == K::WeekLoad)
                r = ofWeeks.records[static_cast<size_t>(&r - set.records.data())];
        sets.push_back(std::move(set));
    }
    return sets;
}

std::string RecordText(const TRecord& record) {
    if (!record.found) return {};
    std::string text;
    switch (record.kind) {
    case K::LongestDuration:
    case K::WeekDuration: text = DurationText(static_cast<int64_t>(record.value)); break;
    case K::HighestHRAvg:
    case K::HighestHRMax: text = std::to_string(static_cast<int64_t>(record.value)); break;
    default: text = FormatFixed(record.value, 1); break;
    }
    for (const TRecordRule& rule : kRules)
        if (rule.kind == record.kind && *rule.unit) text += std::string(" ") + rule.unit;
    return text;
}
