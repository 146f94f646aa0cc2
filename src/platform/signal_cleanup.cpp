// The clean-up table and the handlers that walk it.
#include "platform/signal_cleanup.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

char cleanup_paths[CLEANUP_PATHS][CLEANUP_PATH_BYTES];
volatile std::sig_atomic_t cleanup_used[CLEANUP_PATHS];
bool handlers_installed = false;

const int CLEANUP_SIGNALS[] = {
    SIGINT,
    SIGTERM,
#if !defined(_WIN32)
    SIGHUP,
#endif
};

// Async-signal-safe: unlink only, over the fixed table; then the signal's
// own action, so that the parent sees the process end by that signal.
extern "C" void remove_files_and_reraise(int signal_number)
{
    for (int i = 0; i < CLEANUP_PATHS; ++i) {
        if (cleanup_used[i] != 0) {
            remove_path(cleanup_paths[i]);
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

int remove_path(const char* path)
{
#if defined(_WIN32)
    return _unlink(path);
#else
    return unlink(path);
#endif
}

void install_cleanup_handlers()
{
    if (handlers_installed) {
        return;
    }
    handlers_installed = true;
    for (int signal_number : CLEANUP_SIGNALS) {
#if defined(_WIN32)
        std::signal(signal_number, remove_files_and_reraise);
#else
        struct sigaction old_action;
        if (sigaction(signal_number, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = remove_files_and_reraise;
        sigemptyset(&action.sa_mask);
        for (int other : CLEANUP_SIGNALS) {
            sigaddset(&action.sa_mask, other);
        }
        sigaction(signal_number, &action, nullptr);
#endif
    }
}

void hold_cleanup_signals(held_signals* held)
{
#if defined(_WIN32)
    (void)held;
#else
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : CLEANUP_SIGNALS) {
        sigaddset(&blocked, signal_number);
    }
    sigprocmask(SIG_BLOCK, &blocked, &held->previous);
#endif
}

void release_cleanup_signals(const held_signals* held)
{
#if defined(_WIN32)
    (void)held;
#else
    sigprocmask(SIG_SETMASK, &held->previous, nullptr);
#endif
}

int add_cleanup_path(const char* path)
{
    if (std::strlen(path) >= static_cast<size_t>(CLEANUP_PATH_BYTES)) {
        return -1;
    }
    for (int i = 0; i < CLEANUP_PATHS; ++i) {
        if (cleanup_used[i] == 0) {
            std::strcpy(cleanup_paths[i], path);
            cleanup_used[i] = 1;
            return i;
        }
    }
    return -1;
}

void drop_cleanup_path(int slot)
{
    if (slot >= 0 && slot < CLEANUP_PATHS) {
        cleanup_used[slot] = 0;
    }
}
