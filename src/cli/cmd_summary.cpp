#include <ostream>

#include "cli/Cli.h"
#include "export/PeriodTable.h"
#include "figures/PeriodTotals.h"

namespace {
TPeriodKind periodKind(const Args& args) {
    const std::string by = args.choice("by", {"week", "month", "year"}, "month");
    if (by == "week") return TPeriodKind::Week;
    if (by == "year") return TPeriodKind::Year;
    return TPeriodKind::Month;
}

enum class SummaryFormat { Text, Csv, Json };

SummaryFormat summaryFormat(const Args& args) {
    const std::string f = args.choice("format", {"text", "csv", "json"}, "text");
    if (f == "csv") return SummaryFormat::Csv;
    if (f == "json") return SummaryFormat::Json;
    return SummaryFormat::Text;
}
}  // namespace

static int CmdSummary(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const TPeriodKind kind = periodKind(args);
    const SummaryFormat format = summaryFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    db.Hold();  // the trainings and their figures of one state
    db.Open(path);

    // The figures of show --all, so that a period's totals are the sum of its
    // rows there; the zone times of every training from one pass.
    const std::vector<TTrainingFigures> trainings = SessionFigures(db);
    db.Release();
    const std::vector<TPeriodTotals> periods = Summarize(trainings, kind);
    if (format == SummaryFormat::Text)
        WritePeriodText(periods, out);
    else
        WritePeriodTable(periods, format == SummaryFormat::Csv ? TTableFormat::Csv : TTableFormat::Json, out);
    return 0;
}

const TCliCommand& SummaryCommand() {
    static const TCliCommand command{
        "summary",
        {"DB"},
        "Prints the totals of the trainings per week, month or year, a line or row each.",
        {
            {"by", "week|month|year", "the periods: ISO 8601 weeks, calendar months (default) or years"},
            {"format", "text|csv|json", "an aligned table (default), or numbers as CSV or a JSON array"},
            HRMaxOption(),
            HRRestOption(),
        },
        CmdSummary};
    return command;
}
