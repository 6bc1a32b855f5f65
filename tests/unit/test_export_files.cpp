// Writing an export file in one step: a failure leaves an existing file as it
// was and no partial file behind, and its error reaches the caller. The tests
// run as root, whom permission bits do not stop; failures are forced through
// paths that no one can write (below a regular file, in /proc), through a
// directory in the target's place, through the file size limit, and by a child
// process that drops to another user.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "base/Errors.h"
#include "export/ExportFiles.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFileError& e) {
        return e.what();
    }
    return "(no EFileError)";
}

// RLIMIT_FSIZE for one scope, with SIGXFSZ ignored so that write() fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

// The one way in for a test to the sync of a file output.
struct FileOutputTestSeam {
    static void SetSync(TFileOutput& file, int (*sync)(int)) { file.sync_ = sync; }
};

namespace {
template <int Err>
int FailingSync(int) {
    errno = Err;
    return -1;
}
}  // namespace

TEST(ExportFiles, ReplacesAnExistingFileAndKeepsItsMode) {
    TempDir dir;
    const std::string target = dir.file("a.tcx");
    WriteFile(target, "old content that is longer than the new one\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    WriteText(target, "one\n\nthree\n");
    EXPECT_EQ(ReadFile(target), "one\n\nthree\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.tcx"});
}

TEST(ExportFiles, NewFileFollowsTheUmask) {
    TempDir dir;
    {
        const OnExit back([old = umask(022)] { umask(old); });
        WriteText(dir.file("n.gpx"), "x\n");
    }
    struct stat st {};
    ASSERT_EQ(stat(dir.file("n.gpx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(ExportFiles, WritesThroughASymbolicLink) {
    TempDir dir;
    WriteFile(dir.file("real.html"), "old\n");
    fs::create_symlink(dir.file("real.html"), dir.file("link.html"));
    WriteText(dir.file("link.html"), "new\n");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.html")));
    EXPECT_EQ(ReadFile(dir.file("real.html")), "new\n");
}

TEST(ExportFiles, FailuresCarryTheFileLayersMessage) {
    TempDir dir;
    WriteFile(dir.file("plain"), "a regular file\n");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.file("missing/a.tcx"), "Datei oder Ordner nicht gefunden"},
        {dir.file("plain/a.tcx"), "Ein Teil des Pfads ist kein Ordner"},
        {"/proc/corvela-export-test.tcx", ""},
        {"", "Datei oder Ordner nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string msg = ErrorOf([&] { WriteText(c.path, "text\n"); });
        EXPECT_NE(msg, "(no EFileError)");
        EXPECT_NE(msg.find("\"" + c.path + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
    EXPECT_FALSE(fs::exists("/proc/corvela-export-test.tcx"));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"plain"});
}

TEST(ExportFiles, WriteFailingMidwayLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string target = dir.file("a.tcx");
    WriteFile(target, "previous export\n");
    const std::string big(1 << 20, 'x');
    std::string msg;
    {
        FileSizeLimit limit(64 * 1024);
        msg = ErrorOf([&] { WriteText(target, big); });
    }
    EXPECT_EQ(msg, "Die Datei \"" + target + "\" kann nicht geschrieben werden: Datei zu groß");
    EXPECT_EQ(ReadFile(target), "previous export\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.tcx"});
}

// The data reach the disk before the name: a sync that fails is an error, the
// old file stays under its name and the temporary goes.
TEST(ExportFiles, SyncFailingBeforeTheRenameLeavesTheOldFile) {
    const struct {
        int (*sync)(int);
        const char* why;
    } cases[] = {{&FailingSync<EIO>, "Ein-/Ausgabefehler"},
                 {&FailingSync<ENOSPC>, "Kein Platz mehr auf dem Datenträger"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto sync = c.sync;
        TempDir dir;
        const std::string target = dir.file("a.fit");
        WriteFile(target, "previous export\n");
        const std::string msg = ErrorOf([&] {
            TFileOutput file(target, "");
            file.Write("new export\n");
            FileOutputTestSeam::SetSync(file, sync);
            file.Commit();
        });
        EXPECT_EQ(msg, "Die Datei \"" + target + "\" kann nicht geschrieben werden: " + c.why);
        EXPECT_EQ(ReadFile(target), "previous export\n");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.fit"});
    }
}

// A file written in place, in a folder closed to new files, is synced too: a
// sync that fails is an error, not a file reported as written. Root passes
// every permission check, so the write runs as "nobody".
TEST(ExportFiles, SyncFailingInPlaceIsAnError) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string closed = dir.file("closed"), target = closed + "/a.fit";
    fs::create_directory(closed);
    WriteFile(target, "previous export\n");
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    const ProcessResult child = RunInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        // Out of reach, or a folder that takes a temporary after all: not the case wanted here.
        if (access(target.c_str(), W_OK) != 0 || access(closed.c_str(), W_OK) == 0) return 101;
        const std::string msg = ErrorOf([&] {
            TFileOutput file(target, "");
            file.Write("new export\n");
            FileOutputTestSeam::SetSync(file, &FailingSync<EIO>);
            file.Commit();
        });
        std::fputs(msg.c_str(), stderr);
        return msg == "Die Datei \"" + target + "\" kann nicht geschrieben werden: Ein-/Ausgabefehler" ? 0 : 1;
    });
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
    if (child.status == 101) GTEST_SKIP() << "the folder is out of reach of user 65534 here";
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(Entries(closed), std::vector<std::string>{"a.fit"});
}

