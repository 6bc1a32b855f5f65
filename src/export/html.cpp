#include "Errors.h"
#include "cl_gpstrack.h"

std::string TGpsTrack::GetHTML(TMemDataSet&, const std::string&) { throw EFileError("map page is not built yet"); }
