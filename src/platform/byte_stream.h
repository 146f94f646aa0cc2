// The input's byte stream: a read stream that serves absolute seeks, short
// reads and direct views of whole pixel bands from a fixed window of the
// file; no allocation. Outputs are written through output_file.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

struct byte_stream {
    std::FILE* file;
    unsigned char* buffer;
    int32_t capacity;
    int64_t length;        // the file's length in bytes
    int64_t window_start;  // file offset of buffer[0]
    int32_t window_length; // valid bytes in the buffer
    int64_t position;      // offset of the next byte to read
    bool read_failed;      // a read inside the file came up short (sticky)
    int read_error;        // the errno value of that read, or 0
};

// The most bytes one stream_span call can view, enough for 8
// rows of the widest bitmap (8 x 32,767 bytes).
constexpr int32_t STREAM_SPAN_MAX = 256 * 1024;

// Opens an existing file for reading ("rb"); false when it cannot be opened.
// Only one read stream may be open at a time: it uses the one read window.
bool stream_open_read(byte_stream* stream, const char* path);

// The file's length, as seeking to the end gives it.
inline int64_t stream_length(const byte_stream* stream) { return stream->length; }

// Places the next read at an absolute offset from the start.
// An offset outside the file is kept; reads from it yield zero bytes.
inline void stream_seek(byte_stream* stream, int64_t offset) { stream->position = offset; }

void stream_read_outside_window(byte_stream* stream, unsigned char* destination, int32_t count);

// Copies `count` bytes from the current position and moves past
// them. Bytes that lie outside the file, or that cannot be read, read as 0;
// bytes inside it that cannot be read also mark the stream failed.
inline void stream_read(byte_stream* stream, unsigned char* destination, int32_t count)
{
    int64_t relative = stream->position - stream->window_start;
    if (relative >= 0 && relative + count <= stream->window_length) {
        std::memcpy(destination, stream->buffer + relative, static_cast<size_t>(count));
        stream->position += count;
        return;
    }
    stream_read_outside_window(stream, destination, count);
}

const unsigned char* stream_span_outside_window(byte_stream* stream, int64_t offset, int32_t count);

// The `count` bytes at `offset` (1 to STREAM_SPAN_MAX), viewed
// in the read window without a copy. When they are not all in the window it
// is reloaded to end with them and to reach as far below them as it holds,
// since the tile passes walk the file downward. Null when any of the bytes
// lies outside the file or cannot be read (which marks the stream failed).
// The view lasts until the next read or view; the read position does not
// move.
inline const unsigned char* stream_span(byte_stream* stream, int64_t offset, int32_t count)
{
    int64_t relative = offset - stream->window_start;
    if (relative >= 0 && count > 0 && relative + count <= stream->window_length) {
        return stream->buffer + relative;
    }
    return stream_span_outside_window(stream, offset, count);
}

// A read failed: some bytes that lie inside the file as it was when opened
// could not be read (an I/O error, or the file shrank). From then on every
// read gives zeros and every view is null, without touching the file, so the
// passes end quickly; the caller asks after them and fails the run.
inline bool stream_read_failed(const byte_stream* stream) { return stream->read_failed; }

// The error the failed read gave (an errno value), or 0 when the file simply
// gave fewer bytes than it held at the start.
inline int stream_read_error(const byte_stream* stream) { return stream->read_error; }

// Closes the stream.
void stream_close(byte_stream* stream);
