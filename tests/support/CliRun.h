// The command-line tool run in this process.
#pragma once

#include <string>
#include <vector>

#include "base/DateSettings.h"

struct CliRun {
    int status;
    std::string out, err;
};

// args as after the program name, e.g. {"show", path}; dates as the program
// would take them at start-up (by default UTC and the clock's year).
CliRun RunCorvela(const std::vector<std::string>& args, const TDateSettings& dates = {});

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// The first line of a text that begins with label ("Puls min:"), or "" when
// none does: for tests that look at one figure, not at the layout around it.
std::string LineOf(const std::string& text, const std::string& label);
