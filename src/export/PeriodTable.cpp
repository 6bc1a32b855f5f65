/*
 * Turns period totals into rows by one of two paths. The text path first collects each cell as a
 * string, because a column's width is known only once all rows exist, and hands the lot to
 * WriteAlignedText. The table path feeds a TTableWriter cell by cell, so the key list, the CSV
 * header and the calls in the row loop must keep the same order and change together.
 */
#include "export/PeriodTable.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "base/Conversions.h"
#include "base/Errors.h"

void WritePeriodText(const std::vector<TPeriodTotals>& periods, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Zeitraum", "Trainings", "Dauer", "Strecke km", "Kcal"});
    for (int z = 0; z < 6; ++z) rows.front().push_back("Zone " + std::to_string(z));
    rows.front().push_back("Belastung");
    for (const TPeriodTotals& p : periods) {
        std::vector<std::string> row = {p.period.label, std::to_string(p.trainings), DurationText(p.durationSeconds),
                                        FormatFixed(p.distance / 1000.0, 1), FormatFixed(p.calories, 1)};
        for (int64_t s : p.zoneSeconds) row.push_back(DurationText(s));
        row.push_back(FormatFixed(p.load, 1));
        rows.push_back(std::move(row));
    }
    WriteAlignedText(rows, out);
}

void WritePeriodTable(const std::vector<TPeriodTotals>& periods, TTableFormat format, std::ostream& out,
                      const std::vector<std::string>& sports) {
    std::vector<std::string> csvHeader = {"period",     "first_day",  "last_day",     "trainings",
                                          "duration_s", "distance_m", "calories_kcal"};
    // The sport goes in before keys is copied from csvHeader, so both lists start with it.
    if (!sports.empty()) csvHeader.insert(csvHeader.begin(), "sport");
    std::vector<std::string> keys = csvHeader;
    // From here the lists differ: one key for the whole zone array against the six CSV columns
    // added below.
    keys.push_back("zones_s");
    for (int z = 0; z < 6; ++z) csvHeader.push_back("zone" + std::to_string(z) + "_s");
    keys.push_back("load");
    csvHeader.push_back("load");
    TTableWriter table(out, format, keys, csvHeader);
    for (size_t k = 0; k < periods.size(); ++k) {
        const TPeriodTotals& p = periods[k];
        table.BeginRow();
        // A sports list shorter than periods gives empty text for the rest, so the later cells
        // keep their columns.
        if (!sports.empty()) table.Text(k < sports.size() ? sports[k] : std::string());
        table.Text(p.period.label);
        table.Text(DayText(p.period.firstDay));
        table.Text(DayText(p.period.lastDay));
        table.Integer(p.trainings);
        table.Integer(p.durationSeconds);
        table.Number(p.distance);
        table.Number(p.calories);
        table.BeginList();
        for (int64_t s : p.zoneSeconds) table.Integer(s);
        table.EndList();
        table.Number(p.load);
        table.EndRow();
    }
    table.Finish();
}
