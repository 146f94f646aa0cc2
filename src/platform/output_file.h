// Output files that appear whole or not at all. Each is written to a
// temporary file beside its final file (".NAME.tilvex-XXXXXX"), and renamed
// into place by output_commit once every output of the run is complete; a
// failed or interrupted run (SIGINT, SIGTERM, SIGHUP) removes its temporary
// files and nothing else. Devices are written in place; a pipe or socket at
// the name is refused before anything is written. The caller owns each
// stream's buffer; no allocation.
#pragma once

#include <cstdint>
#include <cstring>

// Room for a path with its links resolved, and for the temporary name.
constexpr int32_t OUTPUT_PATH_BYTES = 4352;

// How an output reaches its final file.
enum output_placement {
    placed_via_temporary, // a temporary file renamed over the final one
    placed_new_in_place,  // created at its final name: no temporary could be made
    placed_over_in_place, // an existing file rewritten: no temporary could be made, or it has hard links
    placed_on_device,     // a device such as /dev/null: written, never replaced or removed
};

struct write_stream {
    int descriptor; // -1 once closed
    unsigned char* buffer;
    int32_t capacity;
    int32_t pending; // bytes in the buffer not yet written
    int error;       // the first failure: an errno value or one of the OUTPUT_IS_ values; 0 if none
    output_placement placement;
    int slot;  // the signal clean-up entry for this output's file, or -1
    bool live; // created and neither committed nor discarded
    char target[OUTPUT_PATH_BYTES];    // the final file: the name with its links resolved
    char temporary[OUTPUT_PATH_BYTES]; // placed_via_temporary: the file being written
};

// Failures that have no errno value.
constexpr int OUTPUT_IS_FIFO = -1;
constexpr int OUTPUT_IS_SOCKET = -2;
constexpr int OUTPUT_PATH_TOO_LONG = -3;

// Prepares the output `path`, writing through `buffer` (`capacity` bytes,
// which the caller keeps until the stream is finished or discarded). False
// when the name cannot be written: a directory, a pipe or socket, a read-only
// file, a missing directory; `error` says why and nothing exists that did not
// exist before. At most OUTPUT_MAX_OPEN outputs are open at once.
constexpr int OUTPUT_MAX_OPEN = 4;
bool output_create(write_stream* stream, const char* path, unsigned char* buffer, int32_t capacity);

// Writes the buffered bytes to the file.
void stream_flush(write_stream* stream);

void stream_write_outside_buffer(write_stream* stream, const unsigned char* source, int32_t count);

// Appends `count` bytes.
inline void stream_write(write_stream* stream, const unsigned char* source, int32_t count)
{
    if (stream->pending + count <= stream->capacity) {
        std::memcpy(stream->buffer + stream->pending, source, static_cast<size_t>(count));
        stream->pending += count;
        return;
    }
    stream_write_outside_buffer(stream, source, count);
}

// Room for the next `count` bytes (1 to the stream's capacity) at the end of
// the buffered output. They count as written: the caller fills all of them
// before the stream's next use.
inline unsigned char* stream_append_space(write_stream* stream, int32_t count)
{
    if (stream->pending + count > stream->capacity) {
        stream_flush(stream);
    }
    unsigned char* space = stream->buffer + stream->pending;
    stream->pending += count;
    return space;
}

// Writes what is buffered and has the system start writing it to the disk;
// false when any byte could not be written. The file stays open and the
// final name is not yet touched.
bool output_finish(write_stream* stream);

// Puts every finished output of a run in place. First each is forced to the
// disk and closed: when one cannot be, every output is given up and no
// earlier file is touched. Then each temporary file is renamed over its
// final file, with the signals held off so that none interrupts between two
// renames, and each directory that got a file is forced to the disk once.
// The index of the first output that could not be put in place (when a
// rename fails, its temporary file and those after it are removed), or
// `count`.
int output_commit(write_stream* const* streams, int count);

// Gives up an output: closes it and removes what this run made (its
// temporary file, or the file it created); an existing file that had to be
// rewritten in place is left empty, a device as it is. Safe on a stream
// that output_create refused, and after output_finish.
void output_discard(write_stream* stream);

// The reason for `error` in words, for a detail line.
const char* output_error_text(int error);
