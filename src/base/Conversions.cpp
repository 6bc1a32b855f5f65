/*
 * Works on date-times held as doubles: whole days, with 25569 standing for 1970-01-01, plus the
 * time as a fraction of a day. DecodeDateTime is the one way from such a value to calendar parts,
 * so the stamps, the displayed texts and LocalDay share its rounding and agree on the day.
 * EncodeDateTime goes the other way and serves the date-time parser. The parsers move a shared
 * position through the text, need it used up to the end and set their result only on success.
 * Formatters that fill a caller's buffer return a length and write no terminating zero.
 */
#include "base/Conversions.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace {
constexpr int64_t kMsPerDay = 86400000;

// The width counts digits only, the sign comes on top: pad(-5, 2) gives "-05".
std::string pad(int64_t v, int width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// pad() without a string: the sign, then the digits zero-filled to width.
char* putPadded(char* out, int64_t v, int width) {
    // Negating in unsigned arithmetic also holds for INT64_MIN, whose magnitude has no int64_t.
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
        *out++ = '-';
        u = 0 - u;
    }
    // 20 digits are the most a uint64_t can have. They come out lowest first and are copied back
    // in reverse.
    char digits[20];
    int n = 0;
    // The body runs at least once, so that 0 still yields a digit.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    for (int i = n; i < width; ++i) *out++ = '0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

// Takes the size of an offset, not its sign; the callers negate first. 90 minutes give 3600000 +
// 1800000 = 5400000 ms, or 0.0625 of a day.
double encodeTime(int minutes) {
    return static_cast<double>((minutes / 60) * 3600000 + (minutes % 60) * 60000) / static_cast<double>(kMsPerDay);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to maxDigits digits at text[pos]; false when none.
bool readNumber(const std::string& text, size_t& pos, int maxDigits, int64_t& value, int& digits) {
    value = 0;
    digits = 0;
    // Stops after maxDigits even when more digits follow; the next one is left at pos, where the
    // caller's check for a separator or the end of the text rejects it. "123" read with 2 gives 12
    // and leaves the "3".
    while (pos < text.size() && isDigit(text[pos]) && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

void skipBlanks(const std::string& text, size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

// Reads h:m or h:m:s, each part of one or two digits, and leaves t alone on failure. pos may have
// moved by then, so a caller has to give up rather than try another form.
bool parseTime(const std::string& text, size_t& pos, double& t) {
    int64_t part[3] = {0, 0, 0};
    int digits = 0;
    int n = 0;
    for (; n < 3; ++n) {
        if (n > 0) {
            // A missing colon ends the loop with n parts read: "7:05" leaves n at 2 and the
            // seconds at 0, while "7" leaves n at 1 and fails below. A colon with no digit after
            // it fails at once.
            if (pos >= text.size() || text[pos] != ':') break;
            ++pos;
        }
        if (!readNumber(text, pos, 2, part[n], digits)) return false;
    }
    if (n < 2 || part[0] > 23 || part[1] > 59 || part[2] > 59) return false;
    t = static_cast<double>(part[0] * 3600000 + part[1] * 60000 + part[2] * 1000) / static_cast<double>(kMsPerDay);
    return true;
}

// The length of the well-formed UTF-8 sequence at text[i] (2 to 4 bytes; no
// overlong form, no surrogate, nothing past U+10FFFF), or 0.
size_t utf8Length(const std::string& text, size_t i) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text is rejected without reading beyond it.
    const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    const unsigned char c = b(0);
    size_t len;
    unsigned char lo = 0x80, hi = 0xbf;  // the second byte's range
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        // The narrowed second byte does the rest: after 0xe0 and 0xf0 it excludes overlong forms,
        // after 0xed the surrogates, after 0xf4 everything past U+10FFFF.
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (b(1) < lo || b(1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(k) < 0x80 || b(k) > 0xbf) return 0;
    return len;
}

// len must be a non-zero result of utf8Length for the same i; nothing is checked again here. The
// bytes e2 80 ae give 0x2, then 0x80, then 0x202e.
char32_t codePointAt(const std::string& text, size_t i, size_t len) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t cp = len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    return cp;
}

// Characters beyond ASCII that change how a terminal or a label lays out the
// rest of the line: C1 controls, the line and paragraph separators and the
// bidirectional marks, embeddings, overrides and isolates. U+FFFE and U+FFFF
// are no characters at all, which an XML file cannot hold.
bool hiddenControl(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfffe || cp == 0xffff;
}
}  // namespace

// localtime_r fills the caller's own struct instead of a buffer shared between threads; tm_year
// counts from 1900.
int ClockYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// off is in minutes, positive where local time is ahead of UTC. Both directions add or subtract
// the same encodeTime value, so keep them mirror images.
double UTCToLocalTime(double utc, int off) {
    if (off > 0) return utc + encodeTime(off);
    if (off < 0) return utc - encodeTime(-off);
    return utc;
}

double LocalTimeToUTC(double local, int off) {
    if (off > 0) return local - encodeTime(off);
    if (off < 0) return local + encodeTime(-off);
    return local;
}

// The product is formed in long double and rounded to double at the end; plain double arithmetic
// may differ in the last bit. 43200 seconds give 0.5.
double SecondsToTime(uint32_t seconds) {
    return static_cast<double>(static_cast<long double>(seconds) * (1.0L / 86400.0L));
}

namespace {
// "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.000Z"; in ISO 8601's expanded form a year
// outside 0 to 9999 also carries its sign.
size_t formatStamp(double dt, char* out, bool expandedYear) {
    const TDateTimeParts p = DecodeDateTime(dt);
    char* o = out;
    // Only the plus is added here, as putPadded writes the minus itself.
    if (expandedYear && p.year > 9999) *o++ = '+';
    o = putPadded(o, p.year, 4);
    *o++ = '-';
    o = putPadded(o, p.month, 2);
    *o++ = '-';
    o = putPadded(o, p.day, 2);
    *o++ = 'T';
    o = putPadded(o, p.hour, 2);
    *o++ = ':';
    o = putPadded(o, p.minute, 2);
    *o++ = ':';
    o = putPadded(o, p.second, 2);
    // The fraction is a fixed text: the milliseconds that DecodeDateTime found are dropped, not
    // rounded into the seconds.
    for (char c : {'.', '0', '0', '0', 'Z'}) *o++ = c;
    return static_cast<size_t>(o - out);
}
}  // namespace

size_t DateTime2GPS(double dt, char* out) { return formatStamp(dt, out, false); }
size_t DateTime2ISO(double dt, char* out, int milliseconds) {
    const size_t n = formatStamp(dt, out, true);
    // The stamp ends in "000Z", so n - 4 is the first of the three zeros: 7 makes it ".007Z".
    // Values of 1000 and up are ignored, since a fourth digit would overwrite the Z.
    if (milliseconds > 0 && milliseconds < 1000) putPadded(out + n - 4, milliseconds, 3);
    return n;
}

std::string DateTime2GPS(double dt) {
    char buf[kGpsStampChars];
    return std::string(buf, DateTime2GPS(dt, buf));
}

size_t FormatFixed(double value, int decimals, char* out) {
    // No file and no figure may read "inf" or "nan"; such a value counts as none.
    if (!std::isfinite(value)) value = 0.0;
    auto r = std::to_chars(out, out + kFixedChars, value, std::chars_format::fixed, decimals);
    // to_chars fails when the text does not fit kFixedChars. The largest double has 309 digits
    // before the point, so six decimals fit, but some 200 or more may not; the text is then "0".
    if (r.ec != std::errc()) {
        out[0] = '0';
        return 1;
    }
    return static_cast<size_t>(r.ptr - out);
}

std::string FormatFixed(double value, int decimals) {
    char buf[kFixedChars];
    return std::string(buf, FormatFixed(value, decimals, buf));
}

size_t FloatToStr(double value, char* out) {
    // to_chars knows no locale: the point is always a point.
    return FormatFixed(value, 6, out);
}

std::string FloatToStr(double value) {
    char buf[kFixedChars];
    return std::string(buf, FloatToStr(value, buf));
}

// Reads the whole-number part of a text and skips what is no digit, so blanks between groups do no
// harm: "1 234,5 m" gives 1234. A comma or point ends the number. Without digits the result is 0.
int32_t VarStr2Int(const std::string& text) {
    int64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c == ',' || c == '.') break;
        if (!isDigit(c)) continue;
        any = true;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value cannot overflow int64_t however long the text is.
        if (value > 2147483647) return 0;
    }
    return any ? static_cast<int32_t>(value) : 0;
}

double UnixMsToUTC(int64_t ms) {
    // Integer division cuts toward zero: 1999 gives 1 second, -1500 gives -1.
    const int64_t seconds = ms / 1000;
    return static_cast<double>(static_cast<long double>(UnixDateDelta) + static_cast<long double>(seconds) / 86400.0L);
}

int64_t DateTimeToUnixSeconds(double utc) {
    const long double s = (static_cast<long double>(utc) - UnixDateDelta) * 86400.0L;
    if (!std::isfinite(static_cast<double>(s))) return 0;
    // Cut off just inside the range of int64_t, because casting a larger value is undefined.
    if (s >= 9.2e18L) return INT64_MAX;
    if (s <= -9.2e18L) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyintl(s));
}

