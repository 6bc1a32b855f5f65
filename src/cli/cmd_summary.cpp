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

// The trainings of each sport apart, in the order of the sports, those
// without one last: a table each under the sport's name, or one table with
// the sport in its first column.
void writeBySport(const std::vector<TTrainingFigures>& trainings, const std::vector<const TJournalEntry*>& entries,
                  TPeriodKind kind, TOutputFormat format, std::ostream& out) {
    std::vector<std::string> sports = JournalSports();
    sports.push_back("");
    std::vector<TPeriodTotals> rows;
    std::vector<std::string> rowSports;
    bool first = true;
    for (const std::string& sport : sports) {
        std::vector<TTrainingFigures> of;
        for (size_t k = 0; k < trainings.size(); ++k) {
            const TJournalEntry* e = k < entries.size() ? entries[k] : nullptr;
            if ((e ? e->sport : std::string()) == sport) of.push_back(trainings[k]);
        }
        if (of.empty()) continue;
        const std::vector<TPeriodTotals> periods = Summarize(of, kind);
        if (format == TOutputFormat::Text) {
            out << (first ? "" : "\n") << (sport.empty() ? "Ohne Sportart" : sport) << "\n";
            WritePeriodText(periods, out);
        }
        first = false;
        rows.insert(rows.end(), periods.begin(), periods.end());
        rowSports.insert(rowSports.end(), periods.size(), sport);
    }
    if (format != TOutputFormat::Text) WritePeriodTable(rows, TableFormatOf(format), out, rowSports);
}
}  // namespace

static int CmdSummary(const Args& args, std::ostream& out, std::ostream& err, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const TPeriodKind kind = periodKind(args);
    const TOutputFormat format = OutputFormat(args);
    Session db(dates);
    ApplyHRMax(args, db);
    db.Hold();  // the trainings and their figures of one state
    db.Open(path);

    // The figures of show --all, so that a period's totals are the sum of its
    // rows there; the zone times of every training from one pass.
    const std::vector<TTrainingFigures> trainings = SessionFigures(db);
    db.Release();
    if (args.has("by-sport")) {
        const TJournalEntries journal = LoadJournal(args, path, err);
        writeBySport(trainings, EntriesOf(db, journal), kind, format, out);
        return 0;
    }
    const std::vector<TPeriodTotals> periods = Summarize(trainings, kind);
    if (format == TOutputFormat::Text)
        WritePeriodText(periods, out);
    else
        WritePeriodTable(periods, TableFormatOf(format), out);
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
            {"by-sport", "", "the totals of each sport of the journal apart, those without a sport last"},
            JournalOption(),
        },
        CmdSummary};
    return command;
}
