/*
 * Keeps training entries in a SQLite file and carries them to and from JSON. Loading opens the
 * file read-only and takes version and rows from one read transaction; changes and imports go
 * through WriteTransaction, which checks the path, makes the file, brings the schema up to date
 * and holds the write lock until Commit or rollback. Rows become structs in readEntry and go back
 * through store, and the two must agree on how tags are packed into one text. No connection
 * outlives the call that opened it, so separate calls share only the file and SQLite's locks on
 * it. SQLite failures become EJournalError, led by the text the caller hands down as lead.
 */
#include "data/Journal.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/FileIdentity.h"

namespace {
// The helpers below take one of these leads as a parameter, so the same check reports a failed
// load or a failed write in the right words.
constexpr const char* kReadFailed = "Das Trainingstagebuch kann nicht gelesen werden: ";
constexpr const char* kWriteFailed = "Das Trainingstagebuch kann nicht geschrieben werden: ";
// Another writer holds the journal for a moment (a window saving a field); a
// load, on the way to showing the phone's database, waits less.
constexpr int kWriteBusyMs = 5000, kReadBusyMs = 1000;

// start is the primary key, and store relies on that: INSERT OR REPLACE finds the row to replace
// by it. Journals already at version 1 never run this text again, so a new column needs a
// migration step, not an edit here.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS entry ("
    " start INTEGER PRIMARY KEY,"
    " sport TEXT NOT NULL DEFAULT '',"
    " title TEXT NOT NULL DEFAULT '',"
    " notes TEXT NOT NULL DEFAULT '',"
    " tags TEXT NOT NULL DEFAULT '',"  // one a line: NormalTag keeps line feeds out of them
    " rating INTEGER NOT NULL DEFAULT 0,"
    " changed INTEGER NOT NULL DEFAULT 0)";

// readEntry reads these columns by position, so the order here and the indexes there change
// together. Change appends a WHERE clause, so the text must end at the table name.
const char* const kSelect = "SELECT start, sport, title, notes, tags, rating, changed FROM entry";

// The v2 close also accepts a connection whose statements are not yet finalized and frees it after
// the last of them.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
// Statements are declared after their connection, so they are destroyed first.
struct FinalizeStmt {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// Wall clock time, which can step backwards; Change makes up for that when it stamps an entry.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A failed open may yield no connection at all, hence the null test before asking for its message.
std::string sqliteText(sqlite3* db, int rc) { return SqliteErrorText(rc, db ? sqlite3_errmsg(db) : nullptr); }

// For statements without parameters or result rows of interest. The extended code is read straight
// after the failure, before another call on the connection replaces it.
void exec(sqlite3* db, const char* sql, const char* lead) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
}

// On failure SQLite leaves s null, so nothing is left to finalize when this throws.
Stmt prepare(sqlite3* db, const char* sql, const char* lead) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
    return Stmt(s);
}

// The text is fetched before its length, because fetching may convert the value and the length
// must be that of the converted text. NULL becomes "", which JournalFromJson uses to recognise a
// missing key.
std::string columnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// The reverse of the joining in store. Empty lines are dropped: "a\n\nb" gives "a" and "b", and ""
// gives no line at all.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        // Without a further line feed find returns npos, and min turns that into the end of the
        // text, so the last line needs no terminator.
        const size_t end = std::min(text.find('\n', from), text.size());
        if (end > from) lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        // Bytes of UTF-8 characters are negative where char is signed and would pass the test for
        // control characters below; as unsigned they are 0x80 or more and are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                static const char* const hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string tagsJson(const std::vector<std::string>& tags) {
    std::string out = "[";
    for (size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + jsonString(tags[i]);
    return out + "]";
}

// Resolves links in the folder only and keeps the last name as given, so it also works for a file
// that does not exist yet. A bare name counts as lying in the current folder; if resolving fails,
// the folder is used as written.
std::string canonicalName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(path);
    const std::filesystem::path folder = std::filesystem::weakly_canonical(
        p.has_parent_path() ? p.parent_path() : std::filesystem::current_path(ec), ec);
    return (ec ? p.parent_path() : folder).string() + "/" + p.filename().string();
}

