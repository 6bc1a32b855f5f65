// Output targets a user may name by mistake or on purpose, through the real
// program: the database under any name, its side files, pipes, devices,
// folders, standard output. Each run must leave the database folder as it was
// (names, sizes, SHA-256) and no temporary file in the temp or output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "ExportSupport.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

const std::string kCorvela = CORVELA_BINARY_DIR "/src/corvela";

std::string TrainingSql() {
    std::ostringstream sql;
    sql << kCompanionSchema;
    const int64_t t0 = UtcMs(2015, 5, 24, 8, 0, 0);
    sql << InsertTraining(t0, 60, 100, 2, 1.0, 500);
    for (int s = 0; s < 60; ++s)
        sql << InsertSample(t0 + s * 1000, 90 + s % 20)
            << InsertPoint(t0 + s * 1000, 13.4 + s * 1e-4, 52.5, 40, 3.0, s);
    return sql.str();
}

// Names, sizes and digests of a folder's entries; a FIFO or device by its kind.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            entries[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            entries[name] = std::to_string(e.file_size()) + " " + FileDigest(e.path().string());
        else
            entries[name] = e.is_directory() ? "folder" : "special";
    }
    return entries;
}

// The track is named after the file; the rest of the file is the same everywhere.
std::string Unnamed(std::string gpx) {
    const size_t from = gpx.find("<name>"), to = gpx.find("</name>");
    if (from != std::string::npos && to != std::string::npos) gpx.erase(from, to - from);
    return gpx;
}

bool IsCharDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

class ExportTargets : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dbDir_);
        fs::create_directory(outDir_);
        fs::create_directory(tmpDir_);
        MakeDb(db_, TrainingSql());
        // The reference: what a plain file receives.
        const ProcessResult ref = Run({"--out", dir_.file("ref.gpx")});
        ASSERT_EQ(ref.status, 0) << ref.err;
        expected_ = Unnamed(ReadFile(dir_.file("ref.gpx")));
        ASSERT_NE(expected_.find("<trkpt"), std::string::npos);
    }

    ProcessResult Run(std::vector<std::string> args, const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> argv = prefix;
        for (const std::string& a : {program_, std::string("export"), db_, std::string("--format"), std::string("gpx")})
            argv.push_back(a);
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {"TMPDIR=" + tmpDir_, "XDG_DATA_HOME=" + tmpDir_ + "/no-journal"});
    }

    std::string program_ = kCorvela;
    TempDir dir_;
    std::string dbDir_ = dir_.file("db"), outDir_ = dir_.file("out"), tmpDir_ = dir_.file("tmp");
    std::string db_ = dbDir_ + "/pulsedb.sqlite";
    std::string expected_;
};

}  // namespace

