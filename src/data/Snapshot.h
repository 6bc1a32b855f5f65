// The state of a database file and its side files, and private copies of them
// taken while nothing changes. Nothing here writes beside the user's file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileIdentity.h"

namespace snapshot {

// The file a database path names, with links and ".." resolved, as SQLite finds
// its side files beside the real file. Throws EDatabaseError for a missing
// file and for anything that is not a regular file (a FIFO is never opened),
// EPermissionError for a folder on the way that may not be entered.
std::string Resolve(const std::string& path);

// What tells a change: the identities of the three files and their headers
// (the change counter of a rollback-journal commit, the salts of a WAL restart),
// which a coarse file clock alone could miss.
struct SourceState {
    FileIdentity db, wal, journal;
    std::string dbHead, walHead, journalHead;
    bool hasWal() const { return wal.exists && wal.size > 0; }
    bool hasJournal() const { return journal.exists && journal.size > 0; }
    bool operator==(const SourceState&) const = default;
};
// Whether a copy taken between the two states shows one committed state: the
// files as they were, or only a -wal grown by appended frames (its header, so
// its salts, as it was), of which SQLite reads no frame past the last whole
// commit. A copy then shows the state before or a later one.
bool KeptStill(const SourceState& before, const SourceState& after);
// Never blocks and never throws; side files that are no regular file count as
// present with regular == false, files the user may not read with denied set.
SourceState StateOf(const std::string& realPath);

// Throws EPermissionError naming the first of the files that may not be read
// and would be: the database, a non-empty -wal or -journal.
void RequireReadable(const SourceState& state, const std::string& realPath);

// How far a copy has come, told on the thread that copies before its first
// byte and after each step: the bytes of data copied and those to copy, holes
// of a sparse file not counted. False stops the copy: its files are removed
// and Take throws ECopyCancelled.
using CopyProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Hands progress to every copy that this thread takes while the object lives:
// copies are taken deep inside a read, below layers that need not know of them.
class WatchCopies {
public:
    explicit WatchCopies(CopyProgress progress);
    ~WatchCopies();
    WatchCopies(const WatchCopies&) = delete;
    WatchCopies& operator=(const WatchCopies&) = delete;

private:
    CopyProgress progress_;
    const CopyProgress* previous_;
};

// A private folder in TMPDIR, named after the owning process, holding a copy of
// the database and its side files that shows one committed state. Removed with
// the object, and by a terminating signal.
class Copy {
public:
    // Copies the data of each file and keeps its holes, so that a sparse file
    // takes no more room than it does where it is. Retries while a writer
    // changes the files during the copy; throws EDatabaseChanged when they do
    // not keep still, EDatabaseError when TMPDIR has too little free room for
    // the data or the copy cannot be written (e.g. a full disk), ECopyCancelled
    // when progress (else the thread's WatchCopies) stops it, and
    // EPermissionError at once for a file the user may not read.
    static std::unique_ptr<Copy> Take(const std::string& realPath, const CopyProgress& progress = nullptr);
    ~Copy();
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    std::string dbPath() const;
    bool writable() const { return source_.hasJournal(); }  // SQLite must roll the journal back
    const SourceState& source() const { return source_; }

private:
    friend struct CopyTestSeam;   // the tests' way to change the files between copy and check
    friend struct CopySpaceSeam;  // and to give the copy a small disk
    using FreeBytes = std::function<uint64_t(const std::string& folder)>;
    Copy() = default;
    static std::unique_ptr<Copy> take(const std::string& realPath, const std::function<void()>& afterCopy,
                                      const CopyProgress& progress = nullptr, const FreeBytes& freeBytes = nullptr);
    void removeFiles();

    std::string dir_;
    SourceState source_;
    std::vector<int> handles_;
};

// Removes the copies of processes that are gone (killed outright, power loss);
// copies of live processes stay.
void RemoveStale();

// The SQLite URI of a file path, every character outside the unreserved set escaped.
std::string FileUri(const std::string& path);

}  // namespace snapshot
