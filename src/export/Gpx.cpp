/*
 * Writes the track points as a GPX 1.1 document with one track and one segment, row by row in
 * table order. Points that cannot be placed are left out, and local times are turned into UTC on
 * the way.
 */
#include <string>

#include "data/cl_gpstrack.h"
#include "export/ExportText.h"
#include "export/Formats.h"

namespace {
const char* const kGpxNamespace = "http://www.topografix.com/GPX/1/1";
const char* const kGpxSchema = "http://www.topografix.com/GPX/1/1/gpx.xsd";
const char* const kTrackPointExtNamespace = "http://www.garmin.com/xmlschemas/TrackPointExtension/v1";
const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
}  // namespace

void WriteGPX(const TExportInput& in, TOutput& out) {
    TMemDataSet& gpsTable = in.gps;
    // The columns are looked up before the first line is added, so a missing one stops the export
    // before any text.
    const int fDatum = RequireField(gpsTable, "datum");
    const int fLat = RequireField(gpsTable, "latitude");
    const int fLon = RequireField(gpsTable, "longitude");
    const int fAlt = RequireField(gpsTable, "altitude");
    const int fSpeed = RequireField(gpsTable, "groundspeed");
    gpsTable.First();

    TTextLines lines(out);
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    lines.Add("<gpx xmlns=\"", kGpxNamespace, "\"");
    lines.Add("xmlns:gpxtpx=\"", kTrackPointExtNamespace, "\" creator=\"OruxMaps\" version=\"1.1\"");
    lines.Add("xmlns:xsi=\"", kXsiNamespace, "\"");
    lines.Add("xsi:schemaLocation=\"", kGpxNamespace, " ", kGpxSchema, "\">");
    lines.Add("<trk>");
    // The journal's title wins; otherwise the track is called after trackName, which ExportFile
    // sets from the file's name.
    lines.Add("  <name>", XmlEscapeText(in.title.empty() ? in.trackName : in.title), "</name>");
    if (!in.notes.empty()) lines.Add("  <desc>", XmlEscapeLines(in.notes), "</desc>");
    lines.Add("  <trkseg>");
    TUtcWalk utc(in.zone);
    for (; !gpsTable.Eof(); gpsTable.Next()) {
        const double lat = gpsTable.AsFloat(fLat), lon = gpsTable.AsFloat(fLon), alt = gpsTable.AsFloat(fAlt);
        // The speed is not written, yet a non-finite one drops the point as a non-finite altitude
        // does. With no usable point the segment stays empty.
        if (!IsPosition(lat, lon) || !FinitePoint({alt, gpsTable.AsFloat(fSpeed)})) continue;
        lines.Add("    <trkpt lat=\"", DecimalText(lat), "\" lon=\"", LongitudeText(lon), "\">");
        lines.Add("      <ele>", DecimalText(alt), "</ele>");
        lines.Add("      <time>", UtcStampText(utc(gpsTable.AsFloat(fDatum))), "</time>");
        lines.Add("    </trkpt>");
    }
    lines.Add("  </trkseg>");
    lines.Add("</trk>");
    lines.Add("</gpx>");
    lines.Flush();
}
