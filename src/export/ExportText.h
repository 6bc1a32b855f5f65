// Helpers of the three writers, which build their files as lines of text in one
// buffer: a training of millions of samples then costs its bytes, not a string
// object per line.
#pragma once

#include <string>
#include <string_view>

#include "MemDataSet.h"
#include "cl_lib.h"

class TTextLines {
public:
    void Reserve(size_t bytes) { text_.reserve(bytes); }
    // One line from its parts, ended by a line feed.
    template <typename... Parts>
    void Add(const Parts&... parts) {
        (text_.append(std::string_view(parts)), ...);
        text_ += '\n';
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The position of a field the writer reads; throws EDatabaseError when absent.
inline int RequireField(const TMemDataSet& ds, const char* name) {
    ds.FieldByName(name);
    return ds.FieldIndex(name);
}

// The tables hold local time; the files want UTC.
inline std::string UtcStamp(double local) { return DateTime2GPS(LocalTimeToUTC(local)); }
