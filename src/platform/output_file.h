// Output files that appear whole or not at all, as a set. Each is written to
// a temporary file beside its final file (".NAME.tilvex-XXXXXX"), made and
// removed through a descriptor of its directory held from output_create on,
// and output_commit puts every output of a run in place together or none:
// each earlier file is kept under a hidden name (a hard link,
// ".NAME.tilvex-old-XXXXXX") while the new files are renamed in, put back if
// any rename fails, and removed once every rename has succeeded. Commits of
// runs that share a directory take turns (directory_lock). A failed or
// interrupted run (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ) removes its
// temporary files and nothing else. Regular files are never rewritten in
// place: when no temporary file can be made, output_create fails. Devices are
// written in place; a pipe, a socket or one of the run's own standard streams
// at the name is refused before anything is written. Nothing is forced to
// the disk: an output can always be made again from its input. The caller
// owns each stream's buffer; no allocation.
#pragma once

#include "platform/directory_lock.h"
#include "platform/signal_cleanup.h"

#include <cstdint>
#include <cstring>

// Room for a path with its links resolved.
constexpr int32_t OUTPUT_PATH_BYTES = 4352;
// Room for a hidden name within its directory (the final file's own name is
// kept to 200 bytes in it, so that it stays within 255).
constexpr int32_t OUTPUT_HIDDEN_NAME_BYTES = 256;

// How an output reaches its final file.
enum output_placement {
    placed_via_temporary, // a temporary file renamed over the final one
    placed_on_device,     // a device such as /dev/null: written, never replaced or removed
};

// What the commit keeps of the earlier file at the final name.
enum earlier_file_kept {
    kept_nothing,   // none there (or not yet looked at)
    kept_by_link,   // a hard link under the hidden name; the final name still shows it
    kept_by_rename, // renamed to the hidden name (the file system has no hard links)
};

struct write_stream {
    int descriptor; // the file being written; -1 once closed
    unsigned char* buffer;
    int32_t capacity;
    int32_t pending; // bytes in the buffer not yet written
    int error;       // the first failure: an errno value or one of the OUTPUT_ values below; 0 if none
    output_placement placement;
    int slot;                        // the signal clean-up entry for the temporary file, or -1
    bool live;                       // created and neither committed nor discarded
    int directory;                   // POSIX: the final file's directory, open from output_create on; else -1
    directory_identity directory_id; // placed_via_temporary: that directory's identity, for its lock
    int32_t name_offset;             // where the final file's own name starts in `target`
    earlier_file_kept kept;
    char target[OUTPUT_PATH_BYTES];           // the final file: the name with its links resolved
    char temporary[OUTPUT_HIDDEN_NAME_BYTES]; // the temporary file's name in that directory
    char kept_name[OUTPUT_HIDDEN_NAME_BYTES]; // during the commit: the earlier file's hidden name
    int kept_left; // after a commit: why the earlier file's hidden copy (kept_name) could not be removed; 0 if it was
};

// Failures that have no errno value.
constexpr int OUTPUT_IS_FIFO = -1;
constexpr int OUTPUT_IS_SOCKET = -2;
constexpr int OUTPUT_PATH_TOO_LONG = -3;
constexpr int OUTPUT_IS_STANDARD_STREAM = -4; // the run's own standard output or error
constexpr int OUTPUT_NAMES_DESCRIPTOR = -6;   // a regular file by descriptor (/dev/fd/N): no name to replace
constexpr int OUTPUT_OWNED_BY_OTHER = -5;     // another user's file in a sticky directory: cannot be replaced

// Prepares the output `path`, writing through `buffer` (`capacity` bytes,
// which the caller keeps until the stream is finished or discarded). False
// when the name cannot be written: a directory, a pipe or socket, a read-only
// file, a missing directory, a directory that takes no new file (no
// permission, no free inode, no descriptor left); `error` says why and
// nothing exists that did not exist before. At most OUTPUT_MAX_OPEN outputs
// are open at once.
constexpr int OUTPUT_MAX_OPEN = 64;
static_assert(OUTPUT_MAX_OPEN <= CLEANUP_PATHS, "every open output's temporary file can be listed");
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

// Writes what is buffered; false when any byte could not be written. The
// file stays open (output_commit closes it) and the final name is not touched.
bool output_finish(write_stream* stream);

// Closes a finished output's file; false when the close reports a lost write
// (or an earlier failure). output_commit calls it for every output first.
bool output_close(write_stream* stream);

// Puts every finished output of a run in place, or none. Closes each first:
// when one reports a failure, every output is given up and no earlier file
// is touched (nothing is locked or held then). Then takes the lock of
// every directory involved (waiting for other runs' commits), then holds the
// clean-up signals off in `held` and leaves them held: the caller releases
// them (release_cleanup_signals) once it has said how the run ended, so that
// a signal arriving during the commit ends the process only after that.
// Returns `count` when every output is in place; else the index of the first
// output that could not be, every earlier file is back at its name and this
// run's files are removed.
int output_commit(write_stream* const* streams, int count, held_signals* held);

// After a commit that put every output in place: the warning (no program
// name, no line end) for a hidden copy of the earlier file that the commit's
// end could not remove, naming it and the system's reason; false when there
// is none. Example: "the earlier file's hidden copy 'out/.a.gfx.tilvex-old-
// Qa81Zt' could not be removed (Permission denied): remove it by hand".
bool output_left_copy_warning(const write_stream* stream, char* line, int32_t room);

// Gives up an output: closes it and removes its temporary file; a device is
// left as it is. Safe on a stream that output_create refused, and after
// output_finish.
void output_discard(write_stream* stream);

// The reason for `error` in words, for a detail line.
const char* output_error_text(int error);
