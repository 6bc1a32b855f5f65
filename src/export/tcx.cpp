#include "Errors.h"
#include "cl_fbData.h"

void TfbData::ExportTCX(TMemDataSet&, TMemDataSet&, const std::string&, bool, int32_t, int32_t) {
    throw EFileError("TCX export is not built yet");
}
