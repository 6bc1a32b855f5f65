// What the faces show of a training: the texts of its figures and the states
// of the controls that follow them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FixtureDb.h"
#include "base/Errors.h"
#include "data/Session.h"
#include "data/cl_gpstrack.h"
#include "view/TrainingView.h"

// --- What the window shows of a track ------------------------------------------

TEST(TrackView, LimitRuleAndControlStates) {
    struct Case {
        const char* name;
        int32_t count;
        double speedMin, altMin, altMax, latSpan, lonSpan;
        const char *speedText, *altMinText, *diffText;
        bool gpx, ticked;
    };
    // Speed is given in m/s and shown in km/h: 1.26 * 3.6 = 4.536 reads 4.5. A minimum above 9000
    // reads as 0, while exactly 9000 is kept and gives 32400.0. In the altitude row the minimum
    // 9001 becomes 0 and the difference is then taken from that, 9500 - 0 = 9500.0. The maximum
    // has no such limit, as 9100 still gives a difference of 100.0.
    const Case cases[] = {
        {"ordinary", 10, 1.26, 100, 180, 0.02, 0.02, "4.5 km/h", "100.0 m", "80.0 m", true, true},
        {"speed above 9000", 10, 9000.5, 100, 180, 0.02, 0.0, "0.0 km/h", "100.0 m", "80.0 m", true, true},
        {"exactly 9000 stays", 10, 9000, 9000, 9100, 0.0, 0.02, "32400.0 km/h", "9000.0 m", "100.0 m", true, true},
        {"altitude above 9000", 10, 1, 9001, 9500, 0.02, 0.02, "3.6 km/h", "0.0 m", "9500.0 m", true, true},
        {"one place", 10, 0, 100, 100, 0.005, 0.009, "0.0 km/h", "100.0 m", "0.0 m", true, false},
        {"just moving", 10, 0, 100, 100, 0.0101, 0.0, "0.0 km/h", "100.0 m", "0.0 m", true, true},
        {"no point", 0, 0, 0, 0, 0, 0, "0.0 km/h", "0.0 m", "0.0 m", false, false},
    };
    // The two controls follow different figures. The gpx flag needs only a point, so it stays on
    // for a track that never leaves one place. The tick needs movement in latitude or longitude:
    // spans of 0.005 and 0.009 degrees are not enough, 0.0101 in one direction is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGpsTrackpoint t;
        t.Count = c.count;
        t.GroundSpeed.Min = c.speedMin;
        t.Altitude.Min = c.altMin;
        t.Altitude.Max = c.altMax;
        t.Latitude.Min = 51.0;
        t.Latitude.Max = 51.0 + c.latSpan;
        t.Longitude.Min = 13.0;
        t.Longitude.Max = 13.0 + c.lonSpan;
        const TTrackView v = TrackView(t);
        EXPECT_EQ(v.speedMin, c.speedText);
        EXPECT_EQ(v.altMin, c.altMinText);
        EXPECT_EQ(v.altDiff, c.diffText);
        EXPECT_EQ(v.gpxEnabled, c.gpx);
        EXPECT_EQ(v.gpsTicked, c.ticked);
    }
    // The profile texts come from the same type of figures, but the altitude ends in X instead of
    // m and the count is a bare number.
    TGpsTrackpoint profile;
    profile.Count = 48;
    profile.Altitude.Max = 1000;
    const TProfileTexts p = ProfileTexts(profile);
    EXPECT_EQ(p.altMax, "1000.0 X");
    EXPECT_EQ(p.count, "48");
}

// --- The whole view of a selection --------------------------------------------

// Made after a selection, the view is of the training selected, also when a
// read failed on the way; a closed session has no summary.
TEST(TrainingView, FollowsTheSelection) {
    // Index 0 in the steps below selects kA and index 1 selects kB. Only kB has points, 0.02
    // degrees of longitude apart, which is enough for the tick.
    const int64_t kA = UtcMs(2015, 5, 24, 8, 0, 0), kB = UtcMs(2015, 6, 1, 9, 0, 0);
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + InsertConfig("gender", "0") +
                     InsertTraining(kA, 1800, 452.3, 70.4, 2.7, 5234.5) + InsertSample(kA + 60000, 120) +
                     InsertTraining(kB, 3600, 610, 55, 3.1, 8000) + InsertSample(kB + 60000, 131) +
                     InsertSample(kB + 120000, 99) + InsertPoint(kB + 60000, 13.4, 52.5, 100, 3) +
                     InsertPoint(kB + 120000, 13.42, 52.5, 120, 5));
    Session db(TDateSettings{});  // no date is asked for
    db.Open(path);

    // The steps share one session and one file and must run in this order: the third drops the
    // points table for good, and the fourth closes the session.
    const struct {
        const char* what;
        std::function<void()> before;
        int64_t index;
        bool fails;
        const char *duration, *calories, *distance, *pulsMin, *pulsMax, *altMax;
        bool gpsTicked;
    } steps[] = {
        {"the second", [] {}, 1, false, "01:00:00", "610.0 Kcal", "8000.0 m", "99", "131", "120.0 m", true},
        {"the first", [] {}, 0, false, "00:30:00", "452.3 Kcal", "5234.5 m", "120", "120", "0.0 m", false},
        // The samples are read, the points are not.
        {"the second without points", [&] { ExecDb(path, "DROP TABLE gpstrack;"); }, 1, true, "01:00:00", "610.0 Kcal",
         "8000.0 m", "99", "131", "0.0 m", false},
        {"a closed session", [&] { db.Close(); }, 0, true, "", "", "", "", "", "0.0 m", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // A fresh selection for each step, so that a failed read cannot be covered up by figures
        // of the step before.
        SelectedTraining sel;
        // A failing Select has to throw, yet sel is used afterwards all the same: the view must
        // show what was read before the error.
        if (step.fails)
            EXPECT_THROW(db.Select(step.index, sel), EDatabaseError);
        else
            db.Select(step.index, sel);
        // After Close the texts of summary and pulse are empty, but the altitude still reads 0.0
        // m, since it is formatted from figures that hold no point.
        const TTrainingView v = ViewOf(db, sel);
        EXPECT_EQ(v.summary.duration, step.duration);
        EXPECT_EQ(v.summary.calories, step.calories);
        EXPECT_EQ(v.summary.distance, step.distance);
        EXPECT_EQ(v.puls.min, step.pulsMin);
        EXPECT_EQ(v.puls.max, step.pulsMax);
        EXPECT_EQ(v.track.altMax, step.altMax);
        EXPECT_EQ(v.track.gpsTicked, step.gpsTicked);
    }
}
