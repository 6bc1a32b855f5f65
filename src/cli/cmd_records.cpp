/*
 * Finds the best values of the trainings, over all years or per year, and prints them as an
 * aligned text or a table. The figures and climbs are read while the session is held; everything
 * after the release works on that copy in memory. Each record set runs parallel to RecordRules,
 * which gives a record its caption and key by position.
 */
#include <ostream>

#include "base/Conversions.h"
#include "cli/Cli.h"
#include "export/TableText.h"
#include "figures/Records.h"

namespace {
// The empty default stands for no --by, which gives one set over all years.
bool byYear(const Args& args) { return args.choice("by", {"year"}, "") == "year"; }

// The training as list numbers it, or the week.
std::string whoText(const TRecord& r) {
    if (!r.found) return {};
    // Training indexes count from 0, so index 4 prints as 5. A negative index marks a record that
    // belongs to a week, and its week text is shown instead.
    return r.training >= 0 ? std::to_string(r.training + 1) : r.week;
}
}  // namespace

static int CmdRecords(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const bool perYear = byYear(args);
    const TOutputFormat format = OutputFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    // Held before Open and released only after AddClimbs, since both the figures and the climbs
    // are read through the session.
    db.Hold();  // the trainings and their figures of one state
    db.Open(path);
    std::vector<TTrainingFigures> trainings = SessionFigures(db);
    AddClimbs(db, trainings);
    db.Release();
    // Without --by year the single set is wrapped in a vector, so the loops below serve both
    // cases.
    const std::vector<TRecordSet> sets = perYear ? RecordsByYear(trainings) : std::vector{Records(trainings)};
    const std::vector<TRecordRule>& rules = RecordRules();

    if (format == TOutputFormat::Text) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> header = {"Bestwert", "Wert", "Datum", "Training"};
        // The year goes in front of the header here and in front of each row below; both depend on
        // perYear, or the columns would shift.
        if (perYear) header.insert(header.begin(), "Jahr");
        rows.push_back(header);
        for (const TRecordSet& set : sets)
            for (size_t i = 0; i < set.records.size(); ++i) {
                // The index i picks the record and its rule alike, so the two lists must keep the
                // same order.
                const TRecord& r = set.records[i];
                std::vector<std::string> row = {rules[i].caption, RecordText(r), r.found ? DayText(r.day) : "",
                                                whoText(r)};
                if (perYear) row.insert(row.begin(), YearText(set.year));
                rows.push_back(std::move(row));
            }
        WriteAlignedText(rows, out);
        return 0;
    }
    std::vector<std::string> keys = {"record", "value", "date", "training", "week"};
    if (perYear) keys.insert(keys.begin(), "year");
    TTableWriter table(out, TableFormatOf(format), keys);
    for (const TRecordSet& set : sets)
        for (size_t i = 0; i < set.records.size(); ++i) {
            const TRecord& r = set.records[i];
            table.BeginRow();
            if (perYear) table.Text(YearText(set.year));
            table.Text(rules[i].key);
            if (r.found) {
                table.Number(r.value);
                table.Text(DayText(r.day));
            } else {
                // One null for the value and one for the date: a record not found still fills
                // every column.
                table.Null();
                table.Null();
            }
            // Training and week exclude each other: index 4 gives 5 and a null week, a negative
            // index gives a null training and the week. A record not found gives null for both.
            if (r.found && r.training >= 0)
                table.Integer(r.training + 1);
            else
                table.Null();
            if (r.found && r.training < 0)
                table.Text(r.week);
            else
                table.Null();
            table.EndRow();
        }
    table.Finish();
    return 0;
}

// The help for by names the one value that byYear accepts.
const TCliCommand& RecordsCommand() {
    static const TCliCommand command{
        "records",
        {"DB"},
        "Prints the best values of the trainings with their day and training.",
        {
            {"by", "year", "one set of best values per year (default: over all years)"},
            {"format", "text|csv|json", "an aligned table (default), or numbers as CSV or a JSON array"},
            HRMaxOption(),
            HRRestOption(),
        },
        CmdRecords};
    return command;
}
