// --hr-max: the zones of a maximum given on the command line in place of the
// profile's, in every command that shows zones, and the values it refuses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "zones/Zones.h"

namespace {

const int64_t kT = UtcMs(2015, 5, 24, 8, 0, 0);
// The rates sit on and beside zone bounds: 89, 106, 124, 142 and 160 are the bounds of a maximum
// of 178, and 125, 150, 175, 200 and 225 those of 250. A rate equal to a bound belongs to the zone
// above it, so 89 with a maximum of 178 is zone 1.
const int kRates[] = {60, 89, 90, 106, 124, 125, 142, 150, 160, 175, 200, 225};

// Born 1945, gender 0, no weight: HRMax 156 in 2015, bounds 78, 93, 109, 124, 140.
// One training of twelve samples a second apart, each in its zone for 1 s.
std::string HrMaxDbSql() {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                      InsertConfig("yearOfBirth", "1945") + InsertTraining(kT, 60);
    // The index becomes milliseconds, so the last sample lies 11 s after kT, well inside the
    // training of 60 s.
    for (size_t i = 0; i < std::size(kRates); ++i) sql += InsertSample(kT + static_cast<int64_t>(i) * 1000, kRates[i]);
    return sql;
}

// Each test gets a fresh database in its own temporary directory. dir_ must stay declared before
// db_, whose initializer calls it, because members are built in the order of their declaration.
class CliHrMax : public ::testing::Test {
protected:
    void SetUp() override { MakeDb(db_, HrMaxDbSql()); }
    // Offset 0 keeps printed times in UTC. The fixed year fixes the age, and with it the profile's
    // maximum of 156, so the results do not change with the calendar.
    const TDateSettings dates_{0, 2015};
    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");
};

struct Case {
    const char* hrMax;  // nullptr: the profile's
    std::array<int32_t, 5> bounds;
    std::array<int, 12> zones;   // of kRates
    std::array<int, 6> seconds;  // per zone
};
// The bounds are 50, 60, 70, 80 and 90 percent of the maximum with the fraction cut off: 178 gives
// 89, 106.8 and 124.6, hence 89, 106 and 124. The seconds of a row count how often each zone
// occurs in its zones, so they add up to 12; change both together.
const Case kCases[] = {
    {nullptr, {78, 93, 109, 124, 140}, {0, 1, 1, 2, 4, 4, 5, 5, 5, 5, 5, 5}, {1, 2, 1, 0, 2, 6}},
    {"100", {50, 60, 70, 80, 90}, {2, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 0, 1, 0, 1, 10}},
    {"150", {75, 90, 105, 120, 135}, {0, 1, 2, 3, 4, 4, 5, 5, 5, 5, 5, 5}, {1, 1, 1, 1, 2, 6}},
    {"178", {89, 106, 124, 142, 160}, {0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 5, 5}, {1, 2, 1, 2, 2, 4}},
    {"200", {100, 120, 140, 160, 180}, {0, 0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {3, 1, 2, 2, 2, 2}},
    {"250", {125, 150, 175, 200, 225}, {0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 4, 5}, {5, 2, 2, 1, 1, 1}},
};

std::string Csv(const std::array<int, 6>& seconds) {
    std::string text;
    for (int s : seconds) text += (text.empty() ? "" : ",") + std::to_string(s);
    return text;
}

// args is a copy, so the caller's list stays as it was. A null hrMax adds nothing, and the command
// then falls back on the profile.
std::vector<std::string> WithHrMax(std::vector<std::string> args, const char* hrMax) {
    if (hrMax) args.insert(args.end(), {"--hr-max", hrMax});
    return args;
}

}  // namespace

// The colour of zones 0 to 5.
constexpr TColor kZoneColours[] = {0x00FFFF, 0x0000FF, 0x008080, 0x008000, 0x808000, 0xFF0000};

TEST(ZoneFunctions, BoundsOfAMaximum) {
    for (const Case& c : kCases) {
        const int32_t hrMax = c.hrMax ? std::stoi(c.hrMax) : 156;
        SCOPED_TRACE(hrMax);
        for (int z = 0; z <= 5; ++z) {
            // The ranges join: the Max of zone z is the Min of zone z + 1 and already belongs to
            // that next zone. Only the two ends are fixed numbers, 0 and 999.
            const TbMinMax r = PulsZoneRange(hrMax, z);
            EXPECT_EQ(r.Min, z == 0 ? 0 : c.bounds[static_cast<size_t>(z - 1)]) << z;
            EXPECT_EQ(r.Max, z == 5 ? 999 : c.bounds[static_cast<size_t>(z)]) << z;
        }
        for (size_t i = 0; i < std::size(kRates); ++i) {
            EXPECT_EQ(PulsZone(hrMax, kRates[i]), c.zones[i]) << kRates[i];
            EXPECT_EQ(PulsColor(hrMax, kRates[i]), kZoneColours[static_cast<size_t>(c.zones[i])]) << kRates[i];
        }
    }
    // Rates in none of the ranges, -1 below the first and 999 at the end of the last, are given
    // zone 5. A zone number past 5 has the colour 0.
    EXPECT_EQ(PulsZone(200, -1), 5);
    EXPECT_EQ(PulsZone(200, 999), 5);
    EXPECT_EQ(PulsZoneColor(4), 0x808000u);
    EXPECT_EQ(PulsZoneColor(6), 0x000000u);
}

TEST_F(CliHrMax, ZoneTimesAndZonesOfEveryCommand) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hrMax ? c.hrMax : "profile");
        const CliRun show = RunCorvela(WithHrMax({"show", db_}, c.hrMax), dates_);
        ASSERT_EQ(show.status, 0) << show.err;
        for (size_t z = 0; z < 6; ++z) {
            const int s = c.seconds[z];
            const std::string label = "Zone " + std::to_string(z) + ":";
            // No zone has more than 10 seconds here, so padding to two digits is enough and hours
            // and minutes stay 00.
            EXPECT_EQ(LineOf(show.out, label), label + " 00:00:" + (s < 10 ? "0" : "") + std::to_string(s));
        }

        const CliRun table = RunCorvela(WithHrMax({"show", db_, "--all", "--format", "csv"}, c.hrMax), dates_);
        ASSERT_EQ(table.status, 0) << table.err;
        // The zone times stand before the load, the last column.
        const std::string full = Lines(table.out).at(1);
        // Cutting at the last comma drops the load together with the carriage return that ends a
        // CSV line, so the return is put back to match tail.
        const std::string row = full.substr(0, full.rfind(',')) + "\r";
        // The leading comma makes the first zone time match as a whole field; without it, 1 would
        // also match the end of 11.
        const std::string tail = "," + Csv(c.seconds) + "\r";
        EXPECT_EQ(row.substr(row.size() - tail.size()), tail);

        const CliRun samples = RunCorvela(WithHrMax({"samples", db_}, c.hrMax), dates_);
        ASSERT_EQ(samples.status, 0) << samples.err;
        const std::vector<std::string> sampleRows = Lines(samples.out);
        // One heading and twelve samples. ASSERT stops on any other count, because the loop below
        // reads up to index 12.
        ASSERT_EQ(sampleRows.size(), 13u);
        for (size_t i = 0; i < std::size(kRates); ++i)
            EXPECT_NE(sampleRows[i + 1].find("," + std::to_string(kRates[i]) + "," + std::to_string(c.zones[i]) + ","),
                      std::string::npos)
                << sampleRows[i + 1];

        const CliRun summary = RunCorvela(WithHrMax({"summary", db_, "--format", "csv"}, c.hrMax), dates_);
        ASSERT_EQ(summary.status, 0) << summary.err;
        const std::string period = Lines(summary.out).at(1);
        // Without --by the period is the month. The row holds one training of 60 s with no
        // distance and no calories, then the zone times; the load is cut off as above.
        EXPECT_EQ(period.substr(0, period.rfind(',')), "2015-05,2015-05-01,2015-05-31,1,60,0,0," + Csv(c.seconds));
    }
    // The profile's maximum given as the option changes no byte.
    for (const std::vector<std::string>& call :
         std::vector<std::vector<std::string>>{{"show", db_}, {"samples", db_, "--format", "json"}, {"summary", db_}}) {
        std::vector<std::string> given = call;
        given.insert(given.end(), {"--hr-max", "156"});
        EXPECT_EQ(RunCorvela(given, dates_).out, RunCorvela(call, dates_).out) << call[0];
    }
}

