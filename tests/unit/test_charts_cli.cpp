// corvela chart: the three views of a training as PNG files, the view the check
// boxes would choose, and its errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "ChartSupport.h"
#include "Process.h"
#include "charts/Charts.h"
#include "cli/Cli.h"

using namespace charttest;

namespace {

// Training 1: 600 samples at 200 (zone 5) and 600 GPS points moving 0.06 degrees
// east, altitude 30 to 480. Training 2, a day later: samples only.
std::string TrainingsSql() {
    const int64_t t1 = UtcMs(2015, 5, 3, 8, 0, 0), t2 = UtcMs(2015, 5, 4, 8, 0, 0);
    std::ostringstream sql;
    sql << "BEGIN;\n";
    sql << "INSERT INTO trainingevent (timestamp, eventType, trainingTime) VALUES (" << t1 << ", 1, 3600), (" << t2
        << ", 1, 3600);\n";
    for (int i = 0; i < 600; ++i) {
        sql << "INSERT INTO fbData VALUES (" << t1 + i * 1000 << ", 200, 200, 1);\n";
        sql << "INSERT INTO fbData VALUES (" << t2 + i * 1000 << ", 120, 120, 1);\n";
        sql << "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude) VALUES (" << t1 + i * 1000 << ", "
            << 11.0 + i * 0.0001 << ", 48.0, " << (i < 300 ? 30.0 : 480.0) << ");\n";
    }
    sql << "COMMIT;\n";
    return sql.str();
}

class ChartCommand : public ::testing::Test {
protected:
    ProfileDb db{TrainingsSql()};

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        args.insert(args.begin(), {"chart", db.path()});
        return RunCli(args, out, err, db.dates());
    }
    QImage Chart(std::vector<std::string> extra) {
        const std::string file = db.file("chart.png");
        extra.insert(extra.end(), {"--out", file});
        EXPECT_EQ(Run(extra), 0) << err.str();
        EXPECT_EQ(out.str(), file + "\n");
        QImage img(QString::fromStdString(file));
        EXPECT_FALSE(img.isNull());
        return img;
    }
    std::ostringstream out, err;
};

}  // namespace

TEST_F(ChartCommand, WritesTheThreeViews) {
    const QImage pulse = Chart({"--view", "pulse"});
    const QImage altitude = Chart({"--view", "altitude"});
    const QImage overlay = Chart({"--view", "overlay"});
    for (const QImage* img : {&pulse, &altitude, &overlay}) ASSERT_EQ(img->size(), QSize(1095, 192));

    // Pulse: the red curve of 200 (row 26 of 176, row 28 of 192) up to column 600, and the guide lines.
    EXPECT_EQ(Rgb(pulse, 300, 28), kRed);
    EXPECT_EQ(Rgb(pulse, 700, 28), kWhite);
    EXPECT_TRUE(RowsWith(pulse, kFuchsia, 100, 1094).count(75));
    EXPECT_TRUE(RowsWith(pulse, kSilver, 100, 1094).count(113));
    EXPECT_FALSE(RowsWith(pulse, kSilver, 100, 1094).count(171)) << "no grid";

    // Altitude: black curve at row 56 (480 m of 480) from column 301, the grid from 100m to 500m.
    EXPECT_EQ(Rgb(altitude, 400, 56), 0x000000u);
    EXPECT_EQ(Rgb(altitude, 400, 191), kWhite);
    EXPECT_EQ(Rgb(altitude, 200, 191), 0x000000u) << "30 m lies on row 192: half the pen shows";
    EXPECT_EQ(RowsWith(altitude, kSilver, 700, 900), (std::set<int>{171, 141, 110, 80, 50}));

    // Overlay: both curves, both line sets.
    EXPECT_EQ(Rgb(overlay, 300, 28), kRed);
    EXPECT_EQ(Rgb(overlay, 400, 55), 0x000000u);
    EXPECT_EQ(RowsWith(overlay, kSilver, 700, 900), (std::set<int>{171, 141, 113, 110, 80, 50}));
}

