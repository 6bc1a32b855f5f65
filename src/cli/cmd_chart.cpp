#include "Cli.h"

int CmdChart(Args&, std::ostream&, std::ostream&) { throw UsageError("chart is not available yet"); }
