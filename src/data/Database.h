// The data module: the one connection to the companion database and the one
// query through which every reader reads. Each read connects, reads and
// disconnects; reads never overlap.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateSettings.h"
#include "data/Snapshot.h"

struct sqlite3;
struct sqlite3_stmt;
class TDMS;

// The shared query: one SELECT, read row by row from the first to the end.
class TSQLQuery {
public:
    ~TSQLQuery();
    std::string SQL;  // handed to SQLite unchanged

    bool Active() const { return stmt_ != nullptr; }
    bool Eof() const;
    void Next();

    // Columns by name, without regard to letter case; throws when absent.
    int FieldIndex(const std::string& name) const;
    int FieldCount() const { return static_cast<int>(names_.size()); }
    // NULL reads as 0 or ""; SQLite converts text in numeric columns.
    int64_t AsLargeInt(int column) const;
    int32_t AsInteger(int column) const;
    double AsFloat(int column) const;
    std::string AsString(int column) const;
    // How SQLite stores a value.
    enum class Storage { Integer, Float, Text, Blob, Null };
    Storage StorageOf(int column) const;

private:
    friend class TDMS;
    void open(sqlite3* db);
    void close();
    void checkActive() const;

    TDMS* owner_ = nullptr;  // tells a failed step of a file written meanwhile
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
    std::vector<std::string> names_;
};

struct sqlite3_value;

// The values of a row as SQLite stores them, for TDMS::VisitRows: each read
// only when asked for, as a pass over millions of rows wants few of them.
class TSQLRow {
public:
    TSQLRow(sqlite3_value** values, int count) : values_(values), count_(count) {}
    int Count() const { return count_; }
    TSQLQuery::Storage StorageOf(int i) const;
    int64_t AsLargeInt(int i) const { return sqlite3_value_int64(values_[i]); }  // as TSQLQuery::AsLargeInt reads it
    double AsFloat(int i) const;                                                 // as TSQLQuery::AsFloat reads it

private:
    sqlite3_value** values_;
    int count_;
};
using TRowVisitor = std::function<void(const TSQLRow& row)>;

class TDMS {
public:
    TDMS();   // DataModuleCreate
    ~TDMS();  // also removes a private snapshot, if one was taken
    TDMS(const TDMS&) = delete;
    TDMS& operator=(const TDMS&) = delete;

    std::string DBFileName;
    TSQLQuery SQLQ1;
    // How the readers turn its dates into local ones, and the year ages count from.
    TDateSettings Dates;

    void OpenSQL1();
    void CloseSQL1();
    // A whole-file run: from Hold on, the read that the next OpenSQL1 begins
    // stays open after CloseSQL1, and every later OpenSQL1 reads in it (the
    // same private copy, or the same state of the file read in place) until
    // Release; the run never goes back to the file. A read in place that sees
    // the file changed breaks the hold: that read and every later OpenSQL1
    // throw EDatabaseChanged until Release.
    void Hold();
    // Ends the held read; throws EDatabaseChanged when the file read in place
    // changed during it.
    void Release();
    bool Holding() const { return hold_ != HoldState::Off; }
    // Further statements in the read that OpenSQL1 began, for a reader that walks
    // several tables side by side in one snapshot; CloseQuery (or the query's
    // destructor) ends each.
    void OpenQuery(TSQLQuery& query);
    static void CloseQuery(TSQLQuery& query) { query.close(); }
    // A pass over every row of a table that hands no row out: sql aggregates
    // the values wanted with visit(...), e.g. "SELECT visit(rowid, timestamp)
    // FROM fbData", and SQLite passes them to visitor from within its own
    // loop, which is as fast as a statement that filters. It
    // runs on a connection of its own onto what the read that OpenSQL1 began
    // sees, so it may run on another thread than the read. Its failures, and
    // the visitor's, are thrown as they are: the caller that ends the read
    // (CloseSQL1) is the one to tell a file written meanwhile.
    void VisitRows(const std::string& sql, const TRowVisitor& visitor) const;
    // Whether the SQLite in use lets two connections work on two threads.
    static bool ThreadsAllowed();
    bool Connected() const { return SQLC_ != nullptr; }
    // The file that the read OpenSQL1 began reads (links resolved) and the
    // state of it that the read sees: that of its private copy's source, or of
    // the file read in place, which CloseSQL1 finds unchanged or throws. Set
    // while the read is open.
    const std::string& ReadPath() const { return realPath_; }
    const snapshot::SourceState& ReadSource() const { return copy_ && !inPlace_ ? copy_->source() : readState_; }
    // Reads what other reads, for another thread: the same file with the same
    // date settings, and the same private copy while the file is as it was
    // copied. It never takes a copy of its own (a file changed since, with
    // side files, throws EDatabaseChanged), so that the work beside never
    // costs a second copy of a large file. Call on other's thread.
    void ReadAlongside(const TDMS& other);

private:
    friend class TSQLQuery;
    std::string openTarget();  // the SQLite URI that the next read opens
    sqlite3* connect(const std::string& uri) const;
    void closeRead();
    void openSQLQ1();  // on the read that is open
    bool changedSinceOpen() const;
    void checkFailure(const std::string& message);  // throws EDatabaseChanged when the file changed

    void breakHold();

    sqlite3* SQLC_ = nullptr;
    bool transaction_ = false;
    enum class HoldState { Off, Held, Broken } hold_ = HoldState::Off;
    std::string uri_;  // what the current read opened
    std::string realPath_;
    bool inPlace_ = false;             // the read opened the user's file itself
    snapshot::SourceState readState_;  // of that file when the read began
    bool preferCopy_ = false;          // it was written while read: read private copies from now on
    std::shared_ptr<snapshot::Copy> copy_;  // shared with the reads alongside
    bool alongside_ = false;               // takes no copy of its own
};
