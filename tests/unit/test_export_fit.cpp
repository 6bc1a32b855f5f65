// The FIT writer, read back by a small decoder of its own: header, sizes and
// CRCs, the messages in order, the merged GPS points and the invalid values.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "ExportSupport.h"
#include "base/Errors.h"
#include "export/Fit.h"

using namespace exporttest;

namespace {

// Bitwise CRC-16 (poly 0xA001, reflected), apart from the writer's table.
uint16_t Crc16(const std::string& bytes, size_t from, size_t to) {
    // The register starts at zero and the result is not inverted at the end. The range is half
    // open: `to` is the first byte left out.
    uint16_t crc = 0;
    for (size_t i = from; i < to; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        // The lowest bit goes first: when the bit shifted out is 1, the polynomial is folded in.
        // The single byte 0x01 ends as 0xC0C1.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// One decoded data message. Values are kept as unsigned bit patterns, so an invalid value compares
// directly with the kBad constants; a missing field makes `at` throw and so fails the test.
struct Message {
    uint16_t global;
    std::map<int, uint64_t> raw;  // field number: value as stored
    // Narrowing to 32 bits first brings the sign back: a stored 0xFFFFFFFF reads as -1, not as
    // 4294967295.
    int64_t s32(int field) const { return static_cast<int32_t>(static_cast<uint32_t>(raw.at(field))); }
};

// Reads a little-endian number of up to eight bytes: 34 12 gives 0x1234. The cast through uint8_t
// matters where char is signed, since 0xFF would otherwise spread ones over all the higher bytes.
uint64_t Le(const std::string& b, size_t at, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// The data messages, after checking every frame of the file.
std::vector<Message> Decode(const std::string& b) {
    std::vector<Message> out;
    EXPECT_GE(b.size(), 16u);
    // EXPECT only records a failure, and ASSERT cannot be used in a function that returns a value,
    // so the early return keeps the reads below inside the string. 16 bytes are a 14-byte header
    // and the closing CRC.
    if (b.size() < 16) return out;
    EXPECT_EQ(static_cast<uint8_t>(b[0]), 14);
    EXPECT_EQ(b.substr(8, 4), ".FIT");
    EXPECT_EQ(Le(b, 12, 2), Crc16(b, 0, 12));
    // The size in the header counts the messages alone, hence 14 bytes before them and 2 after
    // them in the check of the whole length.
    const size_t dataSize = Le(b, 4, 4);
    EXPECT_EQ(b.size(), 14 + dataSize + 2);
    // The closing CRC covers the header too, with the header's own CRC in it.
    EXPECT_EQ(Le(b, b.size() - 2, 2), Crc16(b, 0, b.size() - 2));
    struct Def {
        uint16_t global;
        std::vector<std::pair<int, int>> fields;  // number, size
    };
    // The latest definition for each local number. A later one replaces it, so data messages must
    // be read in file order.
    std::map<int, Def> defs;
    size_t p = 14;
    // Capped by the real length, so that a header size that is too large does not make the loop
    // take the closing CRC for a message.
    const size_t end = std::min(b.size() - 2, 14 + dataSize);
    while (p < end) {
        const uint8_t h = static_cast<uint8_t>(b[p++]);
        // 0xB0 covers the compressed timestamp bit, the developer data bit and the reserved bit.
        // What remains is 0x40, which marks a definition, and the local number in the low four
        // bits.
        EXPECT_EQ(h & 0xB0, 0) << "a normal header without developer data";
        const int local = h & 0x0F;
        if (h & 0x40) {
            EXPECT_EQ(static_cast<uint8_t>(b[p + 1]), 0) << "little-endian";
            // After the header byte come a reserved byte, the byte order, the global number in two
            // bytes and the field count, five bytes in all.
            Def d{static_cast<uint16_t>(Le(b, p + 2, 2)), {}};
            const int n = static_cast<uint8_t>(b[p + 4]);
            p += 5;
            // Three bytes per field: number, size and base type. The base type is skipped, so
            // signedness is left to the caller through s32.
            for (int i = 0; i < n; ++i, p += 3)
                d.fields.emplace_back(static_cast<uint8_t>(b[p]), static_cast<uint8_t>(b[p + 1]));
            defs[local] = d;
        } else {
            EXPECT_TRUE(defs.count(local)) << "data before its definition";
            // Without a definition the length of the message is unknown, and no later message
            // could be found.
            if (!defs.count(local)) return out;
            Message m{defs[local].global, {}};
            // The values carry no tags of their own; only the order and sizes in the definition
            // tell them apart.
            for (auto [num, size] : defs[local].fields) {
                m.raw[num] = Le(b, p, static_cast<size_t>(size));
                p += static_cast<size_t>(size);
            }
            out.push_back(m);
        }
    }
    // The last message has to end exactly where the header says the data ends.
    EXPECT_EQ(p, 14 + dataSize);
    return out;
}

// offset: how far the tables' local times stand from UTC, in minutes.
std::string Fit(TMemDataSet& puls, TMemDataSet& gps, int offset, bool withGps, int32_t distance = 5234,
                int32_t calories = 452) {
    std::ostringstream out;
    WriteFIT(puls, gps, offset, out, withGps, distance, calories);
    return out.str();
}

std::vector<uint16_t> Globals(const std::vector<Message>& ms) {
    std::vector<uint16_t> g;
    for (const Message& m : ms) g.push_back(m.global);
    return g;
}

// FIT counts from 1989-12-31T00:00:00Z, Unix second 631065600.
uint32_t FitSeconds(int hour, int minute, int second) {
    return static_cast<uint32_t>(UtcMs(2015, 5, 24, hour, minute, second) / 1000 - 631065600);
}

// 180 degrees are 2^31 semicircles, so 90 degrees give 0x40000000. The result is 64 bits wide
// because 180 itself does not fit a signed 32-bit number.
int64_t Semicircles(double degrees) { return std::llround(degrees * 2147483648.0 / 180.0); }

// Unsigned fields mark an invalid value with all bits set, signed ones with the largest positive
// number.
constexpr uint64_t kBad32 = 0xFFFFFFFF, kBad16 = 0xFFFF, kBad8 = 0xFF, kBadS32 = 0x7FFFFFFF;

}  // namespace

TEST(ExportFit, RecordsCarryTheSamplesAndThePointsTheTcxMergeGivesThem) {
    // The tables hold local time, two hours ahead of UTC: 10:00:00 in a row is expected as
    // 08:00:00 in the file.
    const int offset = 120;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 80},
                    {At(10, 0, 1), 81},
                    {At(10, 0, 2), 95},
                    {At(10, 0, 3), 101},
                    {At(10, 0, 7), 140},
                    {At(10, 0, 9), 151}});
    FillGps(gps, {{At(10, 0, 2), -0.127758, 51.507351, 35.5, 1.5, 0.0},
                  {At(10, 0, 5), -0.1277, 51.5074, 36.25, 0.0, 7.25},
                  {At(10, 0, 7), -70.5, -33.86882, -12.0, 4.25, 12.5}});
    const std::vector<Message> ms = Decode(Fit(puls, gps, offset, true));
    // The fixed indices below rest on this order: 1 and 8 are the events, 2 to 7 the records, 9
    // the lap, 10 the session and 11 the activity.
    ASSERT_EQ(Globals(ms), (std::vector<uint16_t>{0, 21, 20, 20, 20, 20, 20, 20, 21, 19, 18, 34}));

