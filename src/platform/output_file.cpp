// Output files through the system's own descriptors: the temporary file is
// made with O_EXCL, forced to the disk before it is renamed, and listed for
// removal should a signal end the run (signal_cleanup).
#include "platform/output_file.h"

#include "platform/signal_cleanup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

static_assert(OUTPUT_MAX_OPEN <= CLEANUP_PATHS, "every open output's file can be listed");
static_assert(OUTPUT_PATH_BYTES <= CLEANUP_PATH_BYTES, "every output path fits the list");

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
size_t directory_length(const char* path)
{
    size_t end = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (is_separator(path[i])) {
            end = i + 1;
        }
    }
    return end;
}

#if !defined(_WIN32)
// Names of the files this process has open (/dev/stdout is a link to
// /proc/self/fd/1): no link to follow to a file that could be replaced, but
// the stream itself, written in place.
constexpr int NAME_OF_OPEN_FILE = -100; // apart from errno values and OUTPUT_IS_ codes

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
        size_t keep = directory_length(target);
        if (keep + static_cast<size_t>(length) >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
            return OUTPUT_PATH_TOO_LONG;
        }
        std::memcpy(target + keep, link, static_cast<size_t>(length) + 1);
    }
    return ELOOP;
}
#endif

// The final file's base name is kept to this many bytes in the temporary
// name, which then stays within the 255 bytes a name may have.
constexpr size_t TEMPORARY_BASE_BYTES = 200;
const char TEMPORARY_MARK[] = ".tilvex-";
constexpr int RANDOM_CHARACTERS = 6;

unsigned long next_random()
{
    static unsigned long state = 0;
    if (state == 0) {
#if defined(_WIN32)
        state = static_cast<unsigned long>(_getpid()) * 2654435761UL ^ static_cast<unsigned long>(std::time(nullptr));
#else
        state = static_cast<unsigned long>(getpid()) * 2654435761UL ^ static_cast<unsigned long>(std::time(nullptr));
#endif
        state |= 1;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// `target`'s directory + "." + its base name + ".tilvex-" + 6 random letters.
bool temporary_name(const char* target, char* name)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t directory = directory_length(target);
    size_t base = std::strlen(target + directory);
    if (base > TEMPORARY_BASE_BYTES) {
        base = TEMPORARY_BASE_BYTES;
    }
    size_t length = directory + 1 + base + sizeof TEMPORARY_MARK - 1 + RANDOM_CHARACTERS;
    if (length >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
        return false;
    }
    char* at = name;
    std::memcpy(at, target, directory);
    at += directory;
    *at++ = '.';
    std::memcpy(at, target + directory, base);
    at += base;
    std::memcpy(at, TEMPORARY_MARK, sizeof TEMPORARY_MARK - 1);
    at += sizeof TEMPORARY_MARK - 1;
    for (int i = 0; i < RANDOM_CHARACTERS; ++i) {
        *at++ = LETTERS[next_random() % (sizeof LETTERS - 1)];
    }
    *at = '\0';
    return true;
}

// ---- descriptors

#if defined(_WIN32)
constexpr int WRITE_FLAGS = _O_WRONLY | _O_BINARY;
constexpr int NEW_FILE_MODE = _S_IREAD | _S_IWRITE;
int open_file(const char* path, int flags, int mode = 0) { return _open(path, flags | WRITE_FLAGS, mode); }
int close_file(int descriptor) { return _close(descriptor); }
int sync_file(int descriptor) { return _commit(descriptor); }
void start_writeback(int) {}
int empty_file(int descriptor) { return _chsize(descriptor, 0); }
long write_some(int descriptor, const unsigned char* bytes, size_t count)
{
    unsigned int piece = count > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(count);
    return _write(descriptor, bytes, piece);
}
#else
constexpr int WRITE_FLAGS = O_WRONLY | O_CLOEXEC | O_NOCTTY;
constexpr int NEW_FILE_MODE = 0666; // less the umask, as for any new file
int open_file(const char* path, int flags, int mode = 0) { return open(path, flags | WRITE_FLAGS, mode); }
int close_file(int descriptor) { return close(descriptor); }
int sync_file(int descriptor) { return fsync(descriptor); }
// Lets the disk take every output's bytes at once, so that the fsync of each
// output in turn finds its bytes written and most often shares one journal
// commit with the others (each on its own would cost a commit).
void start_writeback(int descriptor)
{
#if defined(__linux__)
    sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)descriptor;
#endif
}
int empty_file(int descriptor) { return ftruncate(descriptor, 0); }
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

