/*
 * Converts a whole text to a double with from_chars, or where the library lacks it, with strtod_l
 * behind checks that narrow its wider syntax.
 */
#include "data/ReadDouble.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <string>
#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#include <stdlib.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif
#endif

bool ReadDouble(std::string_view text, double& value) {
    if (text.empty()) return false;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
#else
    // A C++ library without from_chars for floating point (libc++, as on
    // macOS): strtod in the C locale, kept to what from_chars takes.
    const size_t sign = text[0] == '-' ? 1 : 0;
    // strtod would skip leading blanks and take "+", so the first character after an optional
    // minus is checked here.
    if (sign == text.size() || !(std::isdigit(static_cast<unsigned char>(text[sign])) || text[sign] == '.' ||
                                 text[sign] == 'i' || text[sign] == 'I' || text[sign] == 'n' || text[sign] == 'N'))
        return false;
    if (text.find_first_of("xX") != std::string_view::npos) return false;
    // Created on first use and kept for later calls.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(copy.c_str(), &end, c);
    // Stopping early means trailing characters, as in "1.5 "; value is then left unchanged.
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
    value = v;
    return true;
#endif
}
