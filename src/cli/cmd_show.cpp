#include <algorithm>
#include <climits>
#include <ostream>

#include "base/Conversions.h"
#include "cli/Cli.h"
#include "export/ExportFiles.h"
#include "export/TrainingTable.h"
#include "figures/FigureTable.h"
#include "figures/RangeFigures.h"
#include "figures/TrainingSeries.h"

namespace {
void printFigures(std::ostream& out, const std::string& headline, const TTrainingFigures& f) {
    out << "Person: " << OneLineText(headline) << "\n";
    for (const TFigure& figure : TrainingFigureTable()) out << figure.caption << ": " << FigureText(figure, f) << "\n";
}

// The figures of a stretch of the selected training, from --from (default its
// start) to --to (default its end), both within the training.
void showRange(const Args& args, std::ostream& out, TOutputFormat format, Session& db, SelectedTraining& sel,
               const TTrainingFigures& whole) {
    const TTrainingSeries series = TrainingSeries(db.trainings, sel);
    const TElapsedRange range = ElapsedRangeOf(args, whole, series);
    const TRangeFigures f = RangeFigures(series, range.from, range.to);
    if (format == TOutputFormat::Text) {
        out << "Person: " << OneLineText(db.headline) << "\n";
        for (const TRangeFigure& row : RangeFigureTable()) out << row.caption << ": " << RowText(row, f) << "\n";
        return;
    }
    std::vector<std::string> keys;
    for (const TRangeFigure& row : RangeFigureTable()) keys.emplace_back(row.key);
    TTableWriter table(out, TableFormatOf(format), keys);
    table.BeginRow();
    for (const TRangeFigure& row : RangeFigureTable()) table.Number(row.number(f));
    table.EndRow();
    table.Finish();
}
}  // namespace

static int CmdShow(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const bool all = args.has("all");
    const std::optional<TTrainingChoice> choice = TrainingChoice(args);
    if (all && choice)
        throw UsageError(std::string(args.has("date") ? "--date" : "--training") + " und --all schließen einander aus");
    const bool range = args.has("from") || args.has("to");
    if (all && range) throw UsageError("--from und --to gelten für ein Training, nicht mit --all");
    const TOutputFormat format = OutputFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    db.index.TallyInPass(false);  // no list of every training's figures
    db.index.Use(all);            // one training: its own query, no pass over every row
    if (all) db.Hold();           // every training of one state
    db.Open(path);
    const TJournalEntries journal = LoadJournal(args, path, err);
    const std::vector<const TJournalEntry*> entries = EntriesOf(db, journal);
    auto entryOf = [&](size_t k) { return k < entries.size() ? entries[k] : nullptr; };
    // The journal's columns where a training of the file has an entry: a table
    // without one stays as it always was.
    const bool journalColumns =
        std::any_of(entries.begin(), entries.end(), [](const TJournalEntry* e) { return e != nullptr; });

    std::unique_ptr<TTrainingTable> table;
    if (format != TOutputFormat::Text && !range)
        table = std::make_unique<TTrainingTable>(out, TableFormatOf(format), db.dm.Dates.zone, journalColumns);
    // One training's text block or table row; the trainings table rests on its record.
    auto emit = [&](std::ostream& to, size_t k, SelectedTraining& sel) {
        const TTrainingFigures f = AllFigures(db, sel);
        if (!table) {
            printFigures(to, db.headline, f);
            if (entryOf(k)) to << JournalLines(*entryOf(k));
            return;
        }
        table->Add(static_cast<int64_t>(k) + 1, k < db.tabTexts.size() ? db.tabTexts[k] : std::string(), f, entryOf(k));
    };

    if (!all) {
        const int64_t index = IndexOfTraining(db, choice);
        SelectedTraining sel;
        db.Select(index, sel);
        if (range) {
            showRange(args, out, format, db, sel, TrainingFigures(db, sel));
            return 0;
        }
        emit(out, static_cast<size_t>(index), sel);
        if (table) table->Finish();
        return 0;
    }

    // Trainings come in table order: each goes out as soon as it is read.
    db.ForEach([&](size_t k, SelectedTraining& sel) {
        if (!table && k > 0) out << "\n";
        emit(out, k, sel);
        // A full disk ends the run here, not after every training is read.
        if (!table) FlushOutput(out);
    });
    db.Release();
    if (table) table->Finish();
    return 0;
}

const TCliCommand& ShowCommand() {
    static const TCliCommand command{
        "show",
        {"DB"},
        "Prints the figures the window shows for one training, or for every training.",
        {
            TrainingOption(),
            DateOption(),
            {"all", "", "every training: a block of lines each, or one row each; not with --training or --date"},
            {"format", "text|csv|json", "the window's texts (default), or numbers as CSV or a JSON array"},
            HRMaxOption(),
            HRRestOption(),
            ElapsedRangeOptions()[0],
            ElapsedRangeOptions()[1],
            JournalOption(),
        },
        CmdShow};
    return command;
}
