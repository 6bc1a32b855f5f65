// The profile's pair list: any text the config table may hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/cl_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto entries = SplitCommaText(text);
    size_t total = 0;
    for (const auto& e : entries) total += e.size();
    // Quotes and separators are only ever removed.
    if (total > size) __builtin_trap();
    int32_t v = 0;
    TryStrToInt32(text, v);
    return 0;
}
