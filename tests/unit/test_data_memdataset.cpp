/*
 * Checks the in-memory table TMemDataSet through its public calls: moving the cursor, searching,
 * converting between field types, rejecting misuse and holding many rows. A test builds its own
 * table, usually with defineSmall, fills it with appendRow and compares RecNo, Bof, Eof and field
 * values after a call. Where scroll notifications matter, the AfterScroll handler is mostly
 * attached once the rows are in, so that the appends do not count. Order matters: fields are
 * defined while the table is closed, Open comes before Append, and the setters write to the
 * current record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"

namespace {

// A table like MDS1 in small: a date-time, an integer, a float and a short text.
void defineSmall(TMemDataSet& ds) {
    // ClearFields throws on an open table, so Close has to come first. On a table that was never
    // opened both calls do nothing harmful.
    ds.Close();
    ds.ClearFields();
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("puls", TFieldType::ftInteger);
    ds.AddField("distance", TFieldType::ftFloat);
    ds.AddField("trainingTime", TFieldType::ftString, 8);
    ds.Open();
}

// Writes by field index, so the numbers 0 to 3 must match the order of the AddField calls in
// defineSmall. The table must be open, and the new record stays current afterwards.
void appendRow(TMemDataSet& ds, double datum, int puls, double distance, const std::string& text) {
    ds.Append();
    ds.SetDateTime(0, datum);
    ds.SetInteger(1, puls);
    ds.SetFloat(2, distance);
    ds.SetString(3, text);
    ds.Post();
}

// The handler captures this object's address, so the counter must neither move nor go away while
// the table can still scroll. Attaching replaces the handler set before.
struct ScrollCounter {
    int count = 0;
    void attach(TMemDataSet& ds) {
        ds.AfterScroll = [this](TMemDataSet&) { ++count; };
    }
};

}  // namespace

TEST(MemDataSet, CursorWalksAndStopsAtBothEnds) {
    TMemDataSet ds;
    defineSmall(ds);
    for (int i = 0; i < 3; ++i) appendRow(ds, 42005.0 + i, 80 + i, i * 1.5, "r" + std::to_string(i));
    ScrollCounter scrolls;
    scrolls.attach(ds);

    ds.First();
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 80);

    // First may have notified already; the reset leaves just the effect of Prior to be counted.
    scrolls.count = 0;
    ds.Prior();  // already at the start: neither moves nor notifies
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(scrolls.count, 0);

    ds.Next();
    ds.Next();
    // Standing on the last record is not yet Eof. It takes one more Next to set it, which is why a
    // loop that tests Eof before its body still sees the last record.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Next();  // past the last: Eof, and the cursor stays on the last record
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "r2");
    scrolls.count = 0;
    ds.Next();
    EXPECT_EQ(scrolls.count, 0);
    EXPECT_EQ(ds.RecNo(), 2);

    ds.Prior();  // clears Eof and steps back
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);

    // Last sets Eof at once, although the cursor rests on a real record. Prior then goes to record
    // 1 and does not stop at record 2 first.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 1);

    // The reader's loop visits every record once.
    std::vector<int> seen;
    for (ds.First(); !ds.Eof(); ds.Next()) seen.push_back(ds.FieldByName("puls").AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{80, 81, 82}));
}

TEST(MemDataSet, EmptyAndSingleRecordTables) {
    TMemDataSet ds;
    defineSmall(ds);
    ds.First();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.RecNo(), -1);
    // With no records the moves must neither throw nor leave the state where Bof and Eof both
    // hold.
    ds.Last();
    ds.Next();
    ds.Prior();
    EXPECT_TRUE(ds.Eof());
    // Without a current record every field reads as 0 or "".
    EXPECT_EQ(ds.FieldByName("datum").AsDateTime(), 0.0);
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "");

    appendRow(ds, 1.0, 1, 1.0, "x");
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    // With one record the cursor cannot move, so RecNo stays 0 and just the flags change: Next
    // sets Eof, Prior clears it and sets Bof again.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
}

TEST(MemDataSet, AppendMakesTheNewRecordCurrentAndNotifies) {
    TMemDataSet ds;
    defineSmall(ds);
    ScrollCounter scrolls;
    scrolls.attach(ds);
    for (int i = 0; i < 4; ++i) {
        ds.Append();
        EXPECT_EQ(ds.RecNo(), i);
        EXPECT_FALSE(ds.Eof());
        // A fresh record reads as zero before its fields are set.
        EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 0);
        EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "");
        // Leaves a value behind that the next fresh record must not show: after i = 2 is stored,
        // record 3 still has to read 0. No Post follows, and the next Append keeps the record all
        // the same.
        ds.SetInteger(1, i);
    }
    // One notification for each Append; setting a field gives none.
    EXPECT_EQ(scrolls.count, 4);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST(MemDataSet, TagDoesNotSilenceTheNotification) {
    TMemDataSet ds;
    EXPECT_EQ(ds.Tag, 0);
    defineSmall(ds);
    appendRow(ds, 1, 1, 1, "a");
    appendRow(ds, 2, 2, 2, "b");
    // The window's handler looks at Tag itself; the table only carries it.
    std::vector<int> tagsSeen;
    ds.AfterScroll = [&](TMemDataSet& t) { tagsSeen.push_back(t.Tag); };
    ds.Tag = 1;
    ds.First();
    ds.Next();
    ds.Tag = 0;
    ds.First();
    EXPECT_EQ(tagsSeen, (std::vector<int>{1, 1, 0}));
}

TEST(MemDataSet, LocateFindsADateTimeReadBackFromItsText) {
    // The zone is in minutes: 60 turns 08:15:30 UTC into the 09:15:30 searched for below.
    const TDateSettings dates{60, 2025};
    TMemDataSet ds;
    defineSmall(ds);
    // Starts as the trainings reader computes them: UTC plus the zone offset.
    const double starts[] = {UTCToLocalTime(UnixMsToUTC(UtcMs(2015, 1, 1)), dates.zone),
                             UTCToLocalTime(UnixMsToUTC(UtcMs(2015, 5, 24, 8, 15, 30)), dates.zone),
                             UTCToLocalTime(UnixMsToUTC(UtcMs(2015, 5, 24, 8, 15, 30)), dates.zone),
                             UTCToLocalTime(UnixMsToUTC(UtcMs(2015, 6, 2, 17, 0, 1)), dates.zone)};
    // The pulse holds the record number, which the search for pulse 2 further down relies on.
    for (int i = 0; i < 4; ++i) appendRow(ds, starts[i], i, 0, "");
    ScrollCounter scrolls;
    scrolls.attach(ds);

    struct Case {
        const char* tabText;
        int64_t recNo;  // -1: not found
    };
    const Case cases[] = {
        {"1-1-15 01:00:00", 0}, {"24-5-15 09:15:30", 1},  // two trainings in the same second: the first one
        {"2-6-15 18:00:01", 3}, {"2-6-15 18:00:02", -1},  // one second off
        {"2-6-15", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabText);
        double dt = 0;
        ASSERT_TRUE(TryStrToDateTime(c.tabText, dt, dates.Year()));
        // Each case starts on record 3 with Eof set. A hit must therefore search from the
        // beginning, clear Eof and notify once, even when the match is record 3 itself and the
        // cursor does not move.
        ds.Last();
        scrolls.count = 0;
        const bool found = ds.Locate("datum", dt);
        EXPECT_EQ(found, c.recNo >= 0);
        if (found) {
            EXPECT_EQ(ds.RecNo(), c.recNo);
            EXPECT_FALSE(ds.Eof());
            EXPECT_EQ(scrolls.count, 1);
        } else {
            EXPECT_EQ(ds.RecNo(), 3);  // a miss leaves the cursor alone
            EXPECT_EQ(scrolls.count, 0);
        }
    }
    // A stored start a few units in the last place away from the text's value is still found.
    double back = 0;
    ASSERT_TRUE(TryStrToDateTime("2-6-15 18:00:01", back, dates.Year()));
    ds.First();
    // Record 0 gets a value two units above the searched one and record 1 two units below. For a
    // day count between 32768 and 65536 a unit is 2^-37 day, so two are about 1.3 microseconds,
    // far less than the one second that must still miss.
    ds.SetDateTime(0, std::nextafter(std::nextafter(back, 1e9), 1e9));
    ds.Next();
    ds.SetDateTime(0, std::nextafter(std::nextafter(back, 0.0), 0.0));
    ds.Last();
    // The first record within the tolerance wins, though record 3 holds the same time as well.
    EXPECT_TRUE(ds.Locate("datum", back));
    EXPECT_EQ(ds.RecNo(), 0);

    EXPECT_TRUE(ds.Locate("puls", 2));
    EXPECT_EQ(ds.RecNo(), 2);
    // An unknown field name throws, while a value that is not there just returns false and keeps
    // the cursor.
    EXPECT_THROW(ds.Locate("nosuchfield", 1), EDatabaseError);
    EXPECT_FALSE(ds.LocateText("trainingTime", "none"));
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST(MemDataSet, TextFieldsAreCutToTheirSizeAndFieldsConvert) {
    TMemDataSet ds;
    defineSmall(ds);
    ds.Append();
    // The field holds 8 characters, exactly the length of a time such as 01:14:24.
    ds.SetString(3, "01:14:24 and more");
    EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "01:14:24");
    ds.SetString(3, "short");  // overwriting keeps one text per field
    EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "short");
    // Text is refused by an integer field even when it spells a number; a float, as below, is
    // converted.
    EXPECT_THROW(ds.SetString(1, "80"), EDatabaseError);

    ds.SetFloat(1, 80.6);  // a float into an integer field is rounded
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 81);
    ds.SetFloat(1, 1e300);  // and what cannot fit becomes 0 instead of undefined behaviour
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 0);
    ds.SetFloat(2, 2.5);
    // Rounding happens on reading; the stored 2.5 stays as it is.
    EXPECT_EQ(ds.FieldByName("distance").AsInteger(), 2);  // ties to even
    EXPECT_EQ(ds.FieldByName("distance").AsFloat(), 2.5);
    EXPECT_THROW(ds.FieldByName("nosuchfield"), EDatabaseError);
    EXPECT_EQ(ds.FieldIndex("nosuchfield"), -1);
}

TEST(MemDataSet, AsStringIgnoresTheDesktopLocale) {
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be built here (localedef missing)";
    TMemDataSet ds;
    defineSmall(ds);
    appendRow(ds, EncodeDateTime(2015, 5, 24, 10, 15, 30), 1234567, 13.5, "");
    // A conversion that followed the locale would give 13,5 here.
    EXPECT_EQ(ds.FieldByName("distance").AsString(), "13.5");
    EXPECT_EQ(ds.FieldByName("puls").AsString(), "1234567");
    EXPECT_EQ(ds.FieldByName("datum").AsString(), "24-5-15 10:15:30");
    // A float put into a text field is formatted at once, again with a point.
    ds.SetFloat(3, 0.25);
    EXPECT_EQ(ds.FieldByName("trainingTime").AsString(), "0.25");
}

TEST(MemDataSet, StructureRulesAndInactiveTable) {
    TMemDataSet ds;
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.Open(), EDatabaseError);  // no fields yet
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.First(), EDatabaseError);
    defineSmall(ds);
    EXPECT_TRUE(ds.Active());
    // The structure is fixed while the table is open.
    EXPECT_THROW(ds.AddField("x", TFieldType::ftFloat), EDatabaseError);
    EXPECT_THROW(ds.ClearFields(), EDatabaseError);
    appendRow(ds, 1, 1, 1, "a");

    // Redefining, as every reader does: close, clear, new fields, open.
    ds.Close();
    ds.Clear();
    ds.ClearFields();
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("puls", TFieldType::ftInteger);
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    ds.Append();
    ds.SetInteger(1, 7);
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 7);
    // The fields are now 0 and 1, so index 2 is one past the end.
    EXPECT_THROW(ds.SetInteger(2, 1), EDatabaseError);
}

TEST(MemDataSet, HoldsAMillionSamples) {
    constexpr int kRecords = 1000000;
    TMemDataSet ds;
    ds.AddField("datum", TFieldType::ftDateTime);
    ds.AddField("puls", TFieldType::ftInteger);
    ds.Open();
    const double start = 42005.0;
    for (int i = 0; i < kRecords; ++i) {
        ds.Append();
        // Samples lie one second apart, which a double keeps distinct at this size, so the strict
        // order check below can hold.
        ds.SetDateTime(0, start + i / 86400.0);
        ds.SetInteger(1, 40 + i % 160);
    }
    // One Post after the last record is enough; each Append before it completed the previous
    // record.
    ds.Post();
    ASSERT_EQ(ds.RecordCount(), kRecords);
    EXPECT_EQ(ds.RecNo(), kRecords - 1);

    int64_t sum = 0, n = 0;
    bool inOrder = true;
    double previous = -1;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const double d = ds.AsFloat(0);
        inOrder = inOrder && d > previous;
        previous = d;
        sum += ds.AsInteger(1);
        ++n;
    }
    EXPECT_EQ(n, kRecords);
    EXPECT_TRUE(inOrder);
    int64_t expected = 0;
    for (int i = 0; i < kRecords; ++i) expected += 40 + i % 160;
    EXPECT_EQ(sum, expected);

    ds.Last();
    // 999999 % 160 is 159, so the last record holds 199, the very value searched for next. Locate
    // must still return record 159, the first with it, and not stay where it is.
    EXPECT_EQ(ds.FieldByName("puls").AsInteger(), 40 + (kRecords - 1) % 160);
    EXPECT_TRUE(ds.Locate("puls", 199));
    EXPECT_EQ(ds.RecNo(), 159);
}
