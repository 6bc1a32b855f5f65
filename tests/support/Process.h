// Child processes of a test, with what they write collected.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A finished child process: exit status (-1 when it did not exit normally) and
// what it wrote.
struct ProcessResult {
    int status = -1;
    std::string out, err;
};

// Runs argv[0] with the arguments, with the environment changed by the
// "NAME=value" entries of env, in the folder cwd (the test's own when empty).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                         const std::string& cwd = {});

// Runs body in a forked copy of the test, e.g. after it gave up root; body's
// return value is the exit status. The child reports only through that and
// what it writes: assertions there do not reach the test.
ProcessResult RunInChild(const std::function<int()>& body);

// The words that run program as user and group 65534 ("nobody") without other
// groups: permission tests need it, as root passes every permission check. The
// program comes last, copied into dir (which that user must be able to enter)
// where it lies out of that user's reach. Empty when the test does not run as
// root or the user cannot run the program even so.
std::vector<std::string> AsNobody(const std::string& program, const std::string& dir);
