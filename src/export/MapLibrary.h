// The map page's library, Leaflet, compiled into the program from
// third_party/leaflet (cmake/EmbedFiles.cmake), with line feeds alone.
#pragma once

#include <string_view>

std::string_view MapLibraryScript();  // leaflet.js
std::string_view MapLibraryStyle();   // leaflet.css
