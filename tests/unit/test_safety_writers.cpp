// Another program commits to the database in a loop (rollback journal, WAL,
// VACUUM) while the real tool reads it. Every read shows one committed state,
// the same as before the writer started, since the writer only adds and removes
// rows outside every training; a read may at most fail with the message that
// the database changed, never with a spurious SQLite error. A longer test:
// `ctest -R SafetyWriters` runs it alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "Writer.h"
#include "test_safety_support.h"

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
    {
        std::string sql = std::string(kCompanionSchema) + InsertConfig("gender", "0") + "BEGIN;";
        for (int t = 0; t < 3; ++t) {
            const int64_t start = kT1 + int64_t{t} * 86400 * 1000;
            sql += InsertTraining(start, 3600, 300 + t);
            for (int i = 1; i <= 1500; ++i)
                sql += InsertSample(start + i * 1000, 80 + (i + t) % 60) +
                       InsertPoint(start + i * 1000, 13.4 + i * 1e-5, 52.5, 40 + i % 7, 2);
        }
        MakeDb(db, sql + "COMMIT;");
        ExecDb(db, mode.setup);
    }
    const std::string exportDir = dir.file("export"), baselineDir = dir.file("baseline");
    fs::create_directory(exportDir);
    fs::create_directory(baselineDir);
    const ProcessResult show = RunProcess({kCorvela, "show", db, "--training", "2"}, {tmp.env()});
    const ProcessResult list = RunProcess({kCorvela, "list", db}, {tmp.env()});
    const ProcessResult exported =
        RunProcess({kCorvela, "export", db, "--format", "tcx", "--all", "--dir", baselineDir}, {tmp.env()});
    ASSERT_EQ(show.status + list.status + exported.status, 0) << show.err << list.err << exported.err;

    BackgroundWriter writer(db, mode);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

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
