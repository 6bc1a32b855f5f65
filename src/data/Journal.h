// The training journal: a sport, a title, notes, tags and a rating per
// training, kept in a SQLite file of the program's own (the phone's database
// is never written, and its next copy replaces it). An entry belongs to a
// training by its start in UTC milliseconds, so it finds its training again in
// every later copy; an entry whose training is not in the file at hand stays.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A journal that cannot be opened, read or written; what() is the whole German line.
class EJournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sports an entry may name, in the order the window offers them.
const std::vector<std::string>& JournalSports();

struct TJournalEntry {
    int64_t start = 0;  // the training's start, UTC milliseconds
    std::string sport;  // one of JournalSports(), or "" for none
    std::string title;
    std::string notes;
    std::vector<std::string> tags;  // each once, in the order given
    int rating = 0;                 // 1 to 5, 0 for none
    int64_t changed = 0;            // UTC milliseconds of the last change

    bool Empty() const { return sport.empty() && title.empty() && notes.empty() && tags.empty() && rating == 0; }
    bool operator==(const TJournalEntry&) const = default;
};

using TJournalEntries = std::map<int64_t, TJournalEntry>;

// A training's start as the key of its entry: the readers keep whole seconds.
// A start far outside the calendar saturates rather than overflows.
inline int64_t JournalKey(int64_t startUnixSeconds)
{
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
    if (startUnixSeconds > kLimit) return std::numeric_limits<int64_t>::max();
    if (startUnixSeconds < -kLimit) return std::numeric_limits<int64_t>::min();
    return startUnixSeconds * 1000;
}

// "journal.sqlite" in the user's data folder: $XDG_DATA_HOME/CorvelaReader
// where that is set, else ~/.local/share/CorvelaReader (on macOS
// ~/Library/Application Support/CorvelaReader); "" without a home.
std::string DefaultJournalPath();

// A tag as stored: without a leading "#" and the blanks around it; "" for none.
std::string NormalTag(const std::string& tag);
// Whether the entry's title, notes or tags hold the words of a filter, without
// regard to letter case; a word "#x" asks for the tag x.
bool JournalMatches(const TJournalEntry& entry, const std::string& filter);

class TJournal {
public:
    static constexpr int kSchemaVersion = 1;

    // path: the journal file; databasePath: the phone's database, which the
    // journal may never be (nor its side files).
    TJournal(std::string path, std::string databasePath);

    const std::string& Path() const { return path_; }

    // Every entry. A missing file is an empty journal and stays missing.
    // Throws EJournalError "Das Trainingstagebuch kann nicht gelesen werden: …".
    TJournalEntries Load() const;
    std::optional<TJournalEntry> Find(int64_t start) const;

    // Changes the entry of start (an empty one where there is none) in one
    // transaction, so that a writer beside it loses nothing; an entry left
    // empty is removed. Creates the file and its folder on the first write.
    // Throws EJournalError "Das Trainingstagebuch kann nicht geschrieben werden: …".
    TJournalEntry Change(int64_t start, const std::function<void(TJournalEntry&)>& change);

    // Imports entries: one without an entry here is taken, one that differs
    // keeps the newer of both; each conflict is reported through conflict with
    // the entry kept. One transaction. Returns the number of entries taken.
    size_t Merge(
        const TJournalEntries& entries,
        const std::function<void(const TJournalEntry& mine, const TJournalEntry& theirs, bool keptTheirs)>& conflict);

private:
    std::string path_, databasePath_;
};

// The journal as JSON and back, for moving it between computers.
std::string JournalToJson(const TJournalEntries& entries);
// Throws EJournalError naming what is wrong.
TJournalEntries JournalFromJson(const std::string& text);
