// German texts for the failures of SQLite and of the system, so that no error
// line a user sees ends in English.
#pragma once

#include <exception>
#include <string>

// A result code of SQLite, extended or primary, as a German sentence. SQLite's
// own message (the detail, may be null) is kept only where it names something:
// a missing table or column becomes "Tabelle fehlt: NAME" or "Spalte fehlt:
// NAME", another error of the statement keeps it in parentheses after the
// sentence; for every other code it is SQLite's English wording of the code
// and is left out.
std::string SqliteErrorText(int code, const char* detail);

// An errno value as a German phrase, to stand after a colon.
std::string ErrnoText(int err);

// A column a reader needs and the table lacks.
std::string MissingColumnText(const std::string& name);

// A database file that cannot be opened before SQLite sees it, with the system's reason.
std::string CannotOpenText(int err);

// What a failure says to a user: its own message, but German where the
// standard library's would be English (memory, a system call).
std::string ExceptionText(const std::exception& e);

// A reader asked for rows before its query or table was opened.
inline constexpr const char* kNotOpenText = "Der Datenbestand ist nicht geöffnet";
