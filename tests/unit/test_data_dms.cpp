#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FixtureDb.h"
#include "Process.h"
#include "cli/Cli.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/MemDataSet.h"
#include "data/Snapshot.h"
#include "data/cl_config.h"
#include "data/cl_event.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kS = 1420070400;  // 1 January 2015, 00:00:00 UTC, in seconds

std::string samples(int64_t firstSecond, int count, int hr) {
    std::string sql = "BEGIN;";
    for (int i = 0; i < count; ++i) sql += InsertSample((firstSecond + i) * 1000, hr);
    return sql + "COMMIT;";
}

// Every name in a folder with the digest of its bytes: equal before and after a
// read means nothing was written, created or left behind.
std::vector<std::string> folderState(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : ListDir(dir)) out.push_back(name + " " + FileDigest(dir + "/" + name));
    return out;
}

class DmsTest : public ::testing::Test {
protected:
    // The heart rates of every sample, read as the window reads them.
    std::vector<int> pulses(const std::string& path) {
        FixtureDms dms(path);
        return pulsesVia(dms);
    }
    std::vector<int> pulsesVia(TDMS& dms) {
        TfbData reader;
        TMemDataSet mds2;
        reader.SetDataSet(dms, mds2, 0, 0);
        EXPECT_FALSE(dms.Connected());
        std::vector<int> out;
        for (mds2.First(); !mds2.Eof(); mds2.Next()) out.push_back(mds2.FieldByName("puls").AsInteger());
        return out;
    }

    // A WAL database whose newest rows (hr 80) sit only in its -wal file, next to
    // older rows (hr 70) in the main file; the writer stays open for the test.
    std::unique_ptr<SqliteConn> makeWalDb(const std::string& path) {
        auto writer = std::make_unique<SqliteConn>(path);
        writer->Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer->Exec(kCompanionSchema);
        writer->Exec(samples(kS, 3, 70));
        writer->Exec("PRAGMA wal_checkpoint(TRUNCATE);");
        writer->Exec(samples(kS + 3, 2, 80));
        return writer;
    }

    TempDir dir_;
};

const std::vector<int> kAllRows = {70, 70, 70, 80, 80};
const std::vector<int> kMainFileRows = {70, 70, 70};

}  // namespace

TEST_F(DmsTest, EachReadOpensTheFileNamedThen) {
    const std::string a = dir_.file("a.sqlite"), b = dir_.file("b.sqlite"), bad = dir_.file("bad.sqlite");
    MakeDb(a, std::string(kCompanionSchema) + samples(kS, 2, 61));
    MakeDb(b, std::string(kCompanionSchema) + samples(kS, 3, 62));
    WriteFile(bad, "this is a text file, not a database\n");

    FixtureDms scope(a);
    TDMS& dms = scope;
    EXPECT_EQ(pulsesVia(dms), (std::vector<int>{61, 61}));
    dms.DBFileName = b;
    EXPECT_EQ(pulsesVia(dms), (std::vector<int>{62, 62, 62}));

    // A failed read leaves its connection; the next read closes it and reads the good file.
    dms.DBFileName = bad;
    TfbData reader;
    TMemDataSet mds2;
    try {
        reader.SetDataSet(dms, mds2, 0, 0);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Die Datei ist keine SQLite-Datenbank"), std::string::npos) << e.what();
    }
    dms.DBFileName = a;
    EXPECT_EQ(pulsesVia(dms), (std::vector<int>{61, 61}));
}

