/*
 * Turns one training into a binary FIT activity in a single forward pass. WriteFIT first scans the
 * heart-rate table for start, end and rate totals, then works out the size of the data from the
 * message definitions, and only then sends bytes through FitOut, which keeps the running CRC. The
 * samples come from TTrackMerge, joined with track points where wanted. Each field list must agree
 * in order and width with the calls that write its values: the size in the header is calculated
 * from the lists, never measured. WriteFitFile fits this to the signature of the export table.
 */
#include "export/Fit.h"

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "export/ExportText.h"
#include "export/Formats.h"
#include "export/TrackMerge.h"

namespace {
enum BaseType : uint8_t {
    kEnum = 0x00,
    kUint8 = 0x02,
    kUint16 = 0x84,
    kSint32 = 0x85,
    kUint32 = 0x86,
};

struct FieldDef {
    uint8_t num, size, type;
};

struct MessageDef {
    uint16_t global;
    uint8_t local;
    std::vector<FieldDef> fields;
    // One header byte, five fixed bytes (reserved, byte order, two for the global number, field
    // count) and three per field: the event message with three fields takes 1 + 5 + 9 = 15.
    size_t definitionBytes() const { return 1 + 5 + 3 * fields.size(); }
    size_t dataBytes() const {
        // Starts at 1 for the header byte; an event is then 1 + 4 + 1 + 1 = 7 bytes.
        size_t n = 1;
        for (const FieldDef& f : fields) n += f.size;
        return n;
    }
};

// The largest value of each type is reserved to mean "no value", so the conversions below accept
// only values beneath it.
constexpr uint32_t kInvalidU32 = 0xFFFFFFFF;
constexpr uint16_t kInvalidU16 = 0xFFFF;
constexpr uint8_t kInvalidU8 = 0xFF;
constexpr int32_t kInvalidS32 = 0x7FFFFFFF;

// CRC-16 of the protocol, four bits at a time.
uint16_t crcStep(uint16_t crc, uint8_t byte) {
    static const uint16_t table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                       0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    // The low half of the byte goes in first, then the high half; each step shifts four bits out
    // of the CRC and folds in the table entry for them.
    uint16_t tmp = table[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ table[byte & 0xF]);
    tmp = table[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ table[(byte >> 4) & 0xF]);
    return crc;
}

// Bytes collected in a small buffer and handed to the stream in blocks, with the
// running file CRC.
class FitOut {
public:
    // The spare 64 bytes take the record that crosses the block limit; the longest record here has
    // 22 bytes.
    explicit FitOut(std::ostream& out) : out_(out) { buf_.reserve(kBlock + 64); }
    void u8(uint8_t v) { buf_.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void definition(const MessageDef& m) {
        // Bit 0x40 marks a definition, the low bits carry the local number: the record message,
        // number 2, starts with 0x42. Its data messages start with the bare 2.
        u8(static_cast<uint8_t>(0x40 | m.local));
        u8(0);  // reserved
        u8(0);  // little-endian
        u16(m.global);
        u8(static_cast<uint8_t>(m.fields.size()));
        for (const FieldDef& f : m.fields) {
            u8(f.num);
            u8(f.size);
            u8(f.type);
        }
    }
    void header(const MessageDef& m) { u8(m.local); }
    // Called after each record, so memory stays near one block however long the training is.
    void maybeFlush() {
        if (buf_.size() >= kBlock) flush();
    }
    void flush() {
        // The CRC is taken as bytes leave the buffer, so whatever is still buffered is not in crc_
        // yet.
        for (char c : buf_) crc_ = crcStep(crc_, static_cast<uint8_t>(c));
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
        if (!out_) throw EFileError("Die FIT-Datei kann nicht geschrieben werden");
    }
    uint16_t crcSoFar() {
        // Without this flush the CRC would lack the bytes still in the buffer.
        flush();
        return crc_;
    }

private:
    static constexpr size_t kBlock = 1 << 16;
    std::ostream& out_;
    std::string buf_;
    uint16_t crc_ = 0;
};

uint32_t fitTime(int64_t unixSeconds) {
    const int64_t t = unixSeconds - kFitEpochUnixSeconds;
    // Times before the FIT epoch, and those reaching the invalid value, become invalid instead of
    // wrapping around.
    return t >= 0 && t < kInvalidU32 ? static_cast<uint32_t>(t) : kInvalidU32;
}

// The tables hold local date-times of whole seconds.
uint32_t utcTime(double utc) {
    return fitTime(DateTimeToUnixSeconds(utc));
}
// No shift to UTC here: the local clock reading is stored as if it were UTC, as the activity's
// local time field wants it.
uint32_t localTime(double local) { return fitTime(DateTimeToUnixSeconds(local)); }

// value * scale + offset rounded, or invalid where it does not fit below invalid.
uint32_t scaledU32(double value, double scale, double offset = 0) {
    const double v = std::round((value + offset) * scale);
    return std::isfinite(v) && v >= 0 && v < kInvalidU32 ? static_cast<uint32_t>(v) : kInvalidU32;
}
uint16_t scaledU16(double value, double scale, double offset = 0) {
    // The offset is added before scaling: altitude 100 with scale 5 and offset 500 gives 3000,
    // -500 gives 0, and -501 is already invalid.
    const double v = std::round((value + offset) * scale);
    return std::isfinite(v) && v >= 0 && v < kInvalidU16 ? static_cast<uint16_t>(v) : kInvalidU16;
}
// 255 is a heart rate the field cannot hold: its value means none.
uint8_t heartRate(int64_t bpm) { return IsHeartRate(bpm) && bpm < kInvalidU8 ? static_cast<uint8_t>(bpm) : kInvalidU8; }

// Degrees to semicircles; 180 degrees east is the same meridian as 180 west.
bool semicircles(double lat, double lon, int32_t& sLat, int32_t& sLon) {
    if (!IsPosition(lat, lon)) return false;
    // 180 degrees are 2^31 semicircles, so 45 degrees become 536870912.
    const double k = 2147483648.0 / 180.0;
    int64_t a = std::llround(lat * k), o = std::llround(lon * k);
    if (a >= 2147483647) a = 2147483646;  // 90 degrees north; the top value means invalid
    // Exactly 180 degrees gives 2147483648, one more than an int32_t holds; taking off a full turn
    // makes it -2147483648.
    if (o >= 2147483648LL) o -= 4294967296LL;
    sLat = static_cast<int32_t>(a);
    sLon = static_cast<int32_t>(o);
    return true;
}

// Message numbers and values of the global profile.
constexpr uint16_t kFileId = 0, kSport = 12, kSession = 18, kLap = 19, kRecord = 20, kEvent = 21, kActivity = 34;
constexpr uint8_t kFileActivity = 4;
constexpr uint16_t kManufacturerDevelopment = 255;
constexpr uint8_t kEventTimer = 0, kEventSession = 8, kEventLap = 9, kEventActivity = 26;
constexpr uint8_t kEventTypeStart = 0, kEventTypeStop = 1, kEventTypeStopAll = 4;
constexpr uint8_t kTimestamp = 253;

// first and last mean something only when count > 0, sum and max only when rates > 0.
struct Figures {
    int64_t count = 0, sum = 0, rates = 0;  // samples; heart rates among them
    int32_t max = 0;
    double first = 0, last = 0;
};
}  // namespace

// The name must match exactly. An unknown or empty one gives 0/0 with given false and so no sport
// message, while "Sonstiges" gives the same 0/0 with given true and does get one.
TFitSport FitSportOf(const std::string& sport) {
    // The profile's sport and sub sport values.
    static const struct {
        const char* name;
        uint8_t sport, subSport;
    } kSports[] = {{"Laufen", 1, 0},    {"Radfahren", 2, 0},    {"Gehen", 11, 0},          {"Wandern", 17, 0},
                   {"Schwimmen", 5, 0}, {"Skilanglauf", 12, 0}, {"Krafttraining", 10, 20}, {"Sonstiges", 0, 0}};
    for (const auto& s : kSports)
        if (sport == s.name) return {s.sport, s.subSport, true};
    return {};
}

void WriteFIT(TMemDataSet& pulsTable, TMemDataSet& gpsTable, const TLocalZone& zone, std::ostream& out, bool withGps,
              int32_t lapDistance, int32_t lapCalories, TFitSport sport) {
    TTrackMerge merge(pulsTable, gpsTable, withGps);
    // Decides the record layout once for the whole file, since one definition serves all the
    // records.
    const bool positions = merge.Merging();

    // Start and end are the earliest and latest sample, whatever the table order.
    Figures fig;
    {
        const int fDatum = RequireField(pulsTable, "datum");
        const int fPuls = RequireField(pulsTable, "puls");
        for (pulsTable.First(); !pulsTable.Eof(); pulsTable.Next()) {
            const double t = pulsTable.AsFloat(fDatum);
            const int32_t p = pulsTable.AsInteger(fPuls);
            if (fig.count == 0 || t < fig.first) fig.first = t;
            if (fig.count == 0 || t > fig.last) fig.last = t;
            if (IsHeartRate(p)) {
                // Tests rates, not count: samples without a usable heart rate may come before the
                // first one that has it.
                if (fig.rates == 0 || p > fig.max) fig.max = p;
                fig.sum += p;
                ++fig.rates;
            }
            ++fig.count;
        }
        // The scan left the cursor at the end; the table goes back to its first row before the
        // samples are merged.
        pulsTable.First();
    }
    const uint32_t start = fig.count > 0 ? utcTime(zone.ToUtc(fig.first)) : kInvalidU32;
    const uint32_t end = fig.count > 0 ? utcTime(zone.ToUtc(fig.last)) : kInvalidU32;
    // Milliseconds: an hour is 3600000. Without samples it is 0, not invalid.
    const uint32_t elapsedMs =
        start != kInvalidU32 && end != kInvalidU32 ? scaledU32(static_cast<double>(end - start), 1000) : 0;
    // Integer division drops the fraction: 301 over two rates gives 150.
    const uint8_t avgHr = fig.rates > 0 ? heartRate(fig.sum / fig.rates) : kInvalidU8;
    const uint8_t maxHr = fig.rates > 0 ? heartRate(fig.max) : kInvalidU8;
    // The field counts hundredths, so 5000 becomes 500000. A negative distance means none, while 0
    // is written as 0.
    const uint32_t distance = lapDistance >= 0 ? scaledU32(lapDistance, 100) : kInvalidU32;
    const uint16_t calories =
        lapCalories >= 0 && lapCalories < kInvalidU16 ? static_cast<uint16_t>(lapCalories) : kInvalidU16;

    const MessageDef fileId{kFileId, 0, {{0, 1, kEnum}, {1, 2, kUint16}, {2, 2, kUint16}, {4, 4, kUint32}}};
    const MessageDef event{kEvent, 1, {{kTimestamp, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}}};
    // Six bytes of data as it stands, 22 once the position fields are added.
    MessageDef record{kRecord, 2, {{kTimestamp, 4, kUint32}, {3, 1, kUint8}}};
    if (positions)
        record.fields.insert(record.fields.end(),
                             {{0, 4, kSint32}, {1, 4, kSint32}, {2, 2, kUint16}, {5, 4, kUint32}, {6, 2, kUint16}});
    // The common beginning of lap and session, in the order in which writeTotals writes it.
    const std::vector<FieldDef> totals{{kTimestamp, 4, kUint32}, {0, 1, kEnum},   {1, 1, kEnum},   {2, 4, kUint32},
                                       {7, 4, kUint32},          {8, 4, kUint32}, {9, 4, kUint32}, {11, 2, kUint16}};
    MessageDef lap{kLap, 3, totals};
    lap.fields.insert(lap.fields.end(), {{15, 1, kUint8}, {16, 1, kUint8}, {25, 1, kEnum}});
    MessageDef session{kSession, 4, totals};
    // The session numbers its average and maximum heart rate 16 and 17, the lap 15 and 16, so
    // these tails cannot be shared.
    session.fields.insert(
        session.fields.end(),
        {{16, 1, kUint8}, {17, 1, kUint8}, {5, 1, kEnum}, {6, 1, kEnum}, {25, 2, kUint16}, {26, 2, kUint16}});
    const MessageDef activity{kActivity,
                              5,
                              {{kTimestamp, 4, kUint32},
                               {0, 4, kUint32},
                               {1, 2, kUint16},
                               {2, 1, kEnum},
                               {3, 1, kEnum},
                               {4, 1, kEnum},
                               {5, 4, kUint32}}};

    const MessageDef sportMessage{kSport, 6, {{0, 1, kEnum}, {1, 1, kEnum}}};

    // Two events, start and stop, and one record per scanned row: merge.Next must deliver exactly
    // fig.count samples or the declared size is wrong.
    size_t dataSize = fileId.dataBytes() + 2 * event.dataBytes() + lap.dataBytes() + session.dataBytes() +
                      activity.dataBytes() + static_cast<size_t>(fig.count) * record.dataBytes();
    if (sport.given) dataSize += sportMessage.definitionBytes() + sportMessage.dataBytes();
    for (const MessageDef* m : std::array<const MessageDef*, 6>{&fileId, &event, &record, &lap, &session, &activity})
        dataSize += m->definitionBytes();
    // The size has to fit the header's 32-bit field; this throws before a byte has reached out.
    if (dataSize > kInvalidU32 - 1) throw EFileError("Das Training ist für eine FIT-Datei zu groß");

    FitOut w(out);
    // The first twelve bytes are repeated in head below for the header's CRC, so a change here has
    // to be made there too.
    w.u8(14);
    w.u8(0x10);  // protocol 1.0: no developer fields
    w.u16(2100);
    // Counts neither the 14 header bytes nor the two CRC bytes at the end.
    w.u32(static_cast<uint32_t>(dataSize));
    for (char c : {'.', 'F', 'I', 'T'}) w.u8(static_cast<uint8_t>(c));
    {
        // The header's own CRC covers its first twelve bytes.
        const uint8_t head[12] = {14,
                                  0x10,
                                  2100 & 0xFF,
                                  2100 >> 8,
                                  static_cast<uint8_t>(dataSize),
                                  static_cast<uint8_t>(dataSize >> 8),
                                  static_cast<uint8_t>(dataSize >> 16),
                                  static_cast<uint8_t>(dataSize >> 24),
                                  '.',
                                  'F',
                                  'I',
                                  'T'};
        uint16_t crc = 0;
        for (uint8_t b : head) crc = crcStep(crc, b);
        w.u16(crc);
    }

    w.definition(fileId);
    w.header(fileId);
    w.u8(kFileActivity);
    w.u16(kManufacturerDevelopment);
    w.u16(0);
    w.u32(start);

    if (sport.given) {
        w.definition(sportMessage);
        w.header(sportMessage);
        w.u8(sport.sport);
        w.u8(sport.subSport);
    }

    w.definition(event);
    w.header(event);
    w.u32(start);
    w.u8(kEventTimer);
    w.u8(kEventTypeStart);

    // Written even when no sample follows, because dataSize has counted it.
    w.definition(record);
    TMergedSample m;
    TUtcWalk sampleUtc(zone);
    while (merge.Next(m)) {
        w.header(record);
        w.u32(utcTime(sampleUtc(m.datum)));
        w.u8(heartRate(m.puls));
        if (positions) {
            int32_t lat = kInvalidS32, lon = kInvalidS32;
            // A point without a usable position still fills both fields, so that every record
            // keeps its defined length.
            if (!m.hasPoint || !semicircles(m.latitude, m.longitude, lat, lon)) lat = lon = kInvalidS32;
            w.s32(lat);
            w.s32(lon);
            w.u16(m.hasPoint ? scaledU16(m.altitude, 5, 500) : kInvalidU16);
            w.u32(m.hasPoint ? scaledU32(m.distance, 100) : kInvalidU32);
            w.u16(m.hasPoint ? scaledU16(m.speed, 1000) : kInvalidU16);
        }
        w.maybeFlush();
    }

    // Uses the event definition written before the records; local number 1 has not been redefined
    // since.
    w.header(event);
    w.u32(end);
    w.u8(kEventTimer);
    w.u8(kEventTypeStopAll);

    // Ends after the calories: the caller must add the remaining fields of its own message right
    // away.
    auto writeTotals = [&](const MessageDef& def, uint8_t eventKind) {
        w.definition(def);
        w.header(def);
        w.u32(end);
        w.u8(eventKind);
        w.u8(kEventTypeStop);
        w.u32(start);
        w.u32(elapsedMs);
        w.u32(elapsedMs);
        w.u32(distance);
        w.u16(calories);
    };
    writeTotals(lap, kEventLap);
    w.u8(avgHr);
    w.u8(maxHr);
    w.u8(sport.sport);
    writeTotals(session, kEventSession);
    w.u8(avgHr);
    w.u8(maxHr);
    w.u8(sport.sport);
    w.u8(sport.subSport);
    // The first lap's index and the number of laps.
    w.u16(0);
    w.u16(1);

    w.definition(activity);
    w.header(activity);
    w.u32(end);
    w.u32(elapsedMs);
    w.u16(1);
    w.u8(0);  // manual
    w.u8(kEventActivity);
    w.u8(kEventTypeStop);
    // Set against end, this tells a reader the zone: 10:00 local at 08:00 UTC is a difference of
    // 7200 seconds.
    w.u32(fig.count > 0 ? localTime(fig.last) : kInvalidU32);

    // The CRC is fetched before its own two bytes enter the buffer; the last flush then sends
    // them.
    w.u16(w.crcSoFar());
    w.flush();
}

void WriteFitFile(const TExportInput& in, TOutput& out) {
    TOutputStreamBuf buf(out);
    std::ostream stream(&buf);
    // The output's own error (a full disk, say) reaches the caller as it was thrown.
    stream.exceptions(std::ios::badbit);
    WriteFIT(in.puls, in.gps, in.zone, stream, in.withGps, in.lapDistance, in.lapCalories, FitSportOf(in.sport));
}
