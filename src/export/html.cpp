/*
 * Writes a GPS track as an HTML page that draws its points as red dots on an OpenLayers map. The
 * table is walked twice through its own cursor: once to find a centre for the view, then again to
 * write one script call per drawn point. Those calls land inside a script function that fills a
 * shared vector source and returns it as a layer, which the page adds over the tiles when it
 * loads.
 */
#include <string>

#include "ExportText.h"
#include "Formats.h"

namespace {
const char* const kOlCss = "https://openlayers.org/en/v3.4.0/css/ol.css";
const char* const kOlJs = "https://openlayers.org/en/v3.4.0/build/ol.js";
}  // namespace

void WriteMapPage(const TExportInput& in, TOutput& out) {
    TMemDataSet& gpsTable = in.gps;
    const TMapTiles tiles = in.tiles;
    // The columns are looked up before the first line is added to the page.
    const int fLon = RequireField(gpsTable, "longitude");
    const int fLat = RequireField(gpsTable, "latitude");
    const int fAlt = RequireField(gpsTable, "altitude");
    const int fSpeed = RequireField(gpsTable, "groundspeed");
    // Tests the row the cursor is on at the time of the call. FinitePoint gets altitude and speed
    // as well, so they too decide whether a point is drawn.
    auto finite = [&] {
        return FinitePoint(
            {gpsTable.AsFloat(fLon), gpsTable.AsFloat(fLat), gpsTable.AsFloat(fAlt), gpsTable.AsFloat(fSpeed)});
    };
    gpsTable.First();
    while (!gpsTable.Eof() && !finite()) gpsTable.Next();
    // The first point that is drawn, else the origin, as an empty table gives it.
    const bool any = !gpsTable.Eof();
    const double x = any ? gpsTable.AsFloat(fLon) : 0.0, y = any ? gpsTable.AsFloat(fLat) : 0.0;
    // Longitude first (x before y); FormatFixed writes "." whatever the locale says.
    const std::string centre = FormatFixed(x, 6) + ", " + FormatFixed(y, 6);
    // The search moved the cursor, perhaps to the end, so the marker loop needs it back at the
    // first row.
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
    // An explicit https address: the library's own is scheme-relative, which a page
    // opened from disk turns into plain http.
    lines.Add(tiles == TMapTiles::OSM
                  ? "                source: new ol.source.OSM({url: 'https://tile.openstreetmap.org/{z}/{x}/{y}.png'})"
                  : "                source: new ol.source.MapQuest({layer: 'osm'})");
    lines.Add("            })");
    lines.Add("        ],");
    lines.Add("\t\tview: new ol.View({");
    // The view works in EPSG:3857 metres; passed on untransformed, the degrees would lie within a
    // few hundred metres of the origin.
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
    // The body of this script function is generated: the loop puts a literal AddMarker call for
    // each drawn point ahead of the style and the return.
    lines.Add("    function AddMarkers2() {");
    int64_t number = 0;
    for (; !gpsTable.Eof(); gpsTable.Next()) {
        // Skipped rows take no number: of three rows with the second one skipped, the markers are
        // 1 and 2.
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
