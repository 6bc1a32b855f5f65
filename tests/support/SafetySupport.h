// Shared by the tests that run the real tool against hostile paths, interrupts
// and writers: databases whose rows depend on their side files, folder states
// and a private TMPDIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "Process.h"

namespace safetytest {

inline const std::string kCorvela = CORVELA_BINARY_DIR "/src/corvela";
inline const int64_t kT1 = UtcMs(2015, 5, 24, 8, 0, 0);

// Every name in a folder with the digest of its bytes (and so its size): equal
// before and after a run means nothing was written, created or left behind.
inline std::vector<std::string> FolderState(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : ListDir(dir)) out.push_back(name + " " + FileDigest(dir + "/" + name));
    return out;
}

// One training of an hour; its samples (hr 100) in the main file, and newer
// ones (hr 150) only in the -wal file beside it. Writes dir/name and
// dir/name-wal and nothing else.
inline void MakeWalDb(const std::string& dir, const std::string& name) {
    TempDir work;
    const std::string src = work.file("w.sqlite");
    {
        SqliteConn writer(src);
        writer.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer.Exec(std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertTraining(kT1, 3600, 500));
        std::string sql = "BEGIN;";
        for (int i = 1; i <= 20; ++i) sql += InsertSample(kT1 + i * 1000, 100);
        writer.Exec(sql + "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
        sql = "BEGIN;";
        for (int i = 21; i <= 40; ++i) sql += InsertSample(kT1 + i * 1000, 150);
        writer.Exec(sql + "COMMIT;");
        std::filesystem::copy_file(src, dir + "/" + name);
        std::filesystem::copy_file(src + "-wal", dir + "/" + name + "-wal");
    }
}

// The same training with 3000 samples (hr 70), caught in the middle of a write
// that set them all to 200: the file holds some 200s, its hot -journal the
// original pages. Writes dir/name and dir/name-journal.
inline void MakeHotJournalDb(const std::string& dir, const std::string& name) {
    TempDir work;
    const std::string src = work.file("j.sqlite");
    {
        SqliteConn setup(src);
        setup.Exec(std::string(kCompanionSchema) + InsertConfig("gender", "0") + InsertTraining(kT1, 3600, 500));
        std::string sql = "BEGIN;";
        for (int i = 1; i <= 3000; ++i)
            sql += "INSERT INTO fbData VALUES (" + std::to_string(kT1 + i * 1000) + ", 70, 0, '" +
                   std::string(200, 'x') + "');";
        setup.Exec(sql + "COMMIT;");
    }
    // A tiny cache makes SQLite write changed pages into the file before the commit.
    SqliteConn writer(src);
    writer.Exec("PRAGMA cache_size=2; BEGIN; UPDATE fbData SET correctedHr = 200;");
    std::filesystem::copy_file(src, dir + "/" + name);
    std::filesystem::copy_file(src + "-journal", dir + "/" + name + "-journal");
    writer.Exec("ROLLBACK;");
}

// A TMPDIR of the test's own, so that private copies left behind can be seen.
class PrivateTmpDir {
public:
    PrivateTmpDir() { std::filesystem::create_directory(path()); }
    std::string path() const { return dir_.file("tmp"); }
    std::string env() const { return "TMPDIR=" + path(); }

private:
    TempDir dir_;
};

}  // namespace safetytest