// The phone's database and the files SQLite keeps beside it, by name and by
// identity (a link, a second name), may never become the journal or its side files.
void refuseDatabase(const std::string& journal, const std::string& database, const char* lead) {
    if (database.empty()) return;
    std::vector<std::string> names;
    std::error_code ec;
    // On failure this is empty, and the loop below skips it, leaving the database's name as given.
    const std::string real = std::filesystem::weakly_canonical(database, ec).string();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        for (const std::string& base : {database, real})
            if (!base.empty()) names.push_back(base + suffix);
    // The journal's own side files are compared too, since SQLite would create and write them
    // beside it. That makes four names here against up to eight of the database.
    for (const char* own : {"", "-wal", "-shm", "-journal"}) {
        const std::string mine = journal + own;
        const FileIdentity me = IdentityOf(mine);
        for (const std::string& name : names) {
            const FileIdentity it = IdentityOf(name);
            // The name test covers files that do not exist yet and so have no inode; device and
            // inode cover one file reached under two different names.
            const bool same = canonicalName(mine) == canonicalName(name) ||
                              (me.exists && it.exists && me.device == it.device && me.inode == it.inode);
            if (same)
                throw EJournalError(std::string(lead) + "es wäre die Datenbank des Telefons (" + OneLineText(journal) +
                                    ")");
        }
    }
}

// What stands at path, before SQLite sees it: nothing, or a plain file.
bool existsAsFile(const std::string& path, const char* lead) {
    const FileIdentity id = IdentityOf(path);
    // Tested before existence, so that a file that may not be examined is reported and never
    // passes for a missing one, which Load would show as an empty journal.
    if (id.denied) throw EJournalError(lead + std::string("Keine Berechtigung: ") + OneLineText(path));
    if (!id.exists) {
        struct stat st {};
        // A link that points nowhere would be created through: refused as well.
        if (::lstat(path.c_str(), &st) == 0)
            throw EJournalError(lead + std::string("Keine Datei: ") + OneLineText(path));
        return false;
    }
    if (!id.regular) throw EJournalError(lead + std::string("Keine Datei: ") + OneLineText(path));
    return true;
}

Db open(const std::string& path, int flags, const char* lead, int busyMs = kWriteBusyMs) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is tested: SQLite usually hands out a connection even when opening
    // fails, and it has to be closed.
    Db db(raw);
    // Uses rc itself, as extended codes are only switched on below.
    if (rc != SQLITE_OK) throw EJournalError(lead + sqliteText(raw, rc));
    sqlite3_extended_result_codes(raw, 1);
    // A locked file is retried for this long before the statement fails as busy.
    sqlite3_busy_timeout(raw, busyMs);
    return db;
}

// SQLite reports 0 for a file in which the number was never set, which migrate takes as a journal
// without its table.
int userVersion(sqlite3* db, const char* lead) {
    Stmt s = prepare(db, "PRAGMA user_version", lead);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
    return sqlite3_column_int(s.get(), 0);
}

void refuseNewer(int version, const char* lead) {
    if (version > TJournal::kSchemaVersion)
        throw EJournalError(lead + std::string("es stammt von einer neueren Version des Programms (Schema ") +
                            std::to_string(version) + ")");
}

// Brings the schema of an open write transaction to kSchemaVersion. Each
// further version adds a step here and never changes an older one.
void migrate(sqlite3* db, int version, const char* lead) {
    // Checked again although the constructor did so before: another process may have raised the
    // version before this one got the write lock.
    refuseNewer(version, lead);
    if (version < 1) exec(db, kCreate, lead);
    if (version < TJournal::kSchemaVersion) {
        const std::string set = "PRAGMA user_version = " + std::to_string(TJournal::kSchemaVersion);
        exec(db, set.c_str(), lead);
    }
}

TJournalEntry readEntry(sqlite3_stmt* s) {
    TJournalEntry e;
    e.start = sqlite3_column_int64(s, 0);
    e.sport = columnText(s, 1);
    e.title = columnText(s, 2);
    e.notes = columnText(s, 3);
    e.tags = splitLines(columnText(s, 4));
    e.rating = sqlite3_column_int(s, 5);
    e.changed = sqlite3_column_int64(s, 6);
    return e;
}

// Adds to entries and overwrites what has the same start. The caller provides the transaction.
void readAll(sqlite3* db, const char* sql, TJournalEntries& entries, const char* lead) {
    Stmt s = prepare(db, sql, lead);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        TJournalEntry e = readEntry(s.get());
        // The key is read before the assignment moves e, as std::move alone moves nothing.
        entries[e.start] = std::move(e);
    }
    // Any result but a row ends the loop; only SQLITE_DONE means that all rows were read. Without
    // this test a read error would yield a shortened journal as if it were whole.
    if (rc != SQLITE_DONE) throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go away before the statement runs. An
