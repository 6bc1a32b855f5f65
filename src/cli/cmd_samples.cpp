#include <sys/stat.h>

#include <climits>
#include <ostream>
#include <sstream>

#include "Cli.h"
#include "export/ExportFiles.h"
#include "export/SampleTable.h"

namespace {
TTableFormat tableFormat(const Args& args, const char* allowed) {
    const std::string f = args.value("format").value_or("csv");
    if (f == "csv") return TTableFormat::Csv;
    if (f == "json") return TTableFormat::Json;
    throw UsageError(std::string("--format takes ") + allowed + ", not \"" + f + "\"");
}

// The file a path names, through links; false where there is none.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
}  // namespace

int CmdSamples(const Args& args, std::ostream& out, std::ostream&) {
    const std::string& path = args.arg(0);
    const int64_t number = args.whole("training", 1, INT64_MAX).value_or(1);
    const TTableFormat format = tableFormat(args, "csv or json");
    const std::optional<std::string> file = args.value("out");
    if (file && *file != "-" && sameFile(*file, path))
        throw std::runtime_error("Die Datenbank wird nicht überschrieben: " + *file);
    LoadedDb db;
    LoadDatabase(path, db);
    SelectedTraining sel;
    SelectTraining(db, TrainingIndex(db, number), sel);
    if (!file || *file == "-") {
        WriteSampleTable(sel.mds2, sel.mds3, *sel.puls, format, out);
        return 0;
    }
    std::ostringstream text;
    WriteSampleTable(sel.mds2, sel.mds3, *sel.puls, format, text);
    WriteText(*file, text.str());
    out << *file << "\n";
    return 0;
}

const TCliCommand& SamplesCommand() {
    static const TCliCommand command{
        "samples",
        {"DB"},
        "Prints one row per heart-rate sample: time, heart rate, zone and its GPS point.",
        {
            {"training", "N", "the training's number as list prints it (default 1)"},
            {"format", "csv|json", "CSV with a header row (default) or a JSON array of objects"},
            {"out", "FILE", "the file to write instead of standard output (- is standard output)"},
        },
        CmdSamples};
    return command;
}
