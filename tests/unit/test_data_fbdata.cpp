#include <gtest/gtest.h>

#include "CompanionDbTest.h"

#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"

TEST(FbDataQuery, BoundsBecomeMillisecondConditions) {
    struct Case {
        int64_t from, to;
        const char* where;
    };
    const Case cases[] = {
        {1000, 2000, "WHERE (timestamp >= 1000000) AND (timestamp <= 2000000)"},
        {0, 0, "WHERE (timestamp > 0)"},
        {0, 2000, "WHERE (timestamp > 0) AND (timestamp <= 2000000)"},
        {1000, 0, "WHERE (timestamp >= 1000000)"},
        {-5, -1, "WHERE (timestamp > 0)"},
        {1420070400, 1420074000, "WHERE (timestamp >= 1420070400000) AND (timestamp <= 1420074000000)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfbData::BuildQuery("fbData", c.from, c.to),
                  std::string("SELECT correctedHr, CAST(timestamp AS BIGINT) AS time2 FROM fbData ") + c.where);
    }
}

namespace {

class FbDataTest : public CompanionDbTest {
protected:
    // The heart rates of MDS2 in table order.
    std::vector<int> pulses() {
        std::vector<int> out;
        for (mds2_.First(); !mds2_.Eof(); mds2_.Next()) out.push_back(mds2_.FieldByName("puls").AsInteger());
        return out;
    }

    TMemDataSet mds2_;
};

constexpr int64_t kS = 1420070400;  // 1 January 2015, 00:00:00 UTC, in seconds

}  // namespace

TEST_F(FbDataTest, LoadsTheSamplesOfTheWindowWithTheirFigures) {
    // Rows around a window from kS + 10 to kS + 20 seconds, stored out of time order.
    const std::string path = makeDb(InsertSample((kS + 15) * 1000, 82) + InsertSample((kS + 10) * 1000 - 1, 50) +
                                    InsertSample((kS + 10) * 1000, 80) + InsertSample((kS + 20) * 1000, 81) +
                                    InsertSample((kS + 20) * 1000 + 500, 60) + InsertSample((kS + 12) * 1000, 90));
    FixtureDms dms(path, dates_);
    TfbData reader;
    EXPECT_EQ(reader.TableName, "fbData");
    reader.SetDataSet(dms, mds2_, kS + 10, kS + 20);
    // The begin second whole, of the end second only its first millisecond; row order kept.
    EXPECT_EQ(pulses(), (std::vector<int>{82, 80, 81, 90}));
    EXPECT_EQ(reader.PulsCount, 4);
    EXPECT_EQ(reader.PulsMin, 80);
    EXPECT_EQ(reader.PulsMax, 90);
    EXPECT_EQ(reader.PulsAvg, 83);  // 333 / 4, the remainder dropped
    EXPECT_FALSE(dms.Connected());

    ASSERT_EQ(mds2_.FieldCount(), 2);
    EXPECT_EQ(mds2_.FieldDef(0).Name, "datum");
    EXPECT_EQ(mds2_.FieldDef(0).DataType, TFieldType::ftDateTime);
    EXPECT_EQ(mds2_.FieldDef(1).Name, "puls");
    EXPECT_EQ(mds2_.FieldDef(1).DataType, TFieldType::ftInteger);

    // The same object loads again from scratch: every sample, no window.
    reader.SetDataSet(dms, mds2_, 0, 0);
    EXPECT_EQ(pulses(), (std::vector<int>{82, 50, 80, 81, 60, 90}));
    EXPECT_EQ(reader.PulsCount, 6);
    EXPECT_EQ(reader.PulsMin, 50);
}