// empty string is bound as "", not as NULL.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void store(sqlite3* db, const TJournalEntry& e, const char* lead) {
    // An empty entry is stored as no row. Deleting a start that has none also ends in SQLITE_DONE
    // and is no error.
    if (e.Empty()) {
        Stmt s = prepare(db, "DELETE FROM entry WHERE start = ?1", lead);
        sqlite3_bind_int64(s.get(), 1, e.start);
        if (sqlite3_step(s.get()) != SQLITE_DONE)
            throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
        return;
    }
    Stmt s = prepare(db,
                     "INSERT OR REPLACE INTO entry (start, sport, title, notes, tags, rating, changed)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                     lead);
    sqlite3_bind_int64(s.get(), 1, e.start);
    bindText(s.get(), 2, e.sport);
    bindText(s.get(), 3, e.title);
    bindText(s.get(), 4, e.notes);
    std::string tags;
    // Tags {"Berg", "See"} are stored as "Berg\nSee". This needs tags that are neither empty nor
    // hold a line feed, which Change and JournalFromJson see to; otherwise splitLines would return
    // a different list.
    for (const std::string& t : e.tags) tags += (tags.empty() ? "" : "\n") + t;
    bindText(s.get(), 5, tags);
    sqlite3_bind_int(s.get(), 6, e.rating);
    sqlite3_bind_int64(s.get(), 7, e.changed);
    if (sqlite3_step(s.get()) != SQLITE_DONE) throw EJournalError(lead + sqliteText(db, sqlite3_extended_errcode(db)));
}

