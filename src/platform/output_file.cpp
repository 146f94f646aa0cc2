// Output files: each is prepared beside its final name (output_prepare_*),
// written through its buffer (output_stream.cpp) and put in place with the
// rest of its run's outputs by output_commit.cpp; a given-up output removes
// what the run made and nothing else.
#include "platform/output_file.h"

#include "platform/output_directory.h"
#include "platform/output_system.h"
#include "platform/signal_cleanup.h"

#include <cerrno>
#include <cstring>

namespace {

// Sets up an output, makes its temporary file and gives it up again. output_create resets the
// stream and hands over to prepare_output; open_temporary finds a free hidden name and has
// create_listed make the file and list it for clean-up. output_discard undoes this for a live
// stream. The descriptor, the clean-up slot and the `live` flag in the stream record what there is
// to undo.
static_assert(OUTPUT_HIDDEN_NAME_BYTES <= CLEANUP_PATH_BYTES, "every temporary file's name fits the clean-up list");

const char TEMPORARY_MARK[] = ".tilvex-";

// Creates the temporary file `name`, listed for clean-up with the signals
// held so that no signal falls between the two. False with errno set when
// it cannot be created.
bool create_listed(write_stream* stream, const char* name)
{
    held_signals held;
    hold_cleanup_signals(&held);
    int descriptor = create_in_directory(stream, name, new_file_mode());
    // Saved because listing and releasing the signals may change errno, which open_temporary reads
    // to tell a taken name from a real failure.
    int error = errno;
    if (descriptor >= 0) {
        stream->descriptor = descriptor;
        stream->slot = list_for_cleanup(stream, name);
    }
    release_cleanup_signals(&held);
    errno = error;
    return descriptor >= 0;
}

} // namespace

// Tries up to 100 random names, and only a taken one (EEXIST) leads to another try. Returns 0 or
// the error, and switches the placement to placed_via_temporary only once the file exists.
int open_temporary(write_stream* stream)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!make_hidden_name(stream, TEMPORARY_MARK, stream->temporary)) {
            return ENAMETOOLONG;
        }
        if (create_listed(stream, stream->temporary)) {
            stream->placement = placed_via_temporary;
            return 0;
        }
        if (errno != EEXIST) {
            // output_discard takes an empty name as nothing to remove.
            stream->temporary[0] = '\0';
            return errno;
        }
    }
    stream->temporary[0] = '\0';
    return EEXIST;
}

// Every field it resets gets its value before prepare_output runs, so a failure at any point
// leaves a state that can be cleaned up. On false, `error` holds the reason, the descriptor is
// closed and `live` stays false, which makes a later output_discard do nothing.
bool output_create(write_stream* stream, const char* path, unsigned char* buffer, int32_t capacity)
{
    stream->descriptor = -1;
    stream->buffer = buffer;
    stream->capacity = capacity;
    stream->pending = 0;
    stream->error = 0;
    stream->placement = placed_on_device;
    stream->slot = -1;
    stream->live = false;
    stream->directory = -1;
    stream->directory_id = {0, 0};
    stream->name_offset = 0;
    stream->kept = kept_nothing;
    stream->target[0] = '\0';
    stream->temporary[0] = '\0';
    stream->kept_name[0] = '\0';
    stream->kept_left = 0;
    // Installed before prepare_output, so the handlers are there before a file is listed.
    install_cleanup_handlers();
    int error = prepare_output(stream, path);
    if (error != 0) {
        stream->error = error;
        if (stream->descriptor >= 0) {
            close_file(stream->descriptor);
            stream->descriptor = -1;
        }
        close_directory(stream);
        return false;
    }
    stream->live = true;
    return true;
}

void output_discard(write_stream* stream)
{
    // Makes a second call harmless, since the first one clears `live`.
    if (!stream->live) {
        return;
    }
    held_signals held;
    // Held until the end, so that no clean-up signal comes between removing the file and taking it
    // off the list.
    hold_cleanup_signals(&held);
    if (stream->descriptor >= 0) {
        close_file(stream->descriptor);
        stream->descriptor = -1;
    }
    // An output placed on a device has no file of this run's making, so nothing is removed.
    if (stream->placement == placed_via_temporary && stream->temporary[0] != '\0') {
        remove_in_directory(stream, stream->temporary);
    }
    drop_cleanup_path(stream->slot);
    stream->slot = -1;
    stream->live = false;
    // Comes after the removal, which on POSIX goes through the directory's descriptor.
    close_directory(stream);
    release_cleanup_signals(&held);
}

const char* output_error_text(int error)
{
    // The OUTPUT_ codes share stream->error with errno values and are this program's own, so they
    // are matched before strerror is asked.
    switch (error) {
    case OUTPUT_IS_FIFO:
        return "is a named pipe";
    case OUTPUT_IS_SOCKET:
        return "is a socket";
    case OUTPUT_PATH_TOO_LONG:
        return "the path is too long once its links are followed";
    case OUTPUT_IS_STANDARD_STREAM:
        return "is this run's own standard output or error, which the console text goes to; name another file";
    case OUTPUT_NAMES_DESCRIPTOR:
        return "names an open file by its descriptor, which cannot be replaced; name the file itself";
    case OUTPUT_OWNED_BY_OTHER:
        return "belongs to another user, in a directory where only a file's owner may replace it";
    default:
        return std::strerror(error);
    }
}
