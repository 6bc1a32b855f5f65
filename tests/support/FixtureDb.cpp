/*
 * Builds the files, databases and process settings that tests read, and undoes them when their
 * owner goes out of scope. Text made by the Insert functions goes through MakeDb or ExecDb, which
 * open a connection, run the SQL and close it again; SqliteConn keeps its connection open instead.
 * SQL errors surface as std::runtime_error. TempDir supplies the folders, also for OwnTmp and
 * CommaLocale, which change the environment of the whole process while they live.
 */
#include "FixtureDb.h"

#include <sqlite3.h>
#include <stdlib.h>

#ifdef CORVELA_TESTS_WITH_QT
#include <QCryptographicHash>
#endif
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Conversions.h"

namespace fs = std::filesystem;

// No column has a key or a NOT NULL rule, so rows may repeat a timestamp or leave values out, as
// UnselectedPointsSql does.
const char* const kCompanionSchema =
    "CREATE TABLE config (confName TEXT, confVal TEXT);\n"
    "CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, trainingTime INTEGER,\n"
    "  caloriesBurned REAL, maxHR REAL, avgHR REAL, trainingIntensity REAL, trainingEffect REAL,\n"
    "  recoveryAfterSports REAL, avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER,\n"
    "  eventClass INTEGER);\n"
    "CREATE TABLE fbData (timestamp INTEGER, correctedHr INTEGER, rawHr INTEGER, quality INTEGER);\n"
    "CREATE TABLE gpstrack (timestamp INTEGER, longnitude REAL, latitude REAL, altitude REAL,\n"
    "  groundspeed REAL, distance REAL, direction REAL, accuracy REAL);\n";

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvela-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so path_ can be taken from tmpl only
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error code keeps both calls from throwing, which in a destructor would end the program.
    std::error_code ec;
    // A test may have taken write permission away.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

static void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied before the free, since SQLite owns the memory behind err.
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

