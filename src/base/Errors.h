// Failures travel as exceptions; the window and the command-line tool show what().
#pragma once

#include <stdexcept>
#include <string>

// A failing query, a missing table or column, an inactive dataset.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not convert to the number asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be written.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database was written while it was read; a new read may succeed.
class EDatabaseChanged : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A private copy of the database stopped by the user. As after a read that met
// a writer, nothing was read and what was loaded before stays.
class ECopyCancelled : public EDatabaseChanged {
public:
    ECopyCancelled() : EDatabaseChanged("Die Kopie der Datenbank wurde abgebrochen") {}
};

// A file the user may not read, or a folder on its path they may not enter.
// Reading again cannot help, so no retry waits for it.
class EPermissionError : public EDatabaseError {
public:
    explicit EPermissionError(const std::string& path) : EDatabaseError("Keine Berechtigung: " + path) {}
};
