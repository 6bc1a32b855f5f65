// The command-line tool run in this process.
#pragma once

#include <string>
#include <vector>

struct CliRun {
    int status;
    std::string out, err;
};

// args as after the program name, e.g. {"show", path}.
CliRun RunCorvela(const std::vector<std::string>& args);

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);
