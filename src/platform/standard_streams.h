// The process's standard streams as files: kept open from the start, and
// recognised when an output name reaches one of them.
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that is closed, so
// that no file the run opens later can take its number (and get the console
// text written into it). The first call of every program's main.
void guard_standard_streams();

#if !defined(_WIN32)
#include <sys/stat.h>

// True when `file` (from fstat or stat) is the regular file open as standard
// output or error: the console text goes there.
bool is_standard_stream_file(const struct stat& file);
#endif
