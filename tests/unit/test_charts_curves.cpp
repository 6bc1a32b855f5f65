// The pulse and altitude pictures: size, rows of values, segment colours, values
// far outside, and the reduced picture above the column cap.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <cfenv>
#include <climits>
#include <cmath>

#include "ChartSupport.h"
#include "charts/Charts.h"

using namespace charttest;

namespace {

QImage Puls(const std::vector<int>& values, int clientWidth = kDefaultClientWidth) {
    TMemDataSet ds;
    FillPuls(ds, values);
    const int32_t zones = Zones190();
    return DrawPulsImage(ds, zones, static_cast<int32_t>(values.size()), clientWidth);
}

QImage Alti(const std::vector<double>& values, double altitudeMax, int clientWidth = kDefaultClientWidth) {
    TMemDataSet ds;
    FillAlti(ds, values);
    return DrawAltiImage(ds, static_cast<int32_t>(values.size()), altitudeMax, clientWidth);
}

}  // namespace

TEST(PulsPicture, SizeFollowsClientWidthOrSampleCount) {
    const QImage none = Puls({});
    EXPECT_EQ(none.size(), QSize(1095, 176));
    EXPECT_EQ(Colours(none), std::set<QRgb>{kWhite});

    EXPECT_EQ(Colours(Puls({120})), std::set<QRgb>{kWhite}) << "one sample only places the pen";
    EXPECT_EQ(Puls(std::vector<int>(2000, 120)).size(), QSize(2000, 176));
    EXPECT_EQ(Puls({120, 130}, 300).size(), QSize(300, 176));
}

TEST(PulsPicture, LeavesTheTableOnItsFirstRecord) {
    TMemDataSet ds;
    FillPuls(ds, {100, 110, 120});
    ds.Last();
    const int32_t zones = Zones190();
    const QImage drawn = DrawPulsImage(ds, zones, 3, 100);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_FALSE(RowsNot(drawn, kWhite, 2).empty()) << "drawn from the first record on";
}

// The pen is 2 wide, centred on the point: value y covers rows y-1 and y.
TEST(PulsPicture, RowOfAHeartRateIs226MinusIt) {
    const struct {
        int puls;
        std::set<int> rows;
    } cases[] = {
        {226, {0}},         // top row; the upper half of the pen lies above
        {120, {105, 106}},  //
        {51, {174, 175}},   //
        {50, {175}},        // the point lies on row 176, just below: only half the pen shows
        {49, {}},           //
        {227, {}},          //
    };
    for (const auto& c : cases) {
        const QImage img = Puls(std::vector<int>(10, c.puls));
        EXPECT_EQ(RowsNot(img, kWhite, 5), c.rows) << "puls " << c.puls;
    }
}

TEST(PulsPicture, MissingValueDropsOutOfThePictureAndBack) {
    // 0 lies on row 226: the segments down and up are cut at the bottom border.
    const QImage img = Puls({120, 120, 120, 0, 120, 120, 120});
    std::set<int> down;
    for (int y = 105; y < 176; ++y) down.insert(y);
    EXPECT_EQ(RowsNot(img, kWhite, 3), down);
    EXPECT_EQ(RowsNot(img, kWhite, 4), down);
    EXPECT_EQ(Rgb(img, 3, 140), kAqua) << "segment towards the 0 in zone 0's colour";
    EXPECT_EQ(Rgb(img, 4, 140), kTeal) << "segment back up in the colour of 120";
    EXPECT_EQ(RowsNot(img, kWhite, 6), (std::set<int>{105, 106}));
}

TEST(PulsPicture, SegmentTakesTheZoneColourOfTheSampleItEndsAt) {
    // 100 is zone 1 (blue), 140 zone 3 (green), 160 zone 4 (olive).
    const QImage two = Puls({100, 140});
    EXPECT_EQ(Colours(two), (std::set<QRgb>{kWhite, kGreen})) << "the first sample's colour is never used";

    // Points (1,126) (2,86) (3,66) (4,66): green, then olive.
    const QImage three = Puls({100, 140, 160, 160});
    EXPECT_EQ(Rgb(three, 1, 106), kGreen) << "middle of the first segment";
    EXPECT_EQ(Rgb(three, 2, 76), kOlive) << "middle of the second";
    EXPECT_TRUE(RowsWith(three, kOlive, 0, 0).empty());
    EXPECT_EQ(RowsNot(three, kWhite, 4), (std::set<int>{65, 66}));
    EXPECT_TRUE(RowsWith(three, kBlue, 0, three.width() - 1).empty());
}

