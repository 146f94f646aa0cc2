// Byte-stream files: write streams that collect bytes in fixed buffers, the
// converter's output files; no allocation. Input files are read through
// read_window.h, in windows their readers own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

struct byte_stream {
    std::FILE* file;
    unsigned char* buffer;
    int32_t capacity;
    int32_t pending;       // bytes in the buffer not yet written
    bool failed;           // a write to the file came up short
};

// Creates or empties a file for writing ("wb"). Each kind has its own buffer,
// so one stream of each kind may be open at a time.
enum write_buffer_kind { buffer_graphics, buffer_palette, buffer_map };
bool stream_create(byte_stream* stream, const char* path, write_buffer_kind kind);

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

// Closes the stream; false when any byte could not be written or the file
// could not be closed cleanly.
bool stream_close(byte_stream* stream);
