// Byte-stream files: a read stream that serves absolute seeks and short reads
// from a fixed window of the file, and write streams that collect bytes in a
// fixed buffer. The only file I/O of the converter; no allocation.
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
// them. Bytes that lie outside the file read as 0.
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

void stream_flush(byte_stream* stream);

// Write streams: appends `count` bytes.
inline void stream_write(byte_stream* stream, const unsigned char* source, int32_t count)
{
    if (stream->pending + count > stream->capacity) {
        stream_flush(stream);
    }
    std::memcpy(stream->buffer + stream->pending, source, static_cast<size_t>(count));
    stream->pending += count;
}

// Closes either kind of stream. For a write stream, false when any byte could
// not be written or the file could not be closed cleanly.
bool stream_close(byte_stream* stream);