TEST(PulsPicture, SixHundredSamplesOccupyColumnsUpToSixHundred) {
    std::vector<int> values(600);
    for (int i = 0; i < 600; ++i) values[i] = 100 + (i % 40);
    const QImage img = Puls(values);
    ASSERT_EQ(img.width(), 1095);
    for (int x = 1; x <= 600; ++x) ASSERT_FALSE(RowsNot(img, kWhite, x).empty()) << "column " << x;
    for (int x = 601; x < 1095; ++x) ASSERT_TRUE(RowsNot(img, kWhite, x).empty()) << "column " << x;
}

TEST(PulsPicture, ExtremeValuesAreCutAtTheBorder) {
    const QImage img = Puls({120, INT_MAX, 120, INT_MIN, 120});
    std::set<int> up, down;
    for (int y = 0; y <= 106; ++y) up.insert(y);
    for (int y = 105; y < 176; ++y) down.insert(y);
    EXPECT_EQ(RowsWith(img, kRed, 1, 1), up) << "towards INT_MAX: straight up, out at the top";
    EXPECT_EQ(RowsWith(img, kRed, 3, 3), down) << "towards INT_MIN (zone 5): straight down";
}

TEST(AltiPicture, RowIsHeightLessScaledAltitude) {
    const struct {
        double altitude, max;
        std::set<int> rows;
    } cases[] = {
        {480, 480, {55, 56}},    // 192 - trunc(450 * 146 / 480) = 56
        {1000, 1000, {50, 51}},  // the profile track's top level: 192 - trunc(970 * 146 / 1000)
        {30, 480, {191}},        // row 192, just below: half the pen shows
        {500, 0, {}},            // M = 0 scales nothing: no curve, whatever the altitude
        {-100, 0, {}},           //
        {1e300, 480, {}},        // far above: cut
        {-1e300, 480, {}},       // far below
        {480, 1e-310, {}},       // a scale too large for a double counts as infinite
        {480, NAN, {}},          //
        {480, -480, {}},         // upside down, below the picture
    };
    for (const auto& c : cases) {
        const QImage img = Alti(std::vector<double>(10, c.altitude), c.max);
        ASSERT_EQ(img.size(), QSize(1095, 192));
        EXPECT_EQ(RowsNot(img, kWhite, 5), c.rows) << c.altitude << " of " << c.max;
        EXPECT_TRUE(Colours(img).count(kWhite));
    }
    EXPECT_EQ(Colours(Alti({}, 480)), std::set<QRgb>{kWhite});
    EXPECT_EQ(Alti(std::vector<double>(3000, 100), 100).size(), QSize(3000, 192));
}

// The window runs with floating-point exceptions masked; the chart must not rely on it.
TEST(AltiPicture, NoFloatingPointExceptionForAnyMaximum) {
    for (double max : {0.0, -0.0, 1e-310, double(NAN), double(INFINITY), -1e300}) {
        TMemDataSet ds;
        FillAlti(ds, {30, 500, -100, 1e300, 480});
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
        const QImage picture = DrawAltiImage(ds, 5, max, 200);
        const QImage chart = RenderChart(200, 192, TChartView::Altitude, QImage(), picture, 0, max, QFont(),
                                         QGuiApplication::palette().color(QPalette::Window));
        fedisableexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(picture.width(), 200) << max;
        EXPECT_FALSE(chart.isNull());
    }
}

