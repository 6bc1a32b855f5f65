#include "ExportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Errors.h"

std::string ProposedFileName(const std::string& tabText, const std::string& ext) {
    std::string name = "Activity " + tabText;
    for (char& c : name)
        if (c == '.') c = '-';
    for (char& c : name)
        if (c == ':') c = '_';
    return name + "." + ext;
}

namespace {
[[noreturn]] void fail(const std::string& fileName, int err) {
    throw EFileError("Die Datei \"" + fileName + "\" kann nicht geschrieben werden: " + std::strerror(err));
}

// A link is written through, as an editor would, so the link itself stays.
std::string resolveLink(const std::string& fileName) {
    struct stat st{};
    if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
    char* real = ::realpath(fileName.c_str(), nullptr);
    if (!real) return fileName;
    std::string r(real);
    std::free(real);
    return r;
}

mode_t newFileMode(const std::string& target) {
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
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
}  // namespace

void WriteText(const std::string& fileName, const std::string& text) {
    if (fileName.empty()) fail(fileName, ENOENT);
    const std::string target = resolveLink(fileName);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) fail(fileName, EISDIR);
    // The rename would pass over a write-protected file; refuse it as writing into it would be refused.
    if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        fail(fileName, errno);

    // Hidden and short enough that a name near the length limit still gets a sibling.
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base.substr(0, 200) + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) fail(fileName, errno);

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(fileName, err);
    };
    if (!writeAll(fd, text)) abandon(errno);
    ::fchmod(fd, newFileMode(target));
    // Without the sync a crash after the rename could leave an empty file in place of the old one.
    if (::fsync(fd) != 0 && errno != EINVAL) abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(fileName, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(fileName, err);
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
