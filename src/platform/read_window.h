// Read-only files served from a window that the caller owns: several can be
// open at once (tilvex-view reads graphics, palette and map together), each
// with its own fixed buffer; reads go to any absolute offset, as copies or as
// views into the window. A read that the file does not give in full fails:
// no byte is ever made up. No allocation.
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
    int read_error;       // errno of the first read the system refused, 0 if none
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

// Which way a reload of the window reaches from the bytes asked for: on
// towards the end of the file, or back towards its start (for readers that
// walk a file from its end).
enum window_reach { reach_forward, reach_backward };

const unsigned char* window_view_outside(read_window* file, int64_t offset, int32_t count, window_reach reach);

// The `count` bytes at `offset` (1 to the window's capacity), viewed in the
// window without a copy; when they are not all in it, it is reloaded to
// start with them (reach_forward) or to end with them (reach_backward), as
// far as it holds. Null when any of them lies outside the file or could not
// be read. The view lasts until the next read or view of this file.
inline const unsigned char* window_view(read_window* file, int64_t offset, int32_t count, window_reach reach)
{
    int64_t relative = offset - file->window_start;
    if (relative >= 0 && count > 0 && relative + count <= file->window_fill) {
        return file->buffer + relative;
    }
    return window_view_outside(file, offset, count, reach);
}

// Why a read failed: the system's errno for a refused read; 0 when the file
// simply ended early (it became shorter since it was opened).
inline int window_read_error(const read_window* file)
{
    return file->read_error;
}

void window_close(read_window* file);
