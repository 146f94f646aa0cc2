// Write streams over the C library's FILE, unbuffered there: all buffering
// happens in the fixed buffers below.
#include "platform/byte_stream.h"


namespace {

// Output buffers: a graphics file is written in pieces of 256 KiB, a few
// system calls per megabyte, without letting memory grow with the image.
alignas(64) unsigned char graphics_buffer[GRAPHICS_BUFFER_BYTES];
alignas(64) unsigned char palette_buffer[PALETTE_BUFFER_BYTES];
alignas(64) unsigned char map_buffer[MAP_BUFFER_BYTES];

void clear_stream(byte_stream* stream, std::FILE* file, unsigned char* buffer, int32_t capacity)
{
    stream->file = file;
    stream->buffer = buffer;
    stream->capacity = capacity;
    stream->pending = 0;
    stream->failed = false;
}

} // namespace

bool stream_create(byte_stream* stream, const char* path, write_buffer_kind kind)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    switch (kind) {
    case buffer_graphics:
        clear_stream(stream, file, graphics_buffer, sizeof graphics_buffer);
        break;
    case buffer_palette:
        clear_stream(stream, file, palette_buffer, sizeof palette_buffer);
        break;
    case buffer_map:
        clear_stream(stream, file, map_buffer, sizeof map_buffer);
        break;
    }
    return true;
}

void stream_flush(byte_stream* stream)
{
    if (stream->pending > 0) {
        size_t written = std::fwrite(stream->buffer, 1, static_cast<size_t>(stream->pending), stream->file);
        if (written != static_cast<size_t>(stream->pending)) {
            stream->failed = true;
        }
        stream->pending = 0;
    }
}

void stream_write_outside_buffer(byte_stream* stream, const unsigned char* source, int32_t count)
{
    stream_flush(stream);
    if (count <= stream->capacity) {
        std::memcpy(stream->buffer, source, static_cast<size_t>(count));
        stream->pending = count;
        return;
    }
    // More than the buffer holds: straight to the file.
    if (std::fwrite(source, 1, static_cast<size_t>(count), stream->file) != static_cast<size_t>(count)) {
        stream->failed = true;
    }
}

bool stream_close(byte_stream* stream)
{
    if (stream->file == nullptr) {
        return true;
    }
    stream_flush(stream);
    bool closed = std::fclose(stream->file) == 0;
    stream->file = nullptr;
    return closed && !stream->failed;
}
