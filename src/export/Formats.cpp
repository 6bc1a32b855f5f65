#include "Formats.h"

#include <array>
#include <ostream>
#include <vector>

#include "Fit.h"

namespace {
const std::array<TExportFormat, 4> kFormats{{
    {"tcx", "tcx", "Garmin Fitness (*.tcx)|*.tcx", &WriteTCX, true},
    {"gpx", "gpx", "GPS Exchange (*.gpx)|*.gpx", &WriteGPX, false},
    {"html", "html", "OSM Website (*.html)|*.html", &WriteMapPage, false},
    {"fit", "fit", "FIT-Datei (*.fit)|*.fit", &WriteFitFile, true},
}};
}  // namespace

void WriteFitFile(const TExportInput& in, TOutput& out) {
    TOutputStreamBuf buf(out);
    std::ostream stream(&buf);
    // The output's own error (a full disk, say) reaches the caller as it was thrown.
    stream.exceptions(std::ios::badbit);
    WriteFIT(in.puls, in.gps, stream, in.withGps, in.lapDistance, in.lapCalories);
}

std::span<const TExportFormat> ExportFormats() { return kFormats; }

const TExportFormat* FindExportFormat(std::string_view name) {
    for (const TExportFormat& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

std::string ExportFormatNames(bool samplesOnly) {
    std::vector<const char*> chosen;
    for (const TExportFormat& f : kFormats)
        if (!samplesOnly || f.samples) chosen.push_back(f.name);
    std::string names;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i > 0) names += i + 1 == chosen.size() ? (samplesOnly ? " and " : " or ") : ", ";
        names += chosen[i];
    }
    return names;
}

void ExportFile(const TExportFormat& format, const TExportInput& in, const std::string& fileName,
                const std::string& databasePath) {
    TFileOutput file(fileName, databasePath);
    TExportInput named = in;
    const size_t slash = fileName.rfind('/');
    named.trackName = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    format.write(named, file);
    file.Commit();
}

std::string MapPageHTML(TMemDataSet& gpsTable, TMapTiles tiles, const std::string& trainingStart) {
    TStringOutput page;
    // The page reads the points only.
    WriteMapPage({gpsTable, gpsTable, "", false, 0, 0, tiles, trainingStart}, page);
    return page.Text();
}
