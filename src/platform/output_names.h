// Output names: a path copied within OUTPUT_PATH_BYTES, its directory part,
// and (POSIX) the chain of symbolic links from a name to the file it reaches.
#pragma once

#include <cstdint>

// Copies `source` into `destination` (OUTPUT_PATH_BYTES); false when too long.
bool copy_path(char* destination, const char* source);

// Length of the directory part of `path`, its last separator included.
int32_t directory_length(const char* path);

#if !defined(_WIN32)
// resolve_links' answer for a name of a file this process has open
// (/dev/stdout is a link to /proc/self/fd/1): apart from errno values and
// OUTPUT_ codes.
constexpr int NAME_OF_OPEN_FILE = -100;

// Follows a chain of symbolic links from `path` to the name that is no link
// (which need not exist yet) into `target` (OUTPUT_PATH_BYTES), so that the
// link itself is kept and the file it points to is replaced. 0, an errno
// value, OUTPUT_PATH_TOO_LONG or NAME_OF_OPEN_FILE.
int resolve_links(const char* path, char* target);
#endif