// A write transaction on the journal, its folder and file made where missing,
// in WAL mode so that readers never wait for it.
class WriteTransaction {
public:
    WriteTransaction(const std::string& path, const std::string& database) {
        // Comes before anything is created or opened, so a refused path leaves the disk untouched.
        refuseDatabase(path, database, kWriteFailed);
        if (!existsAsFile(path, kWriteFailed)) {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            std::error_code ec;
            // A folder that is already there is no error, so only a real failure sets ec.
            if (!folder.empty()) std::filesystem::create_directories(folder, ec);
            if (ec)
                throw EJournalError(kWriteFailed + ErrnoText(ec.value()) + " (" + OneLineText(folder.string()) + ")");
        }
        db_ = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kWriteFailed);
        // A journal of a newer program is left as it is, its mode included.
        refuseNewer(userVersion(db_.get(), kWriteFailed), kWriteFailed);
        // Must stand before BEGIN, as SQLite cannot switch to or from WAL inside a transaction.
        exec(db_.get(), "PRAGMA journal_mode = WAL", kWriteFailed);
        // Takes the write lock at once instead of at the first write. What Change and Merge read
        // afterwards can no longer be altered by another writer before they store.
        exec(db_.get(), "BEGIN IMMEDIATE", kWriteFailed);
        try {
            migrate(db_.get(), userVersion(db_.get(), kWriteFailed), kWriteFailed);
        } catch (...) {
            // When a constructor throws, its destructor does not run, so the rollback has to be
            // done here; db_ is still closed as a finished member.
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // Runs on an exception and also when Change returns without a difference. db_ is closed only
    // after this body.
    ~WriteTransaction() {
        if (!done_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    sqlite3* db() const { return db_.get(); }
    void Commit() {
        exec(db_.get(), "COMMIT", kWriteFailed);
        // Set only after COMMIT succeeded; if that throws, the destructor still rolls back.
        done_ = true;
    }

private:
    Db db_;
    bool done_ = false;
};

// Does not depend on the locale and leaves the bytes of UTF-8 characters alone.
std::string lowered(std::string text) {
    // ASCII only; umlauts are matched as typed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}
}  // namespace

// Built on the first call and valid until the program ends. JournalFromJson accepts only these
// exact spellings, so renaming one makes it refuse exports that hold the old name.
const std::vector<std::string>& JournalSports() {
    static const std::vector<std::string> sports = {"Laufen",    "Radfahren",   "Gehen",         "Wandern",
                                                    "Schwimmen", "Skilanglauf", "Krafttraining", "Sonstiges"};
    return sports;
}

std::string DefaultJournalPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME decides instead, so the journal does not depend
    // on the current folder.
    if (xdg && *xdg == '/') return std::string(xdg) + "/CorvelaReader/journal.sqlite";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
#ifdef __APPLE__
    return std::string(home) + "/Library/Application Support/CorvelaReader/journal.sqlite";
#else
    return std::string(home) + "/.local/share/CorvelaReader/journal.sqlite";
#endif
}

// Blanks and "#" are removed from the front in any mixture, but only blanks from the end: "# #Berg
// " becomes "Berg" and "#C#" becomes "C#". A tag of nothing else gives "", which callers drop.
std::string NormalTag(const std::string& tag) {
    size_t from = 0, to = tag.size();
    while (from < to && (tag[from] == ' ' || tag[from] == '#')) ++from;
    while (to > from && tag[to - 1] == ' ') --to;
    std::string t = tag.substr(from, to - from);
    // A tag is one line: a control character becomes a blank.
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return t;
}

// All words must match. "lauf #berg" fits an entry titled "Morgenlauf" with the tag "Berg",
// because a plain word may be part of a text or a tag; "#ber" does not fit, because after "#" the
// whole tag must be equal.
bool JournalMatches(const TJournalEntry& entry, const std::string& filter) {
    // The line feed keeps a word from matching across the end of the title and the start of the
    // notes.
    const std::string text = lowered(entry.title + "\n" + entry.notes);
    size_t from = 0;
    bool any = false;
    while (from < filter.size()) {
        const size_t end = std::min(filter.find(' ', from), filter.size());
        const std::string word = lowered(filter.substr(from, end - from));
        // Advanced before the test for an empty word, or two blanks in a row would loop forever.
        from = end + 1;
        if (word.empty()) continue;
        any = true;
        if (word[0] == '#') {
            const std::string tag = word.substr(1);
            const bool tagged = std::any_of(entry.tags.begin(), entry.tags.end(),
                                            [&](const std::string& t) { return lowered(t) == tag; });
            if (!tagged) return false;
        } else {
            const bool inTags = std::any_of(entry.tags.begin(), entry.tags.end(), [&](const std::string& t) {
                return lowered(t).find(word) != std::string::npos;
            });
            if (!inTags && text.find(word) == std::string::npos) return false;
        }
    }
    // A filter of blanks alone holds no word and matches no entry, so a caller that wants
    // everything shown for it must test that first.
    return any;
}

// Touches no file; the path is checked anew on each load and write.
TJournal::TJournal(std::string path, std::string databasePath)
    : path_(std::move(path)), databasePath_(std::move(databasePath)) {}

TJournalEntries TJournal::Load() const {
    TJournalEntries entries;
    if (path_.empty()) return entries;
    refuseDatabase(path_, databasePath_, kReadFailed);
    if (!existsAsFile(path_, kReadFailed)) return entries;
    // Without the create flag SQLite cannot make a file, even if it vanished after the check
    // above.
    Db db = open(path_, SQLITE_OPEN_READONLY, kReadFailed, kReadBusyMs);
    // One read transaction: the version and the rows of one state.
    exec(db.get(), "BEGIN", kReadFailed);
    const int version = userVersion(db.get(), kReadFailed);
    refuseNewer(version, kReadFailed);
    // Version 0 has no entry table yet, and selecting from it would fail; it reads as an empty
    // journal.
    if (version >= 1) readAll(db.get(), kSelect, entries, kReadFailed);
    exec(db.get(), "COMMIT", kReadFailed);
    return entries;
}

// Loads the whole journal for one entry, so a caller with many starts does better with one Load.
// The result is a copy.
std::optional<TJournalEntry> TJournal::Find(int64_t start) const {
    const TJournalEntries entries = Load();
    const auto it = entries.find(start);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

// The callback runs while the write lock is held: other writers wait for it, and an exception from
// it rolls everything back.
TJournalEntry TJournal::Change(int64_t start, const std::function<void(TJournalEntry&)>& change) {
    WriteTransaction t(path_, databasePath_);
    TJournalEntries found;
    const std::string one = std::string(kSelect) + " WHERE start = " + std::to_string(start);
    readAll(t.db(), one.c_str(), found, kWriteFailed);
    TJournalEntry e = found.count(start) ? found[start] : TJournalEntry{};
    e.start = start;
    const TJournalEntry before = e;
    change(e);
    // Set again because the callback may have altered it, which would store the entry under
    // another training.
    e.start = start;
    std::vector<std::string> tags;
    // Equal tags are found only after normalising: {"#Berg", "Berg "} ends as {"Berg"}, at the
    // place of the first.
    for (const std::string& tag : e.tags) {
        const std::string t2 = NormalTag(tag);
        if (!t2.empty() && std::find(tags.begin(), tags.end(), t2) == tags.end()) tags.push_back(t2);
    }
    e.tags = std::move(tags);
    if (e.rating < 0 || e.rating > 5) e.rating = 0;
    // Compared after normalising, so retyping a tag with "#" is no change and keeps the old time.
    // Leaving without Commit also takes back a table created just now.
    if (e == before) return e;
    // Always later than the previous change, even if the clock went back: with 1000 stored and the
    // clock at 900 it becomes 1001. Merge relies on this order to pick the newer entry.
    e.changed = std::max(nowMs(), before.changed + 1);
    store(t.db(), e, kWriteFailed);
    t.Commit();
    return e;
}

// Entries are stored as they come, so their tags must already be normalised, and each key must
// equal the start inside its entry: the lookup uses the one, the storing the other.
size_t TJournal::Merge(
    const TJournalEntries& entries,
    const std::function<void(const TJournalEntry& mine, const TJournalEntry& theirs, bool keptTheirs)>& conflict) {
    WriteTransaction t(path_, databasePath_);
    TJournalEntries mine;
    readAll(t.db(), kSelect, mine, kWriteFailed);
    size_t taken = 0;
    for (const auto& [start, theirs] : entries) {
        // An import never removes an entry here.
        if (theirs.Empty()) continue;
        const auto it = mine.find(start);
        if (it == mine.end()) {
            store(t.db(), theirs, kWriteFailed);
            ++taken;
            continue;
        }
        // Copies without their times, so that equal contents are no conflict; the entry here then
        // keeps its own time.
        TJournalEntry a = it->second, b = theirs;
        a.changed = b.changed = 0;
        if (a == b) continue;
        // The newer change wins; on a tie the entry here stays.
        const bool keepTheirs = theirs.changed > it->second.changed;
        if (keepTheirs) {
            store(t.db(), theirs, kWriteFailed);
            ++taken;
        }
        // Called before the commit: if the callback throws, the whole import is undone, including
        // entries already stored.
        if (conflict) conflict(it->second, theirs, keepTheirs);
    }
    t.Commit();
    return taken;
}

// The map yields ascending starts, so equal journals give equal text. The schema version goes in
// as "journal", which JournalFromJson tests before it reads an entry.
std::string JournalToJson(const TJournalEntries& entries) {
    std::string out = "{\"journal\": " + std::to_string(TJournal::kSchemaVersion) + ", \"entries\": [";
    bool first = true;
    for (const auto& [start, e] : entries) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"start\": " + std::to_string(e.start) + ", \"sport\": " + jsonString(e.sport) +
               ", \"title\": " + jsonString(e.title) + ", \"notes\": " + jsonString(e.notes) +
               ", \"tags\": " + tagsJson(e.tags) + ", \"rating\": " + std::to_string(e.rating) +
               ", \"changed\": " + std::to_string(e.changed) + "}";
    }
    // Without entries the brackets close on the same line, as "entries": [].
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

TJournalEntries JournalFromJson(const std::string& text) {
    // SQLite's JSON functions read the file: no parser of our own.
    constexpr const char* lead = "Die Datei ist kein Trainingstagebuch: ";
    // A database in memory serves only to run the queries; nothing reaches the disk.
    Db db = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, lead);
    Stmt check = prepare(db.get(),
                         "SELECT json_valid(?1), json_type(?1, '$.journal'), json_extract(?1, '$.journal'),"
                         " json_type(?1, '$.entries')",
                         lead);
    bindText(check.get(), 1, text);
    // Only text that is no JSON at all makes json_type fail.
    if (sqlite3_step(check.get()) != SQLITE_ROW) throw EJournalError(lead + std::string("kein gültiges JSON"));
    if (sqlite3_column_int(check.get(), 0) != 1) throw EJournalError(lead + std::string("kein gültiges JSON"));
    // A missing key has type NULL, read as "", and fails here just like one of the wrong type.
    if (columnText(check.get(), 1) != "integer" || columnText(check.get(), 3) != "array")
        throw EJournalError(lead + std::string("\"journal\" oder \"entries\" fehlt"));
    refuseNewer(sqlite3_column_int(check.get(), 2), "Das Trainingstagebuch kann nicht gelesen werden: ");

    // Each type column stands directly before its value, which optionalText relies on. The type
    // tells a missing key (NULL) from a JSON null ("null"): the first is allowed for all but
    // "start", the second is refused.
    Stmt s = prepare(db.get(),
                     "SELECT e.key, json_type(e.value, '$.start'), json_extract(e.value, '$.start'),"
                     " json_type(e.value, '$.sport'), json_extract(e.value, '$.sport'),"
                     " json_type(e.value, '$.title'), json_extract(e.value, '$.title'),"
                     " json_type(e.value, '$.notes'), json_extract(e.value, '$.notes'),"
                     " json_type(e.value, '$.tags'),"
                     " (SELECT count(*) FROM json_each(e.value, '$.tags') AS t WHERE t.type <> 'text'),"
                     " (SELECT group_concat(t.value, char(10)) FROM json_each(e.value, '$.tags') AS t),"
                     " json_type(e.value, '$.rating'), json_extract(e.value, '$.rating'),"
                     " json_type(e.value, '$.changed'), json_extract(e.value, '$.changed')"
                     " FROM json_each(?1, '$.entries') AS e",
                     lead);
    bindText(s.get(), 1, text);
    TJournalEntries entries;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        // The array index counts from 0, the message from 1.
        const std::string where = "Eintrag " + std::to_string(sqlite3_column_int64(s.get(), 0) + 1) + ": ";
        auto fail = [&](const std::string& what) { throw EJournalError(lead + where + what); };
        auto optionalText = [&](int typeColumn, const char* name) {
            const std::string type = columnText(s.get(), typeColumn);
            if (type.empty()) return std::string();
            if (type != "text") fail(std::string("\"") + name + "\" ist kein Text");
            return columnText(s.get(), typeColumn + 1);
        };
        if (columnText(s.get(), 1) != "integer") fail("\"start\" ist keine ganze Zahl");
        TJournalEntry e;
        e.start = sqlite3_column_int64(s.get(), 2);
        e.sport = optionalText(3, "sport");
        if (!e.sport.empty() &&
            std::find(JournalSports().begin(), JournalSports().end(), e.sport) == JournalSports().end())
            fail("unbekannte Sportart \"" + OneLineText(e.sport) + "\"");
        e.title = optionalText(5, "title");
        e.notes = optionalText(7, "notes");
        const std::string tagsType = columnText(s.get(), 9);
        if (!tagsType.empty() && (tagsType != "array" || sqlite3_column_int(s.get(), 10) != 0))
            fail("\"tags\" ist keine Liste von Texten");
        // The query joined the tags with line feeds, so a tag that itself holds one arrives here
        // as two tags.
        for (const std::string& tag : splitLines(columnText(s.get(), 11))) {
            const std::string t = NormalTag(tag);
            if (!t.empty() && std::find(e.tags.begin(), e.tags.end(), t) == e.tags.end()) e.tags.push_back(t);
        }
        const std::string ratingType = columnText(s.get(), 12);
        if (!ratingType.empty()) {
            // Read in 64 bits before the range test: cut to 32 bits, 4294967297 would become 1 and
            // pass as a rating.
            const int64_t r = sqlite3_column_int64(s.get(), 13);
            if (ratingType != "integer" || r < 0 || r > 5) fail("\"rating\" ist keine Zahl von 0 bis 5");
            e.rating = static_cast<int>(r);
        }
        const std::string changedType = columnText(s.get(), 14);
        if (!changedType.empty() && changedType != "integer") fail("\"changed\" ist keine ganze Zahl");
        // A missing time reads as 0, so in Merge such an entry does not replace a differing one
        // whose time is 0 or later.
        e.changed = sqlite3_column_int64(s.get(), 15);
        // If a start occurs twice in the file, the later entry replaces the earlier one.
        entries[e.start] = std::move(e);
    }
    if (rc != SQLITE_DONE) throw EJournalError(lead + sqliteText(db.get(), sqlite3_extended_errcode(db.get())));
    return entries;
}
