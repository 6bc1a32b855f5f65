/*
 * Writes the heart-rate samples of one selected training, each with its zone and GPS point, as CSV
 * or JSON. Both targets go through WriteSampleTable with the same arguments: standard output
 * directly, a file through a stream laid over TFileOutput. The file counts as written only once
 * Commit has run.
 */
#include <climits>
#include <ostream>

#include "base/Conversions.h"
#include "cli/Cli.h"
#include "export/ExportFiles.h"
#include "export/SampleTable.h"

namespace {
// Samples have no aligned text form, so this command reads its own format option, with CSV as the
// default.
TTableFormat tableFormat(const Args& args) {
    return args.choice("format", {"csv", "json"}, "csv") == "json" ? TTableFormat::Json : TTableFormat::Csv;
}

}  // namespace

static int CmdSamples(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    const std::optional<TTrainingChoice> choice = TrainingChoice(args);
    const TTableFormat format = tableFormat(args);
    const std::optional<std::string> file = args.value("out");
    Session db(dates);
    ApplyHRMax(args, db);
    db.index.Use(false);  // one training: its own query, no pass over every row
    db.Open(path);
    SelectedTraining sel;
    db.Select(IndexOfTraining(db, choice), sel);
    if (!file || *file == "-") {
        WriteSampleTable(sel.samples, sel.track, db.dm.Dates.zone, sel.hrMax, sel.puls.get(), format, out);
        return 0;
    }
    // Atomic, bounded in memory, and never the database or its side files.
    TFileOutput target(*file, db.path);
    // The buffer and the stream refer to target, so they are declared after it and destroyed
    // before it.
    TOutputStreamBuf buf(target);
    std::ostream stream(&buf);
    stream.exceptions(std::ios::badbit);  // the output's own error reaches the caller as it was thrown
    WriteSampleTable(sel.samples, sel.track, db.dm.Dates.zone, sel.hrMax, sel.puls.get(), format, stream);
    // Comes last on purpose: an exception while writing leaves the function before this line, and
    // the output is not committed.
    target.Commit();
    // A plain - was handled above, but other names can lead to standard output too; the file's
    // name must not land among the rows there.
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
            DateOption(),
            {"format", "csv|json", "CSV with a header row (default) or a JSON array of objects"},
            {"out", "FILE", "the file to write instead of standard output (- is standard output)"},
            HRMaxOption(),
            HRRestOption(),
        },
        CmdSamples};
    return command;
}
