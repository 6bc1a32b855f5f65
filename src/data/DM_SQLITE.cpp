#include "DM_SQLITE.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Errors.h"
#include "FileIdentity.h"

TDMS* DMS = nullptr;

TDMS& RequireDMS() {
    if (!DMS) throw EDatabaseError("No data module");
    return *DMS;
}

namespace {
namespace fs = std::filesystem;

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string uriEscape(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string fileKey(const std::string& path) {
    const FileIdentity id = IdentityOf(path);
    if (!id.exists) return "-";
    return std::to_string(id.size) + ":" + std::to_string(id.mtimeNs) + ":" + std::to_string(id.inode);
}

int64_t fileSize(const std::string& path) {
    const FileIdentity id = IdentityOf(path);
    return id.exists ? id.size : -1;
}
}  // namespace

// --- TSQLQuery ---------------------------------------------------------------

TSQLQuery::~TSQLQuery() {
    close();
}

void TSQLQuery::checkActive() const {
    if (!stmt_) throw EDatabaseError("Operation cannot be performed on an inactive dataset");
}

void TSQLQuery::open(sqlite3* db) {
    close();
    db_ = db;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, SQL.c_str(), static_cast<int>(SQL.size()), &stmt_, &tail) != SQLITE_OK || !stmt_) {
        const std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EDatabaseError(msg);
    }
    if (!sqlite3_stmt_readonly(stmt_)) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EDatabaseError("Only reading statements are run on the companion database");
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
    if (rc != SQLITE_DONE) throw EDatabaseError(sqlite3_errmsg(db_));
}

int TSQLQuery::FieldIndex(const std::string& name) const {
    checkActive();
    for (size_t i = 0; i < names_.size(); ++i)
        if (equalsNoCase(names_[i], name)) return static_cast<int>(i);
    throw EDatabaseError("Field not found: \"" + name + "\"");
}

int64_t TSQLQuery::AsLargeInt(int column) const {
    checkActive();
    if (eof_) return 0;
    return sqlite3_column_int64(stmt_, column);
}

int32_t TSQLQuery::AsInteger(int column) const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(AsLargeInt(column))));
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

TDMS::~TDMS() {
    CloseSQL1();
    dropSnapshot();
}

void TDMS::dropSnapshot() {
    if (snapshotDir_.empty()) return;
    std::error_code ec;
    fs::remove_all(snapshotDir_, ec);
    snapshotDir_.clear();
    snapshotKey_.clear();
    snapshotWritable_ = false;
}

// The user's file is never opened for writing, and nothing is created beside it.
// Without side files SQLite reads the file as immutable: no lock, no -shm, no
// journal, and a read-only folder is no obstacle. Two side files change what the
// file holds: rows that sit only in a -wal file, which SQLite can only see through
// a writable -shm index, and a hot -journal (a write cut off, or a copy taken in
// the middle of one), without whose rollback the file shows half-written pages.
// Then the database and its side files are copied into a private folder and read
// there (a copy with a journal is opened writable so that SQLite can roll it
// back); the copy is kept while none of the files changes.
std::string TDMS::openTarget() {
    const std::string wal = DBFileName + "-wal";
    const std::string journal = DBFileName + "-journal";
    const bool hasWal = fileSize(wal) > 0;
    const bool hasJournal = fileSize(journal) > 0;
    if (!hasWal && !hasJournal) {
        dropSnapshot();
        std::error_code ec;
        fs::path abs = fs::absolute(fs::path(DBFileName), ec);
        const std::string path = ec ? DBFileName : abs.string();
        return "file://" + uriEscape(path) + "?mode=ro&immutable=1";
    }
    const std::string key = DBFileName + "|" + fileKey(DBFileName) + "|" + fileKey(wal) + "|" + fileKey(journal);
    if (key != snapshotKey_ || snapshotDir_.empty()) {
        dropSnapshot();
        std::string tmpl = (fs::temp_directory_path() / "corvela-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw EDatabaseError("Cannot create a private folder for the database copy");
        snapshotDir_ = tmpl;
        const fs::path copy = fs::path(snapshotDir_) / "db.sqlite";
        std::error_code ec;
        fs::copy_file(DBFileName, copy, ec);
        if (!ec && hasWal) fs::copy_file(wal, copy.string() + "-wal", ec);
        if (!ec && hasJournal) fs::copy_file(journal, copy.string() + "-journal", ec);
        if (ec) {
            dropSnapshot();
            throw EDatabaseError("unable to open database file: " + ec.message());
        }
        snapshotKey_ = key;
        snapshotWritable_ = hasJournal;
    }
    const std::string uri = "file://" + uriEscape((fs::path(snapshotDir_) / "db.sqlite").string());
    return snapshotWritable_ ? uri : uri + "?mode=ro";
}

void TDMS::OpenSQL1() {
    if (DBFileName.empty()) return;
    CloseSQL1();
    const std::string uri = openTarget();
    sqlite3* db = nullptr;
    // Only a private copy is ever opened writable; the statements stay reading ones.
    const int mode = !snapshotDir_.empty() && snapshotWritable_ ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, mode | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw EDatabaseError(msg);
    }
    SQLC_ = db;
    // The app's tables are plain tables; a view in their place could make a SELECT endless.
    sqlite3_db_config(SQLC_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    char* err = nullptr;
    if (sqlite3_exec(SQLC_, "BEGIN", nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(SQLC_);
        sqlite3_free(err);
        throw EDatabaseError(msg);
    }
    transaction_ = true;
    SQLQ1.open(SQLC_);
}

void TDMS::OpenQuery(TSQLQuery& query) {
    if (!SQLC_) throw EDatabaseError("Operation cannot be performed on an inactive dataset");
    query.open(SQLC_);
}

void TDMS::CloseSQL1() {
    SQLQ1.close();
    if (transaction_ && SQLC_) sqlite3_exec(SQLC_, "ROLLBACK", nullptr, nullptr, nullptr);
    transaction_ = false;
    if (SQLC_) sqlite3_close_v2(SQLC_);
    SQLC_ = nullptr;
}
