// Another program commits to the database in a loop (rollback journal, WAL,
// VACUUM) while the real tool reads it. Every read shows one committed state,
// the same as before the writer started, since the writer only adds and removes
// rows outside every training; a read may at most fail with the message that
// the database changed, never with a spurious SQLite error. Another writer
// swaps every training's rows between two states. Longer tests: `ctest -R
// 'SafetyWriters|SafetyRewriter'` runs them alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "CliRun.h"
#include "Patience.h"
#include "SafetySupport.h"
#include "Writer.h"

using namespace safetytest;
namespace fs = std::filesystem;

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

class SafetyWriters : public ::testing::TestWithParam<WriterMode> {};

}  // namespace

TEST_P(SafetyWriters, ReadsShowOneCommittedStateOrSayTheDatabaseChanged) {
    const WriterMode& mode = GetParam();
    TempDir dir;
    PrivateTmpDir tmp;
    const std::string db = dir.file("pulsedb.sqlite");
    MakeWriterDb(db, kT1, mode);
    const std::string exportDir = dir.file("export"), baselineDir = dir.file("baseline");
    fs::create_directory(exportDir);
    fs::create_directory(baselineDir);
    const ProcessResult show = RunProcess({kCorvela, "show", db, "--training", "2"}, {tmp.env()});
    const ProcessResult list = RunProcess({kCorvela, "list", db}, {tmp.env()});
    const ProcessResult exported =
        RunProcess({kCorvela, "export", db, "--format", "tcx", "--all", "--dir", baselineDir}, {tmp.env()});
    ASSERT_EQ(show.status + list.status + exported.status, 0) << show.err << list.err << exported.err;

    BackgroundWriter writer(db, mode);

    int changed = 0, wrong = 0;
    auto check = [&](const ProcessResult& r, const std::string& expected) {
        if (r.status == 1 && r.err.find("Fehler: Die Datenbank hat sich beim Lesen geändert") == 0) {
            ++changed;
        } else if (r.status != 0 || r.out != expected || !r.err.empty()) {
            ++wrong;
            ADD_FAILURE() << "status " << r.status << "\n" << r.err << r.out;
        }
    };
    for (int i = 0; i < 150 && wrong < 3; ++i)
        check(RunProcess({kCorvela, "show", db, "--training", "2"}, {tmp.env()}), show.out);
    for (int i = 0; i < 10 && wrong < 3; ++i) check(RunProcess({kCorvela, "list", db}, {tmp.env()}), list.out);
    for (int i = 0; i < 5 && wrong < 3; ++i) {
        fs::remove_all(exportDir);
        fs::create_directory(exportDir);
        const ProcessResult r =
            RunProcess({kCorvela, "export", db, "--format", "tcx", "--all", "--dir", exportDir}, {tmp.env()});
        check(r, ReplaceAll(exported.out, baselineDir, exportDir));
        if (r.status == 0) {
            for (const std::string& name : ListDir(baselineDir))
                EXPECT_EQ(ReadFile(exportDir + "/" + name), ReadFile(baselineDir + "/" + name)) << name;
        }
    }
    EXPECT_TRUE(writer.Stop()) << "the writer stopped by itself";
    EXPECT_EQ(wrong, 0);
    RecordProperty("changed", changed);
    std::cout << mode.name << ": " << changed << " of 165 runs said that the database changed\n";
    // Some of the reads met the writer at work; none left a copy behind.
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, SafetyWriters, ::testing::ValuesIn(kWriterModes),
                         [](const ::testing::TestParamInfo<WriterMode>& info) { return info.param.name; });

namespace {

// 50 trainings an hour apart with 20 samples each (state A), and the same
// samples one higher, the trainings in reverse order (state B): in B every
// training's rows lie at other rowids and every figure differs.
const int kRewritten = 50;
const char* const kToA = "BEGIN; DELETE FROM fbData; INSERT INTO fbData SELECT * FROM stateA; COMMIT;";
const char* const kToB = "BEGIN; DELETE FROM fbData; INSERT INTO fbData SELECT * FROM stateB; COMMIT;";

std::string RewrittenDbSql() {
    std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") + "BEGIN;";
    for (int t = 0; t < kRewritten; ++t) {
        const int64_t start = kT1 + int64_t{t} * 3600 * 1000;
        sql += InsertTraining(start, 600, 300);
        for (int i = 1; i <= 20; ++i) sql += InsertSample(start + i * 10000, 60 + (i * 7 + t) % 80);
    }
    return sql +
           "CREATE TABLE stateA AS SELECT * FROM fbData;"
           "CREATE TABLE stateB AS SELECT timestamp, correctedHr + 1 AS correctedHr, rawHr, quality FROM fbData "
           "ORDER BY timestamp / 3600000 DESC, timestamp; COMMIT;";
}

// Commits state B and state A in turn until it is killed; tells startedFd after the first.
[[noreturn]] void RunRewriter(const std::string& path, bool wal, int startedFd) {
    try {
        SqliteConn w(path);
        // A short -wal keeps the private copies small.
        w.Exec("PRAGMA busy_timeout=" + std::to_string(kPatienceMs) +
               "; PRAGMA wal_autocheckpoint=50; PRAGMA journal_mode=" + (wal ? "WAL;" : "DELETE;"));
        w.Exec(kToB);
        (void)!::write(startedFd, "1", 1);
        ::close(startedFd);
        for (;;) {
            ::usleep(5000);
            w.Exec(kToA);
            ::usleep(5000);
            w.Exec(kToB);
        }
    } catch (...) {
        _exit(3);
    }
}

}  // namespace