// Each reader reads the database of the data module it is handed, also with
// another one open in the same process, read by turns.
TEST_F(DmsTest, TwoDatabasesSideBySideEachReaderReadsItsOwn) {
    const std::string a = dir_.file("a.sqlite"), b = dir_.file("b.sqlite");
    MakeDb(a, std::string(kCompanionSchema) + InsertConfig("weight", "60") + InsertTraining(kS * 1000, 60) +
                  samples(kS, 2, 61) + InsertPoint(kS * 1000, 13, 51, 100, 1));
    MakeDb(b, std::string(kCompanionSchema) + InsertConfig("weight", "90") + InsertTraining(kS * 1000, 60) +
                  InsertTraining((kS + 30) * 1000, 60) + samples(kS, 3, 62) + InsertPoint(kS * 1000, 13, 51, 200, 1) +
                  InsertPoint((kS + 1) * 1000, 13, 51, 300, 1));
    FixtureDms dmA(a), dmB(b);
    for (int round = 0; round < 2; ++round) {
        TConfig configA(dmA), configB(dmB);
        EXPECT_EQ(configA.GetWeight(), 60);
        EXPECT_EQ(configB.GetWeight(), 90);
        TMemDataSet mds1a, mds1b;
        TTrainingevent events;
        events.SetDataSet(dmA, mds1a);
        events.SetDataSet(dmB, mds1b);
        EXPECT_EQ(mds1a.RecordCount(), 1);
        EXPECT_EQ(mds1b.RecordCount(), 2);
        EXPECT_EQ(pulsesVia(dmB), (std::vector<int>{62, 62, 62}));
        EXPECT_EQ(pulsesVia(dmA), (std::vector<int>{61, 61}));
        TMemDataSet mds3;
        TGpsTrack gps;
        gps.SetDataSet(dmB, mds3, 0, 0);
        EXPECT_EQ(gps.TrackPoint.Altitude.Max, 300);
        gps.SetDataSet(dmA, mds3, 0, 0);
        EXPECT_EQ(gps.TrackPoint.Altitude.Max, 100);
        const int32_t hrA = TConfig(dmA).GetHRMax();
        EXPECT_NE(TConfig(dmB).GetHRMax(), hrA);  // the weights differ
    }
    // The command-line tool's loads, each with a data module of its own.
    Session loadA(TDateSettings{}), loadB(TDateSettings{});
    loadA.Open(a);
    loadB.Open(b);
    SelectedTraining selA, selB;
    loadB.Select(0, selB);
    loadA.Select(0, selA);
    EXPECT_EQ(selA.puls->PulsMax, 61);
    EXPECT_EQ(selB.puls->PulsMax, 62);
}

TEST_F(DmsTest, AnEmptyTableEndsAtOnceAndTheConnectionCloses) {
    const std::string path = dir_.file("empty.sqlite");
    MakeDb(path, kCompanionSchema);
    FixtureDms scope(path);
    TDMS& dms = scope;
    dms.SQLQ1.SQL = "SELECT * FROM fbData";
    dms.OpenSQL1();
    EXPECT_TRUE(dms.Connected());
    EXPECT_TRUE(dms.SQLQ1.Active());
    EXPECT_TRUE(dms.SQLQ1.Eof());
    dms.CloseSQL1();
    EXPECT_FALSE(dms.Connected());
    EXPECT_FALSE(dms.SQLQ1.Active());
    EXPECT_EQ(pulses(path), std::vector<int>{});
}

TEST_F(DmsTest, WithoutAFileNameNothingOpensAndTheQueryIsInactive) {
    FixtureDms scope;
    TDMS& dms = scope;
    EXPECT_EQ(dms.SQLQ1.SQL, "select * from config");
    dms.OpenSQL1();
    EXPECT_FALSE(dms.Connected());
    EXPECT_THROW(dms.SQLQ1.Eof(), EDatabaseError);
    TfbData reader;
    TMemDataSet mds2;
    EXPECT_THROW(reader.SetDataSet(dms, mds2, 0, 0), EDatabaseError);
}

TEST_F(DmsTest, OnlyReadingStatementsRunAndAMissingFileIsNotCreated) {
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + samples(kS, 2, 70));
    const auto before = folderState(dir_.path());
    FixtureDms scope(path);
    TDMS& dms = scope;
    for (const char* sql : {"DELETE FROM fbData", "CREATE TABLE x (y)", "INSERT INTO fbData VALUES (1, 2, 3, 4)",
                            "PRAGMA journal_mode=DELETE", "DROP TABLE config"}) {
        SCOPED_TRACE(sql);
        dms.SQLQ1.SQL = sql;
        EXPECT_THROW(dms.OpenSQL1(), EDatabaseError);
    }
    EXPECT_EQ(folderState(dir_.path()), before);
    EXPECT_EQ(pulses(path), (std::vector<int>{70, 70}));

    dms.DBFileName = dir_.file("missing.sqlite");
    dms.SQLQ1.SQL = "SELECT * FROM fbData";
    EXPECT_THROW(dms.OpenSQL1(), EDatabaseError);
    EXPECT_EQ(folderState(dir_.path()), before);
}