    EXPECT_EQ(ms[0].raw.at(0), 4u);            // activity
    EXPECT_EQ(ms[0].raw.at(1), 255u);          // development
    EXPECT_EQ(ms[1].raw.at(253), 801388800u);  // 2015-05-24T08:00:00Z
    EXPECT_EQ(ms[1].raw.at(1), 0u);            // start
    EXPECT_EQ(ms[8].raw.at(253), FitSeconds(8, 0, 9));
    EXPECT_EQ(ms[8].raw.at(1), 4u);  // stop all

    struct Expected {
        int second, hr;
        bool point;
        double lat, lon, alt, dist, speed;
    };
    // The point at second 2 opens the merge but its own values reach no record: samples 2 and 3
    // both take the point at second 5. Samples 0 and 1 lie before the first point and get none.
    const Expected records[] = {
        {0, 80, false, 0, 0, 0, 0, 0},
        {1, 81, false, 0, 0, 0, 0, 0},
        {2, 95, true, 51.5074, -0.1277, 36.25, 7.25, 0.0},  // at a point: the next one
        {3, 101, true, 51.5074, -0.1277, 36.25, 7.25, 0.0},
        {7, 140, true, -33.86882, -70.5, -12.0, 12.5, 4.25},  // the last point
        {9, 151, false, 0, 0, 0, 0, 0},                       // merging has ended
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Message& r = ms[2 + i];
        const Expected& e = records[i];
        EXPECT_EQ(r.raw.at(253), FitSeconds(8, 0, e.second));  // the sample's own time
        EXPECT_EQ(r.raw.at(3), static_cast<uint64_t>(e.hr));
        if (e.point) {
            EXPECT_EQ(r.s32(0), Semicircles(e.lat));
            EXPECT_EQ(r.s32(1), Semicircles(e.lon));
            // Altitude is stored in fifths of a metre above -500, so -12 gives 488 * 5 = 2440.
            // Distance is scaled by 100 and speed by 1000.
            EXPECT_EQ(r.raw.at(2), static_cast<uint64_t>(std::llround((e.alt + 500) * 5)));
            EXPECT_EQ(r.raw.at(5), static_cast<uint64_t>(std::llround(e.dist * 100)));
            EXPECT_EQ(r.raw.at(6), static_cast<uint64_t>(std::llround(e.speed * 1000)));
        } else {
            // With merging on, the records share one set of fields, so a sample without a point
            // has to carry invalid values instead of dropping the fields.
            EXPECT_EQ(r.raw.at(0), kBadS32);
            EXPECT_EQ(r.raw.at(1), kBadS32);
            EXPECT_EQ(r.raw.at(2), kBad16);
            EXPECT_EQ(r.raw.at(5), kBad32);
            EXPECT_EQ(r.raw.at(6), kBad16);
        }
    }

