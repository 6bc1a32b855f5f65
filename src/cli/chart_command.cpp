// corvela chart as the help and the parser see it; the painting is apart
// (cmd_chart.cpp), as it needs Qt Gui.
#include <string>

#include "charts/ChartSizes.h"
#include "cli/Cli.h"

// Holds the chart command's one table entry, whose options ChartCall also walks to rebuild the
// call for corvela-chart, so an option left out here would not be handed on; run is whichever
// CmdChart the program links.
const TCliCommand& ChartCommand() {
    // Built on the first call and kept, so the reference stays valid. CmdChart dereferences
    // --out's value without a check, so that option must stay required.
    static const TCliCommand command{
        "chart",
        {"DB"},
        "Paints the chart of one training as the window does, into a PNG file.",
        {
            TrainingOption(),
            DateOption(),
            {"view", "pulse|altitude|overlay", "the curves (default: as the window after a load)"},
            {"width", "W",
             "the width in pixels, 1 to " + std::to_string(kMaxChartColumns) + " (default " +
                 std::to_string(kDefaultClientWidth) + ")"},
            {"height", "H",
             "the height in pixels, 1 to " + std::to_string(kMaxChartHeight) + " (default " +
                 std::to_string(kPaintBoxHeight) + ")"},
            ElapsedRangeOptions()[0],
            ElapsedRangeOptions()[1],
            {"out", "FILE.png", "the PNG file to write, - for standard output", true},
            HRMaxOption(),
            HRRestOption(),
        },
        CmdChart};
    return command;
}
