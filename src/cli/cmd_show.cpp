#include <climits>
#include <ostream>

#include "cli/Cli.h"
#include "base/Conversions.h"
#include "export/ExportFiles.h"
#include "export/TrainingTable.h"
#include "figures/FigureTable.h"

namespace {
void printFigures(std::ostream& out, const std::string& headline, const TTrainingFigures& f) {
    out << "Headline: " << OneLineText(headline) << "\n";
    for (const TFigure& figure : TrainingFigureTable()) out << figure.caption << ": " << FigureText(figure, f) << "\n";
}

enum class ShowFormat { Text, Csv, Json };

ShowFormat showFormat(const Args& args) {
    const std::string f = args.value("format").value_or("text");
    if (f == "text") return ShowFormat::Text;
    if (f == "csv") return ShowFormat::Csv;
    if (f == "json") return ShowFormat::Json;
    throw UsageError("--format takes text, csv or json, not \"" + f + "\"");
}
}  // namespace

static int CmdShow(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const bool all = args.has("all");
    if (all && args.has("training")) throw UsageError("--training and --all exclude each other");
    const int64_t number = args.whole("training", 1, INT64_MAX).value_or(1);
    const ShowFormat format = showFormat(args);
    Session db(dates);
    ApplyHrMax(args, db);
    db.index.TallyInPass(false);  // no list of every training's figures
    db.index.Use(all);            // one training: its own query, no pass over every row
    if (all) db.Hold();           // every training of one state
    db.Open(path);

    std::unique_ptr<TTrainingTable> table;
    if (format != ShowFormat::Text)
        table = std::make_unique<TTrainingTable>(
            out, format == ShowFormat::Csv ? TTableFormat::Csv : TTableFormat::Json, db.dm.Dates.zone);
    // One training's text block or table row; the trainings table rests on its record.
    auto emit = [&](std::ostream& to, size_t k, SelectedTraining& sel) {
        const TTrainingFigures f = AllFigures(db, sel);
        if (!table) {
            printFigures(to, db.headline, f);
            return;
        }
        table->Add(static_cast<int64_t>(k) + 1, k < db.tabTexts.size() ? db.tabTexts[k] : std::string(), f);
    };

    if (!all) {
        const int64_t index = IndexOfTraining(db, number);
        SelectedTraining sel;
        db.Select(index, sel);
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
            {"all", "", "every training: a block of lines each, or one row each; not with --training"},
            {"format", "text|csv|json", "the window's texts (default), or numbers as CSV or a JSON array"},
            HrMaxOption(),
        },
        CmdShow};
    return command;
}
