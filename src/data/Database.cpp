#include "data/Database.h"

#include <sqlite3.h>

#include <exception>
#include <memory>

#include "base/ErrorTexts.h"
#include "base/Errors.h"

namespace {
TSQLQuery::Storage storageOf(int type) {
    switch (type) {
    case SQLITE_INTEGER: return TSQLQuery::Storage::Integer;
    case SQLITE_FLOAT: return TSQLQuery::Storage::Float;
    case SQLITE_TEXT: return TSQLQuery::Storage::Text;
    case SQLITE_BLOB: return TSQLQuery::Storage::Blob;
    default: return TSQLQuery::Storage::Null;
    }
}

const char* const kChanged = "Die Datenbank hat sich beim Lesen geändert";

}  // namespace

// --- TSQLQuery ---------------------------------------------------------------

TSQLQuery::~TSQLQuery() { close(); }

void TSQLQuery::checkActive() const {
    if (!stmt_) throw EDatabaseError(kNotOpenText);
}

void TSQLQuery::open(sqlite3* db) {
    close();
    db_ = db;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, SQL.c_str(), static_cast<int>(SQL.size()), &stmt_, &tail) != SQLITE_OK || !stmt_) {
        const std::string msg = SqliteErrorText(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EDatabaseError(msg);
    }
    if (!sqlite3_stmt_readonly(stmt_)) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EDatabaseError("Auf der Datenbank laufen nur lesende Abfragen");
    }
    names_.clear();
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        names_.emplace_back(name ? name : "");
    }
    eof_ = false;
    Next();
}

void TSQLQuery::close() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_ = nullptr;
    owner_ = nullptr;
    eof_ = true;
}

bool TSQLQuery::Eof() const {
    checkActive();
    return eof_;
}

