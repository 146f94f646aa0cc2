// The C library's file calls that differ between systems: 64-bit seeks and
// positions, and whether a name or an open file is a regular file.
#pragma once

#include <cstdint>
#include <cstdio>

bool seek_file(std::FILE* file, int64_t offset, int whence);
int64_t tell_file(std::FILE* file);

// True when the open file is a regular file: one with a length that can be
// read at any offset (not a directory, a pipe or a device).
bool open_file_is_regular(std::FILE* file);

// True when `path` names an existing regular file (links followed). Asked
// before opening, so that a pipe or a device is refused instead of waited on.
bool path_is_regular_file(const char* path);