// The refusal names the reason in one line; nothing changes anywhere.
TEST_F(ExportTargets, TheDatabaseAndItsSideFilesAreNeverWritten) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // returns the --out argument
        const char* reason;
        bool liveWal = false;  // a writer keeps the database in WAL mode with -wal and -shm
    };
    const std::string shown = "Die Datei \"";
    const Case cases[] = {
        {"the database", [&] { return db_; }, "ist die geöffnete Datenbank"},
        {"a symbolic link",
         [&] {
             fs::create_symlink(db_, outDir_ + "/link.gpx");
             return outDir_ + "/link.gpx";
         },
         "ist die geöffnete Datenbank"},
        {"a hard link",
         [&] {
             fs::create_hard_link(db_, outDir_ + "/hard.gpx");
             return outDir_ + "/hard.gpx";
         },
         "ist die geöffnete Datenbank"},
        {"a spelling with .. and .", [&] { return outDir_ + "/../db/./pulsedb.sqlite"; },
         "ist die geöffnete Datenbank"},
        {"an existing -wal", [&] { return db_ + "-wal"; }, "ist die -wal-Datei", true},
        {"an existing -shm", [&] { return db_ + "-shm"; }, "ist die -shm-Datei", true},
        {"an existing -journal",
         [&] {
             WriteFile(db_ + "-journal", "");
             return db_ + "-journal";
         },
         "ist die -journal-Datei"},
        {"a -wal to come", [&] { return db_ + "-wal"; }, "ist die -wal-Datei"},
        {"a -shm to come, through ..", [&] { return outDir_ + "/../db/pulsedb.sqlite-shm"; }, "ist die -shm-Datei"},
        {"a -journal to come, through a link to the folder",
         [&] {
             fs::create_directory_symlink(dbDir_, outDir_ + "/dbdir");
             return outDir_ + "/dbdir/pulsedb.sqlite-journal";
         },
         "ist die -journal-Datei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(outDir_);
        fs::create_directory(outDir_);
        for (const char* side : {"-wal", "-shm", "-journal"}) fs::remove(db_ + side);
        std::unique_ptr<SqliteConn> writer;
        if (c.liveWal) {
            writer = std::make_unique<SqliteConn>(db_);
            writer->Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
            writer->Exec("INSERT INTO config VALUES ('note', 'kept in the WAL');");
        }
        const std::string target = c.prepare();
        const auto dbBefore = Snapshot(dbDir_);
        const auto outBefore = Snapshot(outDir_);
        const ProcessResult r = Run({"--out", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("Fehler: " + shown + target + "\" ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Snapshot(dbDir_), dbBefore);
        EXPECT_EQ(Snapshot(outDir_), outBefore);
        EXPECT_TRUE(ListDir(tmpDir_).empty());
    }
}

// Pipes, devices and standard output receive the file as it is; a folder is an error.
TEST_F(ExportTargets, NonRegularTargetsAreWrittenDirectlyOrRefused) {
    const auto dbBefore = Snapshot(dbDir_);

    {
        SCOPED_TRACE("standard output by -");
        const ProcessResult r = Run({"--out", "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Unnamed(r.out), expected_);  // the file alone, no path line
        EXPECT_EQ(r.err, "");
    }
    {
        SCOPED_TRACE("/dev/stdout");
        const ProcessResult r = Run({"--out", "/dev/stdout"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Unnamed(r.out), expected_);
    }
    {
        SCOPED_TRACE("a FIFO read by another process");
        const std::string fifo = outDir_ + "/pipe.gpx";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        std::thread reader([&] {
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            char buf[4096];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
                received.append(buf, static_cast<size_t>(n));
            if (fd >= 0) ::close(fd);
        });
        const ProcessResult r = Run({"--out", fifo});
        // Frees the reader should the program never have opened the pipe.
        if (const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); w >= 0) ::close(w);
        reader.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fifo + "\n");
        EXPECT_EQ(Unnamed(received), expected_);
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        fs::remove(fifo);
    }
    {
        SCOPED_TRACE("a character device");
        // A null device of our own: a mistake here must not cost the system its /dev/null.
        const std::string dev = outDir_ + "/null";
        if (::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            std::cout << "[  SKIPPED ] character device: mknod needs root with CAP_MKNOD (" << std::strerror(errno)
                      << ")\n";
        } else {
            const ProcessResult r = Run({"--out", dev});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, dev + "\n");
            EXPECT_TRUE(IsCharDevice(dev));
            fs::remove(dev);
        }
    }
    {
        SCOPED_TRACE("a folder");
        fs::create_directory(outDir_ + "/folder.gpx");
        const ProcessResult r = Run({"--out", outDir_ + "/folder.gpx"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Fehler: Die Datei \"" + outDir_ + "/folder.gpx\" kann nicht geschrieben werden: Ist ein Ordner\n");
        EXPECT_TRUE(ListDir(outDir_ + "/folder.gpx").empty());
        fs::remove(outDir_ + "/folder.gpx");
    }
    EXPECT_TRUE(ListDir(outDir_).empty());
    EXPECT_TRUE(ListDir(tmpDir_).empty());
    EXPECT_EQ(Snapshot(dbDir_), dbBefore);
}

// A folder closed to new files keeps its one writable file writable: it is
// written in place, no temporary is tried there. Root passes every permission
// check, so the program runs as "nobody".
TEST_F(ExportTargets, ReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    for (const std::string& d : {dir_.path(), dbDir_, outDir_}) ASSERT_EQ(::chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tmpDir_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
    const std::string target = outDir_ + "/kept.gpx";
    WriteFile(target, "an older export\n");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    std::vector<std::string> nobody = AsNobody(program_, dir_.path());
    if (nobody.empty()) GTEST_SKIP() << "the program is out of reach of user 65534 here";
    program_ = nobody.back();
    nobody.pop_back();

    const auto dbBefore = Snapshot(dbDir_);
    const ProcessResult r = Run({"--out", target}, nobody);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, target + "\n");
    EXPECT_EQ(Unnamed(ReadFile(target)), expected_);
    EXPECT_EQ(ListDir(outDir_), std::vector<std::string>{"kept.gpx"});
    EXPECT_TRUE(ListDir(tmpDir_).empty());
    EXPECT_EQ(Snapshot(dbDir_), dbBefore);

    // A new file there stays refused, with the reason.
    const ProcessResult refused = Run({"--out", outDir_ + "/new.gpx"}, nobody);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "Fehler: Die Datei \"" + outDir_ + "/new.gpx\" kann nicht geschrieben werden: Keine Berechtigung\n");
    EXPECT_EQ(ListDir(outDir_), std::vector<std::string>{"kept.gpx"});
}

// Names with control characters keep every message and path line one line.
TEST_F(ExportTargets, NamesWithLineBreaksStayOnOneLine) {
    const std::string odd = outDir_ + "/a\nb\tc.gpx";
    const ProcessResult ok = Run({"--out", odd});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, outDir_ + "/a\\nb\\tc.gpx\n");
    EXPECT_EQ(Unnamed(ReadFile(odd)), expected_);

    const std::string missing = outDir_ + "/no\nfolder/x.gpx";
    const ProcessResult bad = Run({"--out", missing});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Fehler: Die Datei \"" + outDir_ +
                           "/no\\nfolder/x.gpx\" kann nicht geschrieben werden: Datei oder Ordner nicht gefunden\n");
}