TEST_F(ChartCommand, ViewFollowsTheCheckBoxesUnlessGiven) {
    // Training 1 moves more than 0.01 degrees: both boxes ticked, the overlay.
    EXPECT_EQ(Chart({}), Chart({"--view", "overlay"}));
    EXPECT_EQ(Chart({"--training", "1"}), Chart({"--view", "overlay"}));
    // Training 2 has no GPS points: the pulse view.
    EXPECT_EQ(Chart({"--training", "2"}), Chart({"--training", "2", "--view", "pulse"}));
    EXPECT_NE(Chart({"--training", "2"}), Chart({"--training", "2", "--view", "altitude"}));
}

TEST_F(ChartCommand, WidthIsTheBoxAndTheClientWidth) {
    const QImage narrow = Chart({"--view", "pulse", "--width", "400"});
    ASSERT_EQ(narrow.size(), QSize(400, 192));
    // 600 samples in a client 400 wide: the picture is 600 wide, compressed to the right edge.
    EXPECT_EQ(Rgb(narrow, 399, 28), kRed);
}

TEST_F(ChartCommand, Errors) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--view", "pulse"}, 2, "--out"},
        {{"--view", "map", "--out", "x.png"}, 2, "--view"},
        {{"--width", "0", "--out", "x.png"}, 2, "--width"},
        {{"--width", "wide", "--out", "x.png"}, 2, "--width"},
        {{"--colour", "red", "--out", "x.png"}, 2, "--colour"},
        {{"--training", "3", "--out", "x.png"}, 1, "Fehler: Training 3"},
        {{"--out", "/nonexistent-dir/chart.png"}, 1, "Fehler: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    std::ostringstream o, e;
    EXPECT_EQ(RunCli({"chart", db.file("missing.sqlite"), "--out", db.file("x.png")}, o, e, db.dates()), 1);
    EXPECT_EQ(e.str().rfind("Fehler: ", 0), 0u) << e.str();
    struct stat st {};
    EXPECT_NE(::stat(db.file("x.png").c_str(), &st), 0) << "nothing written";
}

// --- The program, which paints in corvela-chart ------------------------------------

namespace {
const std::string kCorvela = CORVELA_BINARY_DIR "/src/corvela";
const std::string kCorvelaChart = CORVELA_BINARY_DIR "/src/corvela-chart";
}  // namespace

TEST_F(ChartCommand, TheProgramPaintsInItsHelper) {
    // Both are processes: the profile's age, and so the guide lines, follow the
    // current year there, a pinned one in this test.
    const auto run = [&](const std::string& program, std::vector<std::string> args, const std::string& cwd = "") {
        args.insert(args.begin(), program);
        return RunProcess(args, {"QT_QPA_PLATFORM=offscreen"}, cwd);
    };
    const std::vector<std::string> overlay = {"chart", db.path(), "--training", "1", "--view", "overlay", "--out", "-"};
    const ProcessResult helper = run(kCorvelaChart, overlay);
    ASSERT_EQ(helper.status, 0) << helper.err;
    ASSERT_EQ(helper.out.rfind("\x89PNG", 0), 0u);
    const ProcessResult piped = run(kCorvela, overlay);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(piped.out == helper.out) << "the PNGs differ";

    // A value that starts with "-" stays the value it was.
    const ProcessResult dashed = run(kCorvela, {"chart", db.path(), "--view=overlay", "--out", "-c.png"}, db.file(""));
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, "-c.png\n");
    EXPECT_TRUE(ReadFile(db.file("-c.png")) == helper.out);

    // A wrong call is the helper's: the same status and text as in-process.
    const std::vector<std::string> wrongCall = {"chart", db.path(), "--width", "0", "--out", "x.png"};
    std::ostringstream wrongOut, wrongErr;
    const int status = RunCli(wrongCall, wrongOut, wrongErr, db.dates());
    const ProcessResult wrong = run(kCorvela, wrongCall);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, wrongErr.str());
}

