// Where the writers' bytes go, and the file handling of the export commands.
#pragma once

#include <unistd.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// The sink of a writer. A writer emits its file in pieces of bounded size, so a
// binary format can count its bytes in a first pass into a counting output.
class TOutput {
public:
    virtual void Write(std::string_view bytes) = 0;

protected:
    ~TOutput() = default;
};

class TStringOutput final : public TOutput {
public:
    void Write(std::string_view bytes) override { text_.append(bytes); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Standard output and its kin: a failed write is an EFileError, at the latest
// when FlushOutput passes the last buffered bytes on.
class TStreamOutput final : public TOutput {
public:
    explicit TStreamOutput(std::ostream& os) : os_(os) {}
    void Write(std::string_view bytes) override;

private:
    std::ostream& os_;
};

// Passes on what out holds; throws EFileError when anything written to out was lost.
void FlushOutput(std::ostream& out);

// A stream buffer whose blocks pass straight to an output, for writers and
// tables that emit into a std::ostream.
class TOutputStreamBuf final : public std::streambuf {
public:
    explicit TOutputStreamBuf(TOutput& out) : out_(out) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.Write({s, static_cast<size_t>(n)});
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        out_.Write({&ch, 1});
        return c;
    }

private:
    TOutput& out_;
};

// One output file, written so that it is either complete or as it was.
//
// A regular target (new or existing, a symbolic link written through) gets a
// hidden temporary sibling that Commit syncs and renames over it, with the mode
// of the old file; the temporary is registered for removal on a signal. Where
// the folder refuses the temporary but the existing file may be written, the
// file is written in place, as editors do. A FIFO or a character device (and
// anything under /dev or /proc, such as /dev/stdout) is written directly and
// never replaced. A folder, a block device or a socket is refused, and so is
// the open database with its -wal, -shm and -journal files, under any name.
// Errors are EFileError naming the file; an abandoned output removes its
// temporary, and the old file stays.
class TFileOutput final : public TOutput {
public:
    // databasePath: the open database ("" for none); it is never written.
    TFileOutput(const std::string& fileName, const std::string& databasePath);
    ~TFileOutput();  // without Commit: abandons
    TFileOutput(const TFileOutput&) = delete;
    TFileOutput& operator=(const TFileOutput&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();

private:
    friend struct FileOutputTestSeam;  // the tests' way to a failing sync
    void open();
    [[noreturn]] void fail(int err);
    [[noreturn]] void refuse(const std::string& why);
    void abandon() noexcept;
    void checkNotDatabase();

    std::string fileName_, databasePath_, target_, tmp_;
    int fd_ = -1;
    int cleanupHandle_ = -1;
    bool direct_ = false, inPlace_ = false, truncated_ = false, committed_ = false;
    int (*sync_)(int) = ::fsync;
};

// "/dev/stdout" or a name of descriptor 1: a file there is the whole of
// standard output, so nothing else may be printed to it.
bool NamesStandardOutput(const std::string& fileName);

// Writes the text in one step through a TFileOutput.
void WriteText(const std::string& fileName, std::string_view text, const std::string& databasePath = "");

// The name the save dialog proposes: "Activity " + tab text, every "." turned
// into "-", then every ":" into "_"; ext ("tcx") is appended after a ".".
std::string ProposedFileName(const std::string& tabText, const std::string& ext);
