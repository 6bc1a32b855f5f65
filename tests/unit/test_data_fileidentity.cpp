#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FixtureDb.h"
#include "base/FileIdentity.h"

namespace fs = std::filesystem;

TEST(FileIdentity, TellsAWrittenReplacedOrMissingFileFromTheSameOne) {
    TempDir dir;
    const std::string path = dir.file("a.sqlite");
    WriteFile(path, "12345");
    const FileIdentity first = IdentityOf(path);
    ASSERT_TRUE(first.exists);
    EXPECT_TRUE(first.regular);
    EXPECT_EQ(first.size, 5);
    EXPECT_GT(first.mtimeNs, 1000000000LL * 1000000000LL);  // nanoseconds, after 2001
    EXPECT_EQ(IdentityOf(path), first);

    // A link names the same file; an open descriptor sees the same.
    fs::create_symlink(path, dir.file("link"));
    EXPECT_EQ(IdentityOf(dir.file("link")), first);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(IdentityOfFd(fd), first);
    ::close(fd);

    WriteFile(path, "123456");
    EXPECT_NE(IdentityOf(path).size, first.size);
    // The same size and, on a coarse clock, the same time: the new file has another inode.
    WriteFile(dir.file("b"), "12345");
    const FileIdentity other = IdentityOf(dir.file("b"));
    fs::rename(dir.file("b"), path);
    EXPECT_NE(IdentityOf(path).inode, first.inode);
    EXPECT_EQ(IdentityOf(path), other);

    EXPECT_FALSE(IdentityOf(dir.file("missing")).exists);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (const std::string& p : {dir.file("fifo"), dir.path(), std::string("/dev/null")}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(IdentityOf(p).exists);
        EXPECT_FALSE(IdentityOf(p).regular);
    }
}
