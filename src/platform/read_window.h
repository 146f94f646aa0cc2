// Read-only files served from a window that the caller owns: several can be
// open at once (tilvex-view reads graphics, palette and map together), each
// with its own fixed buffer; reads go to any absolute offset. No allocation.
#pragma once

#include <cstdint>
#include <cstdio>

struct read_window {
    std::FILE* file;
    unsigned char* buffer;
    int32_t capacity;     // bytes the buffer holds
    int64_t length;       // the file's length in bytes
    int64_t window_start; // file offset of buffer[0]
    int32_t window_fill;  // valid bytes in the buffer
};


// Opens an existing regular file for reading ("rb") with `buffer` as its
// window; false when it is missing, unreadable or not a regular file.
bool window_open(read_window* file, const char* path, unsigned char* buffer, int32_t capacity);

// The file's length as it was when opened.
inline int64_t window_length(const read_window* file)
{
    return file->length;
}

// Copies `count` bytes (at most the window's capacity) from `offset`; false
// when any of them could not be read: outside the file, or a read error.
bool window_read_at(read_window* file, int64_t offset, unsigned char* destination, int32_t count);

void window_close(read_window* file);
