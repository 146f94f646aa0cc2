// Directory-relative file names for the outputs.
#include "platform/output_directory.h"

#include <cerrno>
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

// Builds hidden names and carries out the file operations in an output's directory. On POSIX the
// calls take stream->directory and a bare name; on Windows the first name_offset bytes of
// stream->target are put before the name. Failures come back as errno values on both systems,
// because the callers decide by them: EEXIST means try another name, ENOENT that there is no
// earlier file to keep.
constexpr size_t HIDDEN_BASE_BYTES = 200;
// 62 possible characters in 6 places give 56,800,235,584 endings, so a clash is rare and a retry
// settles it.
constexpr int RANDOM_CHARACTERS = 6;

// An xorshift generator seeded once from process id and time. It only spreads the names; for
// temporary files the exclusive create decides whether a name is free.
unsigned long next_random()
{
    static unsigned long state = 0;
    if (state == 0) {
#if defined(_WIN32)
        state = static_cast<unsigned long>(_getpid()) * 2654435761UL ^ static_cast<unsigned long>(std::time(nullptr));
#else
        state = static_cast<unsigned long>(getpid()) * 2654435761UL ^ static_cast<unsigned long>(std::time(nullptr));
#endif
        // Zero would stay zero through every shift and xor, and also marks the state as not yet
        // seeded.
        state |= 1;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

#if defined(_WIN32)
// The directory part of the target followed by `name`, as a wide string.
bool wide_path(const write_stream* stream, const char* name, wchar_t* wide)
{
    char path[OUTPUT_PATH_BYTES];
    size_t directory = static_cast<size_t>(stream->name_offset);
    size_t length = std::strlen(name);
    // Equality is refused too, to leave a byte for the NUL: 10 bytes of directory and a name of 5
    // need 16.
    if (directory + length >= sizeof path) {
        return false;
    }
    std::memcpy(path, stream->target, directory);
    std::memcpy(path + directory, name, length + 1);
    return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, OUTPUT_PATH_BYTES) != 0;
}

// Call it straight after the failed call, since later system calls may overwrite the last error.
int windows_error()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}
#endif

} // namespace

// For art.gfx and the mark ".tilvex-" the name takes 1 + 7 + 8 + 6 = 22 bytes and a NUL. Nothing
// is written to `name` when it does not fit.
bool make_hidden_name(const write_stream* stream, const char* mark, char* name)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const char* base = final_name(stream);
    size_t base_length = std::strlen(base);
    // Cutting a long base keeps the hidden name short: with ".tilvex-old-" it is at most 1 + 200 +
    // 12 + 6 = 219 bytes.
    if (base_length > HIDDEN_BASE_BYTES) {
        base_length = HIDDEN_BASE_BYTES;
    }
    size_t mark_length = std::strlen(mark);
    if (1 + base_length + mark_length + RANDOM_CHARACTERS >= static_cast<size_t>(OUTPUT_HIDDEN_NAME_BYTES)) {
        return false;
    }
    char* at = name;
    *at++ = '.';
    std::memcpy(at, base, base_length);
    at += base_length;
    std::memcpy(at, mark, mark_length);
    at += mark_length;
    for (int i = 0; i < RANDOM_CHARACTERS; ++i) {
        *at++ = LETTERS[next_random() % (sizeof LETTERS - 1)];
    }
    *at = '\0';
    return true;
}

#if defined(_WIN32)

int create_in_directory(const write_stream* stream, const char* name, int mode)
{
    char path[OUTPUT_PATH_BYTES];
    size_t directory = static_cast<size_t>(stream->name_offset);
    size_t length = std::strlen(name);
    if (directory + length >= sizeof path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(path, stream->target, directory);
    std::memcpy(path + directory, name, length + 1);
    // _O_EXCL fails with EEXIST on a taken name; _O_BINARY keeps line ends from being translated.
    return _open(path, _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, mode);
}

int regular_file_in_directory(const write_stream* stream, const char* name)
{
    char path[OUTPUT_PATH_BYTES];
    std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(stream->name_offset), stream->target, name);
    struct _stat64 info;
    if (_stat64(path, &info) != 0) {
        return errno;
    }
    return (info.st_mode & _S_IFMT) == _S_IFREG ? 0 : (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
}

// Windows keeps no hard link here: the commit renames the earlier file aside.
int link_in_directory(const write_stream*, const char*, const char*)
{
    // Neither EEXIST nor ENOENT, so keep_earlier_file goes on to its rename branch.
    return EPERM;
}

int rename_in_directory(const write_stream* stream, const char* from, const char* to)
{
    wchar_t wide_from[OUTPUT_PATH_BYTES];
    wchar_t wide_to[OUTPUT_PATH_BYTES];
    if (!wide_path(stream, from, wide_from) || !wide_path(stream, to, wide_to)) {
        return ENAMETOOLONG;
    }
    // The replace flag gives what renameat does on POSIX: an existing file at `to` is replaced.
    return MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : windows_error();
}

int remove_in_directory(const write_stream* stream, const char* name)
{
    wchar_t wide[OUTPUT_PATH_BYTES];
    if (!wide_path(stream, name, wide)) {
        return ENAMETOOLONG;
    }
    return DeleteFileW(wide) != 0 ? 0 : windows_error();
}

#else

int create_in_directory(const write_stream* stream, const char* name, int mode)
{
    // O_EXCL also refuses a link at the name, dangling or not, so nothing is written through it.
    return openat(stream->directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
}

int regular_file_in_directory(const write_stream* stream, const char* name)
{
    struct stat info;
    // A link is judged as itself, not by its target, and so gives EINVAL.
    if (fstatat(stream->directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    return S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

int link_in_directory(const write_stream* stream, const char* existing, const char* new_name)
{
    // EEXIST when new_name is taken: unlike a rename, a link never replaces a file.
    return linkat(stream->directory, existing, stream->directory, new_name, 0) == 0 ? 0 : errno;
}

int rename_in_directory(const write_stream* stream, const char* from, const char* to)
{
    return renameat(stream->directory, from, stream->directory, to) == 0 ? 0 : errno;
}

int remove_in_directory(const write_stream* stream, const char* name)
{
    // Without AT_REMOVEDIR a directory at the name is refused, not removed.
    return unlinkat(stream->directory, name, 0) == 0 ? 0 : errno;
}

#endif
