// Byte-stream files: a read stream that serves absolute seeks, short reads
// and direct views of whole pixel bands from a fixed window of the file, and
// write streams that collect bytes in fixed buffers. The only file I/O of the
// converter; no allocation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

struct byte_stream {
    std::FILE* file;
    unsigned char* buffer;
    int32_t capacity;
    int64_t length;        // read streams: the file's length in bytes
    int64_t window_start;  // read streams: file offset of buffer[0]
    int32_t window_length; // read streams: valid bytes in the buffer
    int64_t position;      // read streams: offset of the next byte to read
    int32_t pending;       // write streams: bytes in the buffer not yet written
    bool failed;           // write streams: a write to the file came up short
};

// Read streams: the most bytes one stream_span call can view, enough for 8
// rows of the widest bitmap (8 x 32,767 bytes).
constexpr int32_t STREAM_SPAN_MAX = 256 * 1024;

// Opens an existing file for reading ("rb"); false when it cannot be opened.
// Only one read stream may be open at a time: it uses the one read window.
bool stream_open_read(byte_stream* stream, const char* path);

// Creates or empties a file for writing ("wb"). Each kind has its own buffer,
// so one stream of each kind may be open at a time.
enum write_buffer_kind { buffer_graphics, buffer_palette, buffer_map };
bool stream_create(byte_stream* stream, const char* path, write_buffer_kind kind);

// Read streams: the file's length, as seeking to the end gives it.
inline int64_t stream_length(const byte_stream* stream) { return stream->length; }

// Read streams: places the next read at an absolute offset from the start.
// An offset outside the file is kept; reads from it yield zero bytes.
inline void stream_seek(byte_stream* stream, int64_t offset) { stream->position = offset; }

void stream_read_outside_window(byte_stream* stream, unsigned char* destination, int32_t count);

// Read streams: copies `count` bytes from the current position and moves past
// them. Bytes that lie outside the file, or that cannot be read, read as 0.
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

// Read streams: the `count` bytes at `offset` (1 to STREAM_SPAN_MAX), viewed
// in the read window without a copy. When they are not all in the window it
// is reloaded to end with them and to reach as far below them as it holds,
// since the tile passes walk the file downward. Null when any of the bytes
// lies outside the file or cannot be read. The view lasts until the next
// read or view; the read position does not move.
inline const unsigned char* stream_span(byte_stream* stream, int64_t offset, int32_t count)
{
    int64_t relative = offset - stream->window_start;
    if (relative >= 0 && count > 0 && relative + count <= stream->window_length) {
        return stream->buffer + relative;
    }
    return stream_span_outside_window(stream, offset, count);
}

// Write streams: hands the buffered bytes to the file.
void stream_flush(byte_stream* stream);

void stream_write_outside_buffer(byte_stream* stream, const unsigned char* source, int32_t count);

// Write streams: appends `count` bytes.
inline void stream_write(byte_stream* stream, const unsigned char* source, int32_t count)
{
    if (stream->pending + count <= stream->capacity) {
        std::memcpy(stream->buffer + stream->pending, source, static_cast<size_t>(count));
        stream->pending += count;
        return;
    }
    stream_write_outside_buffer(stream, source, count);
}

// Write streams: the buffer sizes, the most one stream_append_space call can
// grant. A graphics stream takes a band of colour tiles of the widest bitmap
// (8 x 32,764 bytes) at once.
constexpr int32_t GRAPHICS_BUFFER_BYTES = 256 * 1024;
constexpr int32_t PALETTE_BUFFER_BYTES = 64;
constexpr int32_t MAP_BUFFER_BYTES = 64 * 1024;

// Write streams: room for the next `count` bytes (1 to the buffer size of the
// stream's kind) at the end of the buffered output. They count as written:
// the caller fills all of them before the stream's next use.
inline unsigned char* stream_append_space(byte_stream* stream, int32_t count)
{
    if (stream->pending + count > stream->capacity) {
        stream_flush(stream);
    }
    unsigned char* space = stream->buffer + stream->pending;
    stream->pending += count;
    return space;
}

// Closes either kind of stream. For a write stream, false when any byte could
// not be written or the file could not be closed cleanly.
bool stream_close(byte_stream* stream);
