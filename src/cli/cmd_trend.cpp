/*
 * Prints load, fitness, fatigue and form day by day. The loads of all trainings are computed while
 * the session is held, and ForEachTrendDay then walks the days and hands each one to a callback.
 * The text output collects its rows first, because the column widths depend on all of them, while
 * CSV and JSON write each day as it comes.
 */
#include <ostream>

#include "base/Conversions.h"
#include "base/DayInput.h"
#include "cli/Cli.h"
#include "export/TableText.h"
#include "figures/Trend.h"

namespace {
// YYYY-MM-DD, a day of the calendar; no day without the option.
TDay dayOption(const Args& args, const std::string& name) {
    const std::optional<std::string> text = args.value(name);
    // A missing option gives a day that is not valid, which CmdTrend takes as no limit; a text
    // that is no day is an error instead, so a typing mistake does not widen the range.
    if (!text) return {};
    const TDay day = DayFromText(*text);
    if (!day.IsValid())
        throw UsageError("--" + name + " braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"" + *text + "\"");
    return day;
}
// One decimal; a value that rounds to nothing shows no sign.
std::string fixed1(double v) {
    const std::string text = FormatFixed(v, 1);
    // A value of -0.04 is formatted as "-0.0" and becomes "0.0", while -0.06 stays "-0.1".
    return text == "-0.0" ? "0.0" : text;
}
}  // namespace

static int CmdTrend(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const TDay from = dayOption(args, "from"), to = dayOption(args, "to");
    // Compared only when both days are given. The same day for both is allowed and asks for a
    // single day.
    if (from.IsValid() && to.IsValid() && to < from) throw UsageError("--to liegt vor --from");
    const TOutputFormat format = OutputFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    db.Hold();  // the trainings and their loads of one state
    db.Open(path);
    // Takes every training, also those before --from: the limits go to ForEachTrendDay and do not
    // cut the loads it works from.
    const std::vector<TTrainingLoad> loads = TrainingLoads(SessionFigures(db));
    db.Release();

    if (format == TOutputFormat::Text) {
        std::vector<std::vector<std::string>> rows = {
            {"Datum", "Trainings", "Belastung", "Fitness", "Ermüdung", "Form"}};
        ForEachTrendDay(loads, from, to, [&](const TTrendDay& d) {
            // The cells must keep the order of the header row above.
            rows.push_back({DayText(d.day), std::to_string(d.trainings), fixed1(d.load), fixed1(d.fitness),
                            fixed1(d.fatigue), fixed1(d.form)});
        });
        WriteAlignedText(rows, out);
        return 0;
    }
    // The keys set the order of the cells written for each day below. The numbers go out as they
    // are, without the rounding to one decimal of the text output.
    TTableWriter table(out, TableFormatOf(format), {"date", "trainings", "load", "fitness", "fatigue", "form"});
    ForEachTrendDay(loads, from, to, [&](const TTrendDay& d) {
        table.BeginRow();
        table.Text(DayText(d.day));
        table.Integer(d.trainings);
        table.Number(d.load);
        table.Number(d.fitness);
        table.Number(d.fatigue);
        table.Number(d.form);
        table.EndRow();
    });
    table.Finish();
    return 0;
}

// The names from and to are the ones CmdTrend passes to dayOption, which also puts them into its
// error message.
const TCliCommand& TrendCommand() {
    static const TCliCommand command{
        "trend",
        {"DB"},
        "Prints each day's load, fitness, fatigue and form, from the first training on.",
        {
            {"from", "YYYY-MM-DD", "the first day shown (default: the first training's)"},
            {"to", "YYYY-MM-DD", "the last day shown, also after the last training (default: its day)"},
            {"format", "text|csv|json", "an aligned table (default), or numbers as CSV or a JSON array"},
            HRMaxOption(),
            HRRestOption(),
        },
        CmdTrend};
    return command;
}
