// The files a run has made and not yet put in place, listed so that SIGINT,
// SIGTERM or SIGHUP (Ctrl-C on Windows) removes them before the process ends
// by that signal. A fixed table the handler walks with unlink alone: no
// locks, no allocation.
#pragma once

#include <csignal>

#if !defined(_WIN32)
#include <signal.h>
#endif

// The most files listed at once, and the longest path.
constexpr int CLEANUP_PATHS = 4;
constexpr int CLEANUP_PATH_BYTES = 4352;

// Installs the handlers, once; a signal ignored when the run started (nohup,
// a shell's background job) stays ignored.
void install_cleanup_handlers();

// Holds the clean-up signals off while the table and the files change
// together; they arrive when released.
struct held_signals {
#if !defined(_WIN32)
    sigset_t previous;
#endif
};
void hold_cleanup_signals(held_signals* held);
void release_cleanup_signals(const held_signals* held);

// Lists `path` (called with the signals held); its slot, or -1 when the
// table is full or the path too long.
int add_cleanup_path(const char* path);

// Takes a slot off the list (the file is kept, or already gone); -1 is none.
void drop_cleanup_path(int slot);

// Removes a file by name, as the handler does.
int remove_path(const char* path);
