#include "export/ExportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cleanup/Cleanup.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"

#ifdef __APPLE__
#include <strings.h>
#endif

std::string ProposedFileName(const std::string& tabText, const std::string& ext) {
    std::string name = "Activity " + tabText;
    for (char& c : name)
        if (c == '.') c = '-';
    for (char& c : name)
        if (c == ':') c = '_';
    return name + "." + ext;
}

namespace {
[[noreturn]] void outputLost() { throw EFileError("Die Ausgabe kann nicht geschrieben werden"); }
}  // namespace

void TStreamOutput::Write(std::string_view bytes) {
    os_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!os_) outputLost();
}

void FlushOutput(std::ostream& out) {
    out.flush();
    if (!out) outputLost();
}

namespace {

std::string realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string r(real);
    std::free(real);
    return r;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is written through, as an editor would, so the link itself stays.
std::string resolveLink(const std::string& fileName) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
    const std::string real = realPath(fileName);
    return real.empty() ? fileName : real;
}

// The absolute name without links and "..", for a file that may not exist yet.
std::string canonicalName(const std::string& path) {
    const std::string target = resolveLink(path);
    const std::string folder = realPath(folderOf(target));
    if (folder.empty()) return target;
    return (folder == "/" ? "" : folder) + "/" + baseOf(target);
}

bool sameName(const std::string& a, const std::string& b) {
#ifdef __APPLE__
    // The usual macOS volume ignores case: "DB-WAL" is "DB-wal".
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
#else
    return a == b;
#endif
}

// What belongs to the open database: the file and the side files SQLite keeps
// next to it, under the name it was opened by and, for a link, next to its target.
struct GuardedFile {
    std::string role;  // "" for the database itself, else the suffix
    std::string name;  // canonical
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

std::vector<GuardedFile> databaseFiles(const std::string& databasePath) {
    std::vector<GuardedFile> files;
    if (databasePath.empty()) return files;
    const std::string real = realPath(databasePath);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        for (const std::string& base : {databasePath, real}) {
            if (base.empty()) continue;
            GuardedFile f;
            f.role = suffix;
            f.name = canonicalName(base + suffix);
            struct stat st {};
            if (::stat((base + suffix).c_str(), &st) == 0) {
                f.exists = true;
                f.dev = st.st_dev;
                f.ino = st.st_ino;
            }
            files.push_back(f);
        }
    }
    return files;
}

// "/dev/stdout" and its kin name a descriptor the process already holds; that
// descriptor is written, with its offset and append mode, not the file reopened.
int heldDescriptor(const std::string& name) {
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) != 0) continue;
        int fd = -1;
        const char* first = name.data() + n;
        const char* last = name.data() + name.size();
        const auto r = std::from_chars(first, last, fd);
        if (r.ec == std::errc() && r.ptr == last && first != last && fd >= 0) return fd;
    }
    return -1;
}

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

mode_t newFileMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TFileOutput::TFileOutput(const std::string& fileName, const std::string& databasePath)
    : fileName_(fileName), databasePath_(databasePath) {
    open();
}

