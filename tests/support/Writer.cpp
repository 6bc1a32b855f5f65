#include "Writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "FixtureDb.h"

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
    return sql + "UPDATE fbData SET rawHr = rawHr WHERE timestamp < " + std::to_string(kFiller) + "; COMMIT;";
}

// Runs in the child until it is killed.
[[noreturn]] void RunWriter(const std::string& path, const WriterMode& mode) {
    try {
        SqliteConn w(path);
        w.Exec(std::string("PRAGMA busy_timeout=10000;") + mode.setup);
        const std::string fill = FillerSql();
        const std::string drop = "DELETE FROM fbData WHERE timestamp >= " + std::to_string(kFiller) + ";";
        for (;;) {
            w.Exec(fill);
            w.Exec(drop);
            if (*mode.step) w.Exec(mode.step);
        }
    } catch (...) {
        _exit(3);
    }
}

}  // namespace

BackgroundWriter::BackgroundWriter(const std::string& path, const WriterMode& mode) {
    std::fflush(nullptr);  // or the child would write the test's buffered output again
    pid_ = fork();
    if (pid_ == 0) RunWriter(path, mode);
}

BackgroundWriter::~BackgroundWriter() { Stop(); }

bool BackgroundWriter::Stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status);
}
