/*
 * Holds the one table of export formats and carries out an export through a row's writer, into a
 * file or, for the map page, into a string.
 */
#include "export/Formats.h"

namespace {
constexpr TExportFormat kFormats[] = {
    // name, extension, title, filter, writer, samples, map
    {"tcx", "tcx", "TCX", "Garmin Fitness (*.tcx)|*.tcx", &WriteTCX, true, false},
    {"gpx", "gpx", "GPX 1.1", "GPS Exchange (*.gpx)|*.gpx", &WriteGPX, false, false},
    {"html", "html", "an HTML map page", "OSM Website (*.html)|*.html", &WriteMapPage, false, true},
    {"fit", "fit", "FIT", "FIT-Datei (*.fit)|*.fit", &WriteFitFile, true, false},
};
}  // namespace

std::span<const TExportFormat> ExportFormats() { return kFormats; }

const TExportFormat* FindExportFormat(std::string_view name) {
    for (const TExportFormat& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

void ExportFile(const TExportFormat& format, const TExportInput& in, const std::string& fileName,
                const std::string& databasePath) {
    TFileOutput file(fileName, databasePath);
    // A copy, since in is const; its table references still lead to the same tables, whose cursors
    // the writer moves.
    TExportInput named = in;
    const size_t slash = fileName.rfind('/');
    // "/tmp/run.gpx" gives "run.gpx", extension included; a name without a slash is taken whole.
    named.trackName = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    format.write(named, file);
    // Reached only when the writer has not thrown.
    file.Commit();
}

std::string MapPageHTML(TMemDataSet& gpsTable, TMapTiles tiles, const std::string& trainingStart) {
    TStringOutput page;
    // The page reads the points only.
    WriteMapPage({.puls = gpsTable, .gps = gpsTable, .tiles = tiles, .trainingStart = trainingStart}, page);
    return page.Text();
}
