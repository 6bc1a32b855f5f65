/*
 * Checks how TTrainingevent turns rows of the trainingevent table into a TMemDataSet of seventeen
 * fields. A test builds a small SQLite file, passes its path to load(), then walks the filled data
 * set with First and Next and reads the current record through num() and text(). Fourteen fields
 * carry a table column each; the end of the training and the two UTC times are derived from the
 * start and the duration. The data set outlives a load, so a test can fill it twice. Settings in
 * dates_ have to be made before load(), which hands them to the reader's connection.
 */
#include <gtest/gtest.h>

#include "CompanionDbTest.h"

#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/cl_event.h"

namespace {

// Date-times are doubles counted in days, so a second is this fraction of one.
constexpr double kSecond = 1.0 / 86400.0;

class TrainingeventTest : public CompanionDbTest {
protected:
    // The connection and the reader end with this call, so the checks that follow rely on what
    // mds1_ holds by itself.
    void load(const std::string& path) {
        FixtureDms dms(path, dates_);
        TTrainingevent reader;
        reader.SetDataSet(dms, mds1_);
    }

    // Reads the current record, so a test positions mds1_ first. Date-times come back as days, and
    // integer fields are read as doubles too.
    double num(const char* field) const { return mds1_.FieldByName(field).AsFloat(); }
    std::string text(const char* field) const { return mds1_.FieldByName(field).AsString(); }

    TMemDataSet mds1_;
};

}  // namespace

TEST_F(TrainingeventTest, DefinesTheSeventeenFieldsInOrder) {
    load(makeDb(""));
    struct Field {
        const char* name;
        TFieldType type;
    };
    const Field fields[] = {
        {"datum", TFieldType::ftDateTime},        {"eventType", TFieldType::ftInteger},
        {"trainingTime", TFieldType::ftString},   {"trainingEnded", TFieldType::ftDateTime},
        {"caloriesBurned", TFieldType::ftFloat},  {"maxHR", TFieldType::ftFloat},
        {"avgHR", TFieldType::ftFloat},           {"trainingIntensity", TFieldType::ftFloat},
        {"trainingEffect", TFieldType::ftFloat},  {"recoveryAfterSports", TFieldType::ftFloat},
        {"avgSpeed", TFieldType::ftFloat},        {"maxSpeed", TFieldType::ftFloat},
        {"distance", TFieldType::ftFloat},        {"trainingLoadPeak", TFieldType::ftInteger},
        {"eventClass", TFieldType::ftInteger},    {"utcDateBegin", TFieldType::ftDateTime},
        {"utcDateEnded", TFieldType::ftDateTime},
    };
    // Stops the test on a wrong count, since the loop below indexes definitions 0 to 16.
    ASSERT_EQ(mds1_.FieldCount(), 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(mds1_.FieldDef(i).Name, fields[i].name);
        EXPECT_EQ(mds1_.FieldDef(i).DataType, fields[i].type) << fields[i].name;
    }
    EXPECT_EQ(mds1_.FieldDef(2).Size, 12);  // 596523:14:07
    // An empty table: open, no record.
    EXPECT_TRUE(mds1_.Active());
    EXPECT_EQ(mds1_.RecordCount(), 0);
    mds1_.First();
    EXPECT_TRUE(mds1_.Eof());
}

