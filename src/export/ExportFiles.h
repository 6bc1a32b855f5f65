// File handling shared by the writers and the export commands.
#pragma once

#include <string>
#include <vector>

// The name the save dialog proposes: "Activity " + tab text, every "." turned
// into "-", then every ":" into "_"; ext ("tcx") is appended after a ".".
std::string ProposedFileName(const std::string& tabText, const std::string& ext);

// Writes the lines, each followed by a line feed, in one step: into a temporary
// file in the target folder, renamed over the target only when complete.
// Throws EFileError with the file layer's message; an existing file then stays.
void WriteLines(const std::string& fileName, const std::vector<std::string>& lines);
void WriteText(const std::string& fileName, const std::string& text);
