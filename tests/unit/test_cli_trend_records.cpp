// corvela trend and corvela records: whole outputs on a small database whose
// loads are worked out by hand, the heart-rate options, and wrong calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "cli/Cli.h"

namespace {

// Local times one hour from UTC. A woman (k 1.67) of 40 and 80 kg: the
// profile's maximum is 185.
const int64_t kT1 = UtcMs(2015, 3, 1, 8, 0, 0);   // Sunday 09:00
const int64_t kT2 = UtcMs(2015, 3, 1, 17, 0, 0);  // Sunday 18:00
const int64_t kT3 = UtcMs(2015, 3, 3, 7, 0, 0);   // Tuesday 08:00

// kT1: 599 s at 150. kT2: 130 counts 10 s of a 30 s gap, 140 the last 1 s.
// kT3: 5 s at 40 (below the rest), 596 s at 200 (above the maximum).
std::string companionSql() {
    std::string sql = kCompanionSchema;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"gender", "1"}, {"yearOfBirth", "1975"}, {"weight", "80"}})
        sql += InsertConfig(name, value);
    sql += InsertTraining(kT1, 1800, 300, 0, 0, 6000);
    sql += InsertTraining(kT2, 600, 50, 0, 0, 0);
    sql += InsertTraining(kT3, 3600, 500, 0, 0, 12000);
    for (int i = 0; i < 300; ++i) sql += InsertSample(kT1 + i * 2000, 150);
    sql += InsertSample(kT2, 130);
    sql += InsertSample(kT2 + 30000, 140);
    sql += InsertSample(kT3, 40);
    for (int i = 1; i <= 120; ++i) sql += InsertSample(kT3 + i * 5000, 200);
    return sql;
}

class CliTrendRecords : public ::testing::Test {
protected:
    void SetUp() override { MakeDb(db_, companionSql()); }
    CliRun run(std::vector<std::string> args) const {
        args.insert(args.begin() + 1, db_);
        return RunCorvela(args, dates_);
    }
    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    std::string db_ = dir_.file("pulsedb.sqlite");
};

// A CSV table's cells, numbers compared to 1e-9 where the expected cell is one.
void expectCsv(const std::string& out, const std::vector<std::vector<std::string>>& expected) {
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), expected.size()) << out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        ASSERT_EQ(cells.size(), expected[i].size()) << line;
        for (size_t c = 0; c < cells.size(); ++c) {
            const std::string& e = expected[i][c];
            char* end = nullptr;
            const double v = std::strtod(e.c_str(), &end);
            if (i > 0 && !e.empty() && *end == '\0') {
                ASSERT_FALSE(cells[c].empty()) << line;
                EXPECT_NEAR(std::strtod(cells[c].c_str(), nullptr), v, 1e-9) << line;
            } else
                EXPECT_EQ(cells[c], e) << line;
        }
    }
}

}  // namespace

