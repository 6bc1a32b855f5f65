// Conversions between the companion database's values, the record tables and
// the texts of the window and the export files. Every text uses fixed format
// settings ("." decimal point, d-m-yy dates, hh:nn:ss times) whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Calendar.h"
#include "base/LocalZone.h"

// --- The clock ------------------------------------------------------------------
int ClockYear();                // the local year now

// --- The five conversions ------------------------------------------------------
// One fixed offset, the same for every date.
double UTCToLocalTime(double utc, int zoneOffsetMinutes);
double LocalTimeToUTC(double local, int zoneOffsetMinutes);  // the writers' way back
// The offset of the zone at each date (TLocalZone).
inline double UTCToLocalTime(double utc, const TLocalZone& zone) { return zone.ToLocal(utc); }
double SecondsToTime(uint32_t seconds);
std::string DateTime2GPS(double dt);
std::string FloatToStr(double value);

// The same texts written into a caller's buffer, for writers that emit millions
// of them; each returns the number of characters written.
constexpr size_t kGpsStampChars = 48;
size_t DateTime2GPS(double dt, char* out);  // out holds kGpsStampChars
// The same text as ISO 8601 writes it where a program reads it (the tables of
// the command-line tool): a year outside 0 to 9999 in the expanded form, with
// its sign, +292278994-08-17T07:12:55.000Z. XML Schema's dateTime, which the
// TCX and GPX files use, has no "+": DateTime2GPS writes what it allows.
// milliseconds (0 to 999) take the place of the stamp's ".000".
size_t DateTime2ISO(double dt, char* out, int milliseconds = 0);  // out holds kGpsStampChars
constexpr size_t kFixedChars = 512;
size_t FormatFixed(double value, int decimals, char* out);  // out holds kFixedChars
size_t FloatToStr(double value, char* out);                 // out holds kFixedChars
int32_t VarStr2Int(const std::string& text);

// --- Timestamp rule ---------------------------------------------------------
constexpr double UnixDateDelta = 25569.0;   // 1970-01-01 as a date-time
double UnixMsToUTC(int64_t ms);             // milliseconds dropped, not rounded
int64_t DateTimeToUnixSeconds(double utc);  // query bound, ties to even
// " WHERE (timestamp >= S000) AND (timestamp <= E000)": a bound of 0 or less is
// no bound on that side, and the lower side is then "timestamp > 0".
std::string TimestampCondition(int64_t fromSeconds, int64_t toSeconds);
// The same condition without " WHERE ", to be evaluated as a value.
std::string TimestampSpan(int64_t fromSeconds, int64_t toSeconds);

// --- Date-times ---------------------------------------------------------------
struct TDateTimeParts {
    int64_t year;
    int month, day, hour, minute, second, msec;
};
TDateTimeParts DecodeDateTime(double dt);
// A date of the calendar (TDay::FromDate); any other gives 0.
double EncodeDateTime(int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
// The calendar day of a local date-time, the day its texts show: a time in
// the last half millisecond of a day is the next day's midnight.
TDay LocalDay(double localDateTime);

// --- Texts under the fixed format settings -----------------------------------
std::string DateTimeToStr(double dt);  // 24-5-15 10:15:30; date only at midnight
std::string TimeToStr(double dt);      // hh:nn:ss
// Two-digit years fall into the 100 years that start 50 before currentYear.
bool TryStrToDateTime(const std::string& text, double& dt, int currentYear);
bool TryStrToTime(const std::string& text, double& dt);
// A duration as hh:mm:ss, the hours going past 23 rather than wrapping
// (25:01:01); a negative count reads 00:00:00. TryStrToDuration reads it back.
std::string DurationText(int64_t seconds);
bool TryStrToDuration(const std::string& text, int64_t& seconds);
std::string FormatFixed(double value, int decimals);  // "%.Nf" with "."

// A file name or database text fit for one line of a terminal or a label:
// control characters (a newline, an escape sequence, a right-to-left override)
// shown as \n, \t, \xHH, \u202e, bytes that are not UTF-8 as \xHH; the rest as is.
std::string OneLineText(const std::string& text);
