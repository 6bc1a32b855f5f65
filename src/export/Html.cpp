#include <string>
#include <string_view>

#include "data/cl_gpstrack.h"
#include "export/ExportText.h"
#include "export/Formats.h"
#include "export/MapLibrary.h"

namespace {
const char* const kOlCss = "https://openlayers.org/en/v3.4.0/css/ol.css";
const char* const kOlJs = "https://openlayers.org/en/v3.4.0/build/ol.js";

// The historical page: OpenLayers 3.4.0 from the web, MapQuest's tiles, one
// red dot per point. Kept byte for byte for --tiles mapquest.
void WriteMapQuestPage(TMemDataSet& gpsTable, TOutput& out) {
    const int fLon = RequireField(gpsTable, "longitude");
    const int fLat = RequireField(gpsTable, "latitude");
    const int fAlt = RequireField(gpsTable, "altitude");
    const int fSpeed = RequireField(gpsTable, "groundspeed");
    auto finite = [&] {
        return IsPosition(gpsTable.AsFloat(fLat), gpsTable.AsFloat(fLon)) &&
               FinitePoint({gpsTable.AsFloat(fAlt), gpsTable.AsFloat(fSpeed)});
    };
    gpsTable.First();
    while (!gpsTable.Eof() && !finite()) gpsTable.Next();
    // The first point that is drawn, else the origin, as an empty table gives it.
    const bool any = !gpsTable.Eof();
    const double x = any ? gpsTable.AsFloat(fLon) : 0.0, y = any ? gpsTable.AsFloat(fLat) : 0.0;
    // Longitude first (x before y); FormatFixed writes "." whatever the locale says.
    const std::string centre = FormatFixed(x, 6) + ", " + FormatFixed(y, 6);
    gpsTable.First();

    TTextLines lines(out);
    lines.Add("<!doctype html>");
    lines.Add("<html lang=\"en\">");
    lines.Add("<head>");
    lines.Add("  <style>");
    lines.Add("    .map {height: 100%;width: 100%;}");
    lines.Add("  </style>");
    lines.Add("\t<link rel=\"stylesheet\" href=\"", kOlCss, "\" type=\"text/css\">");
    lines.Add("  <script src=\"", kOlJs, "\" type=\"text/javascript\"></script>");
    lines.Add("</head>");
    lines.Add("<title>MyTrack</title>");
    lines.Add("<body>");
    lines.Add("  <div id=\"map\" class=\"map\"></div>");
    lines.Add("  <script type=\"text/javascript\">");
    lines.Add("    var map = new ol.Map({");
    lines.Add("        target: 'map',");
    lines.Add("        layers: [");
    lines.Add("            new ol.layer.Tile({");
    lines.Add("                source: new ol.source.MapQuest({layer: 'osm'})");
    lines.Add("            })");
    lines.Add("        ],");
    lines.Add("\t\tview: new ol.View({");
    lines.Add("            center: ol.proj.transform([", centre, "], 'EPSG:4326', 'EPSG:3857'),");
    lines.Add("            zoom: 14");
    lines.Add("        })");
    lines.Add("    });");
    lines.Add("    var vectorSource = new ol.source.Vector({");
    lines.Add("    });");
    lines.Add("    var markers = [];");
    lines.Add("    function AddMarker(i, x, y) {");
    lines.Add("\t      var iconFeature = new ol.Feature({");
    lines.Add("                geometry: new ol.geom.Point(ol.proj.transform([x,y], 'EPSG:4326', 'EPSG:3857')),");
    lines.Add("                name: 'Marker ' + i");
    lines.Add("            });");
    lines.Add("        markers[i]= [x,y];");
    lines.Add("        vectorSource.addFeature(iconFeature);");
    lines.Add("    }");
    lines.Add("    function AddMarkers2() {");
    int64_t number = 0;
    for (; !gpsTable.Eof(); gpsTable.Next()) {
        if (!finite()) continue;
        ++number;
        lines.Add("AddMarker(", IntText(number), ", ", FixedText(gpsTable.AsFloat(fLon), 6), ", ",
                  FixedText(gpsTable.AsFloat(fLat), 6), ");");
    }
    lines.Add("        var iconStyle = new ol.style.Style({");
    lines.Add("            image: new ol.style.Circle({");
    lines.Add("                radius: 2,");
    lines.Add("                fill: new ol.style.Fill({ color: '#ff0000' })");
    lines.Add("            })");
    lines.Add("        });");
    lines.Add("        var vectorLayer = new ol.layer.Vector({");
    lines.Add("            source: vectorSource,");
    lines.Add("            style: iconStyle");
    lines.Add("        });");
    lines.Add("        return vectorLayer;");
    lines.Add("    }");
    lines.Add("    var layerMarkers = AddMarkers2();");
    lines.Add("    map.addLayer(layerMarkers);");
    lines.Add("  </script>");
    lines.Add("</body>");
    lines.Add("</html>");
    lines.Flush();
}

std::string EscapedText(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The library's text, ended by a line feed whether or not the file ends in one.
void AddText(TTextLines& lines, std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    lines.Add(text);
}

// A point the map can place: finite numbers (as in every format), a position
// on the globe, and not 0/0, which is where a missing fix reads as NULLs.
bool OnTheMap(double lon, double lat, double alt, double speed) {
    return IsPosition(lat, lon) && FinitePoint({alt, speed}) && !(lat == 0.0 && lon == 0.0);
}

// What the window's map adds to the page: each point's elapsed time and the
// functions through which the window moves a marker, draws a range thicker and
// learns where the track was clicked. The page written to a file has none.
void WriteViewScript(TTextLines& lines) {
    lines.Add("var corvelaMarker = null, corvelaRange = null, corvelaClicks = 0;");
    // Where the track was at an elapsed time, between its two points; null
    // outside the track's times or for a time that is not a number.
    lines.Add("function corvelaPointAt(t) {");
    lines.Add("  if (!(typeof t === 'number' && isFinite(t)) || track.length === 0) return null;");
    lines.Add("  if (t < times[0] || t > times[times.length - 1]) return null;");
    lines.Add("  var lo = 0, hi = times.length - 1;");
    lines.Add("  while (hi - lo > 1) { var mid = (lo + hi) >> 1; if (times[mid] <= t) lo = mid; else hi = mid; }");
    lines.Add("  if (times[hi] <= t) lo = hi;");
    lines.Add("  var a = track[lo], b = track[hi], span = times[hi] - times[lo];");
    lines.Add("  var f = span > 0 && lo !== hi ? (t - times[lo]) / span : 0;");
    lines.Add("  return [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f];");
    lines.Add("}");
    lines.Add("function corvelaSetCursor(t) {");
    lines.Add("  var p = corvelaPointAt(t);");
    lines.Add(
        "  if (p === null) { if (corvelaMarker) { map.removeLayer(corvelaMarker); corvelaMarker = null; } return null; "
        "}");
    lines.Add("  if (corvelaMarker) corvelaMarker.setLatLng(p);");
    lines.Add(
        "  else corvelaMarker = L.circleMarker(p, { radius: 7, color: '#ffffff', weight: 2, fillColor: '#0050e0',"
        " fillOpacity: 1, interactive: false }).addTo(map);");
    lines.Add("  return p;");
    lines.Add("}");
    lines.Add("function corvelaMarkerPosition() {");
    lines.Add("  if (!corvelaMarker) return null;");
    lines.Add("  var p = corvelaMarker.getLatLng();");
    lines.Add("  return [p.lat, p.lng];");
    lines.Add("}");
    // The points between the two times, the ends where the track was then.
    lines.Add("function corvelaSetRange(from, to) {");
    lines.Add("  if (corvelaRange) { map.removeLayer(corvelaRange); corvelaRange = null; }");
    lines.Add("  var a = corvelaPointAt(Math.max(from, times.length ? times[0] : 0));");
    lines.Add("  var b = corvelaPointAt(Math.min(to, times.length ? times[times.length - 1] : 0));");
    lines.Add("  if (a === null || b === null || !(from < to)) return 0;");
    lines.Add("  var part = [a];");
    lines.Add("  for (var i = 0; i < times.length; ++i) if (times[i] > from && times[i] < to) part.push(track[i]);");
    lines.Add("  part.push(b);");
    lines.Add(
        "  corvelaRange = L.polyline(part, { color: '#d00000', weight: 10, opacity: 1, interactive: false })"
        ".addTo(map);");
    lines.Add("  if (corvelaMarker) corvelaMarker.bringToFront();");
    lines.Add("  return part.length;");
    lines.Add("}");
    // A click near the track reports the time of its nearest point on the
    // screen through the title, which the window watches; the count tells two
    // clicks on the same point apart. A thin line is hard to hit: a few pixels
    // beside it count.
    lines.Add("function corvelaClickAt(latlng) {");
    lines.Add("  var at = map.latLngToLayerPoint(latlng), best = -1, bestDistance = Infinity;");
    lines.Add("  for (var i = 0; i < track.length; ++i) {");
    lines.Add("    var d = at.distanceTo(map.latLngToLayerPoint(track[i]));");
    lines.Add("    if (d < bestDistance) { bestDistance = d; best = i; }");
    lines.Add("  }");
    lines.Add("  if (best < 0 || bestDistance > 12) return null;");
    lines.Add("  document.title = 'corvela-click ' + (++corvelaClicks) + ' ' + times[best];");
    lines.Add("  return times[best];");
    lines.Add("}");
    lines.Add("map.on('click', function (e) { corvelaClickAt(e.latlng); });");
}

// The page that stands alone: Leaflet inside it, OpenStreetMap's tiles over
// https, the track as a line with its start and finish, the view fitted to it.
// Without a network the track still shows, on the map's plain background.
// With startTime (the training's local start) the page is the window's own.
void WriteSelfContainedPage(TMemDataSet& gpsTable, const std::string& trainingStart, TOutput& out,
                            const double* startTime = nullptr) {
    const int fLon = RequireField(gpsTable, "longitude");
    const int fLat = RequireField(gpsTable, "latitude");
    const int fAlt = RequireField(gpsTable, "altitude");
    const int fSpeed = RequireField(gpsTable, "groundspeed");

    TTextLines lines(out);
    lines.Add("<!doctype html>");
    lines.Add("<html lang=\"de\">");
    lines.Add("<head>");
    lines.Add("<meta charset=\"utf-8\">");
    lines.Add("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    lines.Add("<title>", EscapedText(trainingStart.empty() ? "Training" : trainingStart), "</title>");
    lines.Add("<style>");
    AddText(lines, MapLibraryStyle());
    lines.Add("</style>");
    lines.Add("<style>");
    lines.Add("html, body, #map { height: 100%; margin: 0; }");
    lines.Add(".corvela-note { background: #fff; padding: 4px 8px; font: 14px sans-serif; }");
    lines.Add("</style>");
    lines.Add("<script>");
    AddText(lines, MapLibraryScript());
    lines.Add("</script>");
    lines.Add("</head>");
    lines.Add("<body>");
    lines.Add("<div id=\"map\"></div>");
    lines.Add("<script>");
    // One point a line, latitude first as Leaflet wants it.
    lines.Add("var track = [");
    for (gpsTable.First(); !gpsTable.Eof(); gpsTable.Next()) {
        const double lon = gpsTable.AsFloat(fLon), lat = gpsTable.AsFloat(fLat);
        if (!OnTheMap(lon, lat, gpsTable.AsFloat(fAlt), gpsTable.AsFloat(fSpeed))) continue;
        lines.Add("[", FixedText(lat, 6), ", ", FixedText(lon, 6), "],");
    }
    lines.Add("];");
    if (startTime) {
        // Seconds since the start, one a line as the points are.
        const int fDate = RequireField(gpsTable, "datum");
        lines.Add("var times = [");
        for (gpsTable.First(); !gpsTable.Eof(); gpsTable.Next()) {
            const double lon = gpsTable.AsFloat(fLon), lat = gpsTable.AsFloat(fLat);
            if (!OnTheMap(lon, lat, gpsTable.AsFloat(fAlt), gpsTable.AsFloat(fSpeed))) continue;
            lines.Add(FixedText((gpsTable.AsFloat(fDate) - *startTime) * 86400.0, 1), ",");
        }
        lines.Add("];");
    }
    lines.Add("var map = L.map('map');");
    lines.Add("L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {");
    lines.Add("  maxZoom: 19,");
    lines.Add(
        "  attribution: '&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a>-Mitwirkende'");
    lines.Add("}).addTo(map);");
    lines.Add("if (track.length > 0) {");
    lines.Add("  var line = L.polyline(track, { color: '#d00000', weight: 4, opacity: 1 }).addTo(map);");
    // The start is the larger circle: on a round trip its ring shows around the finish.
    lines.Add(
        "  var start = L.circleMarker(track[0], { radius: 9, color: '#ffffff', weight: 2,"
        " fillColor: '#00a000', fillOpacity: 1 }).bindTooltip('Start').addTo(map);");
    lines.Add(
        "  var finish = L.circleMarker(track[track.length - 1], { radius: 6, color: '#ffffff', weight: 2,"
        " fillColor: '#000000', fillOpacity: 1 }).bindTooltip('Ziel').addTo(map);");
    lines.Add("  map.fitBounds(line.getBounds(), { padding: [30, 30], maxZoom: 17 });");
    lines.Add("} else {");
    lines.Add("  map.setView([0, 0], 1);");
    lines.Add("  var note = L.control({ position: 'topright' });");
    lines.Add("  note.onAdd = function () {");
    lines.Add("    var div = L.DomUtil.create('div', 'corvela-note');");
    lines.Add("    div.textContent = 'Dieses Training hat keine GPS-Punkte.';");
    lines.Add("    return div;");
    lines.Add("  };");
    lines.Add("  note.addTo(map);");
    lines.Add("}");
    if (startTime) WriteViewScript(lines);
    lines.Add("</script>");
    lines.Add("</body>");
    lines.Add("</html>");
    lines.Flush();
}
}  // namespace

void WriteMapPage(const TExportInput& in, TOutput& out) {
    if (in.tiles == TMapTiles::MapQuest)
        WriteMapQuestPage(in.gps, out);
    else
        WriteSelfContainedPage(in.gps, in.title.empty() ? in.trainingStart : in.title, out);
}

std::string MapViewPageHTML(TMemDataSet& gpsTable, const std::string& trainingStart, double startTime) {
    TStringOutput page;
    WriteSelfContainedPage(gpsTable, trainingStart, page, &startTime);
    return page.Text();
}