TEST_F(DmsTest, RowsThatSitOnlyInTheWalFileAreShownAndNothingChanges) {
    OwnTmp tmp;
    const std::string writerDir = dir_.file("writer"), userDir = dir_.file("user");
    fs::create_directory(writerDir);
    fs::create_directory(userDir);
    auto writer = makeWalDb(writerDir + "/pulsedb.sqlite");
    // The user's copy: the file and its -wal file, taken while the writer is open.
    fs::copy_file(writerDir + "/pulsedb.sqlite", userDir + "/pulsedb.sqlite");
    fs::copy_file(writerDir + "/pulsedb.sqlite-wal", userDir + "/pulsedb.sqlite-wal");
    ASSERT_GT(fs::file_size(userDir + "/pulsedb.sqlite-wal"), 0u);

    {
        FixtureDms scope(userDir + "/pulsedb.sqlite");
        EXPECT_EQ(pulsesVia(scope), kAllRows);
        EXPECT_EQ(pulsesVia(scope), kAllRows);  // again, from the kept copy
        // A change of the -wal file is seen by the next read.
        writer->Exec(samples(kS + 5, 1, 90));
        fs::copy_file(writerDir + "/pulsedb.sqlite-wal", userDir + "/pulsedb.sqlite-wal",
                      fs::copy_options::overwrite_existing);
        std::vector<int> more = kAllRows;
        more.push_back(90);
        EXPECT_EQ(pulsesVia(scope), more);
    }
    // The private copy goes with the data module.
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});

    // The live writer's own folder (with its -shm): read, and left as it was.
    writer->Exec("PRAGMA wal_checkpoint(PASSIVE);");
    writer.reset();
    auto live = makeWalDb(dir_.file("live.sqlite"));
    const auto liveBefore = folderState(dir_.path());
    EXPECT_EQ(pulses(dir_.file("live.sqlite")), kAllRows);
    EXPECT_EQ(folderState(dir_.path()), liveBefore);
}

// A pass on a connection of its own sees what the read sees, the rows of a
// -wal file too, each value as stored; a visitor's exception arrives as it was.
TEST_F(DmsTest, AVisitingPassSeesTheReadsRowsAsStored) {
    OwnTmp tmp;
    const std::string userDir = dir_.file("user");
    fs::create_directory(userDir);
    {
        auto writer = makeWalDb(dir_.file("writer.sqlite"));
        writer->Exec("INSERT INTO fbData (timestamp, correctedHr) VALUES (2.5, 60), ('x', 61), (NULL, 62);");
        fs::copy_file(dir_.file("writer.sqlite"), userDir + "/pulsedb.sqlite");
        fs::copy_file(dir_.file("writer.sqlite-wal"), userDir + "/pulsedb.sqlite-wal");
    }
    const auto before = folderState(userDir);
    FixtureDms dms(userDir + "/pulsedb.sqlite");
    dms.SQLQ1.SQL = "SELECT count(*) FROM fbData";
    dms.OpenSQL1();
    std::vector<int> hr;
    std::vector<TSQLQuery::Storage> stored;
    dms.VisitRows("SELECT visit(correctedHr, timestamp) FROM fbData", [&](const TSQLRow& v) {
        ASSERT_EQ(v.Count(), 2);
        hr.push_back(static_cast<int>(v.AsLargeInt(0)));
        stored.push_back(v.StorageOf(1));
    });
    std::vector<int> expected = kAllRows;
    expected.insert(expected.end(), {60, 61, 62});
    EXPECT_EQ(hr, expected);
    using S = TSQLQuery::Storage;
    EXPECT_EQ(std::vector<S>(stored.end() - 4, stored.end()), (std::vector<S>{S::Integer, S::Float, S::Text, S::Null}));

    EXPECT_THROW(
        dms.VisitRows("SELECT visit(timestamp) FROM fbData", [](const TSQLRow&) { throw std::range_error("stop"); }),
        std::range_error);
    EXPECT_THROW(dms.VisitRows("DELETE FROM fbData WHERE visit(timestamp)", [](const TSQLRow&) {}), EDatabaseError);
    dms.CloseSQL1();
    EXPECT_EQ(folderState(userDir), before);
}

