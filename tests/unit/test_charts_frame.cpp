// The paint of the chart: the view's pictures stretched over the box, the zone
// guide lines from the profile, the altitude grid, and the overlay rule.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "ChartSupport.h"
#include "charts/Charts.h"

using namespace charttest;

namespace {

constexpr int W = 1095, H = 192;

QFont BoxFont() { return QGuiApplication::font(); }

QImage WhitePicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The maximum heart rate whose zone bounds the guide lines mark: 114, 152, 171.
constexpr int32_t kHRMax = 190;

QRgb WindowColour() { return QGuiApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF; }

QImage Render(TChartView view, const QImage& puls, const QImage& alti, int32_t hrMax, double altMax, int w = W) {
    return RenderChart(w, H, view, puls, alti, hrMax, altMax, BoxFont(), QColor::fromRgb(WindowColour()));
}

// The label as it should look: text in the box's font at size 8, top left at (x, top).
QImage LabelAlone(const QString& text, int x, int top, QRgb background) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    QFont f = BoxFont();
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(x, top + p.fontMetrics().ascent(), text);
    return img;
}

int LabelAdvance(const QString& text) {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter p(&probe);
    QFont f = BoxFont();
    f.setPointSize(8);
    p.setFont(f);
    return p.fontMetrics().horizontalAdvance(text);
}

int LabelHeight() {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter p(&probe);
    QFont f = BoxFont();
    f.setPointSize(8);
    p.setFont(f);
    return p.fontMetrics().height();
}

// The ink (non-background pixels) of a rectangle equals that of the label alone.
void ExpectLabel(const QImage& chart, const QString& text, int x, int top, QRgb background) {
    const QImage alone = LabelAlone(text, x, top, background);
    const int w = LabelAdvance(text), h = LabelHeight();
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(top + h, H); ++y)
        for (int xx = x; xx < x + w; ++xx) {
            ASSERT_EQ(Rgb(chart, xx, y), Rgb(alone, xx, y)) << text.toStdString() << " at " << xx << "," << y;
            ink += Rgb(alone, xx, y) != background;
        }
    EXPECT_GT(ink, 10) << text.toStdString();
}

}  // namespace

TEST(ChartView, OverlayWinsThenAltitudeThenPulse) {
    EXPECT_EQ(ChartViewFor(true, true), TChartView::Overlay);
    EXPECT_EQ(ChartViewFor(true, false), TChartView::Overlay);
    EXPECT_EQ(ChartViewFor(false, true), TChartView::Altitude);
    EXPECT_EQ(ChartViewFor(false, false), TChartView::Pulse);
}

TEST(GuideLines, HRMax190GivesRows113_75_56WithLabelsAbove) {
    const QImage chart = Render(TChartView::Pulse, WhitePicture(W, 176), QImage(), kHRMax, 480);
    ASSERT_EQ(chart.size(), QSize(W, H));
    // Right of the labels only the three dotted lines show; no altitude grid.
    EXPECT_EQ(RowsWith(chart, kSilver, 100, W - 1), std::set<int>{113});
    EXPECT_EQ(RowsWith(chart, kFuchsia, 100, W - 1), std::set<int>{75});
    EXPECT_EQ(RowsWith(chart, kRed, 100, W - 1), std::set<int>{56});
    EXPECT_EQ(Colours(chart.copy(100, 0, W - 100, H)), (std::set<QRgb>{kWhite, kSilver, kFuchsia, kRed}));
    int dots = 0;
    for (int x = 100; x < W; ++x) dots += Rgb(chart, x, 113) == kSilver;
    EXPECT_GT(dots, 200) << "dotted";
    EXPECT_LT(dots, 800) << "dotted, not solid";

    ExpectLabel(chart, "114", 1, 103, kWhite);
    ExpectLabel(chart, "152", 1, 65, kWhite);
    ExpectLabel(chart, "171", 1, 46, kWhite);
}

