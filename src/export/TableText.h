// Rows of CSV (RFC 4180: CRLF, quotes where needed) and JSON (one object a
// line in an array), written to a stream as they come: the tables of the
// command-line tool that other programs read.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

enum class TTableFormat { Csv, Json };

// One row at a time: Begin the row, its cells in the order of the columns, End.
// A number that is not finite becomes an empty cell in CSV and null in JSON.
class TTableWriter {
public:
    // keys: the JSON keys and, where csvHeader is empty, the CSV header. A list
    // value is one JSON key but one CSV column per element, so a table with one
    // names its CSV columns apart.
    TTableWriter(std::ostream& out, TTableFormat format, std::vector<std::string> keys,
                 const std::vector<std::string>& csvHeader = {});
    TTableWriter(const TTableWriter&) = delete;
    TTableWriter& operator=(const TTableWriter&) = delete;

    void BeginRow();
    void Text(std::string_view v);
    void Integer(int64_t v);
    void Number(double v);
    void Null();       // an empty cell
    void BeginList();  // JSON only: the next cells form one array value
    void EndList();
    void EndRow();
    // Closes the JSON array; throws EFileError when the stream has failed.
    void Finish();

private:
    void cellStart();
    void raw(std::string_view s);
    void flushIfFull();

    std::ostream& out_;
    TTableFormat format_;
    std::vector<std::string> columns_;
    std::string buf_;
    size_t cell_ = 0;
    bool inList_ = false, firstInList_ = false, anyRow_ = false;
};

// Rows of texts for people, the first one the header: the first column
// reads from the left, every other lines up on the right, two blanks apart.
// Throws EFileError when out fails.
void WriteAlignedText(const std::vector<std::vector<std::string>>& rows, std::ostream& out);

// The shortest text that reads back as the same double; "." as decimal point.
std::string NumberText(double v);
// ISO 8601 of a local date-time with its zone offset: 2015-05-24T10:00:00+02:00.
std::string IsoLocal(double local, int offsetMinutes);
