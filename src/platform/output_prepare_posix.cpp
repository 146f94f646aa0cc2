// Outputs on POSIX systems: the final name's links followed, its directory
// opened once (every later step reaches the temporary and hidden files
// through that descriptor), devices and this run's own streams told apart,
// and the temporary file made there with O_EXCL.
#include "platform/output_system.h"

#include "platform/output_directory.h"
#include "platform/output_names.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opened without waiting: a pipe put at the name fails to open (ENXIO)
// instead of blocking, and is refused.
int open_for_writing(const char* path)
{
    return open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int close_file(int descriptor)
{
    return close(descriptor);
}

long write_some(int descriptor, const unsigned char* bytes, size_t count)
{
    return static_cast<long>(write(descriptor, bytes, count));
}

int new_file_mode()
{
    return 0666; // less the umask, as for any new file
}

int list_for_cleanup(const write_stream* stream, const char* name)
{
    return add_cleanup_path(stream->directory, name);
}

void close_directory(write_stream* stream)
{
    if (stream->directory >= 0) {
        close(stream->directory);
    }
    stream->directory = -1;
}

namespace {

// Opens the final file's directory, once for the run: every later step
// reaches the temporary and hidden files through it. A directory that may be
// written but not read opens for reaching names only (then without a lock).
int open_directory(write_stream* stream, struct stat* info)
{
    char directory[OUTPUT_PATH_BYTES];
    if (stream->name_offset == 0) {
        std::memcpy(directory, ".", 2);
    } else {
        std::memcpy(directory, stream->target, static_cast<size_t>(stream->name_offset));
        directory[stream->name_offset] = '\0';
    }
    int descriptor = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(O_PATH)
    if (descriptor < 0 && errno == EACCES) {
        descriptor = open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
    if (descriptor < 0) {
        return errno;
    }
    if (fstat(descriptor, info) != 0) {
        int error = errno;
        close(descriptor);
        return error;
    }
    stream->directory = descriptor;
    stream->directory_id = {static_cast<uint64_t>(info->st_dev), static_cast<uint64_t>(info->st_ino)};
    return 0;
}

// The name reaches a file this process has open: a device or a pipe (the
// console, /dev/null) is written in place; a regular file could only be
// overwritten under the console text, and is refused.
int prepare_open_file(write_stream* stream, const char* path)
{
    int descriptor = open_for_writing(path);
    if (descriptor < 0) {
        return errno == ENXIO ? OUTPUT_IS_FIFO : errno;
    }
    struct stat opened;
    if (fstat(descriptor, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
        close_file(descriptor);
        return is_standard_stream_file(opened) ? OUTPUT_IS_STANDARD_STREAM : OUTPUT_NAMES_DESCRIPTOR;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    stream->descriptor = descriptor;
    stream->placement = placed_on_device;
    return 0;
}

// In a directory with the sticky bit (/tmp), only the owner of a file (or of
// the directory) may replace it: another user's file would stop the commit at
// its rename, so it is refused before anything is written.
bool replace_forbidden(const struct stat& file, const struct stat& directory)
{
    uid_t user = geteuid();
    return (directory.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user && directory.st_uid != user;
}

} // namespace

int prepare_output(write_stream* stream, const char* path)
{
    int resolved = resolve_links(path, stream->target);
    if (resolved == NAME_OF_OPEN_FILE) {
        return prepare_open_file(stream, path);
    }
    if (resolved != 0) {
        return resolved;
    }
    stream->name_offset = directory_length(stream->target);
    struct stat directory;
    struct stat info;
    if (stat(stream->target, &info) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        int error = open_directory(stream, &directory);
        return error != 0 ? error : open_temporary(stream);
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (S_ISFIFO(info.st_mode)) {
        return OUTPUT_IS_FIFO;
    }
    if (S_ISSOCK(info.st_mode)) {
        return OUTPUT_IS_SOCKET;
    }
    int descriptor = open_for_writing(stream->target);
    if (descriptor < 0) {
        return errno == ENXIO ? OUTPUT_IS_FIFO : errno;
    }
    struct stat opened;
    if (fstat(descriptor, &opened) != 0 ||
        !(S_ISREG(opened.st_mode) || S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode))) {
        int error = S_ISFIFO(opened.st_mode) ? OUTPUT_IS_FIFO : S_ISSOCK(opened.st_mode) ? OUTPUT_IS_SOCKET : EINVAL;
        close_file(descriptor);
        return error;
    }
    if (!S_ISREG(opened.st_mode)) {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        stream->descriptor = descriptor;
        stream->placement = placed_on_device;
        return 0;
    }
    // The file opened for writing, so it may be replaced, unless the console
    // text is being written into it.
    close_file(descriptor);
    if (is_standard_stream_file(opened)) {
        return OUTPUT_IS_STANDARD_STREAM;
    }
    int error = open_directory(stream, &directory);
    if (error != 0) {
        return error;
    }
    if (replace_forbidden(opened, directory)) {
        return OUTPUT_OWNED_BY_OTHER;
    }
    error = open_temporary(stream);
    if (error != 0) {
        return error;
    }
    // The replacement keeps the earlier file's permissions and, where this
    // user may, its owner.
    fchmod(stream->descriptor, opened.st_mode & 0777);
    if (fchown(stream->descriptor, opened.st_uid, opened.st_gid) != 0) {
        // another owner is root's to give; the file is this user's then
    }
    return 0;
}