    // Lap and session use the same field numbers for times, distance and calories, but not for
    // heart rate: there the session's numbers are one higher, so field 16 is the lap's maximum and
    // the session's average.
    for (const Message* total : {&ms[9], &ms[10]}) {
        EXPECT_EQ(total->raw.at(253), FitSeconds(8, 0, 9));
        EXPECT_EQ(total->raw.at(2), FitSeconds(8, 0, 0));
        EXPECT_EQ(total->raw.at(7), 9000u);  // elapsed, ms
        EXPECT_EQ(total->raw.at(8), 9000u);  // timer
        EXPECT_EQ(total->raw.at(9), 523400u);
        EXPECT_EQ(total->raw.at(11), 452u);
    }
    // The plain mean over samples, not weighted by the gaps between them: 648 / 6 = 108.
    EXPECT_EQ(ms[9].raw.at(15), 108u);  // lap: average and maximum
    EXPECT_EQ(ms[9].raw.at(16), 151u);
    EXPECT_EQ(ms[10].raw.at(16), 108u);  // session
    EXPECT_EQ(ms[10].raw.at(17), 151u);
    EXPECT_EQ(ms[10].raw.at(26), 1u);
    EXPECT_EQ(ms[11].raw.at(1), 1u);                    // one session
    EXPECT_EQ(ms[11].raw.at(5), FitSeconds(10, 0, 9));  // local time of the end
}

// Merging off by the flag or by an empty table; rows out of time order.
TEST(ExportFit, WithoutPointsRecordsHoldTimeAndHeartRateOnly) {
    const int offset = 0;
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        TMemDataSet puls, gps;
        FillPuls(puls, {{At(10, 0, 5), 100}, {At(10, 0, 1), 120}, {At(10, 1, 0), 90}});
        if (flag)
            FillGps(gps, {});
        else
            FillGps(gps, {{At(10, 0, 2), 13.0, 52.0, 40.0, 1.0, 1.0}});
        const std::vector<Message> ms = Decode(Fit(puls, gps, offset, flag));
        // Three records between two messages in front and four behind, which puts the lap at index
        // 6.
        ASSERT_EQ(ms.size(), 9u);
        // Without merging the position fields are absent from the definition, not merely invalid.
        EXPECT_EQ(ms[2].raw.size(), 2u);
        EXPECT_EQ(ms[2].raw.at(253), FitSeconds(10, 0, 5));
        EXPECT_EQ(ms[3].raw.at(3), 120u);
        EXPECT_EQ(ms[6].raw.at(2), FitSeconds(10, 0, 1));  // the earliest sample starts the lap
        // From the earliest sample to the latest, 10:00:01 to 10:01:00, although neither the first
        // row nor the row order says so.
        EXPECT_EQ(ms[6].raw.at(7), 59000u);
    }
}

TEST(ExportFit, ATrainingWithoutSamplesIsAValidFileWithoutRecords) {
    TMemDataSet puls, gps;
    FillPuls(puls, {});
    FillGps(gps, {{At(10, 0, 2), 13.0, 52.0, 40.0, 1.0, 1.0}});
    const std::vector<Message> ms = Decode(Fit(puls, gps, 0, true, 0, 0));
    // Records come from samples, so the lone GPS point yields none even with merging on, while
    // both events and the totals are still written.
    ASSERT_EQ(Globals(ms), (std::vector<uint16_t>{0, 21, 21, 19, 18, 34}));
    // No sample means no start time and no average, but the elapsed time is a real zero.
    EXPECT_EQ(ms[3].raw.at(2), kBad32);
    EXPECT_EQ(ms[3].raw.at(7), 0u);
    EXPECT_EQ(ms[3].raw.at(15), kBad8);
}

