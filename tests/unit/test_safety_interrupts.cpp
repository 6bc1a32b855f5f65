// Interrupts of the real tool and window while a private copy of a database
// exists and while files are written: the process ends by the signal (the
// shell's 128+n), and neither TMPDIR nor the output folder keeps anything of
// the run. Copies of processes killed outright go at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Patience.h"
#include "SafetySupport.h"

using namespace safetytest;
namespace fs = std::filesystem;

namespace {

// Enough trainings that `list` fills a pipe nobody reads and waits there,
// with the private copy that the -wal file asks for in place.
void MakeWalDbWithTrainings(const std::string& dir, const std::string& name, int count) {
    TempDir work;
    const std::string src = work.file("w.sqlite");
    SqliteConn writer(src);
    writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    std::string sql = std::string(kCompanionSchema) + "BEGIN;";
    for (int i = 0; i < count; ++i) {
        const int64_t start = kT1 + int64_t{i} * 3600 * 1000;
        sql += InsertTraining(start, 600) + InsertSample(start + 1000, 100) + InsertSample(start + 2000, 110);
    }
    writer.Exec(sql + "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
    writer.Exec(InsertTraining(kT1 - 3600 * 1000, 600));
    fs::copy_file(src, dir + "/" + name);
    fs::copy_file(src + "-wal", dir + "/" + name + "-wal");
}

// Starts the program with its standard output on outFd and its error output discarded.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        // The test runner may ignore some signals; the program starts as a shell starts it.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bool WaitFor(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the pipe has no room left for another line of the tool (each is
// shorter than 512 bytes and written whole): its writer waits for a reader.
bool PipeFull(int readFd) {
#ifdef F_GETPIPE_SZ
    const int capacity = fcntl(readFd, F_GETPIPE_SZ);
#else
    const int capacity = 4096;  // what the run fills at the least
#endif
    int held = 0;
    return capacity > 0 && ioctl(readFd, FIONREAD, &held) == 0 && held > capacity - 512;
}

std::vector<std::string> HiddenNames(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : ListDir(dir))
        if (name[0] == '.') out.push_back(name);
    return out;
}

int TermSignal(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

class SafetyInterrupts : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dataDir());
        MakeWalDbWithTrainings(dataDir(), "pulsedb.sqlite", 3000);
        before_ = FolderState(dataDir());
    }
    std::string dataDir() const { return root_.file("data"); }
    std::string db() const { return dataDir() + "/pulsedb.sqlite"; }
    bool copyExists() const {
        for (const std::string& name : ListDir(tmp_.path()))
            if (name.rfind("corvela-", 0) == 0) return true;
        return false;
    }
    void expectNothingLeft() {
        EXPECT_EQ(ListDir(tmp_.path()), std::vector<std::string>{});
        EXPECT_EQ(FolderState(dataDir()), before_);
    }

    TempDir root_;
    PrivateTmpDir tmp_;
    std::vector<std::string> before_;
};

}  // namespace

TEST_F(SafetyInterrupts, ASignalRemovesTheCopyAndTheHalfWrittenFilesAndEndsTheRun) {
    const std::string out = root_.file("out");
    fs::create_directory(out);
    const std::pair<int, bool> cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
    for (const auto& [sig, exportAll] : cases) {
        {
            SCOPED_TRACE(std::string(strsignal(sig)) + (exportAll ? ", export --all" : ", list"));
            const std::vector<std::string> argv =
                exportAll ? std::vector<std::string>{kCorvela, "export", db(), "--format", "gpx", "--all", "--dir", out}
                          : std::vector<std::string>{kCorvela, "list", db()};
            fs::remove_all(out);
            fs::create_directory(out);
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
#ifdef F_SETPIPE_SZ
            fcntl(fds[1], F_SETPIPE_SZ, 4096);  // fewer files before the export waits
#endif
            const pid_t pid = Spawn(argv, fds[1], {tmp_.env()});
            close(fds[1]);
            // The run waits on its full pipe in the middle, with its copy, and
            // an export has written files by then.
            const bool manyFiles = exportAll;  // a lambda of clang 14 cannot capture a structured binding
            ASSERT_TRUE(WaitFor([&] { return PipeFull(fds[0]) && (!manyFiles || ListDir(out).size() > 10); }));
            ASSERT_TRUE(copyExists());
            kill(pid, sig);
            EXPECT_EQ(TermSignal(pid), sig);
            close(fds[0]);
            expectNothingLeft();
            EXPECT_EQ(HiddenNames(out), std::vector<std::string>{});
            // What was written is whole.
            for (const std::string& name : ListDir(out)) {
                const std::string text = ReadFile(out + "/" + name);
                ASSERT_GE(text.size(), 7u);
                EXPECT_EQ(text.substr(text.size() - 7), "</gpx>\n") << name;
            }
            if (exportAll) {
                EXPECT_GT(ListDir(out).size(), 10u);
            }
        }
    }
}

