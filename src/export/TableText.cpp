/*
 * Formats cells as CSV or JSON into one string buffer and writes it to the stream in large blocks.
 * Each cell method first calls cellStart, which puts the comma and, in JSON, the key; its counter
 * starts anew with BeginRow, so cells must come in column order. EndRow may flush, and Finish
 * writes what is left, so output is complete only after Finish. WriteAlignedText works apart from
 * this and needs all its rows at once.
 */
#include "export/TableText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "base/Conversions.h"
#include "base/Errors.h"

namespace {
constexpr size_t kBlock = 1 << 16;

// Quotes only a value holding a comma, a quote or a line break, and doubles the quotes inside: 5"
// becomes "5""".
void putCsv(std::string& buf, std::string_view v) {
    if (v.find_first_of(",\"\r\n") == std::string_view::npos) {
        buf.append(v);
        return;
    }
    buf += '"';
    for (char c : v) {
        if (c == '"') buf += '"';
        buf += c;
    }
    buf += '"';
}

void putJson(std::string& buf, std::string_view v) {
    static const char hex[] = "0123456789abcdef";
    buf += '"';
    for (char c : v) {
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character; the cast prevents that, and such bytes are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            buf += '\\';
            buf += c;
        } else if (u < 0x20) {
            buf += "\\u00";
            buf += hex[u >> 4];
            buf += hex[u & 15];
        } else {
            buf += c;
        }
    }
    buf += '"';
}

std::string pad2(int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); }

std::string isoParts(double dt) {
    const TDateTimeParts p = DecodeDateTime(dt);
    return YearText(p.year) + "-" + pad2(p.month) + "-" + pad2(p.day) + "T" + pad2(p.hour) + ":" + pad2(p.minute) +
           ":" + pad2(p.second);
}
}  // namespace

std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string IsoLocal(double local, int offsetMinutes) {
    // The sign is split off first so that hours and minutes are both computed from a positive
    // number: -90 gives -01:30.
    const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return isoParts(local) + (offsetMinutes < 0 ? "-" : "+") + pad2(a / 60) + ":" + pad2(a % 60);
}

TTableWriter::TTableWriter(std::ostream& out, TTableFormat format, std::vector<std::string> keys,
                           const std::vector<std::string>& csvHeader)
    : out_(out), format_(format), columns_(std::move(keys)) {
    // The size is tested only at the end of a row, so the buffer can outgrow a block by part of a
    // row; the extra room usually spares a reallocation.
    buf_.reserve(kBlock + 4096);
    if (format_ == TTableFormat::Json) {
        buf_ += '[';
        return;
    }
    const std::vector<std::string>& header = csvHeader.empty() ? columns_ : csvHeader;
    for (size_t i = 0; i < header.size(); ++i) {
        if (i > 0) buf_ += ',';
        putCsv(buf_, header[i]);
    }
    buf_ += "\r\n";
}

void TTableWriter::BeginRow() {
    cell_ = 0;
    if (format_ == TTableFormat::Json) {
        buf_ += anyRow_ ? ",\n{" : "\n{";
    }
    anyRow_ = true;
}

void TTableWriter::cellStart() {
    if (format_ == TTableFormat::Csv) {
        if (cell_ > 0) buf_ += ',';
        ++cell_;
        return;
    }
    // An array element gets a comma but no key, and cell_ stays put, because the whole array
    // counts as one column.
    if (inList_) {
        if (!firstInList_) buf_ += ',';
        firstInList_ = false;
        return;
    }
    if (cell_ > 0) buf_ += ',';
    // A cell beyond the last key still gets a name: with eight keys the ninth cell is "column8".
    putJson(buf_, cell_ < columns_.size() ? columns_[cell_] : std::string("column") + std::to_string(cell_));
    buf_ += ':';
    ++cell_;
}

void TTableWriter::raw(std::string_view s) { buf_.append(s); }

void TTableWriter::Text(std::string_view v) {
    cellStart();
    if (format_ == TTableFormat::Csv)
        putCsv(buf_, v);
    else
        putJson(buf_, v);
}

void TTableWriter::Integer(int64_t v) {
    cellStart();
    char b[24];
    raw(std::string_view(b, static_cast<size_t>(std::to_chars(b, b + sizeof b, v).ptr - b)));
}

void TTableWriter::Number(double v) {
    // This test comes before cellStart because Null calls it too; otherwise the value would count
    // as two cells.
    if (!std::isfinite(v)) {
        Null();
        return;
    }
    cellStart();
    char b[64];
    raw(std::string_view(b, static_cast<size_t>(std::to_chars(b, b + sizeof b, v).ptr - b)));
}

void TTableWriter::Null() {
    cellStart();
    if (format_ == TTableFormat::Json) raw("null");
}

void TTableWriter::BeginList() {
    // In CSV inList_ stays false, so each element becomes an ordinary cell with a column of its
    // own.
    if (format_ == TTableFormat::Csv) return;
    // Must run before inList_ is set, so that the array itself gets its key: "zones_s":[1,2].
    cellStart();
    buf_ += '[';
    inList_ = true;
    firstInList_ = true;
}

void TTableWriter::EndList() {
    if (format_ == TTableFormat::Csv) return;
    buf_ += ']';
    inList_ = false;
}

void TTableWriter::EndRow() {
    buf_ += format_ == TTableFormat::Json ? "}" : "\r\n";
    flushIfFull();
}

void TTableWriter::flushIfFull() {
    if (buf_.size() < kBlock) return;
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
    if (!out_) throw EFileError("Die Tabelle kann nicht geschrieben werden");
}

void TTableWriter::Finish() {
    // Without any row this closes the bracket at once and gives [], still a valid array.
    if (format_ == TTableFormat::Json) buf_ += anyRow_ ? "\n]\n" : "]\n";
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
    out_.flush();
    if (!out_) throw EFileError("Die Tabelle kann nicht geschrieben werden");
}

namespace {
// The characters of a UTF-8 text, as a terminal lines them up: "Ermüdung" is 8.
size_t shownWidth(const std::string& s) {
    // Continuation bytes have the top bits 10 and are skipped: "ü" is C3 BC, and only C3 counts.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

void WriteAlignedText(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
    size_t columns = 0;
    // Rows may differ in length; the longest one sets the number of columns.
    for (const auto& row : rows) columns = std::max(columns, row.size());
    std::vector<size_t> width(columns, 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], shownWidth(row[c]));
    std::string text;
    for (const auto& row : rows) {
        if (row.empty()) {
            text += '\n';
            continue;
        }
        text += row[0] + std::string(width[0] - shownWidth(row[0]), ' ');
        // In a column 5 wide, "ab" gets 2 + 5 - 2 = 5 blanks in front. The difference cannot go
        // below zero, as the widths are the maxima over these same rows.
        for (size_t c = 1; c < row.size(); ++c) text += std::string(2 + width[c] - shownWidth(row[c]), ' ') + row[c];
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw EFileError("Die Tabelle kann nicht geschrieben werden");
}
