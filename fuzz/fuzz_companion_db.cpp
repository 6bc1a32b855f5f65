// A companion database made of arbitrary bytes: show training 1 and export it
// in all three formats, as a user handing the program any file would.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/Cli.h"
#include "base/Conversions.h"

namespace fs = std::filesystem;

static const std::string& workDir() {
    static const std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "corvela-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) __builtin_trap();
        return tmpl;
    }();
    // libFuzzer ends a timed run through exit(), so the folder goes with it.
    static const bool cleanup = std::atexit([] {
                                    std::error_code ec;
                                    fs::remove_all(workDir(), ec);
                                }) == 0;
    (void)cleanup;
    return dir;
}

// A schema can make one SELECT endless (a recursive view in a table's place):
// every connection the program opens shares a budget of virtual-machine steps
// per input, so such a file ends as a failed query within the fuzzer's timeout.
static long stepsLeft = 0;
static int spendSteps(void*) { return --stepsLeft < 0; }
static int budgetEveryConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_progress_handler(db, 1000, spendSteps, nullptr);
    return SQLITE_OK;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(budgetEveryConnection));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stepsLeft = 3000;  // three million steps, far beyond any database of a few pages
    const std::string db = workDir() + "/pulsedb.sqlite";
    {
        std::ofstream out(db, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const TDateSettings dates{60, 0};
    std::ostringstream out, err;
    const int shown = RunCli({"show", db}, out, err, dates);
    if (shown != 0 && shown != 1) __builtin_trap();
    if (shown == 0) {
        for (const char* format : {"tcx", "gpx", "html"}) {
            std::ostringstream o, e;
            const int rc =
                RunCli({"export", db, "--format", format, "--out", workDir() + "/out." + format}, o, e, dates);
            if (rc != 0 && rc != 1) __builtin_trap();
        }
    }
    return 0;
}
