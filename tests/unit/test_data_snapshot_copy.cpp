// The private copy of a database with side files: only the data is copied and
// holes stay holes, the room in TMPDIR is checked first, and a copy can be
// stopped; each way leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FixtureDb.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/Snapshot.h"
#include "data/cl_fbData.h"

namespace fs = std::filesystem;

namespace snapshot {
// The tests' way to give the copy a disk of a chosen free room.
struct CopySpaceSeam {
    static std::unique_ptr<Copy> Take(const std::string& realPath, uint64_t freeBytes) {
        return Copy::take(realPath, nullptr, nullptr, [freeBytes](const std::string&) { return freeBytes; });
    }
};
}  // namespace snapshot

namespace {

constexpr int64_t kS = 1420070400;  // 1 January 2015, 00:00:00 UTC, in seconds
constexpr int64_t kMiB = 1 << 20;


struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

int64_t bytesOnDisk(const std::string& path) { return static_cast<int64_t>(statOf(path).st_blocks) * 512; }

// A file of the given apparent size holding bytes only in the given stretches
// (each filled with a byte of its own), holes everywhere else.
void MakeSparse(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, int64_t>>& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    char fill = 'a';
    for (const auto& [at, length] : data) {
        const std::string bytes(static_cast<size_t>(length), fill++);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    }
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::close(fd), 0);
}

std::vector<int> pulses(const std::string& path) {
    FixtureDms dms(path);
    TfbData reader;
    TMemDataSet mds;
    reader.SetDataSet(dms, mds, 0, 0);
    std::vector<int> out;
    for (mds.First(); !mds.Eof(); mds.Next()) out.push_back(mds.FieldByName("puls").AsInteger());
    return out;
}

class SnapshotCopyTest : public ::testing::Test {
protected:
    // A WAL database whose newest rows (hr 80) sit only in its -wal file; the
    // writer keeps the -wal while the test runs.
    std::unique_ptr<SqliteConn> makeWalDb(const std::string& path) {
        auto writer = std::make_unique<SqliteConn>(path);
        writer->Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer->Exec(kCompanionSchema);
        std::string sql = "BEGIN;";
        for (int i = 0; i < 3; ++i) sql += InsertSample((kS + i) * 1000, 70);
        writer->Exec(sql + "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
        writer->Exec("BEGIN;" + InsertSample((kS + 3) * 1000, 80) + InsertSample((kS + 4) * 1000, 80) + "COMMIT;");
        return writer;
    }
    TempDir dir_;
};

TEST_F(SnapshotCopyTest, ADatabasePaddedWithAHoleIsCopiedWithItsHoleAndReadsTheSameRows) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    auto writer = makeWalDb(path);
    // As `truncate -s` pads it: SQLite reads the pages the -wal's last commit
    // counts and never the padding.
    const std::vector<int> rows = pulses(path);
    ASSERT_EQ(rows, (std::vector<int>{70, 70, 70, 80, 80}));
    const int64_t padded = int64_t{4} << 30;
    fs::resize_file(path, static_cast<uintmax_t>(padded));
    ASSERT_LT(bytesOnDisk(path), kMiB) << "the filesystem of the test folder keeps no holes";