// In a box twice the designed height the lines lie where the stretched
// curve's heart rates and altitudes lie, and the labels keep their size. Without
// a designed height the lines keep their rows above the box's bottom.
TEST(GuideLines, ATallerBoxPlacesTheDesignedRowsAndKeepsTheLabels) {
    const auto paint = [](TChartView view, int designHeight) {
        QImage chart(W, 2 * H, QImage::Format_RGB32);
        chart.fill(WindowColour());
        QPainter p(&chart);
        p.setBackground(QColor::fromRgb(WindowColour()));
        PaintChart(p, W, 2 * H, view, WhitePicture(W, 176), WhitePicture(W, H), kHRMax, 480, BoxFont(), designHeight);
        return chart;
    };
    const QImage puls = paint(TChartView::Pulse, H);
    EXPECT_EQ(RowsWith(puls, kSilver, 100, W - 1), std::set<int>{226});
    EXPECT_EQ(RowsWith(puls, kFuchsia, 100, W - 1), std::set<int>{150});
    EXPECT_EQ(RowsWith(puls, kRed, 100, W - 1), std::set<int>{112});
    ExpectLabel(puls.copy(0, H, W, H), "114", 1, 226 - 10 - H, kWhite);
    ExpectLabel(puls.copy(0, 0, W, H), "171", 1, 112 - 10, kWhite);

    const QImage alti = paint(TChartView::Altitude, H);
    EXPECT_EQ(RowsWith(alti, kSilver, 0, 900), (std::set<int>{342, 282, 220, 160, 100}));
    ExpectLabel(alti.copy(0, 0, W, H), "500m", W - LabelAdvance("500m") - 4, 100 - 14, WindowColour());

    const QImage tool = paint(TChartView::Pulse, 0);
    EXPECT_EQ(RowsWith(tool, kSilver, 100, W - 1), std::set<int>{2 * H - (114 - 35)});
}

TEST(GuideLines, LabelsSitOnWhiteOverTheCurve) {
    // A teal bar across the label of 114 and its line.
    QImage puls = WhitePicture(W, 176);
    for (int y = 90; y < 110; ++y)
        for (int x = 0; x < W; ++x) puls.setPixel(x, y, 0xFF008080);
    const QImage chart = Render(TChartView::Pulse, puls, QImage(), kHRMax, 0);
    ExpectLabel(chart, "114", 1, 103, kWhite);
    EXPECT_EQ(Rgb(chart, 600, 110), kTeal);
    EXPECT_EQ(RowsWith(chart, kSilver, 100, W - 1), std::set<int>{113});
    EXPECT_EQ(Colours(chart.copy(100, 113, W - 100, 1)), (std::set<QRgb>{kSilver, kTeal})) << "gaps transparent";
}

TEST(GridLines, EveryFull100mUpToMaxPlus20) {
    const struct {
        double max;
        std::set<int> rows;
    } cases[] = {
        {480, {171, 141, 110, 80, 50}},
        {80, {65}},
        {79, {}},
        {0, {}},
        {-500, {}},
        {NAN, {}},
        {INFINITY, {}},  // every line on row 192, below the box
    };
    for (const auto& c : cases) {
        const QImage chart = Render(TChartView::Altitude, QImage(), WhitePicture(W, H), 0, c.max);
        EXPECT_EQ(RowsWith(chart, kSilver, 0, 900), c.rows) << c.max;
    }
    // The profile track (M = 1000): ten lines, the top one for 1000 m at row 51.
    const QImage profile = Render(TChartView::Altitude, QImage(), WhitePicture(W, H), 0, 1000);
    const std::set<int> rows = RowsWith(profile, kSilver, 0, 900);
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(*rows.begin(), 51);
    EXPECT_EQ(*rows.rbegin(), 192 - static_cast<int>(70 * 146 / 1000.0));
}

TEST(GridLines, LabelsRightAlignedAboveTheLine) {
    const QImage chart = Render(TChartView::Altitude, QImage(), WhitePicture(W, H), 0, 480);
    const int rows[] = {171, 141, 110, 80, 50};
    for (int i = 1; i <= 5; ++i) {
        const QString label = QString::number(i) + "00m";
        ExpectLabel(chart, label, W - LabelAdvance(label) - 4, rows[i - 1] - 14, WindowColour());
    }
    // In the altitude view the labels lie on the box's own background, not white.
    EXPECT_NE(WindowColour(), kWhite);
}

TEST(GridLines, AHugeMaximumFillsTheRowsAndStillEnds) {
    // 10^16 lines, most of them on the same rows: every row from the base up to
    // about 46 gets one, and the paint does not walk through all of them.
    const QImage chart = Render(TChartView::Altitude, QImage(), WhitePicture(W, H), 0, 1e18);
    const std::set<int> rows = RowsWith(chart, kSilver, 0, 500);
    for (int y = 50; y < H; ++y) EXPECT_TRUE(rows.count(y)) << y;
    EXPECT_LT(*rows.begin(), 50);
    EXPECT_GT(*rows.begin(), 40);
}

