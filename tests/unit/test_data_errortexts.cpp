// SQLite's result codes and the system's errno values as German texts: every
// error line a user reads is German from start to end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/ErrorTexts.h"

// Checks the lookups that turn an SQLite result code, an errno value or a C++ exception into the
// text a user sees, against tables of exact expected strings. The errno phrases are the shared
// building block: one stands alone for an exception that carries an errno, and follows a colon in
// the sentence about a database that cannot be opened. Rewording a phrase therefore breaks
// expectations in several tests. The tests share no state and open no database, so their order
// does not matter.
TEST(ErrorTexts, SqliteCodesReadAsGermanSentences) {
    const struct {
        // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff is 5, SQLITE_BUSY, with the same text. The low byte alone is not enough
        // for two rows: SQLITE_IOERR_NOMEM (3082) has low byte 10, SQLITE_IOERR, yet reads as out
        // of memory, and SQLITE_CANTOPEN_ISDIR adds its cause.
        int code;
        // May be null or empty; a statement error then gives the bare sentence, without
        // parentheses after it.
        const char* detail;
        const char* text;
    } cases[] = {
        {SQLITE_NOTADB, "file is not a database", "Die Datei ist keine SQLite-Datenbank"},
        {SQLITE_CORRUPT, "database disk image is malformed", "Die Datenbank ist beschädigt"},
        {SQLITE_CORRUPT_INDEX, "database disk image is malformed", "Die Datenbank ist beschädigt"},
        {SQLITE_CANTOPEN, "unable to open database file", "Die Datenbank kann nicht geöffnet werden"},
        {SQLITE_CANTOPEN_ISDIR, "unable to open database file",
         "Die Datenbank kann nicht geöffnet werden: Ist ein Ordner"},
        {SQLITE_BUSY, "database is locked", "Die Datenbank ist von einem anderen Programm belegt"},
        {SQLITE_BUSY_SNAPSHOT, "database is locked", "Die Datenbank ist von einem anderen Programm belegt"},
        {SQLITE_LOCKED, "database table is locked", "Die Datenbank ist gesperrt"},
        {SQLITE_NOMEM, "out of memory", "Nicht genug Arbeitsspeicher"},
        {SQLITE_NOMEM, nullptr, "Nicht genug Arbeitsspeicher"},
        {SQLITE_IOERR_NOMEM, "out of memory", "Nicht genug Arbeitsspeicher"},
        {SQLITE_IOERR, "disk I/O error", "Ein-/Ausgabefehler beim Zugriff auf die Datenbank"},
        {SQLITE_IOERR_SHORT_READ, "disk I/O error", "Ein-/Ausgabefehler beim Zugriff auf die Datenbank"},
        {SQLITE_FULL, "database or disk is full", "Kein Platz mehr auf dem Datenträger"},
        {SQLITE_READONLY, "attempt to write a readonly database", "Die Datenbank ist schreibgeschützt"},
        {SQLITE_READONLY_DBMOVED, "attempt to write a readonly database", "Die Datenbank ist schreibgeschützt"},
        {SQLITE_PERM, "access permission denied", "Der Zugriff auf die Datenbank ist nicht erlaubt"},
        {SQLITE_AUTH, "authorization denied", "Der Zugriff auf die Datenbank wurde verweigert"},
        {SQLITE_SCHEMA, "database schema has changed", "Der Aufbau der Datenbank hat sich beim Lesen geändert"},
        {SQLITE_INTERRUPT, "interrupted", "Das Lesen der Datenbank wurde unterbrochen"},
        {SQLITE_PROTOCOL, "locking protocol", "Die Sperren der Datenbank sind gestört"},
        {SQLITE_TOOBIG, "string or blob too big", "Ein Wert der Datenbank ist zu groß"},
        {SQLITE_MISUSE, "bad parameter or other API misuse", "SQLite wurde falsch aufgerufen"},
        // An error of the statement names what the file lacks.
        {SQLITE_ERROR, "no such table: gpstrack", "Tabelle fehlt: gpstrack"},
        {SQLITE_ERROR, "no such column: timestamp", "Spalte fehlt: timestamp"},
        {SQLITE_ERROR, "ambiguous column name: x",
         "Die Datenbank hat nicht den erwarteten Aufbau (ambiguous column name: x)"},
        {SQLITE_ERROR, nullptr, "Die Datenbank hat nicht den erwarteten Aufbau"},
        {SQLITE_ERROR, "", "Die Datenbank hat nicht den erwarteten Aufbau"},
        // Not an error code, and one SQLite does not have.
        {SQLITE_OK, "not an error", "Unbekannter Fehler der Datenbank (Code 0)"},
        {99, "unknown error", "Unbekannter Fehler der Datenbank (Code 99)"},
    };
    for (const auto& c : cases) {
        // A failed EXPECT_EQ lets the loop go on, so the trace has to identify the row; the detail
        // is included because SQLITE_ERROR and SQLITE_NOMEM occur in more than one.
        SCOPED_TRACE(testing::Message() << c.code << " " << (c.detail ? c.detail : "(null)"));
        EXPECT_EQ(SqliteErrorText(c.code, c.detail), c.text);
    }
}