TEST(AltiPicture, SegmentsTowardsFarPointsLeaveThePictureInTheirColumn) {
    const QImage img = Alti({480, 1e300, 480, 480}, 480);
    std::set<int> up;
    for (int y = 0; y <= 56; ++y) up.insert(y);
    EXPECT_EQ(RowsNot(img, kWhite, 1), up);
    EXPECT_EQ(RowsNot(img, kWhite, 2), up);
    EXPECT_EQ(RowsNot(img, kWhite, 4), (std::set<int>{55, 56}));
}

// The cap: 16384 columns. Above it the picture keeps 16384 columns; at it, one per sample.
constexpr int kCap = 16384;

TEST(ReducedCurve, CapDecidesTheWidth) {
    EXPECT_EQ(Puls(std::vector<int>(kCap, 120)).width(), kCap);
    EXPECT_EQ(Puls(std::vector<int>(kCap + 1, 120)).width(), kCap);
    EXPECT_EQ(Puls(std::vector<int>(3 * kCap, 120)).width(), kCap);
    EXPECT_EQ(Alti(std::vector<double>(kCap + 1, 100), 100).width(), kCap);
    EXPECT_EQ(Puls(std::vector<int>(kCap + 1, 120), 20000).width(), 20000) << "a wider client";
}

TEST(ReducedCurve, EveryColumnHoldsTheRangeOfItsSamples) {
    // A one-sample spike and a one-sample dip survive the reduction in their column.
    const int n = 4 * kCap;
    std::vector<int> values(n, 120);
    values[20000] = 200;
    values[40000] = 60;
    const QImage img = Puls(values);
    ASSERT_EQ(img.width(), kCap);
    const int spike = 20000 / 4, dip = 40000 / 4;  // sample k sits in full column k-1 (0-based k here)
    std::set<int> spikeRows;
    for (int y = 25; y <= 106; ++y) spikeRows.insert(y);
    EXPECT_EQ(RowsNot(img, kWhite, spike), spikeRows);
    EXPECT_EQ(RowsWith(img, kRed, spike - 1, spike + 1), spikeRows) << "the rise in the colour of zone 5";
    EXPECT_FALSE(RowsWith(img, kAqua, dip - 1, dip + 1).empty()) << "zone 0 of 60";
    EXPECT_EQ(RowsNot(img, kWhite, 3000), (std::set<int>{105, 106})) << "a flat stretch stays two rows";
}

// What the paint box shows of the reduced picture is what it would show of the
// picture with one column per sample.
TEST(ReducedCurve, StretchedLooksLikeTheFullPicture) {
    const int n = 50000;
    std::vector<int> values(n);
    for (int i = 0; i < n; ++i) values[i] = 130 + static_cast<int>(std::lround(35 * std::sin(i * 2 * M_PI / 9000)));
    TMemDataSet ds;
    FillPuls(ds, values);
    const int32_t zones = Zones190();
    QImage full, reduced;
    DrawPulsImageInto(full, ds, zones, n, kDefaultClientWidth, INT_MAX);
    DrawPulsImageInto(reduced, ds, zones, n, kDefaultClientWidth);
    ASSERT_EQ(full.width(), n);
    ASSERT_EQ(reduced.width(), 16384);

    auto paint = [&](const QImage& picture) {
        return RenderChart(1095, 192, TChartView::Pulse, picture, QImage(), zones, 0, QFont(),
                           QGuiApplication::palette().color(QPalette::Window));
    };
    const QImage a = paint(full), b = paint(reduced);
    int differing = 0;
    for (int x = 0; x < a.width(); ++x) {
        const std::set<int> ra = RowsNot(a, kWhite, x), rb = RowsNot(b, kWhite, x);
        ASSERT_FALSE(ra.empty());
        ASSERT_FALSE(rb.empty());
        EXPECT_LE(std::abs(*ra.begin() - *rb.begin()), 2) << "top of column " << x;
        EXPECT_LE(std::abs(*ra.rbegin() - *rb.rbegin()), 2) << "bottom of column " << x;
        for (int y = 0; y < a.height(); ++y) differing += Rgb(a, x, y) != Rgb(b, x, y);
    }
    EXPECT_LT(differing, a.width() * a.height() / 500);
    EXPECT_EQ(Colours(a), Colours(b)) << "the same zone colours";
}
