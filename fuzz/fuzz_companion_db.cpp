// A companion database made of arbitrary bytes: show training 1 and export it
// in all three formats, as a user handing the program any file would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Cli.h"
#include "cl_lib.h"

namespace fs = std::filesystem;

static const std::string& workDir() {
    static const std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "corvela-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) __builtin_trap();
        return tmpl;
    }();
    return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string db = workDir() + "/pulsedb.sqlite";
    {
        std::ofstream out(db, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SetZoneOffsetMinutes(60);
    std::ostringstream out, err;
    const int shown = RunCli({"show", db}, out, err);
    if (shown != 0 && shown != 1) __builtin_trap();
    if (shown == 0) {
        for (const char* format : {"tcx", "gpx", "html"}) {
            std::ostringstream o, e;
            const int rc = RunCli({"export", db, "--format", format, "--out", workDir() + "/out." + format}, o, e);
            if (rc != 0 && rc != 1) __builtin_trap();
        }
    }
    return 0;
}
