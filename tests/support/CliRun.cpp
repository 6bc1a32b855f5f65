/*
 * Runs the command line in this process with string streams in place of the terminal, and cuts the
 * captured text into lines for tests to search.
 */
#include "CliRun.h"

#include <sstream>

#include "cli/Cli.h"

CliRun RunCorvela(const std::vector<std::string>& args, const TDateSettings& dates) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err, dates);
    return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line feed adds no empty last line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string LineOf(const std::string& text, const std::string& label) {
    for (const std::string& line : Lines(text))
        if (line.compare(0, label.size(), label) == 0) return line;
    return {};
}
