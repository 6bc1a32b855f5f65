/*
 * Splits one training's GPS track into laps of equal set length and prints them. The chosen
 * training is selected from the database, turned into a series and cut by Laps. LapTable then
 * supplies the columns for both outputs, its texts for the aligned table and its keys and numbers
 * for CSV and JSON, so a figure added there appears in all formats.
 */
#include <algorithm>
#include <climits>
#include <ostream>

#include "cli/Cli.h"
#include "export/TableText.h"
#include "figures/RangeFigures.h"
#include "figures/TrainingSeries.h"

namespace {
// A column per row of the lap table, right-aligned under its caption (all
// of them ASCII, so a byte is a column).
void writeText(const std::vector<TLap>& laps, std::ostream& out) {
    const std::vector<TLapFigure>& rows = LapTable();
    std::vector<std::vector<std::string>> cells(laps.size() + 1);
    for (const TLapFigure& row : rows) cells[0].push_back(row.caption);
    for (size_t i = 0; i < laps.size(); ++i)
        for (const TLapFigure& row : rows) cells[i + 1].push_back(RowText(row, laps[i]));
    // Each column becomes as wide as its longest cell, caption included, which takes a full pass
    // before the first line can be printed.
    std::vector<size_t> width(rows.size(), 0);
    for (const auto& line : cells)
        for (size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
    for (const auto& line : cells) {
        std::string text;
        for (size_t c = 0; c < line.size(); ++c) {
            if (c > 0) text += "  ";
            // Pads on the left: in a column 6 wide, the cell "12" gets 4 spaces before it. The
            // width is never below the cell's size, so the subtraction cannot wrap around.
            text += std::string(width[c] - line[c].size(), ' ') + line[c];
        }
        out << text << "\n";
    }
}

// Keys and numbers both follow the order of LapTable, which ties each number to its column.
// Without laps no row is begun, but the writer is still finished.
void writeTable(const std::vector<TLap>& laps, TTableFormat format, std::ostream& out) {
    std::vector<std::string> keys;
    for (const TLapFigure& row : LapTable()) keys.emplace_back(row.key);
    TTableWriter table(out, format, keys);
    for (const TLap& lap : laps) {
        table.BeginRow();
        for (const TLapFigure& row : LapTable()) table.Number(row.number(lap));
        table.EndRow();
    }
    table.Finish();
}
}  // namespace

static int CmdLaps(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const std::optional<TTrainingChoice> choice = TrainingChoice(args);
    // A length outside 10 to 1000000 metres is refused here, before the database is opened;
    // without the option a lap is 1000 metres.
    const double every = args.value("every") ? Args::toDecimal("--every", *args.value("every"), 10, 1000000) : 1000.0;
    const TOutputFormat format = OutputFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    db.index.TallyInPass(false);
    db.index.Use(false);  // one training: its own query
    db.Open(path);
    SelectedTraining sel;
    // Select fills sel with the chosen training, and the series below is built from it, so this
    // order is fixed.
    db.Select(IndexOfTraining(db, choice), sel);
    const TTrainingSeries series = TrainingSeries(db.trainings, sel);
    const std::vector<TLap> laps = Laps(series, every);

    if (laps.empty()) {
        // The table stays a table for a script; the reason goes where a person reads it.
        const char* const none = "Keine Runden: das Training hat keine GPS-Strecke";
        (format == TOutputFormat::Text ? out : err) << none << "\n";
    }
    if (format == TOutputFormat::Text) {
        // Without laps the text output is just the message above, with no line of captions under
        // it.
        if (!laps.empty()) writeText(laps, out);
    } else {
        writeTable(laps, TableFormatOf(format), out);
    }
    return 0;
}

// The limits and the default in the help text for every repeat those in CmdLaps and must be
// changed together with them.
const TCliCommand& LapsCommand() {
    static const TCliCommand command{
        "laps",
        {"DB"},
        "Prints the automatic laps of one training along its GPS track.",
        {
            TrainingOption(),
            DateOption(),
            {"every", "M", "the lap's length in metres, 10 to 1000000, e.g. 1609.344 for a mile (default 1000)"},
            {"format", "text|csv|json", "an aligned table (default), or numbers as CSV or a JSON array"},
            HRMaxOption(),
        },
        CmdLaps};
    return command;
}
