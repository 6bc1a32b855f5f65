// File handling shared by the writers and the export commands.
#pragma once

#include <string>
#include <vector>

// The name the save dialog proposes: "Activity " + tab text, every "." turned
// into "-", then every ":" into "_"; ext ("tcx") is appended after a ".".
std::string ProposedFileName(const std::string& tabText, const std::string& ext);

// Writes the text in one step: into a temporary file in the target folder,
// renamed over the target only when complete.
// Throws EFileError with the file layer's message; an existing file then stays.
void WriteText(const std::string& fileName, const std::string& text);

// "&", "<" and ">" as entities, for text between tags.
std::string XmlEscapeText(const std::string& text);

class TMemDataSet;

// The map page's tile layer: OpenStreetMap's own tiles, or the historical
// page's, whose service no longer serves any.
enum class TMapTiles { MapQuest, OSM };

// GetHTML with a choice of tiles; MapQuest gives exactly GetHTML's page.
std::string MapPageHTML(TMemDataSet& gpsTable, const std::string& fileName, TMapTiles tiles);
