// Output files through the system's own descriptors: the final name checked
// and its links followed, the directory opened once, the temporary file made
// there with O_EXCL and listed for removal should a signal end the run
// (signal_cleanup). output_commit.cpp puts the files in place.
#include "platform/output_file.h"

#include "platform/output_directory.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

static_assert(OUTPUT_HIDDEN_NAME_BYTES <= CLEANUP_PATH_BYTES, "every temporary file's name fits the clean-up list");

const char TEMPORARY_MARK[] = ".tilvex-";

// ---- names

bool copy_path(char* destination, const char* source)
{
    size_t length = std::strlen(source);
    if (length >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
        return false;
    }
    std::memcpy(destination, source, length + 1);
    return true;
}

bool is_separator(char c)
{
#if defined(_WIN32)
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// Length of the directory part of `path`, its last separator included.
int32_t directory_length(const char* path)
{
    int32_t end = 0;
    for (int32_t i = 0; path[i] != '\0'; ++i) {
        if (is_separator(path[i])) {
            end = i + 1;
        }
    }
    return end;
}

#if !defined(_WIN32)
// Names of the files this process has open (/dev/stdout is a link to
// /proc/self/fd/1): no link to follow to a file that could be replaced, but
// the stream itself, written in place when it is a device or a pipe.
constexpr int NAME_OF_OPEN_FILE = -100; // apart from errno values and OUTPUT_ codes

bool names_open_file(const char* path)
{
    return std::strncmp(path, "/proc/", 6) == 0 || std::strncmp(path, "/dev/fd/", 8) == 0;
}

// Follows a chain of symbolic links from `path` to the name that is no link
// (which need not exist yet), so that the link itself is kept and the file it
// points to is replaced.
int resolve_links(const char* path, char* target)
{
    if (!copy_path(target, path)) {
        return OUTPUT_PATH_TOO_LONG;
    }
    char link[OUTPUT_PATH_BYTES];
    for (int hop = 0; hop < 40; ++hop) {
        if (names_open_file(target)) {
            return NAME_OF_OPEN_FILE;
        }
        struct stat info;
        if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return 0;
        }
        ssize_t length = readlink(target, link, sizeof link - 1);
        if (length < 0) {
            return errno;
        }
        link[length] = '\0';
        if (link[0] == '/') {
            std::memcpy(target, link, static_cast<size_t>(length) + 1);
            continue;
        }
        size_t keep = static_cast<size_t>(directory_length(target));
        if (keep + static_cast<size_t>(length) >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
            return OUTPUT_PATH_TOO_LONG;
        }
        std::memcpy(target + keep, link, static_cast<size_t>(length) + 1);
    }
    return ELOOP;
}
#endif

// ---- descriptors

#if defined(_WIN32)
constexpr int NEW_FILE_MODE = _S_IREAD | _S_IWRITE;
int open_for_writing(const char* path) { return _open(path, _O_WRONLY | _O_BINARY); }
int close_file(int descriptor) { return _close(descriptor); }
long write_some(int descriptor, const unsigned char* bytes, size_t count)
{
    unsigned int piece = count > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(count);
    return _write(descriptor, bytes, piece);
}
#else
constexpr int NEW_FILE_MODE = 0666; // less the umask, as for any new file
// Opened without waiting: a pipe put at the name fails to open (ENXIO)
// instead of blocking, and is refused.
int open_for_writing(const char* path) { return open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }
int close_file(int descriptor) { return close(descriptor); }
long write_some(int descriptor, const unsigned char* bytes, size_t count)
{
    return static_cast<long>(write(descriptor, bytes, count));
}
#endif

void note_failure(write_stream* stream, int error)
{
    if (stream->error == 0) {
        stream->error = error != 0 ? error : EIO;
    }
}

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

// Creates the temporary file `name`, listed for clean-up with the signals
// held so that no signal falls between the two. False with errno set when
// it cannot be created.
bool create_listed(write_stream* stream, const char* name)
{
    held_signals held;
    hold_cleanup_signals(&held);
    int descriptor = create_in_directory(stream, name, NEW_FILE_MODE);
    int error = errno;
    if (descriptor >= 0) {
        stream->descriptor = descriptor;
#if defined(_WIN32)
        char path[OUTPUT_PATH_BYTES];
        std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(stream->name_offset), stream->target, name);
        stream->slot = add_cleanup_path(-1, path);
#else
        stream->slot = add_cleanup_path(stream->directory, name);
#endif
    }
    release_cleanup_signals(&held);
    errno = error;
    return descriptor >= 0;
}

// Makes the temporary file beside the final file, listed for clean-up; the
// system's reason when the directory takes no new file, or 0.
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
            stream->temporary[0] = '\0';
            return errno;
        }
    }
    stream->temporary[0] = '\0';
    return EEXIST;
}

void close_directory(write_stream* stream)
{
#if !defined(_WIN32)
    if (stream->directory >= 0) {
        close(stream->directory);
    }
#endif
    stream->directory = -1;
}

#if defined(_WIN32)

int prepare_via_temporary(write_stream* stream)
{
    char directory[OUTPUT_PATH_BYTES];
    std::snprintf(directory, sizeof directory, "%.*s", static_cast<int>(stream->name_offset), stream->target);
    if (!directory_identity_at(directory, &stream->directory_id)) {
        return ENOENT;
    }
    return open_temporary(stream);
}

int prepare_output(write_stream* stream, const char* path)
{
    if (!copy_path(stream->target, path)) {
        return OUTPUT_PATH_TOO_LONG;
    }
    stream->name_offset = directory_length(stream->target);
    struct _stat64 info;
    if (_stat64(stream->target, &info) != 0) {
        // Device names such as NUL have no file to look at, but open.
        int device = open_for_writing(stream->target);
        if (device >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(device))) == FILE_TYPE_CHAR) {
            stream->descriptor = device;
            stream->placement = placed_on_device;
            return 0;
        }
        if (device >= 0) {
            close_file(device);
        }
        return prepare_via_temporary(stream);
    }
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) {
        return EISDIR;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        int descriptor = open_for_writing(stream->target);
        if (descriptor < 0) {
            return errno;
        }
        stream->descriptor = descriptor;
        stream->placement = placed_on_device;
        return 0;
    }
    // An existing file must be writable: a read-only one is refused, not
    // replaced.
    int probe = open_for_writing(stream->target);
    if (probe < 0) {
        return errno;
    }
    close_file(probe);
    return prepare_via_temporary(stream);
}

#else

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
    if (fstat(descriptor, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode))) {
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

#endif

} // namespace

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

void output_discard(write_stream* stream)
{
    if (!stream->live) {
        return;
    }
    held_signals held;
    hold_cleanup_signals(&held);
    if (stream->descriptor >= 0) {
        close_file(stream->descriptor);
        stream->descriptor = -1;
    }
    if (stream->placement == placed_via_temporary && stream->temporary[0] != '\0') {
        remove_in_directory(stream, stream->temporary);
    }
    drop_cleanup_path(stream->slot);
    stream->slot = -1;
    stream->live = false;
    close_directory(stream);
    release_cleanup_signals(&held);
}

const char* output_error_text(int error)
{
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
