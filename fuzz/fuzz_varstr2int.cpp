// What a user may type into the "Strecke" and "Calories" edits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Signs are skipped like any other character, so no text gives a negative number.
    if (VarStr2Int(text) < 0) __builtin_trap();
    return 0;
}