// Creates `path`, which must not exist yet, as the stream's file, listed for
// clean-up with the signals held so that no signal falls between the two.
// False with errno set when it cannot be created.
bool create_listed(write_stream* stream, const char* path)
{
    held_signals held;
    hold_cleanup_signals(&held);
    int descriptor = open_file(path, O_CREAT | O_EXCL, NEW_FILE_MODE);
    int error = errno;
    if (descriptor >= 0) {
        stream->descriptor = descriptor;
        stream->slot = add_cleanup_path(path);
    }
    release_cleanup_signals(&held);
    errno = error;
    return descriptor >= 0;
}

// Makes the temporary file beside `stream->target`, listed for clean-up;
// false (errno set) when the directory takes no new file.
bool open_temporary(write_stream* stream)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temporary_name(stream->target, stream->temporary)) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (create_listed(stream, stream->temporary)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

// A name at which nothing exists: a temporary file, or where the directory
// takes none but the name can be created, the file itself.
int prepare_new(write_stream* stream)
{
    if (open_temporary(stream)) {
        stream->placement = placed_via_temporary;
        return 0;
    }
    if (!create_listed(stream, stream->target)) {
        return errno;
    }
    stream->placement = placed_new_in_place;
    return 0;
}

#if defined(_WIN32)

int prepare_output(write_stream* stream, const char* path)
{
    if (!copy_path(stream->target, path)) {
        return OUTPUT_PATH_TOO_LONG;
    }
    struct _stat64 info;
    if (_stat64(stream->target, &info) != 0) {
        // Device names such as NUL have no file to look at, but open.
        int device = open_file(stream->target, 0);
        if (device >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(device))) == FILE_TYPE_CHAR) {
            stream->descriptor = device;
            stream->placement = placed_on_device;
            return 0;
        }
        if (device >= 0) {
            close_file(device);
        }
        return prepare_new(stream);
    }
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) {
        return EISDIR;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        int descriptor = open_file(stream->target, _O_TRUNC);
        if (descriptor < 0) {
            return errno;
        }
        stream->descriptor = descriptor;
        stream->placement = placed_on_device;
        return 0;
    }
    // An existing file must be writable, as it was when it was rewritten in
    // place: a read-only one is refused, not replaced.
    int probe = open_file(stream->target, 0);
    if (probe < 0) {
        return errno;
    }
    if (open_temporary(stream)) {
        close_file(probe);
        stream->placement = placed_via_temporary;
        return 0;
    }
    empty_file(probe);
    stream->descriptor = probe;
    stream->placement = placed_over_in_place;
    return 0;
}

#else

int prepare_output(write_stream* stream, const char* path)
{
    int resolved = resolve_links(path, stream->target);
    if (resolved == NAME_OF_OPEN_FILE) {
        int descriptor = open_file(path, O_NONBLOCK | O_TRUNC);
        if (descriptor < 0) {
            return errno == ENXIO ? OUTPUT_IS_FIFO : errno;
        }
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        stream->descriptor = descriptor;
        stream->placement = placed_on_device;
        return 0;
    }
    if (resolved != 0) {
        return resolved;
    }
    struct stat info;
    if (stat(stream->target, &info) != 0) {
        return errno == ENOENT ? prepare_new(stream) : errno;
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
    // Opened without waiting: a pipe put there since the look above fails
    // to open instead of blocking, and is refused below.
    int descriptor = open_file(stream->target, S_ISREG(info.st_mode) ? O_NONBLOCK : O_NONBLOCK | O_TRUNC);
    if (descriptor < 0) {
        return errno == ENXIO ? OUTPUT_IS_FIFO : errno;
    }
    struct stat opened;
    if (fstat(descriptor, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode))) {
        int error = S_ISFIFO(opened.st_mode) ? OUTPUT_IS_FIFO : S_ISSOCK(opened.st_mode) ? OUTPUT_IS_SOCKET : EINVAL;
        close_file(descriptor);
        return error;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!S_ISREG(opened.st_mode)) {
        stream->descriptor = descriptor;
        stream->placement = placed_on_device;
        return 0;
    }
    // The file opened for writing, so it may be replaced. A file with other
    // hard links is rewritten in place as before: each of its names keeps
    // showing the same file.
    if (opened.st_nlink <= 1 && open_temporary(stream)) {
        close_file(descriptor);
        // The replacement keeps the earlier file's permissions and, where
        // this user may, its owner.
        fchmod(stream->descriptor, opened.st_mode & 0777);
        if (fchown(stream->descriptor, opened.st_uid, opened.st_gid) != 0) {
            // another owner is root's to give; the file is this user's then
        }
        stream->placement = placed_via_temporary;
        return 0;
    }
    if (empty_file(descriptor) != 0) {
        int error = errno;
        close_file(descriptor);
        return error;
    }
    stream->descriptor = descriptor;
    stream->placement = placed_over_in_place;
    return 0;
}

#endif

