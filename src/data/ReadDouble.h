// A decimal number read from text, the same with every C++ library.
#pragma once

#include <string_view>

// The whole of text as a number the way std::from_chars reads one (no blank,
// no "+", no hex), in any locale; false when it is none or out of range.
bool ReadDouble(std::string_view text, double& value);
