// Paths a user may name as the database: links, "..", side files reached
// through a link, and things that are no file at all. The real tool runs; the
// folder of the database stays byte for byte as it was and nothing is left in
// TMPDIR.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "Patience.h"
#include "SafetySupport.h"

using namespace safetytest;
namespace fs = std::filesystem;

namespace {

// Names and digests, but a FIFO or socket only by name: reading one would block.
std::vector<std::string> SafeFolderState(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : ListDir(dir)) {
        // Zeroed, so if lstat fails the mode is 0 and the entry counts as no regular file. lstat
        // does not follow links, so a link to a FIFO is not opened either.
        struct stat st {};
        ::lstat((dir + "/" + name).c_str(), &st);
        out.push_back(name + (S_ISREG(st.st_mode) ? " " + FileDigest(dir + "/" + name) : " (no file)"));
    }
    return out;
}

// bind creates the entry in the folder, and it stays there after the descriptor is closed. A
// failed ASSERT leaves this function but not the calling test.
void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes the terminating zero too: with the 108 bytes of
    // Linux a path may have 107 characters.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ::close(fd);
}

// A folder with the databases and a second one for links and special files, so a test can compare
// the state of one while it fills the other.
struct Layout {
    TempDir root;
    std::string data() const { return root.file("data"); }
    std::string elsewhere() const { return root.file("elsewhere"); }
    Layout() {
        fs::create_directory(data());
        // Stays empty; it gives the ".." paths a folder to climb out of.
        fs::create_directory(data() + "/sub");
        fs::create_directory(elsewhere());
        MakeWalDb(data(), "wal.sqlite");
        MakeHotJournalDb(data(), "journal.sqlite");
        MakeDb(data() + "/plain.sqlite",
               std::string(kCompanionSchema) + InsertTraining(kT1, 600) + InsertSample(kT1 + 1000, 90));
    }
};

}  // namespace

TEST(DatabasePaths, ALinkOrADotDotPathReadsTheSideFilesOfTheRealFile) {
    Layout l;
    fs::create_symlink(l.data() + "/wal.sqlite", l.elsewhere() + "/wal-link.sqlite");
    // A relative target counts from the folder of the link, not from the working directory of the
    // tool.
    fs::create_symlink("../data/journal.sqlite", l.elsewhere() + "/journal-link.sqlite");
    // Makes "sublink/.." mean data, since the system follows the link before it goes up.
    // Shortening the text of the path instead would give elsewhere/wal.sqlite, which does not
    // exist.
    fs::create_symlink(l.data() + "/sub", l.elsewhere() + "/sublink");
    fs::create_symlink(l.elsewhere() + "/wal-link.sqlite", l.elsewhere() + "/link-to-link.sqlite");
    struct Case {
        const char* name;
        // cwd is filled for the relative paths and empty for the absolute ones.
        std::string cwd, path, real;
        const char* pulsMax;  // of the real file with its side file applied
    };
    const Case cases[] = {
        {"link to a WAL database", "", l.elsewhere() + "/wal-link.sqlite", "wal.sqlite", "150"},
        {"link to a link", "", l.elsewhere() + "/link-to-link.sqlite", "wal.sqlite", "150"},
        {"relative link to a hot journal", "", l.elsewhere() + "/journal-link.sqlite", "journal.sqlite", "70"},
        {"relative \"..\" through a linked folder", l.elsewhere(), "sublink/../wal.sqlite", "wal.sqlite", "150"},
        {"relative \"..\" to a hot journal", l.data() + "/sub", "../journal.sqlite", "journal.sqlite", "70"},
        {"absolute \"..\" through a linked folder", "", l.elsewhere() + "/sublink/../wal.sqlite", "wal.sqlite", "150"},
    };
    PrivateTmpDir tmp;
    // Taken before the first run, because an ordinary SQLite connection could roll the hot journal
    // back into its database and delete it, or checkpoint the WAL.
    const auto before = SafeFolderState(l.data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* cmd : {"show", "list"}) {
            SCOPED_TRACE(cmd);
            // The run on the real name supplies the expected output, so a path through a link must
            // give the same text to the byte.
            const ProcessResult real = RunProcess({kCorvela, cmd, l.data() + "/" + c.real}, {tmp.env()});
            ASSERT_EQ(real.status, 0) << real.err;
            if (std::string(cmd) == "show") {
                // The label in front and the line end behind keep "70" from matching inside a
                // longer number such as 170 or 700.
                EXPECT_NE(real.out.find(std::string("Puls max: ") + c.pulsMax + "\n"), std::string::npos) << real.out;
            }
            const ProcessResult r = RunProcess({kCorvela, cmd, c.path}, {tmp.env()}, c.cwd);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, real.out);
        }
    }
    EXPECT_EQ(SafeFolderState(l.data()), before);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}