TEST(ExportFiles, RenameFailingLeavesTheTargetAndNoTemporary) {
    TempDir dir;
    fs::create_directory(dir.file("a.gpx"));
    WriteFile(dir.file("a.gpx/inside"), "kept\n");
    const std::string msg = ErrorOf([&] { WriteText(dir.file("a.gpx"), "text\n"); });
    EXPECT_NE(msg, "(no EFileError)");
    EXPECT_EQ(ReadFile(dir.file("a.gpx/inside")), "kept\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.gpx"});
}

// Permission bits stop a user that is not root: a child process drops to
// "nobody" and meets a folder it may not write and a write-protected file. An
// existing file it may write in such a folder is written in place.
TEST(ExportFiles, NoPermissionLeavesFilesAsTheyWere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string closed = dir.file("closed"), open = dir.file("open");
    fs::create_directory(closed);
    fs::create_directory(open);
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    WriteFile(closed + "/a.tcx", "old a\n");
    WriteFile(open + "/b.tcx", "old b\n");
    ASSERT_EQ(chmod((closed + "/a.tcx").c_str(), 0666), 0);
    ASSERT_EQ(chmod((open + "/b.tcx").c_str(), 0444), 0);

    const ProcessResult child = RunInChild([&] {
        int failures = 0;
        if (setgid(65534) != 0 || setuid(65534) != 0) return 100;
        for (const std::string& target : {closed + "/new.tcx", open + "/b.tcx"}) {
            if (ErrorOf([&] { WriteText(target, "new\n"); }) !=
                "Die Datei \"" + target + "\" kann nicht geschrieben werden: Keine Berechtigung")
                ++failures;
        }
        if (ErrorOf([&] { WriteText(closed + "/a.tcx", "new\n"); }) != "(no EFileError)") ++failures;
        return failures;
    });
    EXPECT_EQ(child.status, 0) << "writes refused or let through wrongly";
    EXPECT_EQ(ReadFile(closed + "/a.tcx"), "new\n");
    EXPECT_EQ(ReadFile(open + "/b.tcx"), "old b\n");
    EXPECT_EQ(Entries(closed), std::vector<std::string>{"a.tcx"});
    EXPECT_EQ(Entries(open), std::vector<std::string>{"b.tcx"});
}

// Each writer lets the error through and leaves nothing behind.
TEST(ExportFiles, WritersPassTheErrorOnAndLeaveNothing) {
    TempDir dir;
    const std::string path = dir.file("missing/out");
    TMemDataSet puls, gps;
    FillPuls(puls, {{At(10, 0, 0), 90}});
    FillGps(gps, {{At(10, 0, 0), 13.0, 52.0, 40.0, 1.0, 1.0}});
    const std::function<void()> writers[] = {
        [&] { ExportTcxFile(puls, gps, 0, path, true, 0, 0); },
        [&] { ExportGpxFile(gps, 0, path); },
        [&] { ExportMapPageFile(gps, path); },
    };
    for (const auto& w : writers)
        EXPECT_EQ(ErrorOf(w),
                  "Die Datei \"" + path + "\" kann nicht geschrieben werden: Datei oder Ordner nicht gefunden");
    EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(ExportFiles, ProposedNameFollowsTheSaveDialog) {
    struct Case {
        const char* tab;
        const char* ext;
        const char* name;
    };
    const Case cases[] = {
        {"24-5-15 10:15:30", "tcx", "Activity 24-5-15 10_15_30.tcx"},
        {"1-12-15", "gpx", "Activity 1-12-15.gpx"},  // a start at midnight has no time
        {"1.2.15 10:00:00", "html", "Activity 1-2-15 10_00_00.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProposedFileName(c.tab, c.ext), c.name);
}