// The loads worked out by hand, max 185 and rest 60: kT1 15.31030094586051,
// kT2 0.17206243988391473, kT3 33.77122140927974; the day after the last
// shows the decay.
TEST_F(CliTrendRecords, TrendAsTextCsvAndJson) {
    const CliRun text = run({"trend"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "Datum       Trainings  Belastung  Fitness  Ermüdung  Form\n"
              "2015-03-01          2       15.5      0.4       2.1   0.0\n"
              "2015-03-02          0        0.0      0.4       1.8  -1.7\n"
              "2015-03-03          1       33.8      1.1       6.0  -1.4\n");
    const std::vector<std::vector<std::string>> csv = {
        {"date", "trainings", "load", "fitness", "fatigue", "form"},
        {"2015-03-01", "2", "15.482363385744424", "0.3642738971036307", "2.0610447307411874", "0"},
        {"2015-03-02", "0", "0", "0.35570314670816794", "1.786674127476099", "-1.6967708336375567"},
        {"2015-03-03", "1", "33.77122140927974", "1.1419139310676396", "6.04452423716942", "-1.4309709807679312"},
        {"2015-03-04", "0", "0", "1.1150466222813116", "5.239864475706495", "-4.9026103061017805"},
    };
    expectCsv(run({"trend", "--format", "csv", "--to", "2015-03-04"}).out, csv);
    // From within: the values counted from the first training on.
    expectCsv(run({"trend", "--format", "csv", "--from", "2015-03-03"}).out, {csv[0], csv[3]});
    // From before the first training: days of zeros.
    expectCsv(run({"trend", "--format", "csv", "--from", "2015-02-28", "--to", "2015-03-01"}).out,
              {csv[0], {"2015-02-28", "0", "0", "0", "0", "0"}, csv[1]});
    const CliRun json = run({"trend", "--format", "json", "--from", "2015-03-02", "--to", "2015-03-02"});
    EXPECT_EQ(json.out,
              "[\n{\"date\":\"2015-03-02\",\"trainings\":0,\"load\":0,\"fitness\":0.355703146708168,"
              "\"fatigue\":1.786674127476099,\"form\":-1.6967708336375567}\n]\n");
}

// --hr-max and --hr-rest stand over the profile's maximum and the rest of 60:
// with 180 and 50, kT1 17.758797970154312 and kT2 0.20690702272081607; kT3
// stays at the maximum throughout.
TEST_F(CliTrendRecords, HeartRateOptionsChangeTheLoad) {
    expectCsv(run({"trend", "--format", "csv", "--hr-max", "180", "--hr-rest", "50", "--to", "2015-03-01"}).out,
              {{"date", "trainings", "load", "fitness", "fatigue", "form"},
               {"2015-03-01", "2", "17.96570499287513", "0.4227027365857237", "2.391632381120186", "0"}});
    const CliRun show = run({"show", "--training", "1", "--format", "csv", "--hr-max", "180", "--hr-rest", "50"});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::string last = Lines(show.out).back();
    EXPECT_NEAR(std::strtod(last.substr(last.rfind(',') + 1).c_str(), nullptr), 17.758797970154312, 1e-9) << last;
    EXPECT_EQ(Lines(run({"show", "--training", "3"}).out).back(), "Belastung: 33.8");
}

TEST_F(CliTrendRecords, RecordsOverAllYearsAndPerYear) {
    const CliRun text = run({"records"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "Bestwert                                      Wert       Datum  Training\n"
              "Längste Dauer                             01:00:00  2015-03-03         3\n"
              "Weiteste Strecke                         12000.0 m  2015-03-03         3\n"
              "Meiste Kalorien                         500.0 Kcal  2015-03-03         3\n"
              "Höchste Belastung                             33.8  2015-03-03         3\n"
              "Höchster Durchschnittspuls (ab 10 min)         198  2015-03-03         3\n"
              "Höchster Maximalpuls                           200  2015-03-03         3\n"
              "Größter Aufstieg                                                        \n"
              "Höchste Geschwindigkeit (ab 5 km)        12.0 km/h  2015-03-01         1\n"
              "Längste Woche                             01:00:00  2015-03-02  2015-W10\n"
              "Höchste Wochenbelastung                       33.8  2015-03-02  2015-W10\n");
    // 12 km/h twice: the earlier training holds the record.
    expectCsv(run({"records", "--by", "year", "--format", "csv"}).out,
              {
                  {"year", "record", "value", "date", "training", "week"},
                  {"2015", "duration_s", "3600", "2015-03-03", "3", ""},
                  {"2015", "distance_m", "12000", "2015-03-03", "3", ""},
                  {"2015", "calories_kcal", "500", "2015-03-03", "3", ""},
                  {"2015", "load", "33.77122140927974", "2015-03-03", "3", ""},
                  {"2015", "hr_avg", "198", "2015-03-03", "3", ""},
                  {"2015", "hr_max", "200", "2015-03-03", "3", ""},
                  {"2015", "ascent_m", "", "", "", ""},
                  {"2015", "speed_kmh", "12", "2015-03-01", "1", ""},
                  {"2015", "week_duration_s", "3600", "2015-03-02", "", "2015-W10"},
                  {"2015", "week_load", "33.77122140927974", "2015-03-02", "", "2015-W10"},
              });
    const std::vector<std::string> json = Lines(run({"records", "--format", "json"}).out);
    ASSERT_EQ(json.size(), 12u);
    EXPECT_EQ(json[7], "{\"record\":\"ascent_m\",\"value\":null,\"date\":null,\"training\":null,\"week\":null},");
    EXPECT_EQ(json[9],
              "{\"record\":\"week_duration_s\",\"value\":3600,\"date\":\"2015-03-02\",\"training\":null,"
              "\"week\":\"2015-W10\"},");
}

// The pass that tallies the heart rates climbs the tracks as the GPS reader
// does: a point it drops (an infinite speed) and an altitude of 0 count
// nothing, a first point at 0 counts from 0. kT1 climbs 20 + 20 = 40 m,
// kT3 50 m: the record. The same whether a track lies in one stretch of the
// table, across stretches, or is read by each training's own query.
TEST_F(CliTrendRecords, MostAscentAsTheTrainingShowsIt) {
    const std::string points = ClimbPointsSql(kT1, kT3);
    const struct {
        const char* layout;
        std::string sql;
    } layouts[] = {
        {"across stretches", points},
        {"in one stretch", UnselectedPointsSql(1000) + points},
        {"by own queries", points + "CREATE INDEX byTime ON gpstrack (timestamp);\n"},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        MakeDb(db_, companionSql() + l.sql);
        const CliRun csv = run({"records", "--format", "csv"});
        ASSERT_EQ(csv.status, 0) << csv.err;
        EXPECT_EQ(Lines(csv.out).at(7), "ascent_m,50,2015-03-03,3,\r");
        const CliRun first = run({"show", "--training", "1"});
        EXPECT_NE(first.out.find("Aufstieg: 40.0 m\n"), std::string::npos) << first.out;
    }
}

TEST_F(CliTrendRecords, WrongCalls) {
    const std::vector<std::vector<std::string>> usage = {
        {"trend", "--from", "2015-02-30"},
        {"trend", "--to", "1.3.2015"},
        {"trend", "--from", "2015-03-02", "--to", "2015-03-01"},
        {"trend", "--format", "xml"},
        {"trend", "--hr-rest", "29"},
        {"trend", "--hr-rest", "121"},
        {"trend", "--hr-max", "100", "--hr-rest", "100"},
        {"records", "--by", "month"},
        {"records", "--from", "2015-03-01"},
        {"summary", "--hr-rest", "abc"},
    };
    for (const auto& call : usage) {
        SCOPED_TRACE(testing::PrintToString(call));
        const CliRun r = run(call);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Aufruf: corvela "), std::string::npos) << r.err;
    }
    const CliRun missing = RunCorvela({"records", dir_.file("missing.sqlite")}, dates_);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Fehler: ", 0), 0u) << missing.err;
}
