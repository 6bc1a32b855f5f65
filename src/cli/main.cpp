#include <iostream>

#include "cleanup/Cleanup.h"
#include "cli/Cli.h"
#include "base/DateSettings.h"
#include "data/Snapshot.h"

int main(int argc, char** argv) {
    // Before anything is copied or written: an interrupt removes what the run made.
    cleanup::InstallSignalHandlers();
    snapshot::RemoveStale();
    // Like the window: one zone offset, taken at start-up, for every date of the run.
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, TDateSettings::System());
}
