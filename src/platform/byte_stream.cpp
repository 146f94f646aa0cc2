// Byte-stream files over the C library's FILE, unbuffered there: all buffering
// happens in the fixed windows below.
#include "platform/byte_stream.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

// The tile passes walk a band of 8 pixel rows at a time, from higher file
// offsets to lower ones, and each band's first read is in its top row, the
// highest of the band. A window that reaches READ_AHEAD bytes past a missed
// read and 8 rows of the widest image (8 x 32,764 bytes) below it therefore
// holds a whole band, so every band costs at most one refill.
constexpr int32_t READ_AHEAD = 32 * 1024;
constexpr int32_t READ_WINDOW_BYTES = READ_AHEAD + 8 * 32 * 1024;

alignas(64) unsigned char read_window[READ_WINDOW_BYTES];
alignas(64) unsigned char graphics_buffer[1024 * 1024];
alignas(64) unsigned char palette_buffer[64];
alignas(64) unsigned char map_buffer[256 * 1024];

bool seek_file(std::FILE* file, int64_t offset, int whence)
{
#if defined(_WIN32)
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t tell_file(std::FILE* file)
{
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return static_cast<int64_t>(ftello(file));
#endif
}

void clear_stream(byte_stream* stream, std::FILE* file, unsigned char* buffer, int32_t capacity)
{
    stream->file = file;
    stream->buffer = buffer;
    stream->capacity = capacity;
    stream->length = 0;
    stream->window_start = 0;
    stream->window_length = 0;
    stream->position = 0;
    stream->pending = 0;
    stream->failed = false;
}

// Loads the window so that it covers `offset` and, where the file allows,
// READ_AHEAD bytes beyond it and the rest of the window below it.
void refill_window(byte_stream* stream, int64_t offset)
{
    int64_t start = offset + READ_AHEAD - stream->capacity;
    start = std::max<int64_t>(0, std::min(start, stream->length - stream->capacity));
    start = std::max<int64_t>(0, start);
    int64_t wanted = std::min<int64_t>(stream->capacity, stream->length - start);
    size_t got = 0;
    if (seek_file(stream->file, start, SEEK_SET)) {
        got = std::fread(stream->buffer, 1, static_cast<size_t>(wanted), stream->file);
    }
    stream->window_start = start;
    stream->window_length = static_cast<int32_t>(got);
}

// Only a regular file has a length and can be read at any offset; a
// directory, a pipe or a device is refused like a missing file.
bool is_regular_file(std::FILE* file)
{
#if defined(_WIN32)
    struct _stat64 info;
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

} // namespace

bool stream_open_read(byte_stream* stream, const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    if (!is_regular_file(file)) {
        std::fclose(file);
        return false;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    clear_stream(stream, file, read_window, READ_WINDOW_BYTES);
    if (seek_file(file, 0, SEEK_END)) {
        stream->length = std::max<int64_t>(0, tell_file(file));
    }
    return true;
}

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

void stream_read_outside_window(byte_stream* stream, unsigned char* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        int64_t offset = stream->position + i;
        unsigned char byte = 0;
        if (offset >= 0 && offset < stream->length) {
            int64_t relative = offset - stream->window_start;
            if (relative < 0 || relative >= stream->window_length) {
                refill_window(stream, offset);
                relative = offset - stream->window_start;
            }
            if (relative >= 0 && relative < stream->window_length) {
                byte = stream->buffer[relative];
            }
        }
        destination[i] = byte;
    }
    stream->position += count;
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
