#include <iostream>

#include "Cli.h"
#include "cl_lib.h"

int main(int argc, char** argv) {
    // Like the window: one zone offset, taken at start-up, for every date of the run.
    SetZoneOffsetMinutes(SystemZoneOffsetMinutes());
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