TEST(Stretch, PicturesCoverTheWholeBox) {
    // 600 samples in a picture 1095 wide: unscaled horizontally, curve ends at 600.
    TMemDataSet ds;
    FillPuls(ds, std::vector<int>(600, 200));
    const int32_t zones = Zones190();
    const QImage puls600 = DrawPulsImage(ds, zones, 600, W);
    const QImage chart = Render(TChartView::Pulse, puls600, QImage(), kHRMax, 0);
    EXPECT_EQ(Rgb(chart, 600, 28), kRed) << "row 26 of 176 lands at row 28 of 192";
    EXPECT_EQ(Rgb(chart, 601, 28), kWhite);

    // 2190 samples: half a column per sample. The step after sample 1000 lands at column 500.
    std::vector<int> values(2190, 100);
    for (size_t i = 1000; i < values.size(); ++i) values[i] = 200;
    FillPuls(ds, values);
    const QImage wide = Render(TChartView::Pulse, DrawPulsImage(ds, zones, 2190, W), QImage(), kHRMax, 0);
    EXPECT_EQ(Rgb(wide, 490, 28), kWhite);
    EXPECT_EQ(Rgb(wide, 510, 28), kRed);
    EXPECT_EQ(Rgb(wide, W - 1, 28), kRed) << "to the right edge";

    // The altitude picture has the box's height and keeps its rows.
    TMemDataSet alt;
    FillAlti(alt, std::vector<double>(W + 5, 480));
    const QImage alti = DrawAltiImage(alt, W + 5, 480, W);
    const QImage altChart = Render(TChartView::Altitude, QImage(), alti, 0, 0);
    EXPECT_EQ(RowsNot(altChart, kWhite, 700), (std::set<int>{55, 56}));
}

TEST(Stretch, NoPictureYetShowsOnlyTheLines) {
    const QImage pulse = Render(TChartView::Pulse, QImage(), QImage(), kHRMax, 480);
    EXPECT_EQ(Colours(pulse.copy(100, 0, W - 100, H)), (std::set<QRgb>{WindowColour(), kSilver, kFuchsia, kRed}));
    const QImage overlay = Render(TChartView::Overlay, QImage(), QImage(), kHRMax, 480);
    EXPECT_EQ(Colours(overlay.copy(100, 0, 700, H)), (std::set<QRgb>{kWhite, kSilver, kFuchsia, kRed}));
}

TEST(Overlay, GreyOfThePulsePictureShowsTheAltitudePicture) {
    // Handmade pictures of the box's size, so no stretching is involved.
    QImage puls = WhitePicture(W, 176);
    QImage alti = WhitePicture(W, H);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) alti.setPixel(x, y, y < 20 ? 0xFF000000 : 0xFFFFFFFF);  // black band on top
    }
    for (int y = 0; y < 176; ++y) {
        puls.setPixel(500, y, 0xFF008000);  // a green column through everything
        puls.setPixel(600, y, 0xFF808080);  // grey: equal components, replaced
        puls.setPixel(700, y, 0xFF808081);  // not quite grey: stays
    }
    const QImage chart = Render(TChartView::Overlay, puls, alti, kHRMax, 0);
    EXPECT_EQ(Rgb(chart, 300, 5), 0x000000u) << "white of the pulse picture shows the altitude curve";
    EXPECT_EQ(Rgb(chart, 300, 150), kWhite) << "and the altitude picture's own white";
    EXPECT_EQ(Rgb(chart, 500, 5), kGreen) << "the zone colour stays on top of the altitude curve";
    EXPECT_EQ(Rgb(chart, 600, 5), 0x000000u);
    EXPECT_EQ(Rgb(chart, 600, 150), kWhite);
    EXPECT_EQ(Rgb(chart, 700, 150), 0x808081u);
    // Then the guide lines and the grid (M = 0: none).
    EXPECT_EQ(RowsWith(chart, kFuchsia, 100, W - 1), std::set<int>{75});
    EXPECT_EQ(RowsWith(chart, kSilver, 100, 400), std::set<int>{113});
}

TEST(Overlay, CurvesFromRealPicturesAndBothLineSets) {
    TMemDataSet ds, alt;
    FillPuls(ds, std::vector<int>(800, 200));      // row 26 -> 28
    FillAlti(alt, std::vector<double>(800, 200));  // row 192 - trunc(170 * 146 / 480) = 141
    const int32_t zones = Zones190();
    const QImage chart =
        Render(TChartView::Overlay, DrawPulsImage(ds, zones, 800, W), DrawAltiImage(alt, 800, 480, W), kHRMax, 480);
    EXPECT_EQ(Rgb(chart, 300, 28), kRed);
    EXPECT_EQ(Rgb(chart, 300, 140), 0x000000u) << "altitude curve under the grid line at 141";
    EXPECT_TRUE(RowsWith(chart, kSilver, 820, 900).count(141)) << "grid line beyond the curves";
    EXPECT_TRUE(RowsWith(chart, kSilver, 820, 900).count(113)) << "guide line";
    // The grid labels lie on white after the guide lines.
    ExpectLabel(chart, "500m", W - LabelAdvance("500m") - 4, 50 - 14, kWhite);
}