void TSQLQuery::Next() {
    checkActive();
    if (eof_) return;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return;
    eof_ = true;
    if (rc != SQLITE_DONE) {
        const std::string msg = SqliteErrorText(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
        if (owner_) owner_->checkFailure(msg);
        throw EDatabaseError(msg);
    }
}

int TSQLQuery::FieldIndex(const std::string& name) const {
    checkActive();
    for (size_t i = 0; i < names_.size(); ++i)
        if (sqlite3_stricmp(names_[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    throw EDatabaseError(MissingColumnText(name));
}

int64_t TSQLQuery::AsLargeInt(int column) const {
    checkActive();
    if (eof_) return 0;
    return sqlite3_column_int64(stmt_, column);
}

int32_t TSQLQuery::AsInteger(int column) const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(AsLargeInt(column))));
}

TSQLQuery::Storage TSQLQuery::StorageOf(int column) const {
    checkActive();
    return eof_ ? Storage::Null : storageOf(sqlite3_column_type(stmt_, column));
}

double TSQLQuery::AsFloat(int column) const {
    checkActive();
    if (eof_) return 0.0;
    return sqlite3_column_double(stmt_, column);
}

std::string TSQLQuery::AsString(int column) const {
    checkActive();
    if (eof_) return std::string();
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// --- TDMS --------------------------------------------------------------------

TDMS::TDMS() {
    SQLQ1.SQL = "select * from config";
    DBFileName.clear();
}

TDMS::~TDMS() { closeRead(); }

// The user's file is never opened for writing, and nothing is created beside it.
// Without side files SQLite reads the file as immutable: no lock, no -shm, no
// journal, and a read-only folder is no obstacle; a writer that starts meanwhile
// is seen at the end of the read. Two side files change what the file holds:
// rows that sit only in a -wal file, which SQLite can only see through a
// writable -shm index, and a hot -journal, without whose rollback the file shows
// half-written pages. Then the files are copied into a private folder while
// they keep still and read there; the copy is kept while none of them changes.
// SQLite keeps no -wal index in heap memory for a read-only connection (its
// exclusive locking mode fails there), so the copy cannot be avoided.
std::string TDMS::openTarget() {
    realPath_ = snapshot::Resolve(DBFileName);
    const snapshot::SourceState now = snapshot::StateOf(realPath_);
    if (now.wal.exists && !now.wal.regular) throw EDatabaseError("Keine Datei: " + realPath_ + "-wal");
    if (now.journal.exists && !now.journal.regular) throw EDatabaseError("Keine Datei: " + realPath_ + "-journal");
    if (now.db.denied) throw EPermissionError(DBFileName);  // the database as the user named it
    snapshot::RequireReadable(now, realPath_);
    if (!preferCopy_ && !now.hasWal() && !now.hasJournal()) {
        copy_.reset();
        inPlace_ = true;
        readState_ = now;
        return snapshot::FileUri(realPath_) + "?mode=ro&immutable=1";
    }
    inPlace_ = false;
    if (!copy_ || !(copy_->source() == now)) {
        if (alongside_) throw EDatabaseChanged(kChanged);
        copy_.reset();
        copy_ = snapshot::Copy::Take(realPath_);
    }
    const std::string uri = snapshot::FileUri(copy_->dbPath());
    return copy_->writable() ? uri : uri + "?mode=ro";
}

void TDMS::ReadAlongside(const TDMS& other) {
    closeRead();
    DBFileName = other.DBFileName;
    Dates = other.Dates;
    copy_ = other.copy_;
    preferCopy_ = other.preferCopy_;
    alongside_ = true;
}

bool TDMS::changedSinceOpen() const { return inPlace_ && !(snapshot::StateOf(realPath_) == readState_); }

// A held read that saw a change stays open, but is read no more: its rows
// after the change could be another state's. A whole-file run is read in
// place again rather than from a copy: a copy of a large file that a writer
// keeps changing is taken again and again, while a read in place tells at
// once whether the file kept still.
void TDMS::breakHold() {
    if (hold_ == HoldState::Held) hold_ = HoldState::Broken;
}

void TDMS::checkFailure(const std::string& message) {
    if (!changedSinceOpen()) return;
    if (hold_ == HoldState::Off) preferCopy_ = true;
    breakHold();
    throw EDatabaseChanged("Die Datenbank hat sich beim Lesen geändert: " + message);
}

// A read connection that has begun its transaction; throws on failure.
sqlite3* TDMS::connect(const std::string& uri) const {
    sqlite3* db = nullptr;
    // Only a private copy is ever opened writable; the statements stay reading ones.
    const int mode = copy_ && copy_->writable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // One thread uses a connection at a time, so SQLite's own locking is spared.
    const int rc = sqlite3_open_v2(uri.c_str(), &db, mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg =
            SqliteErrorText(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : nullptr);
        sqlite3_close_v2(db);
        throw EDatabaseError(msg);
    }
    // The app's tables are plain tables; a view in their place could make a SELECT endless.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    char* err = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = SqliteErrorText(sqlite3_extended_errcode(db), err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        sqlite3_close_v2(db);
        throw EDatabaseError(msg);
    }
    return db;
}

void TDMS::OpenSQL1() {
    if (DBFileName.empty()) return;
    if (hold_ == HoldState::Broken) throw EDatabaseChanged(kChanged);
    if (hold_ == HoldState::Held && SQLC_) {
        SQLQ1.close();
        return openSQLQ1();
    }
    closeRead();
    uri_ = openTarget();
    try {
        SQLC_ = connect(uri_);
    } catch (const EDatabaseError& e) {
        checkFailure(e.what());
        throw;
    }
    transaction_ = true;
    openSQLQ1();
}

void TDMS::openSQLQ1() {
    try {
        SQLQ1.open(SQLC_);
    } catch (const EDatabaseError& e) {
        checkFailure(e.what());
        throw;
    }
    SQLQ1.owner_ = this;
}

bool TDMS::ThreadsAllowed() { return sqlite3_threadsafe() != 0; }

TSQLQuery::Storage TSQLRow::StorageOf(int i) const { return storageOf(sqlite3_value_type(values_[i])); }

double TSQLRow::AsFloat(int i) const { return sqlite3_value_double(values_[i]); }

void TDMS::VisitRows(const std::string& sql, const TRowVisitor& visitor) const {
    if (!SQLC_) throw EDatabaseError(kNotOpenText);
    struct Pass {
        const TRowVisitor& visitor;
        std::exception_ptr failure;
    } pass{visitor, nullptr};
    // No exception may cross SQLite's C frames: the visitor's is kept and rethrown.
    const auto visit = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        Pass& p = *static_cast<Pass*>(sqlite3_user_data(ctx));
        try {
            p.visitor(TSQLRow(argv, argc));
        } catch (...) {
            p.failure = std::current_exception();
            sqlite3_result_error(ctx, "visitor failed", -1);
        }
    };
    const auto done = [](sqlite3_context* ctx) { sqlite3_result_null(ctx); };
    sqlite3* db = connect(uri_);
    const auto closeDb = [](sqlite3* c) {
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(c);
    };
    const std::unique_ptr<sqlite3, decltype(closeDb)> close(db, closeDb);
    // Direct only: no view or trigger of the file can call it.
    if (sqlite3_create_function_v2(db, "visit", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &pass, nullptr, visit, done,
                                   nullptr) != SQLITE_OK)
        throw EDatabaseError(SqliteErrorText(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
    TSQLQuery query;  // finalized before the connection closes
    query.SQL = sql;
    try {
        for (query.open(db); !query.Eof(); query.Next()) {
        }
    } catch (const EDatabaseError&) {
        if (pass.failure) std::rethrow_exception(pass.failure);
        throw;
    }
}

void TDMS::OpenQuery(TSQLQuery& query) {
    if (!SQLC_) throw EDatabaseError(kNotOpenText);
    try {
        query.open(SQLC_);
    } catch (const EDatabaseError& e) {
        checkFailure(e.what());
        throw;
    }
    query.owner_ = this;
}

void TDMS::closeRead() {
    SQLQ1.close();
    if (transaction_ && SQLC_) sqlite3_exec(SQLC_, "ROLLBACK", nullptr, nullptr, nullptr);
    transaction_ = false;
    if (SQLC_) sqlite3_close_v2(SQLC_);
    SQLC_ = nullptr;
}

// Rows read from a file that was written meanwhile may come from torn pages.
void TDMS::CloseSQL1() {
    if (hold_ == HoldState::Held && SQLC_) {
        SQLQ1.close();
        if (changedSinceOpen()) {
            breakHold();
            throw EDatabaseChanged(kChanged);
        }
        return;
    }
    const bool wasOpen = SQLC_ != nullptr;
    closeRead();
    if (wasOpen && changedSinceOpen()) {
        if (hold_ == HoldState::Off) preferCopy_ = true;
        throw EDatabaseChanged(kChanged);
    }
}

void TDMS::Hold() {
    closeRead();
    hold_ = HoldState::Held;
}

void TDMS::Release() {
    const bool broken = hold_ == HoldState::Broken;
    hold_ = HoldState::Off;
    const bool wasOpen = SQLC_ != nullptr;
    closeRead();
    if (broken || (wasOpen && changedSinceOpen())) throw EDatabaseChanged(kChanged);
}
