// corvela chart in a build without Qt (the core and the tool on another C++
// library than Qt's): nothing to paint with, and no corvela-chart to hand to.
#include <stdexcept>

#include "cli/Cli.h"

int CmdChart(const Args&, std::ostream&, std::ostream&, const TDateSettings&) {
    throw std::runtime_error("Diese Ausgabe von corvela ist ohne Qt gebaut und malt keine Diagramme");
}
