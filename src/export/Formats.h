// The export formats: one writer per format, each in its own file, and the one
// table that the command-line tool, the save dialog and the batch export share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ExportFiles.h"

class TMemDataSet;

// The map page: OpenStreetMap's tiles on a page that carries its library, or
// the historical page, whose tile service no longer serves any.
enum class TMapTiles { MapQuest, OSM };

// What a writer reads: the selected training's tables and the choices made in
// the window or on the command line. Writers move the cursors and nothing else.
struct TExportInput {
    TMemDataSet& puls;      // the heart-rate samples (MDS2)
    TMemDataSet& gps;       // the GPS or profile points (MDS3)
    std::string trackName;  // the GPX track's name: the file's own name
    bool withGps = false;   // TCX: merge the points into the samples
    int32_t lapDistance = 0;
    int32_t lapCalories = 0;
    TMapTiles tiles = TMapTiles::OSM;
    std::string trainingStart{};  // as the tab shows it: the map page's title
};

using TExportWriter = void (*)(const TExportInput& in, TOutput& out);

void WriteTCX(const TExportInput& in, TOutput& out);
void WriteGPX(const TExportInput& in, TOutput& out);
void WriteMapPage(const TExportInput& in, TOutput& out);
void WriteFitFile(const TExportInput& in, TOutput& out);

struct TExportFormat {
    const char* name;       // as --format names it
    const char* extension;  // without the "."
    const char* filter;     // the save dialog's "text|pattern" pair; it adds "all files"
    TExportWriter write;
    bool samples;  // one entry per sample: reads withGps and the lap figures

    // The name the save dialog and --all give a training's file.
    std::string DefaultName(const std::string& tabText) const { return ProposedFileName(tabText, extension); }
};

std::span<const TExportFormat> ExportFormats();
// nullptr for a name not in the table.
const TExportFormat* FindExportFormat(std::string_view name);
// "tcx, gpx, html or fit", for messages; with samplesOnly those with samples,
// joined by "and".
std::string ExportFormatNames(bool samplesOnly = false);

// The format's file through a TFileOutput that never writes the database;
// the GPX track is named after the file.
void ExportFile(const TExportFormat& format, const TExportInput& in, const std::string& fileName,
                const std::string& databasePath);

// The map page as text.
std::string MapPageHTML(TMemDataSet& gpsTable, TMapTiles tiles, const std::string& trainingStart = "");
