// The input's byte stream over the C library's FILE, unbuffered there: all
// buffering happens in the fixed window below.
#include "platform/byte_stream.h"

#include "platform/file_facts.h"

#include <algorithm>
#include <cerrno>

namespace {

// A band of 8 pixel rows is viewed whole (stream_span) from its first tile's
// bottom-left byte to the end of its top row, so a window of STREAM_SPAN_MAX
// bytes holds the widest band and every band costs at most one file read.
constexpr int32_t READ_WINDOW_BYTES = STREAM_SPAN_MAX;

// Short reads (headers, palette, single rows) load the window to reach this
// far past the first byte they miss; a row-by-row walk then finds the rest
// of a band's top row in the window as well.
constexpr int32_t READ_AHEAD = 32 * 1024;

alignas(64) unsigned char read_window[READ_WINDOW_BYTES];

void clear_stream(byte_stream* stream, std::FILE* file, unsigned char* buffer, int32_t capacity)
{
    stream->file = file;
    stream->buffer = buffer;
    stream->capacity = capacity;
    stream->length = 0;
    stream->window_start = 0;
    stream->window_length = 0;
    stream->position = 0;
    stream->read_failed = false;
    stream->read_error = 0;
}

// Loads the window with the file's bytes from `start` on, as many as it
// holds. A read that brings fewer than the file should give marks the
// stream failed; a failed stream reads nothing more.
bool load_window(byte_stream* stream, int64_t start)
{
    start = std::max<int64_t>(0, start);
    int64_t wanted = std::max<int64_t>(0, std::min<int64_t>(stream->capacity, stream->length - start));
    size_t got = 0;
    if (!stream->read_failed && wanted > 0) {
        errno = 0;
        if (seek_file(stream->file, start, SEEK_SET)) {
            got = std::fread(stream->buffer, 1, static_cast<size_t>(wanted), stream->file);
        }
        if (static_cast<int64_t>(got) != wanted) {
            stream->read_failed = true;
            stream->read_error = std::ferror(stream->file) != 0 ? errno : 0;
        }
    }
    stream->window_start = start;
    stream->window_length = stream->read_failed ? 0 : static_cast<int32_t>(got);
    return !stream->read_failed && static_cast<int64_t>(got) == wanted;
}

} // namespace

bool stream_open_read(byte_stream* stream, const char* path)
{
#if !defined(_WIN32)
    // Opening a named pipe for reading would block until some other process
    // opens it for writing. Windows has no such files, and its stat refuses
    // long paths that fopen accepts: there the check after opening counts.
    if (!path_is_regular_file(path)) {
        return false;
    }
#endif
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    // Checked again on the open file: the name may have changed in between.
    if (!open_file_is_regular(file)) {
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

void stream_read_outside_window(byte_stream* stream, unsigned char* destination, int32_t count)
{
    const int64_t offset = stream->position;
    stream->position += count;
    int32_t done = 0;
    while (done < count) {
        const int64_t at = offset + done;
        int64_t relative = at - stream->window_start;
        if (at >= 0 && at < stream->length && (relative < 0 || relative >= stream->window_length)) {
            int64_t start = std::min(at + READ_AHEAD, stream->length) - stream->capacity;
            load_window(stream, start);
            relative = at - stream->window_start;
        }
        const int32_t left = count - done;
        int32_t run;
        if (at < 0) {
            run = static_cast<int32_t>(std::min<int64_t>(left, -at)); // zeros up to the file's start
        } else if (at >= stream->length) {
            run = left; // zeros to the end of the read
        } else if (relative < 0 || relative >= stream->window_length) {
            run = left; // the file would not give it: the stream has failed, the rest reads as 0
        } else {
            run = static_cast<int32_t>(std::min<int64_t>(left, stream->window_length - relative));
            std::memcpy(destination + done, stream->buffer + relative, static_cast<size_t>(run));
            done += run;
            continue;
        }
        std::memset(destination + done, 0, static_cast<size_t>(run));
        done += run;
    }
}

const unsigned char* stream_span_outside_window(byte_stream* stream, int64_t offset, int32_t count)
{
    if (count <= 0 || count > stream->capacity || offset < 0 || offset > stream->length - count ||
        stream->read_failed) {
        return nullptr;
    }
    if (!load_window(stream, offset + count - stream->capacity)) {
        return nullptr;
    }
    int64_t relative = offset - stream->window_start;
    return relative + count <= stream->window_length ? stream->buffer + relative : nullptr;
}

void stream_close(byte_stream* stream)
{
    if (stream->file != nullptr) {
        std::fclose(stream->file);
        stream->file = nullptr;
    }
}
