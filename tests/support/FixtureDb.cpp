#include "FixtureDb.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cl_lib.h"

namespace fs = std::filesystem;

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
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken write permission away.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

static void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

void MakeDb(const std::string& path, const std::string& sql) {
    std::error_code ec;
    fs::remove(path, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
    try {
        exec(db, sql);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

void ExecDb(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    try {
        exec(db, sql);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    const double dt = EncodeDateTime(year, month, day);
    const int64_t days = static_cast<int64_t>(dt) - 25569;
    return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + ms;
}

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
