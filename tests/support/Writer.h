// Another program that commits to a database in a loop while a test reads it:
// a forked child that adds and removes filler rows after every training.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// How it commits: the journal mode it sets up, and what each round does
// besides adding and removing the filler rows.
struct WriterMode {
    const char* name;
    const char* setup;
    const char* step;
};
// Rollback journal, WAL, and VACUUM after each round.
extern const WriterMode kWriterModes[3];

// The database the writer tests read: three one-hour trainings a day apart
// from firstMs, 1500 samples and GPS points each, in the mode's journal mode.
void MakeWriterDb(const std::string& path, int64_t firstMs, const WriterMode& mode);

// Waits until the child at the other end of the pipe readFd writes its first
// byte (after its first commit), or ends; closes readFd. False when the child
// ended without a commit or none came within kPatienceMs.
bool AwaitFirstCommit(int readFd);

class BackgroundWriter {
public:
    // Starts writing to the database at path; returns once the first round is committed.
    BackgroundWriter(const std::string& path, const WriterMode& mode);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    // Stops it; false when it had stopped by itself before (a failed write).
    bool Stop();

private:
    pid_t pid_ = -1;
};