    std::vector<std::pair<uint64_t, uint64_t>> told;
    {
        const std::unique_ptr<snapshot::Copy> copy =
            snapshot::Copy::Take(snapshot::Resolve(path), [&](uint64_t done, uint64_t total) {
                told.emplace_back(done, total);
                return true;
            });
        EXPECT_EQ(statOf(copy->dbPath()).st_size, padded);
        EXPECT_LT(bytesOnDisk(copy->dbPath()), kMiB);
        EXPECT_EQ(FileDigest(copy->dbPath() + "-wal"), FileDigest(path + "-wal"));
        EXPECT_EQ(pulses(copy->dbPath()), rows);
    }
    // Only the data is counted: a few pages of the file and the -wal.
    ASSERT_GE(told.size(), 2U);
    EXPECT_EQ(told.front().first, 0U);
    EXPECT_EQ(told.back().first, told.back().second);
    EXPECT_GT(told.back().second, 4096U);
    EXPECT_LT(told.back().second, static_cast<uint64_t>(kMiB));
    // A read through the data module too; nothing stays in TMPDIR.
    EXPECT_EQ(pulses(path), rows);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

TEST_F(SnapshotCopyTest, DataBetweenHolesIsCopiedByteForByteAndTheHolesStayHoles) {
    OwnTmp tmp;
    const std::string path = dir_.file("sparse.sqlite");
    struct Case {
        const char* name;
        int64_t size;
        std::vector<std::pair<int64_t, int64_t>> data;
        int64_t dataBytes;  // what the copy is told it copies
    };
    const std::vector<Case> cases = {
        {"data, hole, data, hole", 64 * kMiB, {{0, 8192}, {32 * kMiB, 12288}}, 20480},
        {"a hole first, data at the end", 48 * kMiB, {{40 * kMiB, 8 * kMiB}}, 8 * kMiB},
        {"data beyond one step of the copy", 24 * kMiB, {{kMiB, 17 * kMiB}}, 17 * kMiB},
        {"no data at all", 16 * kMiB, {}, 0},
        {"no hole", 3 * 4096, {{0, 3 * 4096}}, 3 * 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSparse(path, c.size, c.data);
        uint64_t total = 0, last = 0;
        const std::unique_ptr<snapshot::Copy> copy =
            snapshot::Copy::Take(snapshot::Resolve(path), [&](uint64_t done, uint64_t all) {
                total = all;
                last = done;
                return true;
            });
        EXPECT_EQ(total, static_cast<uint64_t>(c.dataBytes));
        EXPECT_EQ(last, total);
        EXPECT_EQ(statOf(copy->dbPath()).st_size, c.size);
        EXPECT_EQ(FileDigest(copy->dbPath()), FileDigest(path));
        EXPECT_LE(bytesOnDisk(copy->dbPath()), c.dataBytes + 64 * 1024);
    }
}

TEST_F(SnapshotCopyTest, TooLittleRoomInTmpdirIsSaidBeforeCopyingAndLeavesNothing) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    // 3 MiB of data in a file of 20 GB, as a padded database looks.
    MakeSparse(path, 20000000000, {{0, 3 * kMiB}});
    const std::string start = "Zu wenig freier Platz in " + tmp.path() + " für die Kopie der Datenbank: 3.1 MB nötig, ";
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0 Bytes frei"},   {999, "999 Bytes frei"},  {1049, "1.0 kB frei"},
        {1050, "1.1 kB frei"}, {3145727, "3.1 MB frei"},  // one byte short
    };
    for (const auto& [room, end] : cases) {
        SCOPED_TRACE(room);
        try {
            snapshot::CopySpaceSeam::Take(snapshot::Resolve(path), room);
            ADD_FAILURE() << "no error";
        } catch (const ECopyCancelled&) {
            ADD_FAILURE() << "cancelled";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), start + end);
        }
        EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
    }
    // Just enough room.
    EXPECT_NE(snapshot::CopySpaceSeam::Take(snapshot::Resolve(path), 3145728), nullptr);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

TEST_F(SnapshotCopyTest, AStoppedCopyIsRemovedAndSaysSo) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeSparse(path, 64 * kMiB, {{0, 20 * kMiB}});
    const std::string digest = FileDigest(path);
    std::vector<std::pair<uint64_t, uint64_t>> told;
    try {
        snapshot::Copy::Take(snapshot::Resolve(path), [&](uint64_t done, uint64_t total) {
            told.emplace_back(done, total);
            return done == 0;  // stopped after the first step
        });
        FAIL() << "no error";
    } catch (const ECopyCancelled& e) {
        EXPECT_STREQ(e.what(), "Die Kopie der Datenbank wurde abgebrochen");
    }
    const uint64_t total = 20 * kMiB;
    EXPECT_EQ(told, (std::vector<std::pair<uint64_t, uint64_t>>{{0, total}, {8 * kMiB, total}}));
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
    EXPECT_EQ(FileDigest(path), digest);
}

TEST_F(SnapshotCopyTest, AReadWatchedOnItsThreadStopsTheCopyItTakes) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    auto writer = makeWalDb(path);
    const std::string digest = FileDigest(path), walDigest = FileDigest(path + "-wal");
    int calls = 0;
    {
        const snapshot::WatchCopies watch([&](uint64_t, uint64_t) {
            ++calls;
            return false;
        });
        EXPECT_THROW(pulses(path), ECopyCancelled);
    }
    EXPECT_GE(calls, 1);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
    EXPECT_EQ(FileDigest(path), digest);
    EXPECT_EQ(FileDigest(path + "-wal"), walDigest);
    // Without the watch the same read succeeds.
    calls = 0;
    EXPECT_EQ(pulses(path), (std::vector<int>{70, 70, 70, 80, 80}));
    EXPECT_EQ(calls, 0);
}

}  // namespace