TEST_F(DmsTest, TheUsersWalCopyIsNotTouched) {
    OwnTmp tmp;
    const std::string writerDir = dir_.file("writer"), userDir = dir_.file("user");
    fs::create_directory(writerDir);
    fs::create_directory(userDir);
    auto writer = makeWalDb(writerDir + "/pulsedb.sqlite");
    fs::copy_file(writerDir + "/pulsedb.sqlite", userDir + "/pulsedb.sqlite");
    fs::copy_file(writerDir + "/pulsedb.sqlite-wal", userDir + "/pulsedb.sqlite-wal");
    const auto before = folderState(userDir);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(pulses(userDir + "/pulsedb.sqlite"), kAllRows);
    EXPECT_EQ(folderState(userDir), before);  // same names, same bytes: no -shm, no checkpoint

    // The same file without its -wal file still opens, with the rows of the main file.
    fs::remove(userDir + "/pulsedb.sqlite-wal");
    const auto bare = folderState(userDir);
    EXPECT_EQ(pulses(userDir + "/pulsedb.sqlite"), kMainFileRows);
    EXPECT_EQ(folderState(userDir), bare);

    // An empty -wal file beside it changes nothing either.
    WriteFile(userDir + "/pulsedb.sqlite-wal", "");
    const auto emptyWal = folderState(userDir);
    EXPECT_EQ(pulses(userDir + "/pulsedb.sqlite"), kMainFileRows);
    EXPECT_EQ(folderState(userDir), emptyWal);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

TEST_F(DmsTest, ALockHeldByAnotherProgramDoesNotStopTheRead) {
    struct Case {
        const char* name;
        const char* setup;  // run by the other connection before it takes its lock
        const char* lock;
    };
    const Case cases[] = {
        {"rollback journal, exclusive", "PRAGMA journal_mode=DELETE;", "BEGIN EXCLUSIVE;"},
        {"rollback journal, pending write", "PRAGMA journal_mode=DELETE;",
         "BEGIN IMMEDIATE; UPDATE fbData SET correctedHr = 200;"},
        {"WAL, immediate", "PRAGMA journal_mode=WAL;", "BEGIN IMMEDIATE; UPDATE fbData SET correctedHr = 200;"},
        {"WAL, exclusive locking mode", "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE;",
         "BEGIN EXCLUSIVE; UPDATE fbData SET correctedHr = 200;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnTmp tmp;
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        MakeDb(path, std::string(kCompanionSchema) + samples(kS, 3, 70));
        SqliteConn other(path);
        other.Exec(c.setup);
        other.Exec(c.lock);
        // The committed rows, not the other program's pending change.
        EXPECT_EQ(pulses(path), kMainFileRows);
        other.Exec("ROLLBACK;");
    }
}

TEST_F(DmsTest, AHotJournalIsRolledBackInAPrivateCopy) {
    OwnTmp tmp;
    const std::string writerDir = dir_.file("writer"), userDir = dir_.file("user");
    fs::create_directory(writerDir);
    fs::create_directory(userDir);
    const std::string src = writerDir + "/pulsedb.sqlite";
    {
        SqliteConn setup(src);
        setup.Exec(kCompanionSchema);
        std::string sql = "BEGIN;";
        for (int i = 0; i < 3000; ++i)
            sql += "INSERT INTO fbData VALUES (" + std::to_string((kS + i) * 1000) + ", 70, 0, " + "'" +
                   std::string(200, 'x') + "');";
        setup.Exec(sql + "COMMIT;");
    }
    // A write cut off halfway: a tiny cache makes SQLite write changed pages into
    // the file before the commit; the copy is taken in that moment.
    SqliteConn writer(src);
    writer.Exec("PRAGMA cache_size=2; BEGIN; UPDATE fbData SET correctedHr = 200;");
    ASSERT_TRUE(fs::exists(src + "-journal"));
    fs::copy_file(src, userDir + "/pulsedb.sqlite");
    fs::copy_file(src + "-journal", userDir + "/pulsedb.sqlite-journal");
    writer.Exec("ROLLBACK;");

    const auto before = folderState(userDir);
    FixtureDms dms(userDir + "/pulsedb.sqlite");
    TfbData reader;
    TMemDataSet mds2;
    reader.SetDataSet(dms, mds2, 0, 0);
    EXPECT_EQ(reader.PulsCount, 3000);
    EXPECT_EQ(reader.PulsMax, 70);  // none of the half-written 200s
    EXPECT_EQ(folderState(userDir), before);
}

TEST_F(DmsTest, AFolderWithoutWritePermissionStillOpens) {
    OwnTmp tmp;
    const std::string folder = dir_.file("readonly");
    fs::create_directory(folder);
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    MakeDb(folder + "/plain.sqlite", std::string(kCompanionSchema) + samples(kS, 2, 70));
    auto writer = makeWalDb(dir_.file("wal.sqlite"));
    fs::copy_file(dir_.file("wal.sqlite"), folder + "/wal.sqlite");
    fs::copy_file(dir_.file("wal.sqlite-wal"), folder + "/wal.sqlite-wal");
    for (const std::string& name : ListDir(folder))
        fs::permissions(folder + "/" + name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const OnExit reopen([&] { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add); });
    const auto before = folderState(folder);

    auto read = [&] {
        if (std::ofstream(folder + "/probe").is_open()) return std::string("folder writable");
        std::string report;
        for (const char* name : {"plain.sqlite", "wal.sqlite"}) {
            const CliRun r = RunCorvela({"show", folder + "/" + name});
            report += name + (" " + std::to_string(r.status)) + " " + r.err + "\n" + r.out;
        }
        return report;
    };
    // Root ignores permission bits; the read then runs in a child without privileges.
    auto readAsNobody = [&] {
        return RunInChild([&] {
                   // No journal of the user's: nobody may not look into root's home.
                   setenv("XDG_DATA_HOME", "/nonexistent/corvela-test", 1);
                   if (setgid(65534) != 0 || setuid(65534) != 0) {
                       std::cout << "cannot drop privileges";
                       return 0;
                   }
                   std::cout << read();
                   return 0;
               })
            .out;
    };
    const std::string report = geteuid() == 0 ? readAsNobody() : read();

    if (report == "cannot drop privileges" || report == "folder writable")
        GTEST_SKIP() << "a folder without write permission cannot be made here: " << report;
    EXPECT_NE(report.find("plain.sqlite 0 \nPerson:"), std::string::npos) << report;
    EXPECT_NE(report.find("Puls max: 70"), std::string::npos) << report;
    EXPECT_NE(report.find("wal.sqlite 0 \nPerson:"), std::string::npos) << report;
    EXPECT_NE(report.find("Puls max: 80"), std::string::npos) << report;  // the -wal rows are there
    EXPECT_EQ(folderState(folder), before);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

TEST_F(DmsTest, PathsWithCharactersThatMeanSomethingInAUri) {
    OwnTmp tmp;
    for (const char* name : {"Läufe 2015", "a?mode=rw&x=1", "50% #1", "file:x"}) {
        SCOPED_TRACE(name);
        const std::string folder = dir_.file(name);
        fs::create_directory(folder);
        MakeDb(folder + "/pulsedb.sqlite", std::string(kCompanionSchema) + samples(kS, 2, 70));
        const auto before = folderState(folder);
        EXPECT_EQ(pulses(folder + "/pulsedb.sqlite"), (std::vector<int>{70, 70}));
        EXPECT_EQ(folderState(folder), before);
        // The same through the private copy that a -wal file asks for.
        auto writer = makeWalDb(folder + "/wal.sqlite");
        EXPECT_EQ(pulses(folder + "/wal.sqlite"), kAllRows);
    }
    // A relative name is read from the working folder.
    const OnExit back([cwd = fs::current_path()] { fs::current_path(cwd); });
    fs::current_path(dir_.file("Läufe 2015"));
    EXPECT_EQ(pulses("pulsedb.sqlite"), (std::vector<int>{70, 70}));
}

namespace snapshot {
// The tests' way to change the files between a copy and the check that they kept still.
struct CopyTestSeam {
    static std::unique_ptr<Copy> Take(const std::string& realPath, const std::function<void()>& afterCopy) {
        return Copy::take(realPath, afterCopy);
    }
};
}  // namespace snapshot

namespace {
// A commit of another program that keeps the file's size, its time stamp set
// back as a coarse clock would leave it: only the header tells.
void CommitKeepingSizeAndTime(const std::string& path, const std::string& sql) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ExecDb(path, sql);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
#ifdef __APPLE__
    const struct timespec times[2] = {before.st_atimespec, before.st_mtimespec};
#else
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
#endif
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
}  // namespace

TEST_F(DmsTest, ACommitBetweenTheCopyAndItsCheckIsCopiedAgain) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + samples(kS, 3, 70));
    const std::string real = snapshot::Resolve(path);
    const FileIdentity identity = IdentityOf(real);
    int calls = 0;
    const std::unique_ptr<snapshot::Copy> copy = snapshot::CopyTestSeam::Take(real, [&] {
        if (calls++ == 0) CommitKeepingSizeAndTime(path, "UPDATE fbData SET correctedHr = 71;");
    });
    EXPECT_EQ(IdentityOf(real), identity);  // size and time as before the commit
    EXPECT_EQ(calls, 2);                    // the first copy went, a second one was taken
    EXPECT_EQ(copy->source(), snapshot::StateOf(real));
    EXPECT_EQ(FileDigest(copy->dbPath()), FileDigest(path));
    EXPECT_EQ(pulses(copy->dbPath()), (std::vector<int>{71, 71, 71}));
}

TEST_F(DmsTest, FilesThatChangeDuringEveryCopySayTheDatabaseChanged) {
    OwnTmp tmp;
    const std::string path = dir_.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + samples(kS, 3, 70));
    int calls = 0;
    try {
        snapshot::CopyTestSeam::Take(snapshot::Resolve(path), [&] {
            ++calls;
            CommitKeepingSizeAndTime(path, "UPDATE fbData SET correctedHr = correctedHr + 1;");
        });
        FAIL() << "no error";
    } catch (const EDatabaseChanged& e) {
        EXPECT_STREQ(e.what(), "Die Datenbank hat sich beim Lesen geändert");
    }
    EXPECT_GT(calls, 1);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});  // the private copy is gone
}