// Whatever SQLite writes, only an error of the statement carries its words.
TEST(ErrorTexts, OnlyAStatementErrorKeepsSqlitesWords) {
    // Starts at 2 because 0 is SQLITE_OK and 1 is SQLITE_ERROR, the code whose text may quote the
    // detail. The range ends at 28, SQLITE_WARNING.
    for (int code = 2; code <= 28; ++code) {
        SCOPED_TRACE(code);
        const std::string text = SqliteErrorText(code, "the English detail");
        EXPECT_EQ(text.find("English"), std::string::npos) << text;
        // An empty text would pass the search above, so it is ruled out separately.
        EXPECT_FALSE(text.empty());
    }
}

TEST(ErrorTexts, ErrnoValuesReadAsGermanPhrases) {
    // ENOTSUP and EOPNOTSUPP are one number on Linux and two on some other systems; with a row for
    // both, the expectation holds either way.
    const struct {
        // Zero means no cause was recorded and has its own phrase; a number without a phrase, such
        // as -1, is shown as it is.
        int err;
        const char* text;
    } cases[] = {
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Vorgang nicht erlaubt"},
        {ENOENT, "Datei oder Ordner nicht gefunden"},
        {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
        {EDQUOT, "Speicherkontingent überschritten"},
        {EROFS, "Datenträger schreibgeschützt"},
        {EISDIR, "Ist ein Ordner"},
        {ENOTDIR, "Ein Teil des Pfads ist kein Ordner"},
        {EEXIST, "Existiert bereits"},
        {EIO, "Ein-/Ausgabefehler"},
        {EMFILE, "Zu viele offene Dateien"},
        {ENFILE, "Zu viele offene Dateien im System"},
        {ENAMETOOLONG, "Name zu lang"},
        {ELOOP, "Zu viele Ebenen symbolischer Links"},
        {EXDEV, "Nicht über die Grenze eines Datenträgers hinweg möglich"},
        {EBUSY, "Gerät oder Datei belegt"},
        {ETXTBSY, "Programmdatei belegt"},
        {ENXIO, "Gerät oder Adresse nicht vorhanden"},
        {EINVAL, "Ungültiges Argument"},
        {EFBIG, "Datei zu groß"},
        {ENOMEM, "Nicht genug Arbeitsspeicher"},
        {EPIPE, "Datenübergabe unterbrochen"},
        {ENOEXEC, "Kein ausführbares Programm"},
        {ENOTSUP, "Nicht unterstützt"},
        {EOPNOTSUPP, "Nicht unterstützt"},
        {0, "Unbekannte Ursache"},
        {-1, "Systemfehler -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(ErrnoText(c.err), c.text);
    }
}

TEST(ErrorTexts, NamedThingsFollowTheirGermanLabel) {
    // The same form as for SQLite's "no such column: timestamp" in the first table, here built
    // from the bare name.
    EXPECT_EQ(MissingColumnText("distance"), "Spalte fehlt: distance");
    EXPECT_EQ(CannotOpenText(ENOENT), "Die Datenbank kann nicht geöffnet werden: Datei oder Ordner nicht gefunden");
    EXPECT_EQ(CannotOpenText(ELOOP), "Die Datenbank kann nicht geöffnet werden: Zu viele Ebenen symbolischer Links");
}

// The standard library's English what() gives way where a German text says the same.
TEST(ErrorTexts, ExceptionsOfTheStandardLibraryReadGerman) {
    EXPECT_EQ(ExceptionText(std::bad_alloc()), "Nicht genug Arbeitsspeicher");
    // system_error derives from runtime_error, so its code must be looked at before what() is used
    // as a fallback. The prefix "thread" is dropped as well.
    EXPECT_EQ(ExceptionText(std::system_error(EAGAIN, std::generic_category(), "thread")),
              "Vorübergehend nicht verfügbar");
    // A filesystem_error is a system_error too; its operation and path do not appear in the text.
    EXPECT_EQ(ExceptionText(std::filesystem::filesystem_error("canonical", "/x",
                                                              std::error_code(ENOENT, std::system_category()))),
              "Datei oder Ordner nicht gefunden");
    // A message without an error code passes through unchanged, path included.
    EXPECT_EQ(ExceptionText(std::runtime_error("Keine Datei: /x")), "Keine Datei: /x");
}
