/*
 * Prints one tab-separated line per training by walking the trainings dataset from its first
 * record to its end. The row counter runs along with the cursor and picks the matching text from
 * tabTexts.
 */
#include <ostream>

#include "cli/Cli.h"
#include "figures/FigureTable.h"

static int CmdList(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string& path = args.arg(0);
    Session db(dates);
    db.Open(path);
    TMemDataSet& trainings = db.trainings;
    const TTrainingFields fields(trainings);
    trainings.First();
    for (size_t i = 0; !trainings.Eof(); ++i, trainings.Next()) {
        // Reads the record the cursor stands on, so the counter and Next must advance together.
        // The printed number is i + 1, the count from 1 that --training takes.
        const TTrainingFigures f = fields.Read();
        out << (i + 1) << '\t' << db.tabTexts[i] << '\t' << FigureText("end", f) << '\t' << FigureText("duration_s", f)
            << '\n';
    }
    return 0;
}

const TCliCommand& ListCommand() {
    static const TCliCommand command{
        "list", {"DB"}, "Lists the trainings: number, start, end and duration, separated by tabs.", {}, CmdList};
    return command;
}
