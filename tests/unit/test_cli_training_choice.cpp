// Which training a call names: --training N, --training last and --date,
// the training nearest to a day.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"

namespace {

// Local time is UTC + 1 hour. The table is not in the order of the starts,
// and two trainings share a day.
std::string choiceSql() {
    std::string sql = kCompanionSchema;
    const int64_t starts[] = {
        UtcMs(2015, 3, 10, 7, 0),    // 1: 10 March 08:00
        UtcMs(2015, 3, 14, 17, 0),   // 2: 14 March 18:00
        UtcMs(2015, 3, 14, 6, 0),    // 3: 14 March 07:00, before 2 on the same day
        UtcMs(2015, 3, 20, 11, 0),   // 4: 20 March 12:00
        UtcMs(2015, 2, 1, 9, 0),     // 5: 1 February 10:00, the earliest
        UtcMs(2015, 4, 30, 23, 30),  // 6: 1 May 00:30 local, still 30 April in UTC
        UtcMs(2015, 4, 29, 12, 0),   // 7: 29 April 13:00, the table's last
    };
    for (const int64_t t : starts) sql += InsertTraining(t, 600, 100, 1, 1, 1000);
    return sql;
}

class CliTrainingChoice : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = dir_.file("pulsedb.sqlite");
        MakeDb(db_, choiceSql());
    }

    // The number of the training show picks, from its CSV row; "" when it fails.
    std::string shown(const std::vector<std::string>& options) {
        std::vector<std::string> call = {"show", db_, "--format", "csv"};
        call.insert(call.end(), options.begin(), options.end());
        const CliRun r = RunCorvela(call, dates_);
        if (r.status != 0) return "";
        const std::vector<std::string> lines = Lines(r.out);
        return lines.size() == 2 ? lines[1].substr(0, lines[1].find(',')) : "";
    }

    const TDateSettings dates_{60, 2015};
    TempDir dir_;
    std::string db_;
};

}  // namespace

TEST_F(CliTrainingChoice, TheNearestDayTheEarlierOfTwo) {
    const struct {
        std::vector<std::string> options;
        const char* number;
    } cases[] = {
        {{}, "1"},
        {{"--training", "4"}, "4"},
        {{"--training", "last"}, "7"},
        {{"--training", "LAST"}, "7"},
        {{"--date", "2015-03-10"}, "1"},
        {{"--date", "2015-03-11"}, "1"},
        {{"--date", "2015-03-12"}, "1"},  // 10 and 14 March both two days away
        {{"--date", "2015-03-14"}, "3"},  // two on the day: the earlier start
        {{"--date", "2015-03-17"}, "3"},  // 14 and 20 March both three days away
        {{"--date", "2015-03-18"}, "4"},
        {{"--date", "2015-04-30"}, "7"},  // 29 April and 1 May, by local days
        {{"--date", "2015-05-01"}, "6"},
        {{"--date", "2000-01-01"}, "5"},  // before the first
        {{"--date", "2099-12-31"}, "6"},  // after the last
        {{"--date", "2016-02-29"}, "6"},
        {{"--date", "2015-03-01", "--date", "2015-03-20"}, "4"},  // the last one counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(shown(c.options), c.number);
    }
}

TEST_F(CliTrainingChoice, WrongDatesAndChoicesAreUsageErrors) {
    const struct {
        std::vector<std::string> call;  // after "show DB"
        const char* err;                // the first line of standard error
    } cases[] = {
        {{"--date", "2015-3-14"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"2015-3-14\""},
        {{"--date", "14.03.2015"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"14.03.2015\""},
        {{"--date", "2015-02-29"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"2015-02-29\""},
        {{"--date", "2015-13-01"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"2015-13-01\""},
        {{"--date", "2015-03-00"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"2015-03-00\""},
        {{"--date", "2015-03-14 "},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"2015-03-14 \""},
        {{"--date", "+015-03-14"},
         "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"+015-03-14\""},
        {{"--date", ""}, "corvela: --date braucht einen Tag als JJJJ-MM-TT wie 2015-05-24, nicht \"\""},
        {{"--date"}, "corvela: --date braucht einen Wert"},
        {{"--training", "lastt"}, "corvela: --training braucht eine ganze Zahl, nicht \"lastt\""},
        {{"--training", "2", "--date", "2015-03-14"}, "corvela: --training und --date schließen einander aus"},
        {{"--all", "--date", "2015-03-14"}, "corvela: --date und --all schließen einander aus"},
        {{"--all", "--training", "last"}, "corvela: --training und --all schließen einander aus"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> call = {"show", db_};
        call.insert(call.end(), c.call.begin(), c.call.end());
        SCOPED_TRACE(testing::PrintToString(call));
        const CliRun r = RunCorvela(call, dates_);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Every command that reads one training takes both ways of naming it.
TEST_F(CliTrainingChoice, EveryCommandOfOneTrainingTakesThem) {
    const CliRun samples = RunCorvela({"samples", db_, "--date", "2015-03-14", "--format", "json"}, dates_);
    EXPECT_EQ(samples.status, 0) << samples.err;
    EXPECT_EQ(samples.out, "[]\n");
    for (const auto& [option, value, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"--date", "2015-03-17", "Activity 14-3-15 07_00_00.gpx"},
             {"--training", "last", "Activity 29-4-15 13_00_00.gpx"}}) {
        SCOPED_TRACE(option + " " + value);
        TempDir out;
        const CliRun r = RunCorvela({"export", db_, "--format", "gpx", option, value, "--dir", out.path()}, dates_);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ListDir(out.path()), std::vector<std::string>{name});
    }
    const CliRun both = RunCorvela({"export", db_, "--format", "gpx", "--all", "--date", "2015-03-17"}, dates_);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.substr(0, both.err.find('\n')), "corvela: --date und --all schließen einander aus");
#if CORVELA_WITH_CHART
    const std::string png = dir_.file("c.png");
    const CliRun chart = RunCorvela({"chart", db_, "--date", "2015-03-14", "--out", png}, dates_);
    EXPECT_EQ(chart.status, 0) << chart.err;
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
#endif
}

TEST_F(CliTrainingChoice, ADatabaseWithoutTrainings) {
    const std::string empty = dir_.file("empty.sqlite");
    MakeDb(empty, kCompanionSchema);
    // The first training is the empty one, as without a choice; a day has no nearest.
    const CliRun last = RunCorvela({"show", empty, "--training", "last"}, dates_);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.out, RunCorvela({"show", empty}, dates_).out);
    const CliRun date = RunCorvela({"show", empty, "--date", "2015-03-14"}, dates_);
    EXPECT_EQ(date.status, 1);
    EXPECT_EQ(date.err, "Fehler: Kein Training zum 2015-03-14: die Datenbank hat keine Trainings\n");
    EXPECT_EQ(date.out, "");
}