// Seconds become milliseconds by appending "000" to the text, which cannot overflow. 100 and 200
// give "(timestamp >= 100000) AND (timestamp <= 200000)", so a record at 200001 is already
// outside. The lower condition is there even without bounds, which keeps the result a complete
// expression.
std::string TimestampSpan(int64_t fromSeconds, int64_t toSeconds) {
    std::string sql = "(timestamp >";
    sql += fromSeconds > 0 ? "= " + std::to_string(fromSeconds) + "000)" : " 0)";
    if (toSeconds > 0) sql += " AND (timestamp <= " + std::to_string(toSeconds) + "000)";
    return sql;
}

std::string TimestampCondition(int64_t fromSeconds, int64_t toSeconds) {
    return " WHERE " + TimestampSpan(fromSeconds, toSeconds);
}

// Beyond any calendar we print; well inside TDay's, so that every date-time
// decodes to a day.
constexpr double kDateTimeLimit = 3.0e12;
// Dividing by 365, less than a mean year, overstates the years reached: about 8.2e9, still below
// kLastYear.
static_assert(kDateTimeLimit / 365 < static_cast<double>(TDay::kLastYear));

TDateTimeParts DecodeDateTime(double dt) {
    // NaN, infinities and values past the limit decode as 0.0, which is 1899-12-30 at midnight.
    if (!std::isfinite(dt) || std::fabs(dt) > kDateTimeLimit) dt = 0.0;
    // floor, not truncation, keeps the time of day positive before day 0: -0.25 is day -1 at
    // 18:00.
    const double dayf = std::floor(dt);
    int64_t day = static_cast<int64_t>(dayf);
    int64_t ms = std::llround((dt - dayf) * static_cast<double>(kMsPerDay));
    // Rounding to milliseconds can reach a full day; without this carry the hour would read 24.
    if (ms >= kMsPerDay) {
        ++day;
        ms -= kMsPerDay;
    }
    TDateTimeParts p{};
    const TDate date = TDay::FromDays(day - static_cast<int64_t>(UnixDateDelta)).Date();
    p.year = date.year;
    p.month = date.month;
    p.day = date.day;
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

// The time is added to the day also for negative days, as DecodeDateTime expects: day -1 at 18:00
// is -1 + 0.75 = -0.25. Hours, minutes and seconds are not range-checked.
double EncodeDateTime(int64_t year, int month, int day, int hour, int minute, int second, int msec) {
    const TDay date = TDay::FromDate(year, month, day);
    if (!date.IsValid()) return 0.0;
    const int64_t days = date.DaysSince1970() + static_cast<int64_t>(UnixDateDelta);
    const int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(days) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

TDay LocalDay(double localDateTime) {
    const TDateTimeParts p = DecodeDateTime(localDateTime);
    return TDay::FromDate(p.year, p.month, p.day);
}

std::string TimeToStr(double dt) {
    const TDateTimeParts p = DecodeDateTime(dt);
    return pad(p.hour, 2) + ":" + pad(p.minute, 2) + ":" + pad(p.second, 2);
}

std::string DateTimeToStr(double dt) {
    const TDateTimeParts p = DecodeDateTime(dt);
    // In C++ the remainder of a negative year is negative; this brings it to 0 to 99, so year -1
    // shows as 99.
    const int64_t yy = ((p.year % 100) + 100) % 100;
    std::string s = std::to_string(p.day) + "-" + std::to_string(p.month) + "-" + pad(yy, 2);
    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
        s += ' ';
        s += TimeToStr(dt);
    }
    return s;
}

bool TryStrToTime(const std::string& text, double& dt) {
    size_t pos = 0;
    skipBlanks(text, pos);
    double t = 0;
    if (!parseTime(text, pos, t)) return false;
    skipBlanks(text, pos);
    if (pos != text.size()) return false;
    dt = t;
    return true;
}

std::string DurationText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return pad(seconds / 3600, 2) + ":" + pad(seconds / 60 % 60, 2) + ":" + pad(seconds % 60, 2);
}