void MakeDb(const std::string& path, const std::string& sql) {
    std::error_code ec;
    // An older file would still hold its tables, and CREATE TABLE would fail on them.
    fs::remove(path, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
    try {
        exec(db, "PRAGMA synchronous=OFF");  // a test file needs no fsync per statement
        exec(db, sql);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

void ExecDb(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error here, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    try {
        exec(db, "PRAGMA synchronous=OFF");
        exec(db, sql);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    const double dt = EncodeDateTime(year, month, day);
    // Moves the day count to one starting at 1 January 1970. The time of day is added in integers,
    // so no millisecond is lost to rounding: 2 January 1970, 01:00 gives 1 day, 25 hours, 1500
    // minutes, 90000000 ms.
    const int64_t days = static_cast<int64_t>(dt) - 25569;
    return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + ms;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string FileDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    char buf[1 << 16];
#ifdef CORVELA_TESTS_WITH_QT
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (in) {
        in.read(buf, sizeof buf);
        hash.addData(QByteArrayView(buf, static_cast<qsizetype>(in.gcount())));
    }
    return hash.result().toHex().toStdString();
#else
    // The build without Qt: FNV-1a over the bytes and their count, which tells
    // a changed file as surely for a test.
    uint64_t hash = 14695981039346656037u, size = 0;
    while (in) {
        // The last read usually comes up short and ends the loop, so gcount, not the buffer size,
        // says how many bytes count.
        in.read(buf, sizeof buf);
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            hash = (hash ^ static_cast<unsigned char>(buf[i])) * 1099511628211u;
        size += static_cast<uint64_t>(in.gcount());
    }
    // Holds the longest result: 16 hex digits, a dash, 20 decimal digits and the terminator make
    // 38.
    char text[40];
    std::snprintf(text, sizeof text, "%016llx-%llu", static_cast<unsigned long long>(hash),
                  static_cast<unsigned long long>(size));
    return text;
#endif
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty list. Directory order is
    // unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(path, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

SqliteConn::SqliteConn(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The destructor does not run when a constructor throws, and SQLite can hand out a handle
        // even for a failed open.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path);
    }
}

SqliteConn::~SqliteConn() { sqlite3_close(db_); }

void SqliteConn::Exec(const std::string& sql) { exec(db_, sql); }

CommaLocale::CommaLocale() {
    // A locale made of nothing but its numeric part is built in a few milliseconds.
    const std::string def = dir_.file("comma.def");
    WriteFile(def,
              "LC_NUMERIC\n"
              "decimal_point \",\"\n"
              "thousands_sep \".\"\n"
              "grouping 3;3\n"
              "END LC_NUMERIC\n");
    // With -c localedef writes its output despite warnings, here about the absent categories. Its
    // exit status is therefore not the test; the existence of the output is.
    const std::string cmd =
        "localedef -c -i '" + def + "' -f ANSI_X3.4-1968 '" + dir_.file("xx_XX") + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == -1) return;
    if (!fs::exists(dir_.file("xx_XX"))) return;
    // Must precede setlocale, which looks in LOCPATH for the locale's folder.
    setenv("LOCPATH", dir_.path().c_str(), 1);
    if (!std::setlocale(LC_ALL, "xx_XX")) {
        unsetenv("LOCPATH");
        return;
    }
    // Only worth anything if printf now writes a comma.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    active_ = std::string(buf) == "1,5";
}

// This body runs before dir_ is destroyed, so the locale is left before its files go.
CommaLocale::~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

std::string SqlText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// to_chars gives the shortest text that reads back as the same double, with a point even while a
// CommaLocale is active. Infinity would come out as "inf", which is no SQL number.
std::string SqlNum(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string InsertConfig(const std::string& name, const std::string& value) {
    return "INSERT INTO config VALUES (" + SqlText(name) + ", " + SqlText(value) + ");\n";
}

// Columns without a parameter get fixed values, such as eventType 1, maxHR 170 and avgHR 140.
std::string InsertTraining(int64_t ms, int64_t trainingTime, double calories, double intensity, double effect,
                           double distance) {
    return "INSERT INTO trainingevent (timestamp, eventType, trainingTime, caloriesBurned, maxHR, avgHR, "
           "trainingIntensity, trainingEffect, recoveryAfterSports, avgSpeed, maxSpeed, distance, "
           "trainingLoadPeak, eventClass) VALUES (" +
           std::to_string(ms) + ", 1, " + std::to_string(trainingTime) + ", " + SqlNum(calories) + ", 170, 140, " +
           SqlNum(intensity) + ", " + SqlNum(effect) + ", 24, 10, 15, " + SqlNum(distance) + ", 50, 2);\n";
}

std::string InsertSample(int64_t ms, int64_t hr) {
    return "INSERT INTO fbData (timestamp, correctedHr) VALUES (" + std::to_string(ms) + ", " + std::to_string(hr) +
           ");\n";
}

std::string InsertPoint(int64_t ms, double lon, double lat, double alt, double speed, double distance,
                        double direction) {
    return "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance, direction) "
           "VALUES (" +
           std::to_string(ms) + ", " + SqlNum(lon) + ", " + SqlNum(lat) + ", " + SqlNum(alt) + ", " + SqlNum(speed) +
           ", " + SqlNum(distance) + ", " + SqlNum(direction) + ");\n";
}

OwnTmp::OwnTmp() {
    namespace fs = std::filesystem;
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    if (old) old_ = old;
    // mkdtemp makes the folder private to its owner. Execute permission lets other users pass
    // through to the inner folder without listing this one.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(path());
    // Set separately because the umask trims the mode that create_directory asks for.
    fs::permissions(path(), fs::perms::all);
    setenv("TMPDIR", path().c_str(), 1);
}

OwnTmp::~OwnTmp() {
    if (hadOld_)
        setenv("TMPDIR", old_.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// Points lie one second apart. Without the 0 and the 500, t1's heights run 100, 120, 110, 130,
// rising by 20 twice; t2's run 0, 50, 45. The 500 row is written by hand because 1e999 overflows
// to infinity when SQLite parses it, which SqlNum cannot express.
std::string ClimbPointsSql(int64_t t1, int64_t t2) {
    return InsertPoint(t1, 13.4, 52.5, 100, 3) + InsertPoint(t1 + 1000, 13.4, 52.5, 0, 3) +
           InsertPoint(t1 + 2000, 13.4, 52.5, 120, 3) + InsertPoint(t1 + 3000, 13.4, 52.5, 110, 3) +
           "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance, direction) "
           "VALUES (" + std::to_string(t1 + 4000) + ", 13.4, 52.5, 500, 1e999, 0, 0);\n" +
           InsertPoint(t1 + 5000, 13.4, 52.5, 130, 3) + InsertPoint(t2, 13.4, 52.5, 0, 3) +
           InsertPoint(t2 + 1000, 13.4, 52.5, 50, 3) + InsertPoint(t2 + 2000, 13.4, 52.5, 45, 3);
}

std::string UnselectedPointsSql(int count) {
    std::string sql;
    // A NULL timestamp satisfies no comparison, so a range of times never picks these rows.
    for (int i = 0; i < count; ++i) sql += "INSERT INTO gpstrack (timestamp) VALUES (NULL);\n";
    return sql;
}
