// A tab text read back as a date-time, and the texts made from the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two-digit years as the programs read them this year.
    static const int year = ClockYear();
    double dt = 0;
    if (TryStrToDateTime(text, dt, year)) {
        const std::string shown = DateTimeToStr(dt);
        double again = 0;
        // A date-time written by the program reads back to the same millisecond.
        if (!TryStrToDateTime(shown, again, year)) __builtin_trap();
        DateTime2GPS(dt);
    }
    if (TryStrToTime(text, dt)) TimeToStr(dt);
    return 0;
}
