// One training's figures and the table of figures that every face shows them by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureDb.h"
#include "data/Session.h"
#include "figures/FigureTable.h"
#include "figures/TrainingFigures.h"

namespace {

// The texts of a figure follow the part it comes from: none while that part is not known.
TEST(FigureTable, TextsCarryTheirUnitAndStayEmptyUntilTheirPartIsKnown) {
    TTrainingFigures f;
    f.durationSeconds = 3605;
    f.calories = 12.34;
    f.distance = 1500;
    f.hrMin = 90;
    f.altitudeDiff = -0.04;
    f.zoneSeconds = {0, 0, 0, 0, 0, 90061};
    for (const char* key : {"duration_s", "calories_kcal", "hr_min", "altitude_diff_m", "zone5_s"})
        EXPECT_EQ(FigureText(key, f), "") << key;

    f.record = f.heartRate = f.zones = f.track = true;
    const std::pair<const char*, const char*> texts[] = {
        {"duration_s", "01:00:05"}, {"calories_kcal", "12.3 Kcal"}, {"distance_m", "1500.0 m"},
        {"hr_min", "90"},           {"altitude_diff_m", "-0.0 m"},  {"speed_min", "0.0 km/h"},
        {"zone5_s", "25:01:01"},    {"zone0_s", "00:00:00"},
    };
    for (const auto& [key, text] : texts) EXPECT_EQ(FigureText(key, f), text) << key;

    // The window's captions where they differ from show's, and where they do not.
    EXPECT_STREQ(FigureOf("hr_max").caption, "Puls max");
    EXPECT_STREQ(FigureLabel("hr_max"), "max");
    EXPECT_STREQ(FigureLabel("ascent_m"), "... davon Aufstieg");
    EXPECT_STREQ(FigureLabel("calories_kcal"), "Calories");
    EXPECT_THROW(FigureOf("no_such_figure"), std::out_of_range);
}

// Profile: gender 0, born 1989, in 2015: HRMax 200, bounds 100, 120, 140, 160, 180.
// A (10 min, 12.25 kcal, 1500 m): 90 for 2 s, then 130 (its last, 1 s). B: no samples.
std::string TwoTrainingsDb(const TempDir& dir) {
    const std::string path = dir.file("pulsedb.sqlite");
    const int64_t a = UtcMs(2015, 5, 24, 8, 0, 0), b = UtcMs(2015, 5, 25, 8, 0, 0);
    MakeDb(path, std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertConfig("yearOfBirth", "1989") +
                     InsertTraining(a, 600, 12.25, 0, 0, 1500) + InsertTraining(b, 60) + InsertSample(a, 90) +
                     InsertSample(a + 2000, 130));
    return path;
}

// The list's and the overview's figures come from the index pass, show's from
// a selection: for the same maximum they agree.
TEST(TrainingFigures, TheIndexPassAndASelectionGiveTheSameFigures) {
    TempDir dir;
    const std::string path = TwoTrainingsDb(dir);
    struct Case {
        int32_t hrMaxOverride;
        std::array<int64_t, 6> zonesOfA;
    };
    // At 150 the bounds are 75, 90, 105, 120, 135.
    for (const Case& c : {Case{0, {2, 0, 1, 0, 0, 0}}, Case{150, {0, 0, 2, 0, 1, 0}}}) {
        SCOPED_TRACE(c.hrMaxOverride);
        Session db({0, 2015});
        db.SetHRMaxOverride(c.hrMaxOverride);
        db.Open(path);
        const std::vector<TTrainingFigures> all = SessionFigures(db);
        ASSERT_EQ(all.size(), 2u);
        const TTrainingFigures& a = all[0];
        EXPECT_TRUE(a.record && a.heartRate && a.zones);
        EXPECT_FALSE(a.track);
        EXPECT_EQ(a.durationSeconds, 600);
        EXPECT_EQ(a.calories, 12.25);
        EXPECT_EQ(a.distance, 1500);
        EXPECT_EQ(a.hrAvg, 110);
        EXPECT_EQ(a.hrMax, 130);
        EXPECT_EQ(a.zoneSeconds, c.zonesOfA);
        EXPECT_EQ(all[1].durationSeconds, 60);
        EXPECT_EQ(all[1].zoneSeconds, (std::array<int64_t, 6>{}));

        for (size_t k = 0; k < all.size(); ++k) {
            SelectedTraining sel;
            db.Select(static_cast<int64_t>(k), sel);
            const TTrainingFigures s = AllFigures(db, sel);
            EXPECT_TRUE(s.record && s.heartRate && s.zones && s.track);
            EXPECT_EQ(s.start, all[k].start);
            EXPECT_EQ(s.durationSeconds, all[k].durationSeconds);
            EXPECT_EQ(s.hrAvg, all[k].hrAvg);
            EXPECT_EQ(s.hrMax, all[k].hrMax);
            EXPECT_EQ(s.zoneSeconds, all[k].zoneSeconds);
        }
        SelectedTraining sel;
        db.Select(0, sel);
        EXPECT_EQ(AllFigures(db, sel).hrMin, 90);
    }
}

}  // namespace