TEST_F(ChartCommand, TheHelperIsFoundBesideTheProgramItself) {
    namespace fs = std::filesystem;
    // A link to the program elsewhere still finds the helper beside the program.
    fs::create_directory(db.file("linked"));
    fs::create_symlink(kCorvela, db.file("linked/corvela"));
    const ProcessResult linked = RunProcess({db.file("linked/corvela"), "chart", db.path(), "--out", db.file("l.png")},
                                            {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, db.file("l.png") + "\n");

    // A copy without its helper says so and writes nothing.
    fs::create_directory(db.file("alone"));
    fs::copy_file(kCorvela, db.file("alone/corvela"));
    const ProcessResult alone = RunProcess({db.file("alone/corvela"), "chart", db.path(), "--out", db.file("a.png")});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err.rfind("Fehler: " + db.file("alone/corvela-chart") + " kann nicht gestartet werden: ", 0), 0u)
        << alone.err;
    EXPECT_FALSE(fs::exists(db.file("a.png")));
}

// Qt, with the D-Bus, ICU and other libraries it brings, costs a run most of
// its start-up: only chart loads it.
TEST_F(ChartCommand, OnlyChartLoadsQt) {
#ifdef __APPLE__
    const std::string trace = "DYLD_PRINT_LIBRARIES=1";
#else
    const std::string trace = "LD_DEBUG=libs";
#endif
    const struct {
        std::vector<std::string> args;
        bool qt;
    } cases[] = {
        {{"list", db.path()}, false},
        {{"show", db.path(), "--training", "2"}, false},
        {{"samples", db.path(), "--out", db.file("s.csv")}, false},
        {{"export", db.path(), "--format", "tcx", "--out", db.file("t.tcx")}, false},
        {{"summary", db.path(), "--by", "week"}, false},
        {{"help", "chart"}, false},
        {{"--version"}, false},
        {{"chart", db.path(), "--out", db.file("c.png")}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> call = c.args;
        call.insert(call.begin(), kCorvela);
        SCOPED_TRACE(testing::PrintToString(call));
        const ProcessResult r = RunProcess(call, {trace, "QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The loader's own report: libQt6Gui.so.6 on Linux, QtGui.framework on macOS.
        auto loaded = [&](const char* so, const char* framework) {
            return r.err.find(so) != std::string::npos || r.err.find(framework) != std::string::npos;
        };
        EXPECT_EQ(loaded("Qt6Gui", "QtGui"), c.qt);
        EXPECT_EQ(loaded("Qt6Core", "QtCore"), c.qt);
        if (!c.qt) {
            EXPECT_EQ(r.err.find("dbus"), std::string::npos);
            EXPECT_EQ(r.err.find("libicu"), std::string::npos);
        }
    }
}

// Without XDG_RUNTIME_DIR, Qt's runtime folder is the run's own: TMPDIR is
// left as it was, the picture written all the same.
TEST_F(ChartCommand, LeavesNoRuntimeFolderInTmpdir) {
    TempDir tmp;
    const std::string png = db.file("chart.png");
    const ProcessResult r = RunProcess({"/usr/bin/env", "-u", "XDG_RUNTIME_DIR", "TMPDIR=" + tmp.path(),
                                        CORVELA_BINARY_DIR "/src/corvela", "chart", db.path(), "--out", png},
                                       {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

// A maximum given in place of the profile's (190) colours the curve and draws
// the zone lines by its own zones.
TEST_F(ChartCommand, ZonesOfAGivenMaximum) {
    const QImage pulse = Chart({"--view", "pulse", "--hr-max", "250"});
    // 200 is zone 4 of 250 (200 to 224): olive where the profile's zones paint it red.
    EXPECT_EQ(Rgb(pulse, 300, 28), kOlive);
    // Zone 2 from 150, zone 4 from 200: rows 77 and 27, not 113 and 75.
    EXPECT_TRUE(RowsWith(pulse, kSilver, 700, 1094).count(77));
    EXPECT_FALSE(RowsWith(pulse, kSilver, 700, 1094).count(113));
    EXPECT_TRUE(RowsWith(pulse, kFuchsia, 700, 1094).count(27));
    EXPECT_FALSE(RowsWith(pulse, kFuchsia, 700, 1094).count(75));
    // Training 2's 120 is zone 0 of 250: aqua, where the profile's zone 2 is teal.
    const QImage second = Chart({"--training", "2", "--view", "pulse", "--hr-max", "250"});
    EXPECT_EQ(Rgb(second, 300, 116), kAqua);
    EXPECT_EQ(Rgb(Chart({"--training", "2", "--view", "pulse"}), 300, 116), kTeal);
}