TEST(DatabasePaths, OnlyARegularFileIsReadAndNothingBlocks) {
    Layout l;
    const std::string d = l.elsewhere();
    // A plain open of a FIFO for reading waits until some process opens it for writing, and here
    // none does.
    ASSERT_EQ(::mkfifo((d + "/fifo.sqlite").c_str(), 0600), 0);
    MakeSocket(d + "/socket.sqlite");
    fs::create_symlink(d + "/fifo.sqlite", d + "/link-to-fifo.sqlite");
    fs::create_directory(d + "/folder.sqlite");
    // A database whose -wal is a FIFO: SQLite would wait on it for ever.
    MakeDb(d + "/sidefifo.sqlite", std::string(kCompanionSchema) + InsertTraining(kT1, 600));
    ASSERT_EQ(::mkfifo((d + "/sidefifo.sqlite-wal").c_str(), 0600), 0);
    struct Case {
        std::string path;
        // The complete standard error. A link is named as the user gave it, not by its target; the
        // -wal case names the side file in the resolved folder.
        std::string message;
    };
    const Case cases[] = {
        {d + "/fifo.sqlite", "Fehler: Keine Datei: " + d + "/fifo.sqlite\n"},
        {d + "/link-to-fifo.sqlite", "Fehler: Keine Datei: " + d + "/link-to-fifo.sqlite\n"},
        {d + "/socket.sqlite", "Fehler: Keine Datei: " + d + "/socket.sqlite\n"},
        {d + "/folder.sqlite", "Fehler: Keine Datei: " + d + "/folder.sqlite\n"},
        {"/dev/null", "Fehler: Keine Datei: /dev/null\n"},
        {"/dev/zero", "Fehler: Keine Datei: /dev/zero\n"},
        {d + "/sidefifo.sqlite", "Fehler: Keine Datei: " + fs::canonical(d).string() + "/sidefifo.sqlite-wal\n"},
    };
    PrivateTmpDir tmp;
    // The export calls below get this same folder as --dir, so the comparison at the end also
    // shows that no export file was written.
    const auto before = SafeFolderState(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const std::vector<std::string>& call :
             {std::vector<std::string>{"list"}, {"show"}, {"export", "--format", "gpx", "--all", "--dir", d}}) {
            SCOPED_TRACE(call.front());
            // timeout ends a blocked run with SIGKILL and then reports 128 + 9 = 137. The limit is
            // cut to whole seconds, so kPatienceMs must be at least 1000: a duration of 0 switches
            // the limit off.
            std::vector<std::string> argv = {
                "/usr/bin/timeout", "-s", "KILL", std::to_string(kPatienceMs / 1000), kCorvela, call.front(), c.path};
            // The command's own options follow the database path, which the array above has placed
            // right after the command.
            argv.insert(argv.end(), call.begin() + 1, call.end());
            const ProcessResult r = RunProcess(argv, {tmp.env()});
            EXPECT_EQ(r.status, 1) << "137 would mean that the run blocked";
            EXPECT_EQ(r.err, c.message);
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(SafeFolderState(d), before);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{});
}
