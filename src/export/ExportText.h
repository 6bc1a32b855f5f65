// Helpers of the three writers, which build their files as lines of text in one
// buffer: a training of millions of samples then costs its bytes, not a string
// object per line.
#pragma once

#include <charconv>
#include <cstdint>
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

// Values formatted into a buffer of their own, for the parts of Add: the writers
// emit millions of them and a string each would cost an allocation.
class UtcStampText {
public:
    explicit UtcStampText(double local) : n_(DateTime2GPS(LocalTimeToUTC(local), buf_)) {}
    operator std::string_view() const { return {buf_, n_}; }

private:
    char buf_[kGpsStampChars];
    size_t n_;
};

class DecimalText {  // FloatToStr
public:
    explicit DecimalText(double v) : n_(FloatToStr(v, buf_)) {}
    operator std::string_view() const { return {buf_, n_}; }

private:
    char buf_[kFixedChars];
    size_t n_;
};

class FixedText {  // FormatFixed
public:
    FixedText(double v, int decimals) : n_(FormatFixed(v, decimals, buf_)) {}
    operator std::string_view() const { return {buf_, n_}; }

private:
    char buf_[kFixedChars];
    size_t n_;
};

class IntText {  // std::to_string
public:
    explicit IntText(int64_t v) : n_(static_cast<size_t>(std::to_chars(buf_, buf_ + sizeof buf_, v).ptr - buf_)) {}
    operator std::string_view() const { return {buf_, n_}; }

private:
    char buf_[24];
    size_t n_;
};
