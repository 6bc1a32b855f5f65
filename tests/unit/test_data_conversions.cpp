/*
 * Pins the conversions between Unix milliseconds, date-times and texts. A date-time is a double
 * that counts days from 30 December 1899, with the time of day as its fraction; 1 January 1970 is
 * 25569. Stored milliseconds become such a UTC value, are shifted by a fixed offset in minutes and
 * end as display text, or go out unshifted as an ISO stamp or as whole seconds for a query. Most
 * seconds have no exact double as part of a day, so many values are compared with a tolerance
 * while texts and whole seconds must match exactly. A text that cannot be parsed must leave the
 * caller's variable as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "FixtureDb.h"
#include "base/Conversions.h"

namespace {

class Conversions : public ::testing::Test {
protected:
    static constexpr int kYear = 2025;  // two-digit years are read as in this year
};

// One second as a fraction of a day, the unit date-times are counted in.
constexpr double kSecond = 1.0 / 86400.0;

}  // namespace

TEST_F(Conversions, SecondsToTime) {
    struct Case {
        uint32_t seconds;
        double days;
        const char* text;
    };
    // SecondsToTime keeps whole days: 90061 s is 86400 + 3661 and comes out as 1.0424. It is
    // TimeToStr that looks at the fraction alone and prints 01:01:01.
    const Case cases[] = {
        {0, 0.0, "00:00:00"},
        {1, kSecond, "00:00:01"},
        {3600, 1.0 / 24.0, "01:00:00"},
        {3661, 3661.0 / 86400.0, "01:01:01"},
        {65535, 0.758506944444444, "18:12:15"},
        {72000, 0.833333333333333, "20:00:00"},
        {90061, 1.042372685185185, "01:01:01"},  // a time of day: the day is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(SecondsToTime(c.seconds), c.days, 1e-15);
        EXPECT_EQ(TimeToStr(SecondsToTime(c.seconds)), c.text);
    }
    EXPECT_EQ(SecondsToTime(0), 0.0);
}

TEST_F(Conversions, DurationTextsGoPastADay) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // Hours are not wrapped at 24 and take as many digits as they need. 90061 s is 25 * 3600 + 61,
    // hence 25:01:01; for 2147483647 s, 596523 hours leave 847 s, which is 14:07.
    const Case cases[] = {
        {0, "00:00:00"},     {59, "00:00:59"},      {3661, "01:01:01"},           {72000, "20:00:00"},
        {90061, "25:01:01"}, {360000, "100:00:00"}, {2147483647, "596523:14:07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DurationText(c.seconds), c.text);
        int64_t back = -1;
        ASSERT_TRUE(TryStrToDuration(c.text, back));
        EXPECT_EQ(back, c.seconds);
    }
    // A negative duration is shown as zero, so it is the one kind of value here that does not
    // survive the way to text and back.
    EXPECT_EQ(DurationText(-5), "00:00:00");
    // Hours need at least two digits, minutes and seconds must stay below 60, all three parts must
    // be there and nothing may stand before or after them. The 7 shows that a refused text does
    // not touch the result.
    for (const char* text : {"", "1:00:00", "01:60:00", "01:00:60", "01:00", "01:00:00 ", "-1:00:00", "x1:00:00"}) {
        int64_t seconds = 7;
        EXPECT_FALSE(TryStrToDuration(text, seconds)) << text;
        EXPECT_EQ(seconds, 7);
    }
}

TEST_F(Conversions, UTCToLocalTimeAddsTheOneOffsetToEveryDate) {
    const double january = EncodeDateTime(2015, 1, 10, 12);
    const double july = EncodeDateTime(2015, 7, 10, 12);
    // Compared exactly: with no offset, nothing may be lost to rounding.
    EXPECT_EQ(UTCToLocalTime(january, 0), january);  // offset 0: unchanged, bit for bit

    struct Case {
        int minutes;
        const char* januaryText;
        const char* julyText;
    };
    // Offsets are minutes and need not be whole hours: -570 is nine and a half hours back, so noon
    // becomes 02:30.
    const Case cases[] = {
        {90, "10-1-15 13:30:00", "10-7-15 13:30:00"},   {60, "10-1-15 13:00:00", "10-7-15 13:00:00"},
        {330, "10-1-15 17:30:00", "10-7-15 17:30:00"},  {-300, "10-1-15 07:00:00", "10-7-15 07:00:00"},
        {-570, "10-1-15 02:30:00", "10-7-15 02:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_NEAR(UTCToLocalTime(january, c.minutes) - january, c.minutes / 1440.0, 1e-9);
        EXPECT_EQ(DateTimeToStr(UTCToLocalTime(january, c.minutes)), c.januaryText);
        // No summer time: July gets the same offset as January.
        EXPECT_EQ(DateTimeToStr(UTCToLocalTime(july, c.minutes)), c.julyText);
        // The way back takes the same offset. Adding and then subtracting a fraction of a day can
        // lose the last bits, so the start is met only within 1e-9 days, less than a tenth of a
        // millisecond.
        EXPECT_NEAR(LocalTimeToUTC(UTCToLocalTime(july, c.minutes), c.minutes), july, 1e-9);
    }
}

TEST_F(Conversions, TimestampRuleDropsTheMilliseconds) {
    // 1 January 2015, 00:00:00.123 UTC
    const int64_t ms = UtcMs(2015, 1, 1, 0, 0, 0, 123);
    EXPECT_EQ(ms, 1420070400123);
    // 1420070400123 / 1000 is 1420070400 whole seconds, which is 16436 days, and 16436 + 25569 =
    // 42005. As the milliseconds go before the division into days, the result is exact.
    EXPECT_EQ(UnixMsToUTC(ms), 42005.0);
    EXPECT_NEAR(UTCToLocalTime(UnixMsToUTC(ms), 60), 42005.0 + 1.0 / 24.0, 1e-10);
    EXPECT_EQ(DateTimeToStr(UTCToLocalTime(UnixMsToUTC(ms), 60)), "1-1-15 01:00:00");

    struct Case {
        int64_t ms;
        double utc;
    };
    // The cut goes toward zero, so before 1970 it moves a time forward: -1999 ms becomes -1 s, not
    // -2 s.
    const Case cases[] = {
        {0, 25569.0},
        {999, 25569.0},  // dropped, not rounded
        {1420070400999, 42005.0},
        {1420070401000, 42005.0 + kSecond},
        {-1, 25569.0},  // integer division truncates toward zero
        {-1999, 25569.0 - kSecond},
        {UtcMs(2015, 5, 24, 10, 15, 30), EncodeDateTime(2015, 5, 24, 10, 15, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_NEAR(UnixMsToUTC(c.ms), c.utc, 1e-9);
    }
}

// Rounding is what makes the round trip at the end hold. A start such as 10:15:30 is stored as the
// nearest double, possibly a hair below the true second, and cutting it could give the second
// before.
TEST_F(Conversions, QueryBoundIsTheRoundedUnixSecond) {
    struct Case {
        double utc;
        int64_t seconds;
    };
    // The fractions 1/256 and 3/256 are exact in binary, so 86400 / 256 = 337.5 is a true tie and
    // not one blurred by rounding. Date-time 0 lies 25569 days before 1970, which is -2209161600
    // s. Values no 64-bit integer can hold stop at its limits, and NaN gives 0.
    const Case cases[] = {
        {42005.0, 1420070400},
        {25569.0, 0},
        {42005.0 + 0.4 * kSecond, 1420070400},
        {42005.0 + 0.6 * kSecond, 1420070401},
        {25569.0 + 1.0 / 256, 338},   // 337.5 s exactly: ties to even
        {25569.0 + 3.0 / 256, 1012},  // 1012.5 s
        {0.0, -2209161600},
        {NAN, 0},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(DateTimeToUnixSeconds(c.utc), c.seconds);
    }
    // A start read by the trainings reader turns back into its own second.
    for (int64_t ms : {int64_t{1420070400123}, UtcMs(2015, 5, 24, 10, 15, 30), UtcMs(2099, 12, 31, 23, 59, 59)})
        EXPECT_EQ(DateTimeToUnixSeconds(UnixMsToUTC(ms)), ms / 1000);
}

TEST_F(Conversions, DateTime2GPS) {
    struct Case {
        double dt;
        const char* text;
    };
    // Two steps are at work. The time is first rounded to the nearest millisecond, so 0.4 ms
    // before midnight already counts as the new day instead of 23:59:59. The milliseconds are then
    // left out and printed as 000, so 0.6 s after noon still reads 12:00:00.
    const Case cases[] = {
        {42005.5, "2015-01-01T12:00:00.000Z"},
        {0.0, "1899-12-30T00:00:00.000Z"},
        {42005.5 + 0.6 * kSecond, "2015-01-01T12:00:00.000Z"},  // milliseconds never round into seconds
        {EncodeDateTime(2015, 5, 24, 10, 15, 30), "2015-05-24T10:15:30.000Z"},
        {EncodeDateTime(2016, 2, 29, 23, 59, 59), "2016-02-29T23:59:59.000Z"},
        {EncodeDateTime(2015, 5, 24) - 0.0004 * kSecond, "2015-05-24T00:00:00.000Z"},  // nearest millisecond
        {EncodeDateTime(12345, 1, 2), "12345-01-02T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTime2GPS(c.dt), c.text);
    }
}

// ISO 8601 writes a year past 9999 with its sign (the expanded form); XML
// Schema's dateTime, of the TCX and GPX files, knows no "+".
TEST_F(Conversions, IsoStampsExpandYearsPast9999) {
    struct Case {
        double dt;
        const char* iso;
        const char* year;
    };
    // Years are padded to four digits, with a minus sign in front when negative; the plus appears
    // from 10000 on.
    const Case cases[] = {
        {EncodeDateTime(2015, 5, 24, 10, 15, 30), "2015-05-24T10:15:30.000Z", "2015"},
        {EncodeDateTime(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59.000Z", "9999"},
        {EncodeDateTime(10000, 1, 1), "+10000-01-01T00:00:00.000Z", "+10000"},
        {EncodeDateTime(5, 1, 1), "0005-01-01T00:00:00.000Z", "0005"},
        {EncodeDateTime(-5, 1, 1), "-0005-01-01T00:00:00.000Z", "-0005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        char buf[kGpsStampChars];
        // What DateTime2ISO returns bounds the text in buf, so no closing zero is relied on.
        EXPECT_EQ(std::string(buf, DateTime2ISO(c.dt, buf)), c.iso);
        EXPECT_EQ(YearText(DecodeDateTime(c.dt).year), c.year);
        const std::string gps = DateTime2GPS(c.dt);
        // The two stamps may differ by the plus sign alone. A negative year looks the same in
        // both.
        EXPECT_EQ(c.iso[0] == '+' ? "+" + gps : gps, c.iso);
    }
    // The last millisecond a timestamp can hold, to the nearest second a date-time keeps there.
    char buf[kGpsStampChars];
    // Only the part up to the hour is compared. About 1e11 days out, neighbouring doubles lie
    // 2^-16 of a day apart, some 1.3 s, so the seconds cannot be met exactly.
    EXPECT_EQ(std::string(buf, DateTime2ISO(UnixMsToUTC(INT64_MAX), buf)).substr(0, 20), "+292278994-08-17T07:");
}

TEST_F(Conversions, FloatToStrSixDecimalsWithAPoint) {
    struct Case {
        double value;
        const char* text;
    };
    // The sixth decimal is rounded, not cut, and a negative value too small to show keeps its
    // sign.
    const Case cases[] = {
        {13.5, "13.500000"}, {-7.25, "-7.250000"},          {51.1234567, "51.123457"},
        {0.0, "0.000000"},   {1234567.0, "1234567.000000"}, {-0.0000004, "-0.000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;

    // The texts are expected unchanged while a locale with a decimal comma is in force, since the
    // output must not follow the locale. Where no such locale can be built, the test is skipped
    // from here on, after the first pass has already been checked.
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be built here (localedef missing)";
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << "under a comma locale: " << c.value;
    EXPECT_EQ(FormatFixed(1234.56, 1), "1234.6");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2015, 5, 24, 10, 15, 30)), "24-5-15 10:15:30");
}

TEST_F(Conversions, VarStr2Int) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Letters are passed over, also in front of the number, and a blank between digits is bridged:
    // "1 234 m" is 1234. A comma or a point ends the number, so "12.345,6" is 12 and ",5" is 0. A
    // number past the 32-bit range gives 0 and not the nearest limit.
    const Case cases[] = {
        {"523 kcal", 523}, {"12,5 km", 12}, {"3.7", 3},         {"1 234 m", 1234}, {"-12", 12},
        {"", 0},           {"km", 0},       {"99999999999", 0}, {",5", 0},         {"2147483647", 2147483647},
        {"2147483648", 0}, {"0", 0},        {"007", 7},         {"Ä5ö", 5},        {"12.345,6", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(VarStr2Int(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(Conversions, DateTimeTexts) {
    struct Case {
        double dt;
        const char* text;
    };
    // Day and month are written without a leading zero and the year with its last two digits, so
    // the century is lost: 1899 shows as 99.
    const Case cases[] = {
        {EncodeDateTime(2015, 5, 24, 10, 15, 30), "24-5-15 10:15:30"},
        {EncodeDateTime(2015, 5, 24), "24-5-15"},  // exactly midnight: date only
        {EncodeDateTime(2015, 12, 1, 0, 0, 1), "1-12-15 00:00:01"},
        {EncodeDateTime(2005, 1, 9, 9, 5, 7), "9-1-05 09:05:07"},
        {0.0, "30-12-99"},
        {EncodeDateTime(1970, 1, 1), "1-1-70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTimeToStr(c.dt), c.text);
        double back = 0;
        ASSERT_TRUE(TryStrToDateTime(c.text, back, kYear));
        // With kYear 2025, two digits are read as 1975 to 2074. Earlier dates still have to parse
        // but come back in another century, 1-1-70 as 2070, so only later ones are compared.
        if (c.dt != 0.0 && DecodeDateTime(c.dt).year >= 1975) {
            EXPECT_NEAR(back, c.dt, 1e-9);
        }
    }
    EXPECT_EQ(TimeToStr(EncodeDateTime(2015, 5, 24, 7, 8, 9)), "07:08:09");
}

TEST_F(Conversions, TwoDigitYearsFallIntoTheFiftyYearWindow) {
    struct Case {
        int currentYear;
        const char* text;
        int64_t year;
    };
    // The window starts 50 years before the current year: in 2025, 75 is 1975 and 74 is 2074; in
    // 2015 the edge lies between 65 and 64. A year written with four digits is taken as it stands.
    const Case cases[] = {
        {2025, "1-1-75", 1975}, {2025, "31-12-74", 2074}, {2025, "24-5-15", 2015},  {2025, "1-1-99", 1999},
        {2015, "1-1-65", 1965}, {2015, "1-1-64", 2064},   {2025, "1-1-2015", 2015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double dt = 0;
        ASSERT_TRUE(TryStrToDateTime(c.text, dt, c.currentYear));
        EXPECT_EQ(DecodeDateTime(dt).year, c.year);
    }
}

TEST_F(Conversions, TextsThatAreNoDateTime) {
    // The calendar is checked as well as the form: 2015 is no leap year, so 29-2-15 fails while
    // 29-2-16 is accepted below. Hour 24 is refused too, and a good date with something left over
    // behind it does not count.
    for (const char* text : {"", "Datum ...", "32-1-15", "29-2-15", "0-1-15", "1-13-15", "1-1-15 24:00:00",
                             "1-1-15 10:60:00", "1-1-15 10:15:30 x", "1/1/15", "1-1"}) {
        double dt = -1;
        EXPECT_FALSE(TryStrToDateTime(text, dt, kYear)) << '"' << text << '"';
        EXPECT_EQ(dt, -1);
    }
    double dt = 0;
    EXPECT_TRUE(TryStrToDateTime("29-2-16", dt, kYear));
    EXPECT_TRUE(TryStrToTime("18:12:15", dt));
    EXPECT_NEAR(dt, 65535 * kSecond, 1e-12);
    // Seconds may be left out of a time, though not out of a duration.
    EXPECT_TRUE(TryStrToTime("01:14", dt));
    EXPECT_FALSE(TryStrToTime("", dt));
    EXPECT_FALSE(TryStrToTime("25:00:00", dt));
}

TEST_F(Conversions, FarOffDateTimesStayWellDefined) {
    // Timestamps of +-9e18 ms are about +-285 million years away: texts still come out.
    for (int64_t ms : {int64_t{9000000000000000000}, int64_t{-9000000000000000000}, INT64_MAX, INT64_MIN}) {
        SCOPED_TRACE(ms);
        const double utc = UnixMsToUTC(ms);
        EXPECT_TRUE(std::isfinite(utc));
        EXPECT_FALSE(DateTimeToStr(utc).empty());
        EXPECT_FALSE(DateTime2GPS(utc).empty());
        const int64_t back = DateTimeToUnixSeconds(utc);
        // At this distance a double counts in steps of more than a second, so the seconds cannot
        // come back exactly. The margin is wide on purpose; what matters is that nothing
        // overflows.
        EXPECT_NEAR(static_cast<double>(back), static_cast<double>(ms / 1000), 1e4);
    }
    // A value that is no finite number is written as date-time 0.
    EXPECT_EQ(DateTime2GPS(NAN), "1899-12-30T00:00:00.000Z");
    EXPECT_EQ(DateTimeToStr(INFINITY), "30-12-99");
}

TEST_F(Conversions, OneLineTextEscapesControlsOnly) {
    struct Case {
        // The input is a std::string so that it can hold a zero byte, as the entry with the
        // explicit length 5 does.
        std::string text, shown;
    };
    const Case cases[] = {
        {"out/Activity 24-5-15 10_15_30.tcx", "out/Activity 24-5-15 10_15_30.tcx"},
        {"a\nb.sqlite", "a\\nb.sqlite"},
        {"a\r\tb", "a\\r\\tb"},
        {"\x1b[2Jx", "\\x1b[2Jx"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"Größe ü", "Größe ü"},  // UTF-8 letters stay
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\u009b31m"},  // CSI as a C1 control
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {"cut \xc2", "cut \\xc2"},  // a lone lead byte at the end: no UTF-8
        {"csi \x9b"
         "31m",
         "csi \\x9b31m"},                      // an 8-bit terminal's CSI on its own
        {"over\xc0\xafl", "over\\xc0\\xafl"},  // an overlong "/"
        {"back\\slash", "back\\slash"},
        {"bell\a", "bell\\x07"},
        {"\x1b]0;owned\a", "\\x1b]0;owned\\x07"},  // sets the terminal's title
        {"rtl \xe2\x80\xae"
         "gpj.exe",
         "rtl \\u202egpj.exe"},  // U+202E turns the rest around
        {"line\xe2\x80\xa8sep \xe2\x81\xa6iso\xe2\x81\xa9 \xe2\x80\x8f", "line\\u2028sep \\u2066iso\\u2069 \\u200f"},
        {"\xe2\x82\xac \xf0\x9f\x9a\xb4", "\xe2\x82\xac \xf0\x9f\x9a\xb4"},  // the euro sign and a cyclist stay
        // The last control below the blank, and the blank itself.
        {"us\x1f sp", "us\\x1f sp"},
        // The C1 block's edges, and the first letter after it.
        {"\xc2\x80|\xc2\x9f|\xc2\xa1", "\\u0080|\\u009f|\xc2\xa1"},
        // Every bidirectional mark and separator, each between neighbours that stay.
        {"\xd8\x9b|\xd8\x9c|\xd8\x9d", "\xd8\x9b|\\u061c|\xd8\x9d"},
        {"\xe2\x80\x8d|\xe2\x80\x8e|\xe2\x80\x8f|\xe2\x80\x90", "\xe2\x80\x8d|\\u200e|\\u200f|\xe2\x80\x90"},
        {"\xe2\x80\xa7|\xe2\x80\xa8|\xe2\x80\xa9|\xe2\x80\xaa|\xe2\x80\xab|\xe2\x80\xac|\xe2\x80\xad|"
         "\xe2\x80\xae|\xe2\x80\xaf",
         "\xe2\x80\xa7|\\u2028|\\u2029|\\u202a|\\u202b|\\u202c|\\u202d|\\u202e|\xe2\x80\xaf"},
        {"\xe2\x81\xa5|\xe2\x81\xa6|\xe2\x81\xa7|\xe2\x81\xa8|\xe2\x81\xa9|\xe2\x81\xaa",
         "\xe2\x81\xa5|\\u2066|\\u2067|\\u2068|\\u2069|\xe2\x81\xaa"},
        // UTF-16 surrogates written as UTF-8 are no UTF-8: every byte is shown;
        // the last character before them stays.
        {"lo\xed\xa0\x80 hi\xed\xbf\xbf ok\xed\x9f\xbf", "lo\\xed\\xa0\\x80 hi\\xed\\xbf\\xbf ok\xed\x9f\xbf"},
    };
    for (const Case& c : cases) {
        const std::string shown = OneLineText(c.text);
        EXPECT_EQ(shown, c.shown);
        // This holds because a backslash in the input is left single and escapes are plain
        // printable characters. Doubling backslashes would make every further call lengthen the
        // text.
        EXPECT_EQ(OneLineText(shown), shown) << "escaping twice changes nothing";
    }
}
