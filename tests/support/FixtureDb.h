// Small companion databases for tests, written with SQLite itself.
#pragma once

#include <cstdint>
#include <string>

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
