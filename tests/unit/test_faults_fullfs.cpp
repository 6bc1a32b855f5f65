// An export into a filesystem that runs full halfway through the file: the
// file already there stays as it was, no partial or temporary file remains,
// and the error names the cause. A small tmpfs is mounted for each test.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "CliRun.h"
#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "base/Errors.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

// 64 KiB of tmpfs over a private folder; ok() is false where mounting is refused.
class SmallTmpfs {
public:
    // The folder exists by now, because dir_ is a member and is built before this body runs. errno
    // is read straight after the failed mount, before another call can overwrite it.
    SmallTmpfs() {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    // The body runs before dir_ is destroyed, so the mount is gone when the folder is cleaned up.
    // MNT_DETACH unmounts even if something in it is still open, where a plain unmount would fail
    // as busy.
    ~SmallTmpfs() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool ok() const { return mounted_; }
    const std::string& error() const { return error_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string error_;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define REQUIRE_TMPFS(fs)                                               \
    if (!(fs).ok())                                                     \
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << (fs).error() \
                 << "); the full-filesystem tests need root or CAP_SYS_ADMIN"

const std::string kOld = "<previous export/>\n";

// Two hours at 1 Hz with GPS: several hundred KiB of TCX, far beyond the tmpfs.
std::string LongTrainingSql() {
    std::ostringstream sql;
    sql << kCompanionSchema;
    const int64_t t0 = UtcMs(2015, 5, 24, 8, 0, 0);
    const int seconds = 7200;
    // One transaction holds all 14400 inserts; without it SQLite would commit each row on its own,
    // which is far slower.
    sql << InsertTraining(t0, seconds, 900, 70, 2.5, 20000) << "BEGIN;\n";
    for (int s = 0; s < seconds; ++s) {
        sql << InsertSample(t0 + s * 1000, 100 + s % 50)
            << InsertPoint(t0 + s * 1000, 13.4 + s * 1e-5, 52.5 + s * 1e-5, 40 + s % 7, 3.0, s * 3.0);
    }
    sql << "COMMIT;\n";
    return sql.str();
}

// Only EFileError is caught, so an exception of another type still fails the test. If nothing is
// thrown, the placeholder comes back, which holds none of the texts the caller looks for.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFileError& e) {
        return e.what();
    }
    return "(no EFileError)";
}

}  // namespace

