#include "data/Snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cleanup/Cleanup.h"
#include "data/Errors.h"

namespace snapshot {
namespace {
namespace fs = std::filesystem;

const char* const kPrefix = "corvela-";
const char* const kCopyNames[] = {"db.sqlite", "db.sqlite-wal", "db.sqlite-journal", "db.sqlite-shm"};

std::string tempBase() {
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    return ec ? std::string("/tmp") : p.string();
}

// Opens only what stat calls a regular file, and without waiting even then, so
// that a FIFO swapped in between cannot block.
int openRegular(const std::string& path, FileIdentity& id) {
    id = IdentityOf(path);
    if (!id.exists || !id.regular) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const bool denied = errno == EACCES || errno == EPERM;
        id = IdentityOf(path);
        id.denied = id.denied || denied;
        return -1;
    }
    id = IdentityOfFd(fd);
    if (!id.regular) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readHead(const std::string& path, size_t n, FileIdentity& id) {
    const int fd = openRegular(path, id);
    if (fd < 0) return std::string();
    std::string head(n, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, head.data(), n, 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

[[noreturn]] void copyFailed(int err) {
    throw EDatabaseError(std::string("Die Kopie der Datenbank kann nicht geschrieben werden: ") + std::strerror(err));
}

bool writeAll(int fd, const char* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// False when the source is no longer the file that was looked at.
bool copyFile(const std::string& from, const FileIdentity& expected, const std::string& to) {
    FileIdentity id;
    const int in = openRegular(from, id);
    if (in < 0) return false;
    if (!(id == expected)) {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        copyFailed(err);
    }
#ifdef __linux__
    // In the kernel, without a trip through our memory (and shared where the filesystem can).
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) {
            ::close(in);
            if (::close(out) != 0) copyFailed(errno);
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT || errno == EIO) {
            const int err = errno;
            ::close(in);
            ::close(out);
            copyFailed(err);
        }
        break;  // not offered here: the plain loop continues from where it stopped
    }
#endif
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            ::close(out);
            throw EDatabaseError(std::string("Die Datenbank kann nicht gelesen werden: ") + std::strerror(err));
        }
        if (n == 0) break;
        if (!writeAll(out, buf.data(), static_cast<size_t>(n))) {
            const int err = errno;
            ::close(in);
            ::close(out);
            copyFailed(err);
        }
    }
    ::close(in);
    if (::close(out) != 0) copyFailed(errno);
    return true;
}

// Signals are held while the folder is made and registered, so that no
// interrupt can fall between the two.
class BlockSignals {
public:
    BlockSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

void throwIfNoFile(const FileIdentity& id, const std::string& path) {
    if (id.exists && !id.regular) throw EDatabaseError("Keine Datei: " + path);
}

}  // namespace

std::string Resolve(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real && (errno == EACCES || errno == EPERM)) throw EPermissionError(path);
    if (!real) throw EDatabaseError("unable to open database file");
    std::string r(real);
    std::free(real);
    const FileIdentity id = IdentityOf(r);
    if (!id.exists) throw EDatabaseError("unable to open database file");
    throwIfNoFile(id, path);
    return r;
}

void RequireReadable(const SourceState& s, const std::string& realPath) {
    if (s.db.denied) throw EPermissionError(realPath);
    // An empty side file is never read, so it may be closed to the user.
    if (s.wal.denied && s.hasWal()) throw EPermissionError(realPath + "-wal");
    if (s.journal.denied && s.hasJournal()) throw EPermissionError(realPath + "-journal");
}

SourceState StateOf(const std::string& realPath) {
    SourceState s;
    s.dbHead = readHead(realPath, 100, s.db);
    s.walHead = readHead(realPath + "-wal", 32, s.wal);
    s.journalHead = readHead(realPath + "-journal", 28, s.journal);
    return s;
}

bool KeptStill(const SourceState& before, const SourceState& after) {
    if (after == before) return true;
    // A -wal that only grew: the same file, its header as it was, and beside it
    // the database and the journal unchanged. A checkpoint writes the
    // database, a restart the header.
    const bool walGrew = before.hasWal() && after.wal.exists && after.wal.regular && !after.wal.denied &&
                         after.wal.device == before.wal.device && after.wal.inode == before.wal.inode &&
                         after.wal.size >= before.wal.size && after.walHead == before.walHead &&
                         before.walHead.size() == 32;
    return walGrew && after.db == before.db && after.dbHead == before.dbHead && after.journal == before.journal &&
           after.journalHead == before.journalHead;
}

std::unique_ptr<Copy> Copy::Take(const std::string& realPath) { return take(realPath, nullptr); }

std::unique_ptr<Copy> Copy::take(const std::string& realPath, const std::function<void()>& afterCopy) {
    std::unique_ptr<Copy> c(new Copy);
    {
        BlockSignals hold;
        std::string tmpl = tempBase() + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(tmpl.data())) copyFailed(errno);
        c->dir_ = tmpl;
        // Files before their folder: the signal handler removes them in that order.
        for (const char* name : kCopyNames) c->handles_.push_back(cleanup::Add(c->dir_ + "/" + name));
        c->handles_.push_back(cleanup::Add(c->dir_, cleanup::Kind::Directory));
    }
    const std::string copy = c->dbPath();
    constexpr int kAttempts = 40;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) ::usleep(static_cast<useconds_t>(std::min(attempt, 20) * 1000));
        const SourceState before = StateOf(realPath);
        RequireReadable(before, realPath);
        if (!before.db.exists) throw EDatabaseError("unable to open database file");
        throwIfNoFile(before.db, realPath);
        throwIfNoFile(before.wal, realPath + "-wal");
        throwIfNoFile(before.journal, realPath + "-journal");
        c->removeFiles();
        // The -wal first, while it is still the file looked at: it may grow
        // during the long copy of the database (see KeptStill).
        const bool copied =
            (!before.hasWal() || copyFile(realPath + "-wal", before.wal, copy + "-wal")) &&
            copyFile(realPath, before.db, copy) &&
            (!before.hasJournal() || copyFile(realPath + "-journal", before.journal, copy + "-journal"));
        if (copied && afterCopy) afterCopy();
        if (copied && KeptStill(before, StateOf(realPath))) {
            c->source_ = before;
            return c;
        }
    }
    throw EDatabaseChanged("Die Datenbank hat sich beim Lesen geändert");
}

Copy::~Copy() {
    removeFiles();
    if (!dir_.empty()) ::rmdir(dir_.c_str());
    for (const int h : handles_) cleanup::Remove(h);
}

std::string Copy::dbPath() const { return dir_ + "/db.sqlite"; }

void Copy::removeFiles() {
    if (dir_.empty()) return;
    for (const char* name : kCopyNames) ::unlink((dir_ + "/" + name).c_str());
}

void RemoveStale() {
    const std::string base = tempBase();
    DIR* d = ::opendir(base.c_str());
    if (!d) return;
    const std::string prefix = kPrefix;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7) continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        const std::string dir = base + "/" + name;
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // EPERM: the process lives, under another user.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        for (const char* file : kCopyNames) ::unlink((dir + "/" + file).c_str());
        // A folder that holds anything else is not one of ours; rmdir leaves it.
        ::rmdir(dir.c_str());
    }
    ::closedir(d);
}

std::string FileUri(const std::string& path) {
    // Every byte but the unreserved characters of RFC 3986 and "/" as %XX.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size() * 3);
    for (const char ch : path) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~' || b == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[b >> 4];
            uri += hex[b & 15];
        }
    }
    return uri;
}

}  // namespace snapshot
