// The computer's zone as it was at each date: both changes of summer time in
// a zone of each hemisphere, the way back to UTC through the repeated hour,
// and the tool's days, weeks, months and export times that follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"
#include "base/Conversions.h"
#include "base/DateSettings.h"

namespace {

// TZ for one test, and back as it was.
class ZoneFor {
public:
    explicit ZoneFor(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneFor() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

double Utc(int y, int mo, int d, int h, int mi, int s = 0) { return EncodeDateTime(y, mo, d, h, mi, s); }

}  // namespace

TEST(LocalZone, EachDateHasTheOffsetInForceThen) {
    const struct {
        const char* tz;
        double utc;
        int offset;
        const char* local;
    } cases[] = {
        // Berlin: summer time from 29 March 2015, 01:00 UTC, to 25 October, 01:00 UTC.
        {"Europe/Berlin", Utc(2015, 3, 29, 0, 59, 59), 60, "29-3-15 01:59:59"},
        {"Europe/Berlin", Utc(2015, 3, 29, 1, 0, 0), 120, "29-3-15 03:00:00"},
        {"Europe/Berlin", Utc(2015, 10, 25, 0, 59, 59), 120, "25-10-15 02:59:59"},
        {"Europe/Berlin", Utc(2015, 10, 25, 1, 0, 0), 60, "25-10-15 02:00:00"},
        {"Europe/Berlin", Utc(2015, 7, 14, 16, 0, 0), 120, "14-7-15 18:00:00"},
        {"Europe/Berlin", Utc(2015, 12, 14, 17, 0, 0), 60, "14-12-15 18:00:00"},
        // Sydney: summer time until 5 April 2015, 03:00 local, and again from 4 October, 02:00 local.
        {"Australia/Sydney", Utc(2015, 4, 4, 15, 59, 59), 660, "5-4-15 02:59:59"},
        {"Australia/Sydney", Utc(2015, 4, 4, 16, 0, 0), 600, "5-4-15 02:00:00"},
        {"Australia/Sydney", Utc(2015, 10, 3, 15, 59, 59), 600, "4-10-15 01:59:59"},
        {"Australia/Sydney", Utc(2015, 10, 3, 16, 0, 0), 660, "4-10-15 03:00:00"},
        {"Australia/Sydney", Utc(2015, 7, 14, 8, 0, 0), 600, "14-7-15 18:00:00"},
        // A zone with half hours, and UTC itself.
        {"Asia/Kolkata", Utc(2015, 7, 14, 12, 30, 0), 330, "14-7-15 18:00:00"},
        {"UTC", Utc(2015, 7, 14, 18, 0, 0), 0, "14-7-15 18:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.local);
        ZoneFor tz(c.tz);
        const TLocalZone zone = TDateSettings::System().zone;
        EXPECT_TRUE(zone.PerDate());
        EXPECT_EQ(zone.OffsetMinutesAt(c.utc), c.offset);
        const double local = zone.ToLocal(c.utc);
        EXPECT_EQ(DateTimeToStr(local), c.local);
        // Back to UTC; a time of the repeated hour, given where the series stands, to its second instant.
        EXPECT_EQ(DateTime2GPS(zone.ToUtc(local, c.utc - 1.0 / 86400)), DateTime2GPS(c.utc));
    }
}

// The hour that summer time repeats: alone a local time there is taken as its
// first instant; a series in time order keeps its order through both.
TEST(LocalZone, TheRepeatedHourBackToUtc) {
    for (const char* name : {"Europe/Berlin", "Australia/Sydney"}) {
        SCOPED_TRACE(name);
        ZoneFor tz(name);
        const TLocalZone zone = TLocalZone::System();
        const bool berlin = std::string(name) == "Europe/Berlin";
        // The first instant of the repeated hour in UTC: 00:00 in Berlin, 15:00 the day before in Sydney.
        const double first = berlin ? Utc(2015, 10, 25, 0, 0) : Utc(2015, 4, 4, 15, 0);
        const char* const expected[] = {"00:00:00", "00:30:00", "00:59:59", "01:00:00", "01:30:00", "01:59:59"};
        const int expectedDay = berlin ? 25 : 4;
        TUtcWalk walk(zone);
        const double steps[] = {0, 1800, 3599, 3600, 5400, 7199};
        for (size_t i = 0; i < 6; ++i) {
            const double utc = first + steps[i] / 86400.0;
            const double back = walk(zone.ToLocal(utc));
            EXPECT_EQ(TimeToStr(back + (berlin ? 0 : -15.0 / 24)), expected[i]) << i;
            EXPECT_EQ(DecodeDateTime(back).day, expectedDay);
        }
        // Alone, the second pass of the hour reads as the first.
        EXPECT_EQ(DateTime2GPS(zone.ToUtc(zone.ToLocal(first + 5400 / 86400.0))), DateTime2GPS(first + 1800 / 86400.0));
        // A time that the change skipped still reads as some instant near it.
        const double skipped = berlin ? EncodeDateTime(2015, 3, 29, 2, 30) : EncodeDateTime(2015, 10, 4, 2, 30);
        EXPECT_NEAR(zone.ToUtc(skipped), skipped - (berlin ? 1.5 : 10.5) / 24, 1.0 / 24 + 1e-9);
    }
}

TEST(LocalZone, AFixedOffsetAndDatesBeyondTheLibrary) {
    const TLocalZone fixed(90);
    EXPECT_FALSE(fixed.PerDate());
    EXPECT_EQ(DateTimeToStr(fixed.ToLocal(Utc(2015, 7, 14, 16, 0))), "14-7-15 17:30:00");
    EXPECT_EQ(DateTimeToStr(fixed.ToLocal(Utc(2015, 1, 14, 16, 0))), "14-1-15 17:30:00");
    EXPECT_EQ(fixed.OffsetMinutesAtLocal(Utc(2015, 7, 14, 16, 0)), 90);

    ZoneFor tz("Europe/Berlin");
    const TLocalZone zone = TLocalZone::System();
    // No date of the C library: the offset of the present, and no crash.
    const int now = zone.OffsetMinutesAt(UnixDateDelta + std::time(nullptr) / 86400.0);
    for (const double far : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
        EXPECT_EQ(zone.OffsetMinutesAt(far), now) << far;
    EXPECT_TRUE(std::isnan(zone.ToUtc(std::numeric_limits<double>::quiet_NaN())));
    // Before the zones were railway time: Berlin's local mean time, in whole minutes.
    EXPECT_EQ(zone.OffsetMinutesAt(Utc(1880, 1, 1, 12, 0)), 53);
}

// The tool run in a zone of each hemisphere: a training near midnight counts in
// the day, week and month of its own date's offset, a July training viewed in
// December shows its summer time, and the samples keep their UTC.
TEST(LocalZone, TheToolCountsEachTrainingInItsOwnDatesOffset) {
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    std::string sql = kCompanionSchema;
    for (const int64_t ms : {UtcMs(2015, 3, 29, 22, 30), UtcMs(2015, 5, 31, 22, 30), UtcMs(2015, 6, 30, 13, 30),
                             UtcMs(2015, 7, 14, 16, 0), UtcMs(2015, 10, 25, 22, 30)})
        sql += InsertTraining(ms, 600);
    sql += InsertSample(UtcMs(2015, 7, 14, 16, 0, 1), 120);
    MakeDb(db, sql);
    const std::string binary = CORVELA_BINARY_DIR "/src/corvela";
    const struct {
        const char* tz;
        std::vector<std::string> starts;  // show --all, the start column
        std::vector<std::string> weeks, months;
    } cases[] = {
        {"TZ=Europe/Berlin",
         {"2015-03-30T00:30:00+02:00", "2015-06-01T00:30:00+02:00", "2015-06-30T15:30:00+02:00",
          "2015-07-14T18:00:00+02:00", "2015-10-25T23:30:00+01:00"},
         {"2015-W14,1", "2015-W23,1", "2015-W27,1", "2015-W29,1", "2015-W43,1"},
         {"2015-03,1", "2015-06,2", "2015-07,1", "2015-10,1"}},
        {"TZ=Australia/Sydney",
         {"2015-03-30T09:30:00+11:00", "2015-06-01T08:30:00+10:00", "2015-06-30T23:30:00+10:00",
          "2015-07-15T02:00:00+10:00", "2015-10-26T09:30:00+11:00"},
         {"2015-W14,1", "2015-W23,1", "2015-W27,1", "2015-W29,1", "2015-W44,1"},
         {"2015-03,1", "2015-06,2", "2015-07,1", "2015-10,1"}},
    };
    const auto column = [](const std::string& out, size_t a, size_t b) {
        std::vector<std::string> cells;
        for (const std::string& line : Lines(out)) {
            std::vector<std::string> parts;
            size_t from = 0;
            for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
                parts.push_back(line.substr(from, comma - from));
            parts.push_back(line.substr(from));
            cells.push_back(b == a ? parts[a] : parts[a] + "," + parts[b]);
        }
        cells.erase(cells.begin());
        return cells;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const ProcessResult show = RunProcess({binary, "show", db, "--all", "--format", "csv"}, {c.tz});
        ASSERT_EQ(show.status, 0) << show.err;
        EXPECT_EQ(column(show.out, 2, 2), c.starts);
        const ProcessResult weeks = RunProcess({binary, "summary", db, "--by", "week", "--format", "csv"}, {c.tz});
        ASSERT_EQ(weeks.status, 0) << weeks.err;
        EXPECT_EQ(column(weeks.out, 0, 3), c.weeks);
        const ProcessResult months = RunProcess({binary, "summary", db, "--by", "month", "--format", "csv"}, {c.tz});
        EXPECT_EQ(column(months.out, 0, 3), c.months);
        const ProcessResult samples = RunProcess({binary, "samples", db, "--training", "4"}, {c.tz});
        ASSERT_EQ(samples.status, 0) << samples.err;
        EXPECT_EQ(Lines(samples.out).at(1).substr(0, 29), "2015-07-14T16:00:01.000Z,120,");
    }
}