TEST(ExportFit, ValuesAFieldCannotHoldAreWrittenInvalid) {
    const int offset = 0;
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // The inputs come first, then from `hr` on the raw bits expected in the record.
    struct Case {
        const char* name;
        int32_t puls;
        double lat, lon, alt, speed, dist;
        uint64_t hr, sLat, sLon, rAlt, rSpeed, rDist;
    };
    // The first row holds the largest values that still fit: (12606.8 + 500) * 5 = 65534, while
    // 12607 would give 65535, the invalid mark itself. Longitude 180 wraps to 0x80000000, which is
    // -180 and the same meridian. Latitude and longitude stand or fall together: one bad half
    // makes both invalid. Heart rates such as 256 or -5 must not be cut to their low byte.
    const Case cases[] = {
        {"in range", 254, 90, 180, 12606.8, 65.534, 42949672.94, 254, 0x40000000, 0x80000000, 65534, 65534, 4294967294},
        {"heart rate 255", 255, 52, 13, 0, 0, 0, kBad8, static_cast<uint64_t>(Semicircles(52)),
         static_cast<uint64_t>(Semicircles(13)), 2500, 0, 0},
        {"negative heart rate", -1, -90, -180, -500, 0, 0, kBad8, 0xC0000000, 0x80000000, 0, 0, 0},
        {"heart rate -5", -5, 52, 13, 0, 0, 0, kBad8, static_cast<uint64_t>(Semicircles(52)),
         static_cast<uint64_t>(Semicircles(13)), 2500, 0, 0},
        {"heart rate -256", -256, 52, 13, 0, 0, 0, kBad8, static_cast<uint64_t>(Semicircles(52)),
         static_cast<uint64_t>(Semicircles(13)), 2500, 0, 0},
        {"heart rate 256", 256, 52, 13, 0, 0, 0, kBad8, static_cast<uint64_t>(Semicircles(52)),
         static_cast<uint64_t>(Semicircles(13)), 2500, 0, 0},
        {"not a number", 60, nan, 13, nan, nan, nan, 60, kBadS32, kBadS32, kBad16, kBad16, kBad32},
        {"infinite", 60, 52, inf, inf, -inf, inf, 60, kBadS32, kBadS32, kBad16, kBad16, kBad32},
        {"beyond the earth", 60, 90.5, 13, 12607, 65.535, 42949672.95, 60, kBadS32, kBadS32, kBad16, kBad16, kBad32},
        {"below zero", 60, 52, -180.5, -500.2, -0.001, -0.01, 60, kBadS32, kBadS32, kBad16, kBad16, kBad32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemDataSet puls, gps;
        FillPuls(puls, {{At(10, 0, 0), c.puls}});
        // The only point is also the last one, so the sample at the same second takes its values.
        FillGps(gps, {{At(10, 0, 0), c.lon, c.lat, c.alt, c.speed, c.dist}});
        const std::vector<Message> ms = Decode(Fit(puls, gps, offset, true, -1, 65535));
        ASSERT_EQ(ms.size(), 7u);
        const Message& r = ms[2];
        EXPECT_EQ(r.raw.at(3), c.hr);
        EXPECT_EQ(r.raw.at(0), c.sLat);
        EXPECT_EQ(r.raw.at(1), c.sLon);
        EXPECT_EQ(r.raw.at(2), c.rAlt);
        EXPECT_EQ(r.raw.at(6), c.rSpeed);
        EXPECT_EQ(r.raw.at(5), c.rDist);
        EXPECT_EQ(ms[4].raw.at(9), kBad32);   // a negative distance
        EXPECT_EQ(ms[4].raw.at(11), kBad16);  // calories past the field
        EXPECT_EQ(ms[4].raw.at(15), c.hr);    // the lap's average and maximum of the one sample
        EXPECT_EQ(ms[4].raw.at(16), c.hr);
    }
}

// A sample without a heart rate keeps its record, with the invalid value, and
// stays out of the lap's and the session's figures.
TEST(ExportFit, SamplesWithoutAHeartRateAreLeftOutOfTheFigures) {
    const int offset = 0;
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}, {At(10, 0, 1), kNoHeartRate}, {At(10, 0, 2), 101}, {At(10, 0, 3), 300}});
    FillGps(gps, {});
    const std::vector<Message> ms = Decode(Fit(puls, gps, offset, false));
    ASSERT_EQ(Globals(ms), (std::vector<uint16_t>{0, 21, 20, 20, 20, 20, 21, 19, 18, 34}));
    const uint64_t hr[] = {90, kBad8, 101, kBad8};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ms[2 + i].raw.at(3), hr[i]) << i;
    // The mean is 95.5 and is cut, not rounded. Had the invalid samples counted in the divisor, it
    // would be 47.
    EXPECT_EQ(ms[7].raw.at(15), 95u);  // (90 + 101) / 2
    EXPECT_EQ(ms[7].raw.at(16), 101u);
    EXPECT_EQ(ms[8].raw.at(16), 95u);
    EXPECT_EQ(ms[8].raw.at(17), 101u);

    // Filling replaces the earlier rows: eight messages leave room for two records only. With no
    // usable sample left, average and maximum are invalid, not zero.
    FillPuls(puls, {{At(10, 0, 0), kNoHeartRate}, {At(10, 0, 1), -7}});
    const std::vector<Message> none = Decode(Fit(puls, gps, offset, false));
    ASSERT_EQ(none.size(), 8u);
    EXPECT_EQ(none[5].raw.at(15), kBad8);
    EXPECT_EQ(none[5].raw.at(16), kBad8);
}

