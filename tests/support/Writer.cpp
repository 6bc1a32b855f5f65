/*
 * Fills a database with trainings and keeps a forked child committing to it while the test reads.
 * The constructor forks and then blocks on a pipe until the child has written one byte after its
 * first full round; Stop kills and reaps the child. The child's loop has no end of its own: it
 * runs until that kill or an exception. Filler rows share fbData with the training samples, so
 * their timestamps start in 2030 and each delete takes everything from there on.
 */
#include "Writer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "FixtureDb.h"
#include "Patience.h"

void MakeWriterDb(const std::string& path, int64_t firstMs, const WriterMode& mode) {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") + "BEGIN;";
    for (int t = 0; t < 3; ++t) {
        const int64_t start = firstMs + int64_t{t} * 86400 * 1000;
        sql += InsertTraining(start, 3600, 300 + t);
        for (int i = 1; i <= 1500; ++i)
            sql += InsertSample(start + i * 1000, 80 + (i + t) % 60) +
                   InsertPoint(start + i * 1000, 13.4 + i * 1e-5, 52.5, 40 + i % 7, 2);
    }
    MakeDb(path, sql + "COMMIT;");
    ExecDb(path, mode.setup);
}

const WriterMode kWriterModes[3] = {
    {"RollbackJournal", "PRAGMA journal_mode=DELETE;", ""},
    {"Wal", "PRAGMA journal_mode=WAL;", ""},
    {"Vacuum", "PRAGMA journal_mode=DELETE;", "VACUUM;"},
};

namespace {

const int64_t kFiller = UtcMs(2030, 1, 1);  // after every training

std::string FillerSql() {
    std::string sql = "BEGIN;";
    for (int i = 0; i < 300; ++i)
        sql += "INSERT INTO fbData VALUES (" + std::to_string(kFiller + i * 1000) + ", 1, 0, '" +
               std::string(100, 'f') + "');";
    // Sets the earlier rows to the values they already hold, so that no commit changes a
    // training's figures.
    return sql + "UPDATE fbData SET rawHr = rawHr WHERE timestamp < " + std::to_string(kFiller) + "; COMMIT;";
}

// Runs in the child until it is killed; tells startedFd after the first round.
[[noreturn]] void RunWriter(const std::string& path, const WriterMode& mode, int startedFd) {
    try {
        SqliteConn w(path);
        w.Exec("PRAGMA busy_timeout=" + std::to_string(kPatienceMs) + ";" + mode.setup);
        const std::string fill = FillerSql();
        const std::string drop = "DELETE FROM fbData WHERE timestamp >= " + std::to_string(kFiller) + ";";
        for (;;) {
            w.Exec(fill);
            w.Exec(drop);
            if (*mode.step) w.Exec(mode.step);
            if (startedFd >= 0) {
                (void)!write(startedFd, "1", 1);
                close(startedFd);
                startedFd = -1;
            }
        }
    } catch (...) {
        // The exit also closes the pipe, so a parent still waiting reads its end.
        _exit(3);
    }
}

}  // namespace

bool AwaitFirstCommit(int readFd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    char byte = 0;
    ssize_t got = -1;
    for (auto now = std::chrono::steady_clock::now(); got < 0 && now < deadline;
         now = std::chrono::steady_clock::now()) {
        pollfd p{readFd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // A timeout or an interrupted poll leaves got at -1, and the loop works out the time left
        // anew; end of file gives 0 and ends it.
        if (poll(&p, 1, static_cast<int>(left)) > 0) got = read(readFd, &byte, 1);
    }
    close(readFd);
    return got == 1;
}

BackgroundWriter::BackgroundWriter(const std::string& path, const WriterMode& mode) {
    int started[2];
    if (pipe(started) != 0) throw std::runtime_error("no pipe for the writer");
    std::fflush(nullptr);  // or the child would write the test's buffered output again
    pid_ = fork();
    if (pid_ == 0) {
        close(started[0]);
        RunWriter(path, mode, started[1]);
    }
    // With this end still open here, the death of the child would not show as end of file.
    close(started[1]);
    AwaitFirstCommit(started[0]);
}

BackgroundWriter::~BackgroundWriter() { Stop(); }

bool BackgroundWriter::Stop() {
    // After a failed fork or an earlier Stop pid_ is -1, and kill(-1) would signal every process
    // it may.
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child that had already exited keeps its exit status in spite of the late kill.
    return WIFSIGNALED(status);
}
