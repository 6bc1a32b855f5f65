#include "Cli.h"

int CmdExport(Args&, std::ostream&, std::ostream&) { throw UsageError("export is not available yet"); }
