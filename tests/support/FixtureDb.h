// Small companion databases for tests, written with SQLite itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/Database.h"

// Runs a function when it goes out of scope: a setting put back whatever the test's end.
template <class F>
class OnExit {
public:
    explicit OnExit(F f) : f_(std::move(f)) {}
    ~OnExit() { f_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F f_;
};

// A private folder that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// CREATE TABLE statements of the four tables as the phone app lays them out.
extern const char* const kCompanionSchema;

// Runs the SQL on a new database file at path (replacing any file there).
void MakeDb(const std::string& path, const std::string& sql);

// Runs SQL on an existing database (for tests that change a file between reads).
void ExecDb(const std::string& path, const std::string& sql);

// Unix milliseconds of a UTC calendar instant.
int64_t UtcMs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// SHA-256 of a file's bytes, in hex; "" when it cannot be read.
std::string FileDigest(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& path);

// Points TMPDIR at a folder of the test, open to a reader without privileges
// too, so that copies and their leftovers can be seen.
class OwnTmp {
public:
    OwnTmp();
    ~OwnTmp();
    OwnTmp(const OwnTmp&) = delete;
    OwnTmp& operator=(const OwnTmp&) = delete;
    std::string path() const { return dir_.file("tmp"); }

private:
    TempDir dir_;
    bool hadOld_ = false;
    std::string old_;
};

// A data module that reads the given file with the given date settings (by
// default UTC and the clock's year).
class FixtureDms : public TDMS {
public:
    explicit FixtureDms(const std::string& path = std::string(), const TDateSettings& dates = {}) {
        DBFileName = path;
        Dates = dates;
    }
};

// An open connection of another program to a database, e.g. a writer that keeps
// its -wal file or holds a lock while the test reads.
class SqliteConn {
public:
    explicit SqliteConn(const std::string& path);
    ~SqliteConn();
    SqliteConn(const SqliteConn&) = delete;
    SqliteConn& operator=(const SqliteConn&) = delete;
    void Exec(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// Switches the C locale to a private one whose decimal separator is "," and
// whose thousands separator is "." for the life of the object (a desktop
// locale, as QCoreApplication adopts it). active() is false when the system
// cannot build such a locale.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

private:
    TempDir dir_;
    bool active_ = false;
};

// INSERT statements for the four tables (numbers written exactly, texts quoted).
std::string SqlText(const std::string& text);  // 'it''s'
std::string SqlNum(double value);
std::string InsertConfig(const std::string& name, const std::string& value);
std::string InsertTraining(int64_t ms, int64_t trainingTime, double calories = 0, double intensity = 0,
                           double effect = 0, double distance = 0);
std::string InsertSample(int64_t ms, int64_t hr);
std::string InsertPoint(int64_t ms, double lon, double lat, double alt, double speed, double distance = 0,
                        double direction = 0);

// GPS points of two trainings starting at t1 and t2 whose climbs are worked
// out by hand: t1's track climbs 20 + 20 = 40 m (a point with an infinite
// speed and an altitude of 0 count nothing, a first point at 0 counts from 0),
// t2's 50 m. t1 keeps 5 of its 6 points, t2 all 3.
std::string ClimbPointsSql(int64_t t1, int64_t t2);
// Points that no training selects (no timestamp), to move the others into
// the last stretch of the track table.
std::string UnselectedPointsSql(int count);
