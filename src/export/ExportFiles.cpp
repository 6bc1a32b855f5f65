#include "ExportFiles.h"

#include "Errors.h"

std::string ProposedFileName(const std::string& tabText, const std::string& ext) {
    return "Activity " + tabText + "." + ext;
}
void WriteLines(const std::string&, const std::vector<std::string>&) { throw EFileError("not built yet"); }
void WriteText(const std::string&, const std::string&) { throw EFileError("not built yet"); }
