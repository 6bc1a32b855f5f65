#include <climits>
#include <ostream>

#include "Cli.h"
#include "zones/ZoneTimes.h"

int CmdShow(const Args& args, std::ostream& out, std::ostream&) {
    const std::string& path = args.arg(0);
    const int64_t number = args.whole("training", 1, INT64_MAX).value_or(1);
    LoadedDb db;
    LoadDatabase(path, db);
    SelectedTraining sel;
    SelectTraining(db, TrainingIndex(db, number), sel);
    const TSummaryTexts& s = sel.summary;
    const TPulsTexts p = PulsTexts(*sel.puls);
    const TTrackView& v = sel.view;
    out << "Headline: " << db.headline << "\n"
        << "Start: " << s.start << "\n"
        << "Ende: " << s.end << "\n"
        << "Dauer: " << s.duration << "\n"
        << "Intensität: " << s.intensity << "\n"
        << "Effekt: " << s.effect << "\n"
        << "Calories: " << s.calories << "\n"
        << "Strecke: " << s.distance << "\n"
        << "Puls min: " << p.min << "\n"
        << "Puls max: " << p.max << "\n"
        << "Puls durchschn.: " << p.avg << "\n"
        << "Geschw. min: " << v.speedMin << "\n"
        << "Geschw. max: " << v.speedMax << "\n"
        << "Geschw. durchschn.: " << v.speedAvg << "\n"
        << "Höhe min: " << v.altMin << "\n"
        << "Höhe max: " << v.altMax << "\n"
        << "Differenz: " << v.altDiff << "\n"
        << "Aufstieg: " << v.ascent << "\n"
        << "Abstieg: " << v.descent << "\n";
    const TZoneTimes zones = ZoneTimes(sel.mds2, *sel.puls);
    for (int z = 0; z < 6; ++z) out << "Zone " << z << ": " << ZoneTimeText(zones.Seconds(z)) << "\n";
    return 0;
}

const TCliCommand& ShowCommand() {
    static const TCliCommand command{"show",
                                     {"DB"},
                                     "Prints the figures the window shows for one training.",
                                     {{"training", "N", "the training's number as list prints it (default 1)"}},
                                     CmdShow};
    return command;
}