// The whole count of seconds, hours past 23 as they are; a negative count, or
// one past 32 bits, is no duration rather than what its low bits say.
TEST_F(TrainingeventTest, DurationIsTheWholeCountOfSeconds) {
    struct Case {
        int64_t trainingTime;
        const char* text;
        int64_t seconds;  // what the ends are after the start
    };
    // 70000 is 19 h (68400 s), 26 min (1560 s) and 40 s. 65535 and 65536 lie on both sides of the
    // 16-bit limit, 2147483647 is the largest signed 32-bit count. The low 32 bits of 4294967296 +
    // 72000 alone would read as 20:00:00.
    const Case cases[] = {
        {3661, "01:01:01", 3661},
        {70000, "19:26:40", 70000},
        {65535, "18:12:15", 65535},
        {65536, "18:12:16", 65536},
        {72000, "20:00:00", 72000},
        {90061, "25:01:01", 90061},
        {2147483647, "596523:14:07", 2147483647},
        {-1, "00:00:00", 0},
        {4294967296 + 72000, "00:00:00", 0},
        {0, "00:00:00", 0},
    };
    const int64_t start = UtcMs(2015, 5, 24, 8, 15, 30);
    std::string rows;
    // All rows share one start, so a record is matched to its case by position alone; the loop
    // below steps through both together.
    for (const Case& c : cases) rows += InsertTraining(start, c.trainingTime);
    load(makeDb(rows));
    ASSERT_EQ(mds1_.RecordCount(), 10);
    mds1_.First();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trainingTime);
        EXPECT_EQ(text("trainingTime"), c.text);
        // The tolerance of 1e-9 days is about 0.09 ms: room for rounding in the doubles, far too
        // little to hide a wrong second.
        EXPECT_NEAR(num("trainingEnded") - num("datum"), static_cast<double>(c.seconds) * kSecond, 1e-9);
        EXPECT_NEAR(num("utcDateEnded") - num("utcDateBegin"), static_cast<double>(c.seconds) * kSecond, 1e-9);
        EXPECT_EQ(DateTimeToUnixSeconds(num("utcDateEnded")) - DateTimeToUnixSeconds(num("utcDateBegin")), c.seconds);
        mds1_.Next();
    }
}

TEST_F(TrainingeventTest, StartsInUtcAndLocalTime) {
    // Minutes east of UTC: datum and trainingEnded move by 1/24 day, the utcDate fields stay.
    dates_.zone = 60;
    // 1 January 2015, 00:00:00.123 UTC, half an hour long.
    load(makeDb(InsertTraining(UtcMs(2015, 1, 1, 0, 0, 0, 123), 1800)));
    mds1_.First();
    EXPECT_NEAR(num("datum"), 42005.0 + 1.0 / 24.0, 1e-10);
    // Exactly the whole day: the 123 ms of the stored timestamp, about 1.4e-6 days, are dropped.
    EXPECT_EQ(num("utcDateBegin"), 42005.0);
    EXPECT_EQ(DateTimeToStr(num("datum")), "1-1-15 01:00:00");
    EXPECT_EQ(DateTimeToStr(num("trainingEnded")), "1-1-15 01:30:00");
    EXPECT_EQ(DateTimeToStr(num("utcDateEnded")), "1-1-15 00:30:00");
    EXPECT_EQ(DateTimeToUnixSeconds(num("utcDateBegin")), 1420070400);
    EXPECT_EQ(DateTimeToUnixSeconds(num("utcDateEnded")), 1420070400 + 1800);
}

TEST_F(TrainingeventTest, EveryColumnLandsInItsField) {
    // The values go in by column position, and each differs from the others, so two swapped
    // columns would show.
    const std::string path = makeDb(
        "INSERT INTO trainingevent VALUES (1432455330000, 7, 2700, 523.4, 181.5, 142.25, 2.5, 3.1, 12.75, 9.8, "
        "14.2, 10234.5, 77, 3);");
    load(path);
    mds1_.First();
    EXPECT_EQ(mds1_.FieldByName("eventType").AsInteger(), 7);
    EXPECT_EQ(text("trainingTime"), "00:45:00");
    const std::pair<const char*, double> doubles[] = {
        {"caloriesBurned", 523.4},  {"maxHR", 181.5},        {"avgHR", 142.25},
        {"trainingIntensity", 2.5}, {"trainingEffect", 3.1}, {"recoveryAfterSports", 12.75},
        {"avgSpeed", 9.8},          {"maxSpeed", 14.2},      {"distance", 10234.5},
    };
    // Compared exactly: a value that passed through a float on its way, such as 523.4, would fail.
    for (const auto& [field, value] : doubles) EXPECT_EQ(num(field), value) << field;
    EXPECT_EQ(mds1_.FieldByName("trainingLoadPeak").AsInteger(), 77);
    EXPECT_EQ(mds1_.FieldByName("eventClass").AsInteger(), 3);
    EXPECT_EQ(DateTimeToStr(num("datum")), "24-5-15 08:15:30");
}

