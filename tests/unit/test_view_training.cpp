// What the faces show of a training: the texts of its figures and the states
// of the controls that follow them.
#include <gtest/gtest.h>

#include <string>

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
    const Case cases[] = {
        {"ordinary", 10, 1.26, 100, 180, 0.02, 0.02, "1.3", "100.0 m", "80.0 m", true, true},
        {"speed above 9000", 10, 9000.5, 100, 180, 0.02, 0.0, "0.0", "100.0 m", "80.0 m", true, true},
        {"exactly 9000 stays", 10, 9000, 9000, 9100, 0.0, 0.02, "9000.0", "9000.0 m", "100.0 m", true, true},
        {"altitude above 9000", 10, 1, 9001, 9500, 0.02, 0.02, "1.0", "0.0 m", "9500.0 m", true, true},
        {"one place", 10, 0, 100, 100, 0.005, 0.009, "0.0", "100.0 m", "0.0 m", true, false},
        {"just moving", 10, 0, 100, 100, 0.0101, 0.0, "0.0", "100.0 m", "0.0 m", true, true},
        {"no point", 0, 0, 0, 0, 0, 0, "0.0", "0.0 m", "0.0 m", false, false},
    };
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
    TGpsTrackpoint profile;
    profile.Count = 48;
    profile.Altitude.Max = 1000;
    const TProfileTexts p = ProfileTexts(profile);
    EXPECT_EQ(p.altMax, "1000.0 X");
    EXPECT_EQ(p.count, "48");
}
