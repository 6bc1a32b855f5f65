// The export formats: one writer per format, each in its own file, and the one
// table that the command-line tool, the save dialog and the batch export share.
//
// Adding a format: its writer WriteX(const TExportInput&, TOutput&) in a file of
// its own (export/x.cpp), declared below; one row in the table in Formats.cpp;
// the file in corvela_core's list in src/CMakeLists.txt. --format, the tool's help
// and messages and the window's save dialogs follow from the row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/LocalZone.h"
#include "export/ExportFiles.h"

class TMemDataSet;

// The map page: OpenStreetMap's tiles on a page that carries its library, or
// the historical page, whose tile service no longer serves any.
enum class TMapTiles { MapQuest, OSM };

// What a writer reads: the selected training's tables and the choices made in
// the window or on the command line. Writers move the cursors and nothing else.
struct TExportInput {
    TMemDataSet& puls;          // the heart-rate samples
    TMemDataSet& gps;           // the GPS or profile points
    TLocalZone zone = {};  // how the tables' local times stand from UTC, as the session read them
    std::string trackName{};    // the GPX track's name: the file's own name
    bool withGps = false;       // TCX: merge the points into the samples
    int32_t lapDistance = 0;
    int32_t lapCalories = 0;
    TMapTiles tiles = TMapTiles::OSM;
    std::string trainingStart{};  // as the tab shows it: the map page's title
    // The training's start, a local date-time as the trainings table holds it:
    // where the TCX file of a training without samples starts.
    double startTime = 0;
    // The training's journal entry; empty texts leave every file as it was without one.
    std::string sport{};  // one of JournalSports()
    std::string title{};  // the GPX track's name and the map page's title, where given
    std::string notes{};  // TCX <Notes>, GPX <desc>
};

using TExportWriter = void (*)(const TExportInput& in, TOutput& out);

void WriteTCX(const TExportInput& in, TOutput& out);
void WriteGPX(const TExportInput& in, TOutput& out);
void WriteMapPage(const TExportInput& in, TOutput& out);
void WriteFitFile(const TExportInput& in, TOutput& out);

struct TExportFormat {
    const char* name;       // as --format names it
    const char* extension;  // without the "."
    const char* title;      // in the tool's help: "TCX", "an HTML map page"
    const char* filter;     // the save dialog's "text|pattern" pair; it adds "all files"
    TExportWriter write;
    // What the format reads beyond the points, and so which options of the tool
    // apply and which of the window's buttons offers it (the GPX button: neither).
    bool samples;  // one entry per sample: withGps and the lap figures; the TCX button
    bool map;      // a map page: tiles; the map button, which then shows the page

    // The name the save dialog and --all give a training's file.
    std::string DefaultName(const std::string& tabText) const { return ProposedFileName(tabText, extension); }
};

std::span<const TExportFormat> ExportFormats();
// nullptr for a name not in the table.
const TExportFormat* FindExportFormat(std::string_view name);

// The format's file through a TFileOutput that never writes the database;
// the GPX track is named after the file.
void ExportFile(const TExportFormat& format, const TExportInput& in, const std::string& fileName,
                const std::string& databasePath);

// The map page as text.
std::string MapPageHTML(TMemDataSet& gpsTable, TMapTiles tiles, const std::string& trainingStart = "");
// The self-contained page as the window's map shows it: each point's seconds
// since startTime (the training's local start, as the trainings table holds
// it) and the functions corvelaSetCursor(t), corvelaSetRange(from, to) and
// corvelaMarkerPosition(); a click on the track sets the title to
// "corvela-click N T", N counting the clicks, T the point's seconds.
std::string MapViewPageHTML(TMemDataSet& gpsTable, const std::string& trainingStart, double startTime);
