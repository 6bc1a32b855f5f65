// Totals per week, month and year: the day of a start, and how trainings add
// up (the period of a day: test_calendar).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "data/Selection.h"
#include "data/Session.h"
#include "figures/PeriodTotals.h"
#include "figures/TrainingFigures.h"

// The day the tab text shows: a start in the last half millisecond of a day
// is shown, and counted, as the next day's midnight.
TEST(Periods, DayOfALocalStart) {
    // Neither value names a day; the last two rows below expect both to fall back to day 0 instead
    // of failing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Starts are days counted from 1899-12-30, with the time of day as the fraction: 42429.75 is
    // 18:00 on 2016-02-29. One second before 42005 stays in 2014, while 0.4 ms before it rounds up
    // to midnight. Days before day 0 go by the floor, not by cutting off the fraction: -0.25 is
    // 18:00 on 1899-12-29.
    const struct {
        double start;
        const char* day;
    } cases[] = {
        {42005.0, "2015-01-01"},
        {42005.0 - 1.0 / 86400, "2014-12-31"},
        {42005.0 - 0.0004 / 86400, "2015-01-01"},
        {42004.5, "2014-12-31"},
        {42429.75, "2016-02-29"},
        {0.0, "1899-12-30"},
        {-0.25, "1899-12-29"},
        {nan, "1899-12-30"},
        {inf, "1899-12-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(DayText(LocalDay(c.start)), c.day);
    }
}

// Trainings out of time order; one starts at 23:30 on the last of March and
// runs two hours into April; none in February; the last week of 2015 holds
// a day of 2016.
TEST(Periods, TrainingsAddUpInThePeriodOfTheirStart) {
    // Sets just the fields that the totals below check; the others keep their defaults.
    auto training = [](double start, int64_t seconds, double distance, double calories, std::array<int64_t, 6> zones) {
        TTrainingFigures t;
        t.start = start;
        t.durationSeconds = seconds;
        t.distance = distance;
        t.calories = calories;
        t.zoneSeconds = zones;
        return t;
    };
    // The fractions are halves and quarters, which a double holds exactly, so the sums can be
    // compared with EXPECT_EQ.
    const std::vector<TTrainingFigures> trainings = {
        training(EncodeDateTime(2015, 3, 31, 23, 30), 7200, 5000, 400, {10, 20, 30, 40, 50, 60}),
        training(EncodeDateTime(2015, 1, 5, 7, 0), 3600, 1000.5, 100.25, {1, 0, 0, 0, 0, 0}),
        training(EncodeDateTime(2015, 3, 2, 18, 0), 1800, 2000, 200, {0, 1, 2, 3, 4, 5}),
        training(EncodeDateTime(2016, 1, 1), 60, 0, 0, {0, 0, 0, 0, 0, 60}),
        training(EncodeDateTime(2015, 12, 28, 12, 0), 65535, 42195, 2500.5, {0, 0, 0, 65535, 0, 0}),
    };
    struct Expected {
        const char *label, *first, *last;
        int64_t trainings, seconds;
        double distance, calories;
        std::array<int64_t, 6> zones;
    };
    // A training counts whole in the period of its start: March has 1800 + 7200 = 9000 s, although
    // the longer run ends in April. Week 53 joins 28 December and 1 January, 65535 + 60 = 65595 s,
    // while month and year split the two. Periods without a training, such as 2015-02, are left
    // out, and the rest come in time order.
    const struct {
        TPeriodKind kind;
        std::vector<Expected> periods;
    } cases[] = {
        {TPeriodKind::Week,
         {
             {"2015-W02", "2015-01-05", "2015-01-11", 1, 3600, 1000.5, 100.25, {1, 0, 0, 0, 0, 0}},
             {"2015-W10", "2015-03-02", "2015-03-08", 1, 1800, 2000, 200, {0, 1, 2, 3, 4, 5}},
             {"2015-W14", "2015-03-30", "2015-04-05", 1, 7200, 5000, 400, {10, 20, 30, 40, 50, 60}},
             {"2015-W53", "2015-12-28", "2016-01-03", 2, 65595, 42195, 2500.5, {0, 0, 0, 65535, 0, 60}},
         }},
        {TPeriodKind::Month,
         {
             {"2015-01", "2015-01-01", "2015-01-31", 1, 3600, 1000.5, 100.25, {1, 0, 0, 0, 0, 0}},
             {"2015-03", "2015-03-01", "2015-03-31", 2, 9000, 7000, 600, {10, 21, 32, 43, 54, 65}},
             {"2015-12", "2015-12-01", "2015-12-31", 1, 65535, 42195, 2500.5, {0, 0, 0, 65535, 0, 0}},
             {"2016-01", "2016-01-01", "2016-01-31", 1, 60, 0, 0, {0, 0, 0, 0, 0, 60}},
         }},
        {TPeriodKind::Year,
         {
             {"2015", "2015-01-01", "2015-12-31", 4, 78135, 50195.5, 3200.75, {11, 21, 32, 65578, 54, 65}},
             {"2016", "2016-01-01", "2016-12-31", 1, 60, 0, 0, {0, 0, 0, 0, 0, 60}},
         }},
    };
    for (const auto& c : cases) {
        const std::vector<TPeriodTotals> got = Summarize(trainings, c.kind);
        // Has to stop the test on a mismatch, because the loop indexes c.periods by the size of
        // got.
        ASSERT_EQ(got.size(), c.periods.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Expected& e = c.periods[i];
            SCOPED_TRACE(e.label);
            EXPECT_EQ(got[i].period.label, e.label);
            EXPECT_EQ(DayText(got[i].period.firstDay), e.first);
            EXPECT_EQ(DayText(got[i].period.lastDay), e.last);
            EXPECT_EQ(got[i].trainings, e.trainings);
            EXPECT_EQ(got[i].durationSeconds, e.seconds);
            EXPECT_EQ(got[i].distance, e.distance);
            EXPECT_EQ(got[i].calories, e.calories);
            EXPECT_EQ(got[i].zoneSeconds, e.zones);
        }
    }
    EXPECT_TRUE(Summarize({}, TPeriodKind::Month).empty());
}

// The overview sums every training while the window shows one: the training
// shown stays the trainings table's current record.
TEST(Periods, SessionFiguresLeaveTheTrainingShownWhereItWas) {
    // Declared before the session, so it is destroyed after it and the database's folder outlives
    // its user.
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    // Each training has its own calories, so that value tells below which record is current.
    MakeDb(db, std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                   InsertTraining(UtcMs(2015, 5, 24, 8), 3600, 100) + InsertTraining(UtcMs(2015, 6, 1, 9), 1800, 200) +
                   InsertTraining(UtcMs(2015, 7, 1, 10), 600, 300));
    // Fixed settings instead of TDateSettings::System(), whose zone follows the computer's.
    Session session(TDateSettings{0, 2015});
    session.Open(db);
    // First, middle and last record: a sum that left the table at either end would fail for at
    // least two of them.
    for (const int64_t shown : {0, 1, 2}) {
        ASSERT_TRUE(SelectTrainingAt(session.trainings, shown));
        const std::vector<TTrainingFigures> totals = SessionFigures(session);
        ASSERT_EQ(totals.size(), 3u);
        // The order of the totals does not depend on the training shown.
        EXPECT_EQ(totals[1].calories, 200);
        EXPECT_EQ(session.trainings.RecNo(), shown);
        // Reads a field as well as the position, since RecNo alone would not show that the
        // record's values are the right ones: position 2 must give 300.
        EXPECT_EQ(session.trainings.FieldByName("caloriesBurned").AsFloat(), 100.0 * (shown + 1));
    }
}
