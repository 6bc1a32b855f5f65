#include "data/Snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cleanup/Cleanup.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"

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
    throw EDatabaseError(std::string("Die Kopie der Datenbank kann nicht geschrieben werden: ") + ErrnoText(err));
}

thread_local const CopyProgress* watching = nullptr;

// A size as people read it, with "." as decimal point whatever the locale.
std::string sizeText(uint64_t bytes) {
    struct Unit {
        uint64_t size;
        const char* name;
    };
    for (const Unit u : {Unit{1000000000, "GB"}, Unit{1000000, "MB"}, Unit{1000, "kB"}}) {
        if (bytes < u.size) continue;
        const uint64_t tenths = bytes / (u.size / 10) + (bytes % (u.size / 10) >= u.size / 20 ? 1 : 0);
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + u.name;
    }
    return std::to_string(bytes) + " Bytes";
}

uint64_t freeBytesIn(const std::string& folder) {
    struct statvfs v {};
    // Unknown: the copy finds out by writing.
    if (::statvfs(folder.c_str(), &v) != 0) return UINT64_MAX;
    return static_cast<uint64_t>(v.f_bavail) * static_cast<uint64_t>(v.f_frsize);
}

struct Extent {
    off_t at, length;
};

// The stretches of a file that hold data, up to size; between them lie holes,
// which read as zeros and take no room. A filesystem that cannot tell gives
// the whole file.
std::vector<Extent> dataExtents(int fd, off_t size) {
    if (size <= 0) return {};
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    std::vector<Extent> extents;
    off_t at = 0;
    while (at < size) {
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // a hole up to the end
        if (data < 0) return {{0, size}};
        if (data >= size) break;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0) return {{0, size}};
        hole = std::min(hole, size);
        if (hole <= data) return {{0, size}};
        extents.push_back({data, hole - data});
        at = hole;
    }
    return extents;
#else
    (void)fd;
    return {{0, size}};
#endif
}

// A source file opened and measured, and where its copy goes.
struct Source {
    int fd = -1;
    std::string to;
    off_t size = 0;
    std::vector<Extent> data;
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (fd >= 0) ::close(fd);
    }
    uint64_t dataBytes() const {
        uint64_t n = 0;
        for (const Extent& e : data) n += static_cast<uint64_t>(e.length);
        return n;
    }
};

// False when the source is no longer the file that was looked at.
bool openSource(const std::string& from, const FileIdentity& expected, const std::string& to, Source& s) {
    FileIdentity id;
    s.fd = openRegular(from, id);
    if (s.fd < 0 || !(id == expected)) return false;
    s.to = to;
    s.size = static_cast<off_t>(id.size);
    s.data = dataExtents(s.fd, s.size);
    return true;
}

// Tells progress after each step; a step is small enough that a stop is felt at once.
class Progress {
public:
    Progress(const CopyProgress* progress, uint64_t total) : progress_(progress), total_(total) { advance(0); }
    void advance(uint64_t n) {
        done_ += n;
        if (progress_ && *progress_ && !(*progress_)(done_, total_)) throw ECopyCancelled();
    }
    static constexpr size_t kStep = size_t{8} << 20;

private:
    const CopyProgress* progress_;
    uint64_t total_, done_ = 0;
};

// Copies the data stretches to the same places of a new file of the same size,
// whose holes stay holes.
void copyData(const Source& s, Progress& progress) {
    const int out = ::open(s.to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) copyFailed(errno);
    bool closed = false;
    struct CloseOnThrow {
        const int& fd;
        const bool& closed;
        ~CloseOnThrow() {
            if (!closed) ::close(fd);
        }
    } guard{out, closed};
#ifdef __linux__
    bool inKernel = true;  // until the kernel declines
#endif
    std::vector<char> buf;
    for (const Extent& e : s.data) {
        off_t at = e.at;
        const off_t end = e.at + e.length;
        while (at < end) {
            const size_t want = static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(Progress::kStep)));
            ssize_t n = -1;
#ifdef __linux__
            if (inKernel) {
                // In the kernel, without a trip through our memory (and shared where the filesystem can).
                loff_t from = at, to = at;
                n = ::copy_file_range(s.fd, &from, out, &to, want, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO)) copyFailed(errno);
                if (n < 0) inKernel = false;  // not offered here: the plain loop goes on from here
            }
#endif
            if (n < 0) {
                if (buf.empty()) buf.resize(Progress::kStep);
                n = ::pread(s.fd, buf.data(), want, at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0)
                    throw EDatabaseError(std::string("Die Datenbank kann nicht gelesen werden: ") +
                                         ErrnoText(errno));
                for (ssize_t put = 0; put < n;) {
                    const ssize_t w = ::pwrite(out, buf.data() + put, static_cast<size_t>(n - put), at + put);
                    if (w < 0 && errno == EINTR) continue;
                    if (w < 0) copyFailed(errno);
                    put += w;
                }
            }
            // Shrunk meanwhile: the check after the copy sees the change.
            if (n == 0) break;
            at += n;
            progress.advance(static_cast<uint64_t>(n));
        }
    }
    // The holes up to the end, without writing them.
    if (::ftruncate(out, s.size) != 0) copyFailed(errno);
    closed = true;
    if (::close(out) != 0) copyFailed(errno);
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
    if (!real) throw EDatabaseError(CannotOpenText(errno));
    std::string r(real);
    std::free(real);
    const FileIdentity id = IdentityOf(r);
    if (!id.exists) throw EDatabaseError(CannotOpenText(ENOENT));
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

WatchCopies::WatchCopies(CopyProgress progress) : progress_(std::move(progress)), previous_(watching) {
    watching = &progress_;
}

WatchCopies::~WatchCopies() { watching = previous_; }

std::unique_ptr<Copy> Copy::Take(const std::string& realPath, const CopyProgress& progress) {
    return take(realPath, nullptr, progress);
}

std::unique_ptr<Copy> Copy::take(const std::string& realPath, const std::function<void()>& afterCopy,
                                 const CopyProgress& progress, const FreeBytes& freeBytes) {
    const CopyProgress* told = progress ? &progress : watching;
    const std::string base = tempBase();
    std::unique_ptr<Copy> c(new Copy);
    {
        BlockSignals hold;
        std::string tmpl = base + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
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
        if (!before.db.exists) throw EDatabaseError(CannotOpenText(ENOENT));
        throwIfNoFile(before.db, realPath);
        throwIfNoFile(before.wal, realPath + "-wal");
        throwIfNoFile(before.journal, realPath + "-journal");
        c->removeFiles();
        Source db, wal, journal;
        const bool opened =
            openSource(realPath, before.db, copy, db) &&
            (!before.hasWal() || openSource(realPath + "-wal", before.wal, copy + "-wal", wal)) &&
            (!before.hasJournal() || openSource(realPath + "-journal", before.journal, copy + "-journal", journal));
        if (!opened) continue;
        const uint64_t need = db.dataBytes() + wal.dataBytes() + journal.dataBytes();
        const uint64_t room = freeBytes ? freeBytes(c->dir_) : freeBytesIn(c->dir_);
        if (need > room)
            throw EDatabaseError("Zu wenig freier Platz in " + base + " für die Kopie der Datenbank: " +
                                 sizeText(need) + " nötig, " + sizeText(room) + " frei");
        Progress meter(told, need);
        for (const Source* s : {&db, &wal, &journal})
            if (s->fd >= 0) copyData(*s, meter);
        if (afterCopy) afterCopy();
        if (KeptStill(before, StateOf(realPath))) {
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