// Strict, unlike TryStrToTime: no blanks, hours of at least two digits, minutes and seconds of
// exactly two. "25:01:01" gives 90000 + 60 + 1 = 90061.
bool TryStrToDuration(const std::string& text, int64_t& seconds) {
    size_t pos = 0;
    int64_t h = 0, m = 0, s = 0;
    int digits = 0;
    if (!readNumber(text, pos, 18, h, digits) || digits < 2) return false;
    if (pos >= text.size() || text[pos++] != ':' || !readNumber(text, pos, 2, m, digits) || digits != 2 || m > 59)
        return false;
    if (pos >= text.size() || text[pos++] != ':' || !readNumber(text, pos, 2, s, digits) || digits != 2 || s > 59)
        return false;
    if (pos != text.size()) return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

bool TryStrToDateTime(const std::string& text, double& dt, int currentYear) {
    size_t pos = 0;
    skipBlanks(text, pos);
    int64_t day = 0, month = 0, year = 0;
    int digits = 0, yearDigits = 0;
    if (!readNumber(text, pos, 2, day, digits)) return false;
    if (pos >= text.size() || text[pos] != '-') return false;
    ++pos;
    if (!readNumber(text, pos, 2, month, digits)) return false;
    if (pos >= text.size() || text[pos] != '-') return false;
    ++pos;
    if (!readNumber(text, pos, 4, year, yearDigits)) return false;
    if (yearDigits <= 2) {
        // With currentYear 2024 the threshold is 1974 and the century 1900: 80 becomes 1980, while
        // 15 becomes 1915, lies below the threshold and moves to 2015. Years typed with three or
        // four digits stay as they are.
        const int64_t threshold = static_cast<int64_t>(currentYear) - 50;
        year += (threshold / 100) * 100;
        if (year < threshold) year += 100;
    }
    // Has to be tested here: EncodeDateTime answers 0.0 for an impossible date, which is also a
    // real date-time.
    if (!TDay::FromDate(year, static_cast<int>(month), static_cast<int>(day)).IsValid()) return false;
    double t = 0;
    skipBlanks(text, pos);
    if (pos < text.size()) {
        if (!parseTime(text, pos, t)) return false;
        skipBlanks(text, pos);
        if (pos != text.size()) return false;
    }
    dt = EncodeDateTime(year, static_cast<int>(month), static_cast<int>(day)) + t;
    return true;
}

// The text is for display only and cannot be turned back, since a backslash already in the input
// passes through unchanged.
std::string OneLineText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    auto escapeByte = [&](std::string& out, unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            escapeByte(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const size_t len = utf8Length(text, i);
            if (len == 0) {
                // Not UTF-8: a lone 0x9b, say, is a control sequence to an 8-bit terminal.
                escapeByte(out, c);
                // Only one byte is consumed, so a valid character right after a broken one
                // survives: c3 41 gives "\xc3A".
                ++i;
                continue;
            }
            const char32_t cp = codePointAt(text, i, len);
            if (hiddenControl(cp)) {
                // C1 controls act as escapes on some terminals; bidirectional
                // overrides and line separators reorder or break the line.
                out += "\\u";
                // Four hex digits are enough, because hiddenControl accepts nothing above U+FFFF.
                for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 15];
            } else {
                out.append(text, i, len);
            }
            i += len;
            continue;
        }
        ++i;
    }
    return out;
}