TEST(FaultsFullFilesystem, WritersKeepTheOldFileAndLeaveNoPartialOne) {
    SmallTmpfs tmpfs;
    REQUIRE_TMPFS(tmpfs);
    const std::string target = tmpfs.file("a.out");
    TMemDataSet puls, gps;
    FillPuls(puls, {});
    FillGps(gps, {});
    // Filled by column index after the empty fills above. Times count in days, so s / 86400.0 adds
    // s seconds: the last row, s = 7199, stands at 11:59:59. All float columns run from 13.0 to
    // 13.07199, which is valid as latitude and as longitude, so the TCX writer keeps the
    // positions.
    for (int s = 0; s < 7200; ++s) {
        puls.Append();
        puls.SetDateTime(0, At(10, 0, 0) + s / 86400.0);
        puls.SetInteger(1, 100 + s % 50);
        gps.Append();
        gps.SetDateTime(0, At(10, 0, 0) + s / 86400.0);
        for (int f = 1; f <= 6; ++f) gps.SetFloat(f, 13.0 + s * 1e-5);
    }
    const struct {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"tcx", [&] { ExportTcxFile(puls, gps, 0, target, true, 0, 0); }},
        {"gpx", [&] { ExportGpxFile(gps, 0, target); }},
        {"html", [&] { ExportMapPageFile(gps, target); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Written anew for each writer, so that damage done by one does not show up as a failure
        // of the next.
        WriteFile(target, kOld);
        const std::string msg = ErrorOf(w.write);
        EXPECT_NE(msg.find("\" kann nicht geschrieben werden: Kein Platz mehr auf dem Datenträger"), std::string::npos)
            << msg;
        EXPECT_NE(msg.find(target), std::string::npos) << msg;
        EXPECT_EQ(ReadFile(target), kOld);
        // A temporary file left beside the target would appear here as a second name.
        EXPECT_EQ(ListDir(tmpfs.path()), std::vector<std::string>{"a.out"});
    }
    // The space of the abandoned file is free again: a small export still fits.
    TMemDataSet fewPuls, fewGps;
    FillPuls(fewPuls, {{At(10, 0, 0), 90}});
    FillGps(fewGps, {{At(10, 0, 0), 13.0, 52.0, 40.0, 1.0, 1.0}});
    // Would throw if the failed exports still held their space, even through a deleted file that
    // is still open.
    ExportGpxFile(fewGps, 0, target);
    EXPECT_NE(ReadFile(target).find("<gpx"), std::string::npos);
    EXPECT_EQ(ListDir(tmpfs.path()), std::vector<std::string>{"a.out"});
}

TEST(FaultsFullFilesystem, CommandLineExportReportsTheCauseAndKeepsTheOldFile) {
    SmallTmpfs tmpfs;
    REQUIRE_TMPFS(tmpfs);
    TempDir dir;
    // The database lies outside the tmpfs, which is too small for it; only the export targets are
    // inside.
    const std::string db = dir.file("pulsedb.sqlite");
    MakeDb(db, LongTrainingSql());
    const TDateSettings dates{120, 0};
    const std::string single = tmpfs.file("Activity.tcx");
    const std::string all = tmpfs.file("all");
    fs::create_directory(all);
    WriteFile(single, kOld);

    const struct {
        const char* name;
        std::vector<std::string> args;
    } calls[] = {
        {"one training", {"export", db, "--format", "tcx", "--out", single}},
        {"all trainings", {"export", db, "--format", "tcx", "--all", "--dir", all}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        const CliRun r = RunCorvela(c.args, dates);
        EXPECT_EQ(r.status, 1);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\" kann nicht geschrieben werden: Kein Platz mehr auf dem Datenträger\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        // Checked after the second call too, which has no business with this file.
        EXPECT_EQ(ReadFile(single), kOld);
        EXPECT_EQ(ListDir(tmpfs.path()), (std::vector<std::string>{"Activity.tcx", "all"}));
        EXPECT_EQ(ListDir(all), std::vector<std::string>{});
    }
}

// The chart goes through the same writer: the old picture stays, no temporary
// remains, and standard error holds the one line of the tool, nothing of a
// picture library.
TEST(FaultsFullFilesystem, ChartKeepsTheOldPictureAndReportsOnce) {
    // The macro is tested at run time, so the rest of the test is compiled in both kinds of build.
    if (!CORVELA_WITH_CHART) GTEST_SKIP() << "built without Qt: no chart";
    SmallTmpfs tmpfs;
    REQUIRE_TMPFS(tmpfs);
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    MakeDb(db, LongTrainingSql());
    const std::string png = tmpfs.file("chart.png");
    // The old picture has to be written before the filler, while there is still room for it.
    WriteFile(png, "the previous picture\n");
    // All but a few KiB taken: far less than any chart needs.
    {
        const std::string filler(1024, 'x');
        std::FILE* f = std::fopen(tmpfs.file("filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Each block is flushed at once, so that a full disk shows at that block and not later
        // from the buffer. The loop ends at the first write or flush that fails.
        while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
        // Gives 4096 bytes back, so that a new file can be begun and runs out of space on the way.
        fs::resize_file(tmpfs.file("filler"), fs::file_size(tmpfs.file("filler")) - 4096);
    }
    const ProcessResult r =
        RunProcess({CORVELA_BINARY_DIR "/src/corvela", "chart", db, "--out", png}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
    // Together with the prefix above, exactly one newline means that the error is the only line; a
    // message from a library would add another.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("\" kann nicht geschrieben werden: Kein Platz mehr auf dem Datenträger\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(png), "the previous picture\n");
    EXPECT_EQ(ListDir(tmpfs.path()), (std::vector<std::string>{"chart.png", "filler"}));
}

namespace {

// Three short trainings: a few hundred bytes of text from each command.
std::string ThreeTrainingsSql() {
    std::string sql = kCompanionSchema;
    for (int k = 0; k < 3; ++k) {
        const int64_t t0 = UtcMs(2015, 5, 24 + k, 8, 0, 0);
        // The third training, k = 2, has the samples 102 and 112; the check for "Puls max: 112"
        // relies on it.
        sql += InsertTraining(t0, 600, 300) + InsertSample(t0 + 1000, 100 + k) + InsertSample(t0 + 2000, 110 + k);
    }
    return sql;
}

// The tool with its standard output on file, as a shell's redirection puts it there.
ProcessResult RunWithOutputOn(const std::string& file, const std::vector<std::string>& args) {
    // The argument after the script becomes $0 and the file $1. After shift, "$@" is the tool with
    // its own arguments, and exec puts the tool in the shell's place, so the status returned is
    // the tool's.
    std::vector<std::string> argv = {"/bin/sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\"",
                                     "sh",      file, CORVELA_BINARY_DIR "/src/corvela"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {"QT_QPA_PLATFORM=offscreen"});
}

// Every command that prints to standard output, on a device or disk that takes
// nothing: status 1 and the one line that says so, never a silent success.
void ExpectEveryCommandFails(const std::string& file, const std::string& db) {
    // The expected text is compared as a whole, so an extra line fails too. The csv and json calls
    // name the table in their message, the others the output.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } calls[] = {
        {{"list", db}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"show", db}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"show", db, "--all"}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"show", db, "--format", "text"}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"show", db, "--all", "--format", "csv"}, "Fehler: Die Tabelle kann nicht geschrieben werden\n"},
        {{"samples", db, "--format", "json"}, "Fehler: Die Tabelle kann nicht geschrieben werden\n"},
        {{"export", db, "--format", "gpx", "--out", "-"}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"chart", db, "--out", "-"}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
        {{"help", "list"}, "Fehler: Die Ausgabe kann nicht geschrieben werden\n"},
    };
    for (const auto& c : calls) {
        if (c.args[0] == "chart" && !CORVELA_WITH_CHART) continue;
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProcessResult r = RunWithOutputOn(file, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace

TEST(FaultsFullFilesystem, StandardOutputOnAFullDeviceIsAnError) {
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    MakeDb(db, ThreeTrainingsSql());
    // The same calls succeed where the output fits.
    const ProcessResult fits = RunWithOutputOn(dir.file("list.txt"), {"show", db, "--all"});
    // Shows that the database and the redirection work, so the failures below come from the
    // device.
    ASSERT_EQ(fits.status, 0) << fits.err;
    ASSERT_NE(ReadFile(dir.file("list.txt")).find("Puls max: 112"), std::string::npos);
    // On Linux, /dev/full can be opened, but each write to it fails for lack of space.
    ExpectEveryCommandFails("/dev/full", db);
}

TEST(FaultsFullFilesystem, StandardOutputOnAFullDiskIsAnError) {
    SmallTmpfs tmpfs;
    REQUIRE_TMPFS(tmpfs);
    TempDir dir;
    const std::string db = dir.file("pulsedb.sqlite");
    MakeDb(db, ThreeTrainingsSql());
    {
        const std::string filler(1024, 'x');
        std::FILE* f = std::fopen(tmpfs.file("filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Unlike in the chart test, the filler is not shortened afterwards, so no room for data is
        // left.
        while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    const std::string out = tmpfs.file("out.txt");
    ExpectEveryCommandFails(out, db);
    // The shell can still create the file, since an empty one needs no data space, and each call
    // truncates it again. It stays empty because none of the output fits.
    EXPECT_EQ(ReadFile(out), "");
    EXPECT_EQ(ListDir(tmpfs.path()), (std::vector<std::string>{"filler", "out.txt"}));
}
