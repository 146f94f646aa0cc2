// The clean-up table and the handlers that walk it.
#include "platform/signal_cleanup.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct cleanup_entry {
    int directory;
    char name[CLEANUP_PATH_BYTES];
};

cleanup_entry cleanup_entries[CLEANUP_PATHS];
volatile std::sig_atomic_t cleanup_used[CLEANUP_PATHS];
// One past the highest slot ever used: the handler and the search for a free
// slot look no further, so a run of 3 outputs walks 3 slots.
volatile std::sig_atomic_t cleanup_reach = 0;
bool handlers_installed = false;
#if defined(_WIN32)
// Windows has no signal mask: while held, the handler notes the signal and
// returns; the release raises it again.
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t held_signal = 0;
#endif

const int CLEANUP_SIGNALS[] = {
    SIGINT,
    SIGTERM,
#if !defined(_WIN32)
    SIGHUP,
    // A reader gone from the pipe at standard output, and a file grown past
    // the size limit (ulimit -f), end the run as the others do.
    SIGPIPE,
    SIGXFSZ,
#endif
};

void remove_entry(const cleanup_entry& entry)
{
#if defined(_WIN32)
    _unlink(entry.name);
#else
    unlinkat(entry.directory, entry.name, 0);
#endif
}

// Async-signal-safe: unlinkat only, over the fixed table; then the signal's
// own action, so that the parent sees the process end by that signal.
extern "C" void remove_files_and_reraise(int signal_number)
{
#if defined(_WIN32)
    if (holding != 0) {
        held_signal = signal_number;
        std::signal(signal_number, remove_files_and_reraise);
        return;
    }
#endif
    for (int i = 0; i < cleanup_reach; ++i) {
        if (cleanup_used[i] != 0) {
            remove_entry(cleanup_entries[i]);
        }
    }
    std::signal(signal_number, SIG_DFL);
#if !defined(_WIN32)
    // The handler runs with the other clean-up signals blocked, and the
    // signal itself too: let it through so that it ends the process now.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal_number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
#endif
    std::raise(signal_number);
}

} // namespace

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
    held->was_holding = holding != 0;
    holding = 1;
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
    if (held->was_holding) {
        return;
    }
    holding = 0;
    if (held_signal != 0) {
        int signal_number = held_signal;
        held_signal = 0;
        std::raise(signal_number);
    }
#else
    sigprocmask(SIG_SETMASK, &held->previous, nullptr);
#endif
}

int add_cleanup_path(int directory, const char* name)
{
    if (std::strlen(name) >= static_cast<size_t>(CLEANUP_PATH_BYTES)) {
        return -1;
    }
    for (int i = 0; i < CLEANUP_PATHS; ++i) {
        if (cleanup_used[i] == 0) {
            cleanup_entries[i].directory = directory;
            std::strcpy(cleanup_entries[i].name, name);
            cleanup_used[i] = 1;
            if (i >= cleanup_reach) {
                cleanup_reach = i + 1;
            }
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
