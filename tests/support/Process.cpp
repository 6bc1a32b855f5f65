#include "Process.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

// Forks; the child runs child() with its standard output and error on pipes
// and must not return. Both pipes are drained together so that neither side
// blocks the child.
ProcessResult ForkAndCollect(const std::function<void()>& child) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    std::fflush(nullptr);  // or the child would write the test's buffered output again
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        child();
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd) {
    return ForkAndCollect([&] {
        if (!cwd.empty()) {
            if (chdir(cwd.c_str()) != 0) _exit(127);
            setenv("PWD", cwd.c_str(), 1);  // as a shell's cd leaves it
        }
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), eq == std::string::npos ? "" : e.c_str() + eq + 1, 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
    });
}

ProcessResult RunInChild(const std::function<int()>& body) {
    return ForkAndCollect([&] {
        int status = 126;
        try {
            status = body();
        } catch (...) {
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        // _exit: the test's own atexit handlers and static objects belong to the parent.
        _exit(status);
    });
}

std::vector<std::string> AsNobody(const std::string& program, const std::string& dir) {
    if (geteuid() != 0) return {};
    std::vector<std::string> words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    auto reachable = [&](const std::string& p) {
        std::vector<std::string> test = words;
        test.insert(test.end(), {"/usr/bin/test", "-x", p});
        return RunProcess(test).status == 0;
    };
    std::string runnable = program;
    // A build inside a private folder is out of reach of "nobody"; a copy of the program is not.
    if (!reachable(runnable)) {
        runnable = dir + "/" + std::filesystem::path(program).filename().string();
        std::error_code ec;
        std::filesystem::copy_file(program, runnable, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec || chmod(runnable.c_str(), 0755) != 0 || !reachable(runnable)) return {};
    }
    words.push_back(runnable);
    return words;
}