// A writer swaps fbData between two states while the tool prints and exports
// every training, through the real path and through a link (the side files lie
// beside the real file), in either journal mode: every row of show --all and
// every file of export --all is of the one state that the run read.
TEST(SafetyRewriter, EveryTrainingShownOrExportedIsOneStatesOwn) {
    TempDir dir;
    PrivateTmpDir tmp;
    const std::string stateA = dir.file("a.sqlite"), stateB = dir.file("b.sqlite");
    MakeDb(stateA, RewrittenDbSql());
    fs::copy_file(stateA, stateB);
    ExecDb(stateB, kToB);
    const auto showAll = [&](const std::string& db) {
        return RunProcess({kCorvela, "show", db, "--all", "--format", "csv"}, {tmp.env()});
    };
    const auto exportAll = [&](const std::string& db, const std::string& out) {
        fs::create_directory(out);
        return RunProcess({kCorvela, "export", db, "--format", "tcx", "--all", "--dir", out}, {tmp.env()});
    };
    const ProcessResult showA = showAll(stateA), showB = showAll(stateB);
    const ProcessResult exportA = exportAll(stateA, dir.file("a")), exportB = exportAll(stateB, dir.file("b"));
    ASSERT_EQ(showA.status + showB.status + exportA.status + exportB.status, 0);
    const std::vector<std::string> rowsA = Lines(showA.out), rowsB = Lines(showB.out);
    const std::vector<std::string> files = ListDir(dir.file("a"));
    ASSERT_EQ(rowsA.size(), size_t{kRewritten} + 1);
    ASSERT_EQ(files.size(), size_t{kRewritten});
    ASSERT_EQ(ListDir(dir.file("b")), files);
    for (size_t k = 1; k < rowsA.size(); ++k) ASSERT_NE(rowsA[k], rowsB[k]) << k;
    for (const std::string& name : files)
        ASSERT_NE(ReadFile(dir.file("a/" + name)), ReadFile(dir.file("b/" + name))) << name;

    int seenA = 0, seenB = 0;
    for (const bool wal : {false, true}) {
        for (const bool link : {false, true}) {
            const std::string what = std::string(wal ? "WAL" : "journal") + (link ? ", through a link" : "");
            SCOPED_TRACE(what);
            TempDir work;
            const std::string real = work.file("w.sqlite");
            fs::copy_file(stateA, real);
            const std::string path = link ? work.file("link.sqlite") : real;
            if (link) fs::create_symlink(real, path);
            int started[2];
            ASSERT_EQ(pipe(started), 0);
            std::fflush(nullptr);
            const pid_t writer = fork();
            if (writer == 0) {
                ::close(started[0]);
                RunRewriter(real, wal, started[1]);
            }
            ::close(started[1]);
            EXPECT_TRUE(AwaitFirstCommit(started[0])) << "the writer made no commit";

            int neither = 0;
            // The rows and files of the run classified so far, per state.
            int runA = 0, runB = 0;
            const auto classify = [&](const std::string& got, const std::string& a, const std::string& b,
                                      const std::string& where) {
                if (got == a) {
                    ++seenA, ++runA;
                } else if (got == b) {
                    ++seenB, ++runB;
                } else if (++neither <= 3) {
                    ADD_FAILURE() << where << " is neither state's";
                }
            };
            // One run, one state: never rows or files of both.
            const auto oneState = [&](const char* run) {
                EXPECT_TRUE(runA == 0 || runB == 0) << run << ": " << runA << " of A, " << runB << " of B";
                runA = runB = 0;
            };
            // A run may end early with the message that the database changed; what it wrote stands.
            const auto endedSoundly = [](const ProcessResult& r) {
                return r.status == 0 ||
                       (r.status == 1 && r.err.find("Fehler: Die Datenbank hat sich beim Lesen geändert") == 0);
            };
            // Each run reads one state, which one is the writer's timing: a few
            // runs, so that both states are read.
            std::vector<std::string> rows;
            for (int run = 0; run < 3; ++run) {
                const ProcessResult shown = showAll(path);
                EXPECT_TRUE(endedSoundly(shown)) << shown.status << shown.err;
                rows = Lines(shown.out);
                for (size_t k = 1; k < rows.size() && k < rowsA.size(); ++k)
                    classify(rows[k], rowsA[k], rowsB[k], "row " + std::to_string(k));
                oneState("show --all");
            }
            const std::string out = work.file("out");
            const ProcessResult exported = exportAll(path, out);
            EXPECT_TRUE(endedSoundly(exported)) << exported.status << exported.err;
            for (const std::string& name : ListDir(out))
                classify(ReadFile(out + "/" + name), ReadFile(dir.file("a/" + name)), ReadFile(dir.file("b/" + name)),
                         name);
            oneState("export --all");

            kill(writer, SIGKILL);
            int status = 0;
            waitpid(writer, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
            EXPECT_EQ(neither, 0);
            std::cout << what << ": " << rows.size() - 1 << " rows, " << ListDir(out).size() << " files, " << neither
                      << " of neither state\n";
        }
    }
    // Both states were read: the writer was at work during the runs.
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}
