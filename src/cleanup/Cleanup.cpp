/*
 * Keeps a fixed table of paths that are deleted when a signal ends the process. Add claims a slot,
 * fills it and only then marks it Live; the signal handler and RemoveAllNow walk the Live slots,
 * and Remove frees a slot for reuse. The atomic state of a slot is the only coordination, as a
 * handler cannot wait for a lock held by the code it interrupted.
 */
#include "cleanup/Cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace cleanup {
namespace {

constexpr int kSlots = 128;
enum State : int { Free = 0, Filling = 1, Live = 2 };

struct Slot {
    std::atomic<int> state{Free};
    bool directory = false;
    char path[PATH_MAX];
};
Slot slots[kSlots];
std::atomic<bool> installed{false};

void removeAll() {
    // Files go in the first pass and directories in the second, whatever their slots, because
    // rmdir fails on a directory that still has entries.
    for (int pass = 0; pass < 2; ++pass) {
        for (Slot& s : slots) {
            if (s.state.load(std::memory_order_acquire) != Live) continue;
            if (!s.directory && pass == 0) ::unlink(s.path);
            if (s.directory && pass == 1) ::rmdir(s.path);
        }
    }
}

void onSignal(int sig) {
    const int saved = errno;
    removeAll();
    errno = saved;
    // SA_RESETHAND restored the default action; it runs once the handler returns.
    ::raise(sig);
}

}  // namespace

int Add(const std::string& path, Kind kind) {
    if (path.empty() || path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = Free;
        // Filling reserves the slot while its path is copied; removeAll skips it until the store
        // of Live publishes the finished text.
        if (!slots[i].state.compare_exchange_strong(expected, Filling, std::memory_order_acq_rel)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].directory = kind == Kind::Directory;
        slots[i].state.store(Live, std::memory_order_release);
        return i;
    }
    return -1;
}

void Remove(int handle) {
    if (handle < 0 || handle >= kSlots) return;
    slots[handle].state.store(Free, std::memory_order_release);
}

void InstallSignalHandlers() {
    if (installed.exchange(true)) return;
    struct sigaction sa {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // A signal the caller chose to ignore (nohup, a shell's background job) stays ignored.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
}

void RemoveAllNow() { removeAll(); }

}  // namespace cleanup
