/*
 * Offers GPX export only as a call that raises EFileError.
 */
#include "Errors.h"
#include "cl_gpstrack.h"

void TGpsTrack::ExportGPX(TMemDataSet&, const std::string&) { throw EFileError("GPX export is not built yet"); }
