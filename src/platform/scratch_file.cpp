// POSIX: mkstemp in $TMPDIR (or /tmp), unlinked at once, pread and pwrite.
// Windows: a file in GetTempPath's folder opened to be deleted on close,
// read and written at an offset through OVERLAPPED.
#include "platform/scratch_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The longest single system call: well inside every system's count type.
constexpr int64_t LARGEST_CALL = 1 << 30;

// Keeps the first failure only: a later one leaves `error` as it is. A zero `error` is stored as
// EIO, since 0 in the struct means no failure. Returning false lets callers record and report in
// one statement.
bool fail(scratch_file* file, int error)
{
    if (file->error == 0) {
        file->error = error != 0 ? error : EIO;
    }
    return false;
}

} // namespace

#if defined(_WIN32)

bool scratch_open(scratch_file* file)
{
    // Set before anything can fail, so that scratch_close after a failed open finds -1 and does
    // nothing.
    file->handle = -1;
    file->error = 0;
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns the size it needs when the buffer is too small, hence the upper check.
    // With 0 as its number, GetTempFileNameA also creates the file, empty, to reserve the name.
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "tvx", 0, path) == 0) {
        return fail(file, EACCES);
    }
    // CREATE_ALWAYS because the file already exists by now; the share mode of 0 keeps others from
    // opening it while this handle is open.
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // No handle exists to delete the file on close, so the reserved one is removed by name.
        DeleteFileA(path);
        return fail(file, EACCES);
    }
    file->handle = reinterpret_cast<intptr_t>(handle);
    return true;
}

bool scratch_write_at(scratch_file* file, int64_t offset, const void* bytes, int64_t count)
{
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(count < LARGEST_CALL ? count : LARGEST_CALL);
        OVERLAPPED at{};
        // The offset travels as two 32-bit halves: 5 GiB (0x140000000) gives Offset 0x40000000 and
        // OffsetHigh 1.
        at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
        DWORD done = 0;
        // The handle was opened without FILE_FLAG_OVERLAPPED, so the call finishes before it
        // returns and `done` is final. A count of zero must fail, or the loop would never end.
        if (!WriteFile(reinterpret_cast<HANDLE>(file->handle), from, piece, &done, &at) || done == 0) {
            return fail(file, GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO);
        }
        from += done;
        offset += done;
        count -= done;
    }
    return true;
}

bool scratch_read_at(scratch_file* file, int64_t offset, void* bytes, int64_t count)
{
    unsigned char* to = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(count < LARGEST_CALL ? count : LARGEST_CALL);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
        DWORD done = 0;
        // Running into the end of the file is a failure too; the bytes read by earlier rounds stay
        // in the caller's buffer.
        if (!ReadFile(reinterpret_cast<HANDLE>(file->handle), to, piece, &done, &at) || done == 0) {
            return fail(file, EIO);
        }
        to += done;
        offset += done;
        count -= done;
    }
    return true;
}

void scratch_close(scratch_file* file)
{
    if (file->handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(file->handle));
        file->handle = -1;
    }
}

#else

bool scratch_open(scratch_file* file)
{
    file->handle = -1;
    file->error = 0;
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; used as it is, it would put the file in the root directory.
    if (folder == nullptr || *folder == '\0') {
        folder = "/tmp";
    }
    char path[4096];
    const int length = std::snprintf(path, sizeof path, "%s/tilvex-scratch-XXXXXX", folder);
    // snprintf returns the full length wanted, so 4096 or more means the path was cut, and with it
    // the X's that mkstemp must replace.
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return fail(file, ENAMETOOLONG);
    }
    const int descriptor = mkstemp(path);
    if (descriptor < 0) {
        return fail(file, errno);
    }
    // The open descriptor keeps the data alive without a name; the space is freed once it is
    // closed, even by a crash.
    unlink(path);
    // Keeps programs started through exec from inheriting the descriptor, and so from holding the
    // disk space.
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    file->handle = descriptor;
    return true;
}

bool scratch_write_at(scratch_file* file, int64_t offset, const void* bytes, int64_t count)
{
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // A count of 2.5 GiB goes out as 1, 1 and 0.5 GiB, if each call takes all it is given.
        const size_t piece = static_cast<size_t>(count < LARGEST_CALL ? count : LARGEST_CALL);
        const ssize_t done = pwrite(static_cast<int>(file->handle), from, piece, static_cast<off_t>(offset));
        // Interrupted by a signal before a byte moved: the same piece is tried again.
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // A return of zero sets no errno, so ENOSPC stands in for it.
        if (done <= 0) {
            return fail(file, done < 0 ? errno : ENOSPC);
        }
        from += done;
        offset += done;
        count -= done;
    }
    return true;
}

bool scratch_read_at(scratch_file* file, int64_t offset, void* bytes, int64_t count)
{
    unsigned char* to = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const size_t piece = static_cast<size_t>(count < LARGEST_CALL ? count : LARGEST_CALL);
        const ssize_t done = pread(static_cast<int>(file->handle), to, piece, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // Zero here is the end of the file: the range asked for reaches past what was written.
        if (done <= 0) {
            return fail(file, done < 0 ? errno : EIO);
        }
        to += done;
        offset += done;
        count -= done;
    }
    return true;
}

void scratch_close(scratch_file* file)
{
    if (file->handle != -1) {
        close(static_cast<int>(file->handle));
        // Makes a second close harmless; `error` is kept for the caller to read afterwards.
        file->handle = -1;
    }
}

#endif