TEST_F(SafetyInterrupts, AClosedPipeEndsTheRunBySigpipeWithoutACopyLeft) {
    // A reader that is gone before the first line.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    const pid_t pid = Spawn({kCorvela, "list", db()}, fds[1], {tmp_.env()});
    close(fds[1]);
    EXPECT_EQ(TermSignal(pid), SIGPIPE);
    expectNothingLeft();

    // As a shell runs it: the status of the tool in the pipeline is 128 + 13.
    const ProcessResult r = RunProcess(
        {"/bin/bash", "-c", "\"$1\" list \"$2\" | head -1; echo \"${PIPESTATUS[0]}\"", "bash", kCorvela, db()},
        {tmp_.env()});
    EXPECT_EQ(r.out.substr(0, 2), "1\t");
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "141\n") << r.out;
    expectNothingLeft();
}

TEST_F(SafetyInterrupts, TheWindowRemovesItsCopyOnSigterm) {
    const std::string window = CORVELA_BINARY_DIR "/src/CorvelaReader";
    if (!fs::exists(window)) GTEST_SKIP() << "built without the window";
    // Qt's runtime folder would otherwise default to one in TMPDIR.
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    const int null = open("/dev/null", O_WRONLY);
    const pid_t pid =
        Spawn({window, db()}, null, {tmp_.env(), "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.path()});
    close(null);
    // The copy is taken with the signals held until it is registered for removal.
    ASSERT_TRUE(WaitFor([&] { return copyExists(); }));
    kill(pid, SIGTERM);
    EXPECT_EQ(TermSignal(pid), SIGTERM);
    expectNothingLeft();
}

TEST_F(SafetyInterrupts, TheNextStartRemovesTheCopiesOfProcessesThatAreGone) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string live = "corvela-" + std::to_string(getpid()) + "-aaaaaa";
    const std::string dead = "corvela-" + std::to_string(gone) + "-bbbbbb";
    const std::string foreign = "corvela-" + std::to_string(gone) + "-cccccc";  // holds a file not of ours
    const std::string other = "corvela-notes";
    for (const std::string& name : {live, dead, foreign, other}) {
        fs::create_directory(tmp_.path() + "/" + name);
        WriteFile(tmp_.path() + "/" + name + "/db.sqlite", "copy");
        WriteFile(tmp_.path() + "/" + name + "/db.sqlite-wal", "wal");
    }
    WriteFile(tmp_.path() + "/" + foreign + "/mine.txt", "keep");

    const ProcessResult r = RunProcess({kCorvela, "list", db()}, {tmp_.env()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> kept = {foreign, live, other};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ListDir(tmp_.path()), kept);
    EXPECT_EQ(ListDir(tmp_.path() + "/" + live), (std::vector<std::string>{"db.sqlite", "db.sqlite-wal"}));
    EXPECT_EQ(ListDir(tmp_.path() + "/" + foreign), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(ReadFile(tmp_.path() + "/" + foreign + "/mine.txt"), "keep");
}
