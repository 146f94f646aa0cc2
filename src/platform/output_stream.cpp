// The buffered stream of an output: what is written goes to the buffer the
// caller owns, and on to the file a buffer at a time; the first failure is
// kept and reported when the output is finished or closed.
#include "platform/output_file.h"

#include "platform/output_system.h"

#include <cerrno>
#include <cstring>

void note_failure(write_stream* stream, int error)
{
    if (stream->error == 0) {
        stream->error = error != 0 ? error : EIO;
    }
}

namespace {

void write_all(write_stream* stream, const unsigned char* bytes, size_t count)
{
    while (count > 0 && stream->error == 0) {
        long written = write_some(stream->descriptor, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            note_failure(stream, written < 0 ? errno : ENOSPC);
            return;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

} // namespace

void stream_flush(write_stream* stream)
{
    if (stream->pending > 0) {
        write_all(stream, stream->buffer, static_cast<size_t>(stream->pending));
        stream->pending = 0;
    }
}

void stream_write_outside_buffer(write_stream* stream, const unsigned char* source, int32_t count)
{
    stream_flush(stream);
    if (count <= stream->capacity) {
        std::memcpy(stream->buffer, source, static_cast<size_t>(count));
        stream->pending = count;
        return;
    }
    // More than the buffer holds: straight to the file.
    write_all(stream, source, static_cast<size_t>(count));
}

bool output_finish(write_stream* stream)
{
    if (stream->descriptor < 0) {
        return stream->error == 0;
    }
    stream_flush(stream);
    return stream->error == 0;
}

bool output_close(write_stream* stream)
{
    if (stream->descriptor >= 0) {
        // A file system that writes late (NFS) reports a lost write here.
        if (close_file(stream->descriptor) != 0) {
            note_failure(stream, errno);
        }
        stream->descriptor = -1;
    }
    return stream->error == 0;
}
