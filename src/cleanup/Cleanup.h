// Files the process must not leave behind when a signal ends it: private copies
// of a database and half-written exports. The table has a fixed size and the
// signal handler only reads it and calls unlink and rmdir, which are safe there.
#pragma once

#include <string>

namespace cleanup {

enum class Kind { File, Directory };

// Registers a path to remove on a signal; files go before directories, so a
// directory is registered after the files it will hold (files that never came
// to be are skipped). Returns a handle for Remove, or -1 when the table is full
// (then only the removal on a signal is lost).
int Add(const std::string& path, Kind kind = Kind::File);
// Forgets a path, which its owner has removed (or kept) itself.
void Remove(int handle);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every registered path and then end
// the process by the same signal, so the caller sees the conventional status.
// Idempotent.
void InstallSignalHandlers();

// The same removal, for tests and for ways out that skip destructors.
void RemoveAllNow();

}  // namespace cleanup
