// The temporary files a run has made and not yet put in place, listed so that
// SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGXFSZ (Ctrl-C on Windows) removes them
// before the process ends by that signal. A fixed table the handler walks
// with unlinkat alone (a path's unlink on Windows): no locks, no allocation.
#pragma once

#include <csignal>

#if !defined(_WIN32)
#include <signal.h>
#endif

// The most files listed at once (one temporary file per open output), and the
// longest name: on POSIX the name within its directory, which the entry's
// directory descriptor reaches; on Windows the whole path.
constexpr int CLEANUP_PATHS = 64;
#if defined(_WIN32)
constexpr int CLEANUP_PATH_BYTES = 4352;
#else
constexpr int CLEANUP_PATH_BYTES = 256;
#endif

// Installs the handlers, once; a signal ignored when the run started (nohup,
// a shell's background job) stays ignored.
void install_cleanup_handlers();

// Holds the clean-up signals off while the table and the files change
// together, and through a commit; they arrive when released.
struct held_signals {
#if defined(_WIN32)
    bool was_holding; // held already by an outer hold
#else
    sigset_t previous;
#endif
};
void hold_cleanup_signals(held_signals* held);
void release_cleanup_signals(const held_signals* held);

// Lists the file `name` in the directory open at `directory` (POSIX; ignored
// on Windows, where `name` is the whole path); called with the signals held.
// Its slot, or -1 when the table is full or the name too long.
int add_cleanup_path(int directory, const char* name);

// Takes a slot off the list (the file is kept, or already gone); -1 is none.
void drop_cleanup_path(int slot);
