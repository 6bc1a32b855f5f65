// Fitness, fatigue and form day by day, and the best values over all years
// and per year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Conversions.h"
#include "figures/Records.h"
#include "figures/Trend.h"

namespace {
TDay day(int64_t y, int m, int d) { return TDay::FromDate(y, m, d); }

// Compares one day of a series field by field. The trace names the date, since a failing line in
// this helper would not tell which day of which test was meant. The date is compared as text and
// the count exactly; the computed values may differ by 1e-12.
void expectDay(const TTrendDay& got, const char* date, int64_t trainings, double load, double fitness, double fatigue,
               double form) {
    SCOPED_TRACE(date);
    EXPECT_EQ(DayText(got.day), date);
    EXPECT_EQ(got.trainings, trainings);
    EXPECT_NEAR(got.load, load, 1e-12);
    EXPECT_NEAR(got.fitness, fitness, 1e-12);
    EXPECT_NEAR(got.fatigue, fatigue, 1e-12);
    EXPECT_NEAR(got.form, form, 1e-12);
}
}  // namespace

// Two trainings on the first day, none on the second, one on the third; the
// values worked out by hand with e^(-1/42) and e^(-1/7).
TEST(Trend, ThreeDaySeries) {
    // Given out of day order, with two loads on one day: the series has to sort them and add 60 +
    // 40 to a single day of 100.
    const std::vector<TTrainingLoad> loads = {
        {day(2015, 1, 3), 50},
        {day(2015, 1, 1), 60},
        {day(2015, 1, 1), 40},
    };
    const std::vector<TTrendDay> days = TrendSeries(loads);
    // Stops the test on a wrong count, as the lines below index the vector.
    ASSERT_EQ(days.size(), 3u);
    // Fitness is 100 * (1 - e^(-1/42)) = 2.3528 and fatigue 100 * (1 - e^(-1/7)) = 13.3122. Form
    // is 0 because there is no day before.
    expectDay(days[0], "2015-01-01", 2, 100, 2.3528313347756735, 13.312210024981841, 0);
    // A day without training still gets its entry, and both values only decay: 2.3528 * e^(-1/42)
    // = 2.2975. Form is the fitness less the fatigue of the day before, 2.3528 - 13.3122 =
    // -10.9594, not that of the day itself.
    expectDay(days[1], "2015-01-02", 0, 0, 2.2974731818766507, 11.54006066748957, -10.959378690206167);
    // Decay and new load together: 2.2975 * e^(-1/42) + 50 * (1 - e^(-1/42)) = 3.4198.
    expectDay(days[2], "2015-01-03", 1, 50, 3.4198331803332263, 16.65992856691396, -9.242587485612919);
}

// From before the first training: days of zeros; to after the last: the
// decay; from within: the values as they stand, counted from the first training.
TEST(Trend, FromAndToBeyondAndWithinTheTrainings) {
    const std::vector<TTrainingLoad> loads = {{day(2015, 1, 1), 100}, {day(2015, 1, 3), 50}};
    // Both bounds are included: 30 December to 4 January makes six days.
    std::vector<TTrendDay> days = TrendSeries(loads, day(2014, 12, 30), day(2015, 1, 4));
    ASSERT_EQ(days.size(), 6u);
    expectDay(days[0], "2014-12-30", 0, 0, 0, 0, 0);
    expectDay(days[1], "2014-12-31", 0, 0, 0, 0, 0);
    expectDay(days[5], "2015-01-04", 0, 0, 3.3393702736692905, 14.442123886074425, -13.240095386580732);

    // An empty TDay as the end leaves it open, so the series stops at the last training. The
    // values equal those of the full series, which shows that the start only cuts the output and
    // does not restart the sums.
    days = TrendSeries(loads, day(2015, 1, 3), TDay());
    ASSERT_EQ(days.size(), 1u);
    expectDay(days[0], "2015-01-03", 1, 50, 3.4198331803332263, 16.65992856691396, -9.242587485612919);

    // A start after the end gives no days, and neither do no trainings without bounds. With both
    // bounds given, the days are listed even when there is no training at all.
    EXPECT_TRUE(TrendSeries(loads, day(2015, 1, 4), day(2015, 1, 3)).empty());
    EXPECT_TRUE(TrendSeries({}).empty());
    EXPECT_EQ(TrendSeries({}, day(2015, 1, 1), day(2015, 1, 2)).size(), 2u);
}

namespace {
// Builds a training with its record, heart-rate and zone flags set. The climb flag and ascent keep
// their defaults, so a test that wants an ascent record sets them itself.
TTrainingFigures training(double start, int64_t seconds, double distance, double calories, double load, int32_t hrAvg,
                          int32_t hrMax) {
    TTrainingFigures t;
    t.record = t.heartRate = t.zones = true;
    t.start = start;
    t.durationSeconds = seconds;
    t.distance = distance;
    t.calories = calories;
    t.load = load;
    t.hrAvg = hrAvg;
    t.hrMax = hrMax;
    return t;
}

// One expected row. Training is the index in the vector handed in, or -1 for a week's record; week
// is empty for a single training's record.
struct TExpected {
    const char* key;
    bool found;
    double value;
    const char* day;
    int64_t training;
    const char* week;
};

void expectRecords(const TRecordSet& set, const std::vector<TExpected>& expected) {
    // Leaves only this helper, not the calling test, and keeps the loop from indexing past the
    // records.
    ASSERT_EQ(set.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TExpected& e = expected[i];
        const TRecord& r = set.records[i];
        SCOPED_TRACE(e.key);
        // Records carry no key of their own here: they are matched by position with RecordRules(),
        // so expected rows must follow the order of the rules.
        EXPECT_EQ(RecordRules()[i].key, std::string(e.key));
        EXPECT_EQ(r.found, e.found);
        // For a record not found, the remaining fields of the expected row are placeholders and
        // stay unchecked.
        if (!e.found) continue;
        EXPECT_NEAR(r.value, e.value, 1e-9);
        EXPECT_EQ(DayText(r.day), e.day);
        EXPECT_EQ(r.training, e.training);
        EXPECT_EQ(r.week, e.week);
    }
}
}  // namespace

