#include <climits>
#include <ostream>

#include "cli/Cli.h"
#include "base/Conversions.h"
#include "export/ExportFiles.h"
#include "export/SampleTable.h"

namespace {
TTableFormat tableFormat(const Args& args, const char* allowed) {
    const std::string f = args.value("format").value_or("csv");
    if (f == "csv") return TTableFormat::Csv;
    if (f == "json") return TTableFormat::Json;
    throw UsageError(std::string("--format takes ") + allowed + ", not \"" + f + "\"");
}

}  // namespace

static int CmdSamples(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const int64_t number = args.whole("training", 1, INT64_MAX).value_or(1);
    const TTableFormat format = tableFormat(args, "csv or json");
    const std::optional<std::string> file = args.value("out");
    Session db(dates);
    ApplyHrMax(args, db);
    db.index.Use(false);  // one training: its own query, no pass over every row
    db.Open(path);
    SelectedTraining sel;
    db.Select(IndexOfTraining(db, number), sel);
    if (!file || *file == "-") {
        WriteSampleTable(sel.samples, sel.track, db.dm.Dates.zone, sel.hrMax, sel.puls.get(), format, out);
        return 0;
    }
    // Atomic, bounded in memory, and never the database or its side files.
    TFileOutput target(*file, db.path);
    TOutputStreamBuf buf(target);
    std::ostream stream(&buf);
    stream.exceptions(std::ios::badbit);  // the output's own error reaches the caller as it was thrown
    WriteSampleTable(sel.samples, sel.track, db.dm.Dates.zone, sel.hrMax, sel.puls.get(), format, stream);
    target.Commit();
    if (!NamesStandardOutput(*file)) out << OneLineText(*file) << "\n";
    return 0;
}

const TCliCommand& SamplesCommand() {
    static const TCliCommand command{
        "samples",
        {"DB"},
        "Prints one row per heart-rate sample: time, heart rate, zone and its GPS point.",
        {
            TrainingOption(),
            {"format", "csv|json", "CSV with a header row (default) or a JSON array of objects"},
            {"out", "FILE", "the file to write instead of standard output (- is standard output)"},
            HrMaxOption(),
        },
        CmdSamples};
    return command;
}
