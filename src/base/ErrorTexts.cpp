/*
 * Turns SQLite result codes, errno values and C++ exceptions into German texts for the user. The
 * three routes meet in ErrnoText: SQLite's full disk and a directory in place of a database get
 * their wording there, as do failed allocations and system errors thrown as exceptions. So a cause
 * reads the same whichever way it was reported. A code without a text of its own is shown by its
 * number.
 */
#include "base/ErrorTexts.h"

#include <sqlite3.h>

#include <cerrno>
#include <new>
#include <string_view>
#include <system_error>

namespace {

// What follows the prefix, or nothing when the detail does not start with it.
std::string_view after(std::string_view detail, std::string_view prefix) {
    // A detail that is just the prefix also counts as no match, so a text never ends in an empty
    // name.
    if (detail.size() <= prefix.size() || detail.compare(0, prefix.size(), prefix) != 0) return {};
    return detail.substr(prefix.size());
}

// An error of the statement: with the fixed queries of the readers, a table or
// column the file lacks. SQLite's message is the only place that names it.
std::string statementError(const char* detail) {
    // detail may be null; a string_view must not be built from a null pointer.
    const std::string_view d = detail ? detail : "";
    if (const std::string_view table = after(d, "no such table: "); !table.empty())
        return "Tabelle fehlt: " + std::string(table);
    if (const std::string_view column = after(d, "no such column: "); !column.empty())
        return MissingColumnText(std::string(column));
    const std::string sentence = "Die Datenbank hat nicht den erwarteten Aufbau";
    // Other messages follow in brackets in SQLite's own words, as the code alone does not tell
    // what was wrong with the statement.
    return d.empty() ? sentence : sentence + " (" + std::string(d) + ")";
}

}  // namespace

// detail is used for SQLITE_ERROR only; the other codes have fixed texts and may come with a null
// detail.
std::string SqliteErrorText(int code, const char* detail) {
    switch (code) {
    // These two extended codes must be matched before the mask below, which would reduce them to a
    // general I/O error and a plain failure to open.
    case SQLITE_IOERR_NOMEM: return SqliteErrorText(SQLITE_NOMEM, nullptr);
    case SQLITE_CANTOPEN_ISDIR: return CannotOpenText(EISDIR);
    default: break;
    }
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, is 256 + 10
    // and lands on SQLITE_IOERR, 10. Plain codes pass unchanged.
    switch (code & 0xff) {
    case SQLITE_ERROR: return statementError(detail);
    case SQLITE_INTERNAL: return "Interner Fehler von SQLite";
    case SQLITE_PERM: return "Der Zugriff auf die Datenbank ist nicht erlaubt";
    case SQLITE_ABORT: return "Der Zugriff auf die Datenbank wurde abgebrochen";
    case SQLITE_BUSY: return "Die Datenbank ist von einem anderen Programm belegt";
    case SQLITE_LOCKED: return "Die Datenbank ist gesperrt";
    case SQLITE_NOMEM: return "Nicht genug Arbeitsspeicher";
    case SQLITE_READONLY: return "Die Datenbank ist schreibgeschützt";
    case SQLITE_INTERRUPT: return "Das Lesen der Datenbank wurde unterbrochen";
    case SQLITE_IOERR: return "Ein-/Ausgabefehler beim Zugriff auf die Datenbank";
    case SQLITE_CORRUPT: return "Die Datenbank ist beschädigt";
    case SQLITE_NOTFOUND: return "Unbekannte Anforderung an SQLite";
    case SQLITE_FULL: return ErrnoText(ENOSPC);
    case SQLITE_CANTOPEN: return "Die Datenbank kann nicht geöffnet werden";
    case SQLITE_PROTOCOL: return "Die Sperren der Datenbank sind gestört";
    case SQLITE_EMPTY: return "Die Datenbank ist leer";
    case SQLITE_SCHEMA: return "Der Aufbau der Datenbank hat sich beim Lesen geändert";
    case SQLITE_TOOBIG: return "Ein Wert der Datenbank ist zu groß";
    case SQLITE_CONSTRAINT: return "Eine Regel der Datenbank ist verletzt";
    case SQLITE_MISMATCH: return "Ein Wert der Datenbank hat den falschen Typ";
    case SQLITE_MISUSE: return "SQLite wurde falsch aufgerufen";
    case SQLITE_NOLFS: return "Die Datenbank ist zu groß für dieses System";
    case SQLITE_AUTH: return "Der Zugriff auf die Datenbank wurde verweigert";
    case SQLITE_FORMAT: return "Die Datenbank hat ein unbekanntes Format";
    case SQLITE_RANGE: return "Ein Parameter liegt außerhalb des Bereichs";
    case SQLITE_NOTADB: return "Die Datei ist keine SQLite-Datenbank";
    case SQLITE_NOTICE: return "Hinweis von SQLite";
    case SQLITE_WARNING: return "Warnung von SQLite";
    // Shows the whole code, not the masked one, so the extended part is not lost. SQLITE_OK,
    // SQLITE_ROW and SQLITE_DONE would end here too, as they are no errors.
    default: return "Unbekannter Fehler der Datenbank (Code " + std::to_string(code) + ")";
    }
}