TEST_F(CliHrMax, OnlyAWholeNumberFrom100To250) {
    const std::string png = dir_.file("chart.png");
    const std::vector<std::vector<std::string>> commands = {
        {"show", db_}, {"samples", db_}, {"summary", db_}, {"chart", db_, "--out", png}};
    // A whole number out of range and a value that is no whole number get different messages. -5
    // is taken as the value, not as another option, and an empty value, in either spelling,
    // differs from an option with nothing after it.
    const struct {
        std::vector<std::string> option;
        const char* message;
    } cases[] = {
        {{"--hr-max", "99"}, "--hr-max nimmt 100 bis 250, nicht \"99\""},
        {{"--hr-max", "251"}, "--hr-max nimmt 100 bis 250, nicht \"251\""},
        {{"--hr-max", "-5"}, "--hr-max nimmt 100 bis 250, nicht \"-5\""},
        {{"--hr-max", "abc"}, "--hr-max braucht eine ganze Zahl, nicht \"abc\""},
        {{"--hr-max", "150.5"}, "--hr-max braucht eine ganze Zahl, nicht \"150.5\""},
        {{"--hr-max="}, "--hr-max braucht eine ganze Zahl, nicht \"\""},
        {{"--hr-max", ""}, "--hr-max braucht eine ganze Zahl, nicht \"\""},
        {{"--hr-max"}, "--hr-max braucht einen Wert"},
    };
    for (const auto& command : commands) {
        if (command[0] == "chart" && !CORVELA_WITH_CHART) continue;
        for (const auto& c : cases) {
            // The option goes last, so the bare --hr-max has no following word that could be taken
            // for its value.
            std::vector<std::string> call = command;
            call.insert(call.end(), c.option.begin(), c.option.end());
            SCOPED_TRACE(testing::PrintToString(call));
            const CliRun r = RunCorvela(call, dates_);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(Lines(r.err).at(0), std::string("corvela: ") + c.message);
            EXPECT_NE(r.err.find("\nAufruf: corvela " + command[0] + " DB"), std::string::npos) << r.err;
        }
    }
    // 150 is within the range, so status 2 comes from the command not taking the option, not from
    // the value.
    EXPECT_EQ(RunCorvela({"list", db_, "--hr-max", "150"}, dates_).status, 2) << "list shows no zones";
    EXPECT_EQ(
        RunCorvela({"export", db_, "--format", "gpx", "--hr-max", "150", "--out", dir_.file("x.gpx")}, dates_).status,
        2)
        << "no export format has zones";
}