bool put_in_place(write_stream* stream)
{
#if defined(_WIN32)
    wchar_t from[OUTPUT_PATH_BYTES];
    wchar_t to[OUTPUT_PATH_BYTES];
    if (MultiByteToWideChar(CP_ACP, 0, stream->temporary, -1, from, OUTPUT_PATH_BYTES) == 0 ||
        MultiByteToWideChar(CP_ACP, 0, stream->target, -1, to, OUTPUT_PATH_BYTES) == 0) {
        note_failure(stream, ENAMETOOLONG);
        return false;
    }
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        note_failure(stream, GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
        return false;
    }
    return true;
#else
    if (rename(stream->temporary, stream->target) != 0) {
        note_failure(stream, errno);
        return false;
    }
    return true;
#endif
}

#if !defined(_WIN32)
// True when an earlier output of the run has its final file in the same
// directory as `streams[index]`. (Windows forces no directory: MoveFileEx
// writes each rename through.)
bool shares_earlier_directory(write_stream* const* streams, int index)
{
    const size_t length = directory_length(streams[index]->target);
    for (int i = 0; i < index; ++i) {
        if (streams[i]->placement == placed_via_temporary && directory_length(streams[i]->target) == length &&
            std::memcmp(streams[i]->target, streams[index]->target, length) == 0) {
            return true;
        }
    }
    return false;
}
#endif

// The renames reach the disk with their directories: each directory once.
void sync_directories(write_stream* const* streams, int count)
{
#if !defined(_WIN32)
    for (int i = 0; i < count; ++i) {
        if (streams[i]->placement != placed_via_temporary || shares_earlier_directory(streams, i)) {
            continue;
        }
        char directory[OUTPUT_PATH_BYTES];
        size_t length = directory_length(streams[i]->target);
        if (length == 0) {
            directory[0] = '.';
            length = 1;
        } else {
            std::memcpy(directory, streams[i]->target, length);
        }
        directory[length] = '\0';
        int descriptor = open(directory, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            fsync(descriptor);
            close(descriptor);
        }
    }
#else
    (void)streams;
    (void)count;
#endif
}

// Forces a finished output to the disk and closes it; false when it could
// not be. A device has no disk to reach; every other file must be on the
// disk before it replaces an earlier one, or a power cut could leave an
// empty file where a good one was.
bool sync_and_close(write_stream* stream)
{
    if (stream->descriptor < 0) {
        return stream->error == 0;
    }
    if (stream->placement != placed_on_device && stream->error == 0 && sync_file(stream->descriptor) != 0) {
        note_failure(stream, errno);
    }
    if (close_file(stream->descriptor) != 0) {
        note_failure(stream, errno);
    }
    stream->descriptor = -1;
    return stream->error == 0;
}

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
    stream->target[0] = '\0';
    stream->temporary[0] = '\0';
    install_cleanup_handlers();
    int error = prepare_output(stream, path);
    if (error != 0) {
        stream->error = error;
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
    if (stream->error == 0 && stream->placement != placed_on_device) {
        start_writeback(stream->descriptor);
    }
    return stream->error == 0;
}

int output_commit(write_stream* const* streams, int count)
{
    // Every output on the disk before any replaces an earlier file: one that
    // cannot be leaves all the earlier files as they were.
    for (int i = 0; i < count; ++i) {
        if (!sync_and_close(streams[i])) {
            for (int k = 0; k < count; ++k) {
                output_discard(streams[k]);
            }
            return i;
        }
    }
    held_signals held;
    hold_cleanup_signals(&held);
    int failed = count;
    for (int i = 0; i < count; ++i) {
        write_stream* stream = streams[i];
        if (stream->placement == placed_via_temporary && !put_in_place(stream)) {
            failed = i;
            break;
        }
        drop_cleanup_path(stream->slot);
        stream->slot = -1;
        stream->live = false;
    }
    for (int i = failed; i < count; ++i) {
        output_discard(streams[i]);
    }
    sync_directories(streams, failed);
    release_cleanup_signals(&held);
    return failed;
}

void output_discard(write_stream* stream)
{
    if (!stream->live) {
        return;
    }
    held_signals held;
    hold_cleanup_signals(&held);
    // A file rewritten in place keeps no partial output that could pass for
    // a whole one.
    if (stream->placement == placed_over_in_place) {
        if (stream->descriptor < 0) {
            stream->descriptor = open_file(stream->target, 0);
        }
        if (stream->descriptor >= 0) {
            empty_file(stream->descriptor);
        }
    }
    if (stream->descriptor >= 0) {
        close_file(stream->descriptor);
        stream->descriptor = -1;
    }
    if (stream->placement == placed_via_temporary) {
        remove_path(stream->temporary);
    } else if (stream->placement == placed_new_in_place) {
        remove_path(stream->target);
    }
    drop_cleanup_path(stream->slot);
    stream->slot = -1;
    stream->live = false;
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
    default:
        return std::strerror(error);
    }
}