void TFileOutput::open() {
    const std::string& fileName = fileName_;
    if (fileName.empty()) fail(ENOENT);

    const int held = heldDescriptor(fileName);
    if (held >= 0) {
        fd_ = ::fcntl(held, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) fail(errno);
        direct_ = true;
        checkNotDatabase();
        return;
    }

    target_ = resolveLink(fileName);
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) fail(EISDIR);
    if (exists && (S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)))
        refuse("ist ein Gerät oder Socket, in das keine Datei geschrieben wird");
    checkNotDatabase();

    // Devices and pipes are written as they are; a file in their place would break them.
    if ((exists && !S_ISREG(st.st_mode)) || startsWith(target_, "/dev/") || startsWith(target_, "/proc/")) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(errno);
        direct_ = true;
        struct stat opened {};
        if (::fstat(fd_, &opened) == 0 && (S_ISBLK(opened.st_mode) || S_ISDIR(opened.st_mode))) {
            refuse("ist ein Gerät oder Socket, in das keine Datei geschrieben wird");
        }
        return;
    }

    const std::string base = baseOf(target_);
    if (base.empty()) fail(EISDIR);
    // The rename would pass over a write-protected file; refuse it as writing into it would be refused.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);

    const std::string dir = folderOf(target_);
    // Hidden and short enough that a name near the length limit still gets a sibling.
    tmp_ = (dir == "/" ? "" : dir) + "/." + base.substr(0, 200) + ".XXXXXX";
    fd_ = ::mkostemp(tmp_.data(), O_CLOEXEC);
    if (fd_ >= 0) {
        cleanupHandle_ = cleanup::Add(tmp_);
        return;
    }
    const int err = errno;
    tmp_.clear();
    // A folder closed to new files with a file open to writing: that file is written in place.
    if (exists && (err == EACCES || err == EPERM)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0) {
            direct_ = true;
            inPlace_ = true;
            return;
        }
    }
    fail(err);
}

TFileOutput::~TFileOutput() {
    if (!committed_) abandon();
}

void TFileOutput::checkNotDatabase() {
    const std::vector<GuardedFile> guarded = databaseFiles(databasePath_);
    if (guarded.empty()) return;
    struct stat st {};
    const bool exists = fd_ >= 0 ? ::fstat(fd_, &st) == 0 : ::stat(target_.c_str(), &st) == 0;
    const std::string name = fd_ >= 0 ? std::string() : canonicalName(target_);
    for (const GuardedFile& g : guarded) {
        const bool same = (exists && g.exists && st.st_dev == g.dev && st.st_ino == g.ino) ||
                          (!name.empty() && sameName(name, g.name));
        if (!same) continue;
        if (g.role.empty()) refuse("ist die geöffnete Datenbank und wird nicht überschrieben");
        refuse("ist die " + g.role + "-Datei der geöffneten Datenbank und wird nicht überschrieben");
    }
}

void TFileOutput::Write(std::string_view bytes) {
    if (fd_ < 0) fail(EBADF);
    // In place, the old text goes only once there is new text to take its place.
    if (inPlace_ && !truncated_) {
        if (::ftruncate(fd_, 0) != 0) fail(errno);
        truncated_ = true;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void TFileOutput::Commit() {
    if (fd_ < 0) fail(EBADF);
    if (inPlace_ && !truncated_) Write({});
    if (!tmp_.empty()) ::fchmod(fd_, newFileMode(target_));
    // Without the sync a crash after the rename could leave an empty file in place of the old one.
    if (!direct_ || inPlace_) {
        if (sync_(fd_) != 0 && errno != EINVAL) fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
    if (!tmp_.empty()) {
        // The target may have changed since it was opened; the database stays out of reach.
        checkNotDatabase();
        if (::rename(tmp_.c_str(), target_.c_str()) != 0) fail(errno);
        cleanup::Remove(cleanupHandle_);
        cleanupHandle_ = -1;
        tmp_.clear();
        const int dfd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    committed_ = true;
}

void TFileOutput::abandon() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    tmp_.clear();
    if (cleanupHandle_ >= 0) cleanup::Remove(cleanupHandle_);
    cleanupHandle_ = -1;
}

void TFileOutput::fail(int err) {
    abandon();
    throw EFileError("Die Datei \"" + OneLineText(fileName_) + "\" kann nicht geschrieben werden: " + ErrnoText(err));
}

bool NamesStandardOutput(const std::string& fileName) { return heldDescriptor(fileName) == STDOUT_FILENO; }

void TFileOutput::refuse(const std::string& why) {
    abandon();
    throw EFileError("Die Datei \"" + OneLineText(fileName_) + "\" " + why);
}

void WriteText(const std::string& fileName, std::string_view text, const std::string& databasePath) {
    TFileOutput file(fileName, databasePath);
    file.Write(text);
    file.Commit();
}