// Trainings out of time order. A tie goes to the earlier training; a short
// training's high average and a slow short run do not count; the week of
// 2015-12-28 belongs to 2015 though it holds 2016-01-01.
TEST(Records, OverAllYearsAndPerYear) {
    // The numbers in the comments are the indices the records must report. Training 2 covers 4 km
    // in 599 s, about 24 km/h, with an average of 170, yet the expected bests are 12 km/h and 150.
    // Its time and load still count in its week: 3600 + 599 = 4199 s and 80 + 30 = 110.
    std::vector<TTrainingFigures> trainings = {
        training(EncodeDateTime(2015, 12, 29, 10), 3600, 10000, 700, 120.5, 150, 185),  // 0: 10 km/h
        training(EncodeDateTime(2014, 5, 5, 8), 3600, 12000, 500, 80, 140, 190),        // 1: 12 km/h
        training(EncodeDateTime(2014, 5, 6, 8), 599, 4000, 100, 30, 170, 175),          // 2: short, 4 km
        training(EncodeDateTime(2016, 1, 1, 9), 5400, 15000, 700, 60, 130, 170),        // 3: 10 km/h
    };
    // The only training with an ascent, so 2014 has that record and 2015 has none.
    trainings[1].climb = true;
    trainings[1].ascent = 250;
    // Trainings 0 and 3 tie at 700 kcal, and the earlier, 0, holds the record. They also share a
    // week, which sums to 3600 + 5400 = 9000 s and 120.5 + 60 = 180.5; its day is the Monday it
    // begins on.
    expectRecords(Records(trainings), {
                                          {"duration_s", true, 5400, "2016-01-01", 3, ""},
                                          {"distance_m", true, 15000, "2016-01-01", 3, ""},
                                          {"calories_kcal", true, 700, "2015-12-29", 0, ""},
                                          {"load", true, 120.5, "2015-12-29", 0, ""},
                                          {"hr_avg", true, 150, "2015-12-29", 0, ""},
                                          {"hr_max", true, 190, "2014-05-05", 1, ""},
                                          {"ascent_m", true, 250, "2014-05-05", 1, ""},
                                          {"speed_kmh", true, 12, "2014-05-05", 1, ""},
                                          {"week_duration_s", true, 9000, "2015-12-28", -1, "2015-W53"},
                                          {"week_load", true, 180.5, "2015-12-28", -1, "2015-W53"},
                                      });
    // One set per year that has trainings, in ascending order.
    const std::vector<TRecordSet> years = RecordsByYear(trainings);
    ASSERT_EQ(years.size(), 3u);
    EXPECT_EQ(years[0].year, 2014);
    expectRecords(years[0], {
                                {"duration_s", true, 3600, "2014-05-05", 1, ""},
                                {"distance_m", true, 12000, "2014-05-05", 1, ""},
                                {"calories_kcal", true, 500, "2014-05-05", 1, ""},
                                {"load", true, 80, "2014-05-05", 1, ""},
                                {"hr_avg", true, 140, "2014-05-05", 1, ""},
                                {"hr_max", true, 190, "2014-05-05", 1, ""},
                                {"ascent_m", true, 250, "2014-05-05", 1, ""},
                                {"speed_kmh", true, 12, "2014-05-05", 1, ""},
                                {"week_duration_s", true, 4199, "2014-05-05", -1, "2014-W19"},
                                {"week_load", true, 110, "2014-05-05", -1, "2014-W19"},
                            });
    EXPECT_EQ(years[1].year, 2015);
    // The single-training rows see only training 0, but the week rows also take in training 3 from
    // 1 January, so 9000 s stands beside a longest training of 3600 s.
    expectRecords(years[1], {
                                {"duration_s", true, 3600, "2015-12-29", 0, ""},
                                {"distance_m", true, 10000, "2015-12-29", 0, ""},
                                {"calories_kcal", true, 700, "2015-12-29", 0, ""},
                                {"load", true, 120.5, "2015-12-29", 0, ""},
                                {"hr_avg", true, 150, "2015-12-29", 0, ""},
                                {"hr_max", true, 185, "2015-12-29", 0, ""},
                                {"ascent_m", false, 0, "", -1, ""},
                                {"speed_kmh", true, 10, "2015-12-29", 0, ""},
                                {"week_duration_s", true, 9000, "2015-12-28", -1, "2015-W53"},
                                {"week_load", true, 180.5, "2015-12-28", -1, "2015-W53"},
                            });
    EXPECT_EQ(years[2].year, 2016);
    EXPECT_FALSE(years[2].records[8].found);  // its only week is 2015's
    // Still the index in the whole vector, not a position within the year.
    EXPECT_EQ(years[2].records[0].training, 3);

    // A tie: the earlier of two equal calories is the record, whatever the order given.
    EXPECT_EQ(Records(trainings).records[2].training, 0);
    // The text form depends on the record: 5400 s reads as a clock time, a speed gets one decimal
    // and its unit, and a record not found gives an empty text.
    EXPECT_EQ(RecordText(Records(trainings).records[0]), "01:30:00");
    EXPECT_EQ(RecordText(Records(trainings).records[7]), "12.0 km/h");
    EXPECT_EQ(RecordText(years[1].records[6]), "");
}