TEST_F(FbDataTest, FiguresOfSmallSets) {
    struct Case {
        const char* name;
        std::vector<int> hr;
        int count, min, max, avg;
    };
    const Case cases[] = {
        {"no sample", {}, 0, 999, 0, 0},    {"80 81 82", {80, 81, 82}, 3, 80, 82, 81},
        {"80 81", {80, 81}, 2, 80, 81, 80}, {"zero and above 250 are kept", {0, 255, 120}, 3, 0, 255, 125},
        {"one", {77}, 1, 77, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rows;
        for (size_t i = 0; i < c.hr.size(); ++i) rows += InsertSample((kS + static_cast<int64_t>(i)) * 1000, c.hr[i]);
        const std::string path = makeDb(rows);
        FixtureDms dms(path, dates_);
        TfbData reader;
        reader.SetDataSet(dms, mds2_, 0, 0);
        EXPECT_EQ(pulses(), c.hr);
        EXPECT_EQ(reader.PulsCount, c.count);
        EXPECT_EQ(reader.PulsMin, c.min);
        EXPECT_EQ(reader.PulsMax, c.max);
        EXPECT_EQ(reader.PulsAvg, c.avg);
        EXPECT_TRUE(mds2_.Active());
    }
}

TEST_F(FbDataTest, SampleTimesAreLocalWholeSeconds) {
    dates_.zone = 120;
    const std::string path =
        makeDb(InsertSample(kS * 1000 + 1, 70) + InsertSample(kS * 1000 + 999, 71) + InsertSample((kS + 1) * 1000, 72));
    FixtureDms dms(path, dates_);
    TfbData reader;
    reader.SetDataSet(dms, mds2_, 0, 0);
    std::vector<std::string> times;
    for (mds2_.First(); !mds2_.Eof(); mds2_.Next())
        times.push_back(DateTimeToStr(mds2_.FieldByName("datum").AsDateTime()));
    // Two samples 998 ms apart in one second share their date-time.
    EXPECT_EQ(times, (std::vector<std::string>{"1-1-15 02:00:00", "1-1-15 02:00:00", "1-1-15 02:00:01"}));
    EXPECT_EQ(reader.SampleTime, (kS + 1) * 1000);
    EXPECT_EQ(reader.SampleUtcTime, 42005.0 + 1.0 / 86400.0);
}

TEST_F(FbDataTest, OddValuesAreReadNotDropped) {
    const std::string path = makeDb(
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (1420070400000, NULL);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (1420070401000, 'abc');"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (1420070402000, 71.9);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (NULL, 99);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (0, 98);"
        "INSERT INTO fbData (timestamp, correctedHr) VALUES (-5000, 97);");
    FixtureDms dms(path, dates_);
    TfbData reader;
    reader.SetDataSet(dms, mds2_, 0, 0);
    // Only positive timestamps match; a NULL or a text is a sample without a heart rate.
    EXPECT_EQ(pulses(), (std::vector<int>{kNoHeartRate, kNoHeartRate, 71}));
    EXPECT_EQ(reader.PulsCount, 3);
    EXPECT_EQ(reader.PulsMin, 71);
    EXPECT_EQ(reader.PulsMax, 71);
    EXPECT_EQ(reader.PulsAvg, 71);
}

// A heart rate is a number as SQLite stores it: an INTEGER, or a REAL read
// whole, within 0 to 255. NULL, a text (even one that reads as a number, which
// a column of INTEGER affinity would have stored as one) and a blob are none.
TEST_F(FbDataTest, OnlyNumbersStoredAsNumbersAreHeartRates) {
    struct Case {
        const char* stored;  // SQL literal
        int puls;
    };
    const Case cases[] = {
        {"150", 150},
        {"150.0", 150},
        {"71.9", 71},
        {"0", 0},
        {"255.0", 255},
        {"0.5", 0},
        {"-0.5", kNoHeartRate},
        {"255.5", kNoHeartRate},
        {"9e999", kNoHeartRate},
        {"NULL", kNoHeartRate},
        {"'150'", kNoHeartRate},
        {"'90 bpm'", kNoHeartRate},
        {"'abc'", kNoHeartRate},
        {"''", kNoHeartRate},
        {"x'96'", kNoHeartRate},
        {"CAST('150' AS BLOB)", kNoHeartRate},
    };
    // Without a declared type the column keeps every value as it comes.
    const std::string path = dir_.file("untyped.sqlite");
    std::string sql = "CREATE TABLE fbData (timestamp INTEGER, correctedHr);";
    std::vector<int> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        sql += "INSERT INTO fbData VALUES (" + std::to_string((kS + static_cast<int64_t>(i)) * 1000) + ", " +
               cases[i].stored + ");";
        expected.push_back(cases[i].puls);
    }
    MakeDb(path, sql);
    FixtureDms dms(path, dates_);
    TfbData reader;
    reader.SetDataSet(dms, mds2_, 0, 0);
    EXPECT_EQ(pulses(), expected);
    EXPECT_EQ(reader.PulsCount, static_cast<int>(std::size(cases)));
    EXPECT_EQ(reader.PulsMin, 0);
    EXPECT_EQ(reader.PulsMax, 255);
    EXPECT_EQ(reader.PulsAvg, 104);  // 626 / 6
}

// Outside 0 to 255 a stored number is no heart rate, however a 32-bit read
// would wrap it (4294967446 into 150, 2^40 into 0): the sample stays, without
// a heart rate, and out of the figures.
TEST_F(FbDataTest, NumbersOutsideAHeartRatesRangeAreNone) {
    struct Case {
        const char* name;
        std::vector<int64_t> stored;
        std::vector<int> puls;
        int min, shownMin, max, avg;
    };
    const Case cases[] = {
        {"mixed",
         {4294967446, 150, 1099511627776, -5, -1, 256, -4294967146, 255, 0},
         {-1, 150, -1, -1, -1, -1, -1, 255, 0},
         0,
         0,
         255,
         135},
        {"none at all", {-5, 300, 4294967296}, {-1, -1, -1}, 999, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rows;
        for (size_t i = 0; i < c.stored.size(); ++i)
            rows += InsertSample((kS + static_cast<int64_t>(i)) * 1000, c.stored[i]);
        FixtureDms dms(makeDb(rows), dates_);
        TfbData reader;
        reader.SetDataSet(dms, mds2_, 0, 0);
        EXPECT_EQ(pulses(), c.puls);
        EXPECT_EQ(reader.PulsCount, static_cast<int>(c.stored.size()));
        EXPECT_EQ(reader.PulsMin, c.min);
        EXPECT_EQ(reader.ShownPulsMin(), c.shownMin);
        EXPECT_EQ(reader.PulsMax, c.max);
        EXPECT_EQ(reader.PulsAvg, c.avg);
    }
}

TEST_F(FbDataTest, AMissingTableFailsWithTheTableEmptiedAndDefined) {
    const std::string path = dir_.file("nofb.sqlite");
    MakeDb(path, "CREATE TABLE config (confName, confVal);");
    mds2_.AddField("old", TFieldType::ftFloat);
    mds2_.Open();
    mds2_.Append();
    FixtureDms dms(path, dates_);
    TfbData reader;
    try {
        reader.SetDataSet(dms, mds2_, 0, 0);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Tabelle fehlt: fbData"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(mds2_.Active());
    EXPECT_EQ(mds2_.FieldCount(), 2);
    EXPECT_EQ(mds2_.RecordCount(), 0);

    MakeDb(path, "CREATE TABLE fbData (timestamp INTEGER, rawHr INTEGER);");
    EXPECT_THROW(reader.SetDataSet(dms, mds2_, 0, 0), EDatabaseError);
}