// From the database through the readers: a stored number that a 32-bit read
// would wrap into a heart rate, and a coordinate that is no number, are the
// fields' invalid values, not 150 or 0 and a place off Africa.
TEST(ExportFit, StoredValuesThatAreNoHeartRateOrNoPositionAreInvalid) {
    const int offset = 0;
    TempDir dir;
    const std::string db = dir.file("odd.sqlite");
    const int64_t t = UtcMs(2015, 5, 24, 8, 0, 0);
    // 4294967446 is 2^32 + 150 and 1099511627776 is 2^40, so their low 32 bits would read as 150
    // and 0. The second and third points are spelled out in SQL to store NULL and a text as
    // coordinates.
    MakeDb(db, std::string(kCompanionSchema) + InsertSample(t, 4294967446) + InsertSample(t + 1000, 1099511627776) +
                   InsertSample(t + 2000, 150) + InsertPoint(t, 13.3, 52.3, 90, 1) +
                   "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance) VALUES (" +
                   std::to_string(t + 1000) + ", NULL, NULL, 100, 2, 5), (" + std::to_string(t + 2000) +
                   ", 13.4, 'x', 110, 3, 7);\n" + InsertPoint(t + 3000, 13.5, 52.6, 120, 4, 9));
    FixtureDms dms(db, {offset, 0});
    TMemDataSet puls, gps;
    TfbData samples;
    // The readers fill the tables here, not FillPuls and FillGps, so the conversion of the stored
    // values is tested together with the writer.
    samples.SetDataSet(dms, puls, 0, 0);
    TGpsTrack track;
    track.SetDataSet(dms, gps, 0, 0);
    const std::vector<Message> ms = Decode(Fit(puls, gps, offset, true));
    ASSERT_EQ(Globals(ms), (std::vector<uint16_t>{0, 21, 20, 20, 20, 21, 19, 18, 34}));
    // The merge gives each sample the point after it.
    struct Expected {
        uint64_t hr, lat, lon, alt;
    };
    // The altitudes show which point was merged: 100, 110 and 120 metres give 3000, 3050 and 3100.
    // They stay valid although the first two positions are not.
    const Expected records[] = {
        {kBad8, kBadS32, kBadS32, 3000},
        {kBad8, kBadS32, kBadS32, 3050},
        {150, static_cast<uint32_t>(Semicircles(52.6)), static_cast<uint32_t>(Semicircles(13.5)), 3100},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ms[2 + i].raw.at(253), FitSeconds(8, 0, static_cast<int>(i)));
        EXPECT_EQ(ms[2 + i].raw.at(3), records[i].hr);
        EXPECT_EQ(ms[2 + i].raw.at(0), records[i].lat);
        EXPECT_EQ(ms[2 + i].raw.at(1), records[i].lon);
        EXPECT_EQ(ms[2 + i].raw.at(2), records[i].alt);
    }
    // Only the third sample counts. Wrapped values of 150 and 0 would have pulled the average down
    // to 100.
    EXPECT_EQ(ms[6].raw.at(15), 150u);
    EXPECT_EQ(ms[6].raw.at(16), 150u);
}

TEST(ExportFit, AFailingStreamIsAnError) {
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}});
    FillGps(gps, {});
    // A stream without a buffer is bad from the start, yet by default it drops output without
    // throwing, so the error has to come from WriteFIT.
    std::ostream broken(nullptr);
    EXPECT_THROW(WriteFIT(puls, gps, 0, broken, false, 0, 0), EFileError);
}
