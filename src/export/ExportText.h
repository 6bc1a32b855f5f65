// Helpers of the writers, which emit their files as lines of text. The lines
// gather in a buffer of bounded size that goes to the output whenever it fills:
// a training of millions of samples costs neither a string per line nor its
// whole text at once.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Conversions.h"
#include "data/MemDataSet.h"
#include "export/ExportFiles.h"

class TTextLines {
public:
    explicit TTextLines(TOutput& out) : out_(out) { text_.reserve(kChunk + 4096); }
    // One line from its parts, ended by a line feed.
    template <typename... Parts>
    void Add(const Parts&... parts) {
        (text_.append(std::string_view(parts)), ...);
        text_ += '\n';
        if (text_.size() >= kChunk) Flush();
    }
    // The rest; the writer's last step.
    void Flush() {
        if (text_.empty()) return;
        out_.Write(text_);
        text_.clear();
    }

private:
    static constexpr size_t kChunk = 64 * 1024;
    TOutput& out_;
    std::string text_;
};

// A point whose position, altitude or speed is not a finite number has no
// place in any file: schemas and scripts know no "inf" or "nan".
inline bool FinitePoint(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// "&", "<" and ">" as entities, for text between tags: file names may hold "&"
// and "<", and a name must read back as the file's own. What no XML file can
// hold, a control character or a byte that is not UTF-8, is first escaped as
// the error lines escape it.
inline std::string XmlEscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : OneLineText(std::string(text))) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Notes of several lines between tags: each line escaped as XmlEscapeText
// escapes a name, the line feeds kept.
inline std::string XmlEscapeLines(std::string_view text) {
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += XmlEscapeText(line);
        if (end == std::string_view::npos) return out;
        out += '\n';
        from = end + 1;
    }
}

// The position of a field the writer reads; throws EDatabaseError when absent.
inline int RequireField(const TMemDataSet& ds, const char* name) {
    ds.FieldByName(name);
    return ds.FieldIndex(name);
}

// The tables hold local time; the files want UTC, which the writers get back
// through the session's zone (TUtcWalk) and hand in here.
inline std::string UtcStamp(double utc) { return DateTime2GPS(utc); }

// Values formatted into a buffer of their own, for the parts of Add: the writers
// emit millions of them and a string each would cost an allocation.
class UtcStampText {
public:
    explicit UtcStampText(double utc) : n_(DateTime2GPS(utc, buf_)) {}
    operator std::string_view() const { return {buf_, n_}; }

private:
    char buf_[kGpsStampChars];
    size_t n_;
};

// The same for the tables that other programs read, in ISO 8601 proper, with
// the milliseconds that the whole second leaves out.
class IsoStampText {
public:
    explicit IsoStampText(double utc, int milliseconds = 0) : n_(DateTime2ISO(utc, buf_, milliseconds)) {}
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

// A longitude as the TCX and GPX schemas take it, from -180 up to but not
// including 180: 180 degrees east, also where six decimals round up to it, is
// the meridian of 180 west.
class LongitudeText {
public:
    explicit LongitudeText(double v) : text_(v) {}
    operator std::string_view() const {
        const std::string_view t = text_;
        return t == "180.000000" ? "-180.000000" : t;
    }

private:
    DecimalText text_;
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
