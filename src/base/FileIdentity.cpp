/*
 * Turns stat results into values that compare field by field; the path and descriptor lookups both
 * hand a successful result to one conversion, so their identities are comparable.
 */
#include "base/FileIdentity.h"

#include <cerrno>

FileIdentity IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
#ifdef __APPLE__
    const struct timespec& m = st.st_mtimespec;
#else
    const struct timespec& m = st.st_mtim;
#endif
    // Seconds widen to 64 bits before scaling: 2 s and 5 ns give 2000000005.
    id.mtimeNs = static_cast<int64_t>(m.tv_sec) * 1000000000 + static_cast<int64_t>(m.tv_nsec);
    return id;
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FileIdentity missing;
        // errno still belongs to the failed stat here; ENOENT leaves denied false.
        missing.denied = errno == EACCES || errno == EPERM;
        return missing;
    }
    return IdentityOfStat(st);
}

FileIdentity IdentityOfFd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return IdentityOfStat(st);
}
