/*
 * Reads YYYY-MM-DD by fixed positions and leaves the test that the date exists to TDay::FromDate.
 */
#include "base/DayInput.h"

#include <cstdint>

TDay DayFromText(const std::string& t) {
    // The length is tested first, so the fixed indexes below stay inside the text.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return {};
    int64_t parts[3] = {0, 0, 0};
    const size_t from[3] = {0, 5, 8}, length[3] = {4, 2, 2};
    for (size_t p = 0; p < 3; ++p)
        for (size_t i = from[p]; i < from[p] + length[p]; ++i) {
            if (t[i] < '0' || t[i] > '9') return {};
            parts[p] = parts[p] * 10 + (t[i] - '0');
        }
    return TDay::FromDate(parts[0], static_cast<int>(parts[1]), static_cast<int>(parts[2]));
}