// Takes the value instead of reading errno, so a caller must save errno before any call that may
// change it.
std::string ErrnoText(int err) {
    switch (err) {
    case 0: return "Unbekannte Ursache";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Vorgang nicht erlaubt";
    case ENOENT: return "Datei oder Ordner nicht gefunden";
    case ENOSPC: return "Kein Platz mehr auf dem Datenträger";
    case EDQUOT: return "Speicherkontingent überschritten";
    case EROFS: return "Datenträger schreibgeschützt";
    case EISDIR: return "Ist ein Ordner";
    case ENOTDIR: return "Ein Teil des Pfads ist kein Ordner";
    case EEXIST: return "Existiert bereits";
    case EIO: return "Ein-/Ausgabefehler";
    case EMFILE: return "Zu viele offene Dateien";
    case ENFILE: return "Zu viele offene Dateien im System";
    case ENAMETOOLONG: return "Name zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Links";
    case EXDEV: return "Nicht über die Grenze eines Datenträgers hinweg möglich";
    case EBUSY: return "Gerät oder Datei belegt";
    case ETXTBSY: return "Programmdatei belegt";
    case ENXIO: return "Gerät oder Adresse nicht vorhanden";
    case ENODEV: return "Kein passendes Gerät";
    case EINVAL: return "Ungültiges Argument";
    case EFBIG: return "Datei zu groß";
    case ENOMEM: return "Nicht genug Arbeitsspeicher";
    case EPIPE: return "Datenübergabe unterbrochen";
    case EAGAIN: return "Vorübergehend nicht verfügbar";
    case EINTR: return "Unterbrochen";
    case ENOEXEC: return "Kein ausführbares Programm";
    case E2BIG: return "Argumentliste zu lang";
    case EBADF: return "Ungültiger Dateideskriptor";
    case ESPIPE: return "Nicht positionierbar";
    case EOVERFLOW: return "Wert zu groß für den Datentyp";
    case ENOTEMPTY: return "Ordner nicht leer";
    case ENOTSUP: return "Nicht unterstützt";
#if EOPNOTSUPP != ENOTSUP
    // Compiled only where the two values differ, as on Linux they are equal and a repeated case
    // label is an error.
    case EOPNOTSUPP: return "Nicht unterstützt";
#endif
    case ETIMEDOUT: return "Zeitüberschreitung";
    case ESTALE: return "Veraltete Datei auf einem Netzlaufwerk";
    default: return "Systemfehler " + std::to_string(err);
    }
}

// Tests the dynamic type, so e must be caught by reference; a copy sliced to std::exception would
// lose it.
std::string ExceptionText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return ErrnoText(ENOMEM);
    if (const auto* s = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& c = s->code().category();
        // Only in these two categories is the value taken as an errno. Others, such as the
        // iostream category, number their errors themselves, and the same number would give a
        // wrong text; they fall through to what().
        if (c == std::generic_category() || c == std::system_category()) return ErrnoText(s->code().value());
    }
    return e.what();
}

// Shared with statementError, so a column found missing by other means reads just like one that
// SQLite reports.
std::string MissingColumnText(const std::string& name) { return "Spalte fehlt: " + name; }

std::string CannotOpenText(int err) { return "Die Datenbank kann nicht geöffnet werden: " + ErrnoText(err); }