namespace {
// Writes bytes into a file in place, its size and its modification time kept.
void PatchKeepingTime(const std::string& path, off_t at, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
#ifdef __APPLE__
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtimespec};
#else
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
#endif
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void SetMtime(const std::string& path, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
}  // namespace

// The state that tells a file written since it was looked at, where size and
// seconds tell nothing: a -wal restarted with new salts, its first 16 bytes,
// size and time as they were; a write that only the nanoseconds show.
TEST_F(DmsTest, TheFileStateTellsWritesThatSizeAndSecondsHide) {
    const std::string path = dir_.file("pulsedb.sqlite");
    auto writer = makeWalDb(path);
    const std::string real = snapshot::Resolve(path), wal = real + "-wal";
    ASSERT_GE(fs::file_size(wal), 32u);

    const snapshot::SourceState walBefore = snapshot::StateOf(real);
    const std::string head = ReadFile(wal).substr(0, 32);
    std::string salts = head.substr(16, 8);
    for (char& c : salts) c = static_cast<char>(c ^ 0x5a);
    PatchKeepingTime(wal, 16, salts);
    const snapshot::SourceState walAfter = snapshot::StateOf(real);
    ASSERT_EQ(walAfter.wal, walBefore.wal);  // size, time and file as they were
    ASSERT_EQ(ReadFile(wal).substr(0, 16), head.substr(0, 16));
    EXPECT_FALSE(walAfter == walBefore) << "new salts in the -wal";

    SetMtime(real, 1700000000, 100);
    const snapshot::SourceState dbBefore = snapshot::StateOf(real);
    SetMtime(real, 1700000000, 200);
    EXPECT_FALSE(snapshot::StateOf(real) == dbBefore) << "a write within the same second";
}

// A commit that another program appends to the -wal while the copy is taken
// leaves a copy of one committed state, so it is kept: SQLite reads no frame
// past the last whole commit. A checkpoint that writes the database file
// meanwhile makes the copy be taken again.
TEST_F(DmsTest, AWalThatOnlyGrewDuringTheCopyKeepsTheCopy) {
    OwnTmp tmp;
    const struct {
        const char* what;
        const char* sql;
        int calls;
    } cases[] = {
        {"a commit appended", "UPDATE fbData SET correctedHr = 90;", 1},
        {"a checkpoint", "PRAGMA wal_checkpoint(TRUNCATE);", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("pulsedb.sqlite");
        auto writer = makeWalDb(path);
        int calls = 0;
        const std::unique_ptr<snapshot::Copy> copy =
            snapshot::CopyTestSeam::Take(snapshot::Resolve(path), [&] {
                if (calls++ == 0) writer->Exec(c.sql);
            });
        EXPECT_EQ(calls, c.calls);
        // Either way the copy holds one state: the one before the commit, or the checkpointed one.
        EXPECT_EQ(pulses(copy->dbPath()), kAllRows);
    }
}
