// Which file a path names and in what state: enough to tell that a file was
// replaced, grown, shrunk or written since it was last looked at.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

struct FileIdentity {
    bool exists = false;
    bool regular = false;  // a plain file, not a FIFO, device, socket or folder
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;  // nanoseconds since 1970; as fine as the filesystem keeps it
    bool denied = false;  // a permission kept the file from being looked at or opened

    bool operator==(const FileIdentity&) const = default;
};

// Follows symbolic links; a missing or unreadable path gives exists == false,
// with denied set where a folder on the path may not be entered.
FileIdentity IdentityOf(const std::string& path);
// The same for a file already open.
FileIdentity IdentityOfFd(int fd);
FileIdentity IdentityOfStat(const struct stat& st);