TEST_F(TrainingeventTest, NullsReadAsZero) {
    // The row still becomes a record; its missing timestamp counts as 0 ms, which is day 25569.
    load(makeDb("INSERT INTO trainingevent (timestamp) VALUES (NULL);"));
    ASSERT_EQ(mds1_.RecordCount(), 1);
    mds1_.First();
    EXPECT_EQ(num("utcDateBegin"), 25569.0);  // 1 January 1970, 00:00 UTC
    EXPECT_EQ(num("datum"), 25569.0);
    EXPECT_EQ(text("trainingTime"), "00:00:00");
    EXPECT_EQ(num("trainingEnded"), 25569.0);
    for (const char* field :
         {"eventType", "caloriesBurned", "maxHR", "avgHR", "trainingIntensity", "trainingEffect", "recoveryAfterSports",
          "avgSpeed", "maxSpeed", "distance", "trainingLoadPeak", "eventClass"})
        EXPECT_EQ(num(field), 0.0) << field;
}

TEST_F(TrainingeventTest, RowsKeepTheirOrderAndEveryAppendNotifies) {
    // b is earlier than a but stored between two trainings that start at a, so sorting by time or
    // merging equal starts would change the list below.
    const int64_t a = UtcMs(2015, 6, 1, 7), b = UtcMs(2015, 3, 1, 7);
    load(makeDb(InsertTraining(a, 60) + InsertTraining(b, 60) + InsertTraining(a, 120)));
    ASSERT_EQ(mds1_.RecordCount(), 3);
    // RecNo counts from 0, so 2 is the third record.
    EXPECT_EQ(mds1_.RecNo(), 2);  // the table stands on the last training
    std::vector<std::string> seen;
    for (mds1_.First(); !mds1_.Eof(); mds1_.Next())
        seen.push_back(DateTimeToStr(num("datum")) + " " + text("trainingTime"));
    EXPECT_EQ(seen, (std::vector<std::string>{"1-6-15 07:00:00 00:01:00", "1-3-15 07:00:00 00:01:00",
                                              "1-6-15 07:00:00 00:02:00"}));

    // A second fill defines the table anew; the main window's flag rides along untouched.
    int scrolls = 0;
    mds1_.Tag = 1;
    // Adds the Tag rather than 1: had the fill reset it to 0, scrolls would stay 0.
    mds1_.AfterScroll = [&](TMemDataSet& t) { scrolls += t.Tag; };
    load(makeDb(InsertTraining(a, 60) + InsertTraining(b, 60)));
    // Two, not five: the second fill replaces the first one's records.
    EXPECT_EQ(mds1_.RecordCount(), 2);
    EXPECT_GE(scrolls, 2);  // once per append at least
    EXPECT_EQ(mds1_.Tag, 1);
}

TEST_F(TrainingeventTest, AMissingColumnFailsEvenWhileTheTableIsEmpty) {
    // Once without a row and once with one, so the check can't depend on a row being read.
    for (const char* rows : {"", "INSERT INTO trainingevent (timestamp) VALUES (1420070400000);"}) {
        SCOPED_TRACE(rows);
        const std::string path = dir_.file("lacking.sqlite");
        // Thirteen of the fourteen columns; only eventClass is left out, and the error has to name
        // it.
        MakeDb(path, std::string("CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, "
                                 "trainingTime INTEGER, caloriesBurned REAL, maxHR REAL, avgHR REAL, "
                                 "trainingIntensity REAL, trainingEffect REAL, recoveryAfterSports REAL, "
                                 "avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER);") +
                         rows);
        try {
            load(path);
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("eventClass"), std::string::npos) << e.what();
        }
    }
    MakeDb(dir_.file("notable.sqlite"), "CREATE TABLE config (confName, confVal);");
    // Here the whole table is absent, which raises the same error type.
    EXPECT_THROW(load(dir_.file("notable.sqlite")), EDatabaseError);
}
