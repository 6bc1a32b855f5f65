#include <ostream>

#include "Cli.h"
#include "Selection.h"

static int CmdList(const Args& args, std::ostream& out, std::ostream&) {
    const std::string& path = args.arg(0);
    Session db;
    db.Open(path);
    TMemDataSet& mds1 = db.mds1;
    mds1.First();
    for (size_t i = 0; !mds1.Eof(); ++i, mds1.Next()) {
        const TSummaryTexts s = SummaryTexts(mds1);
        out << (i + 1) << '\t' << db.tabTexts[i] << '\t' << s.end << '\t' << s.duration << '\n';
    }
    return 0;
}

const TCliCommand& ListCommand() {
    static const TCliCommand command{
        "list", {"DB"}, "Lists the trainings: number, start, end and duration, separated by tabs.", {}, CmdList};
    return command;
}
