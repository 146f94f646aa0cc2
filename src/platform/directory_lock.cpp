// Directory commit locks: flock (POSIX) or a named mutex (Windows).
#include "platform/directory_lock.h"

#if defined(_WIN32)

#include <cstdio>

#include <windows.h>

// Makes runs that share a directory wait for each other: on Windows through a mutex whose name is
// built from the directory's identity, elsewhere through an exclusive flock on the given
// descriptor. Neither wait has a time limit. The token goes back to release_directory_lock, which
// does nothing for -1.
intptr_t take_directory_lock(int, const directory_identity& identity)
{
    char name[96];
    std::snprintf(name, sizeof name, "Local\\tilvex-commit-%016llx-%016llx",
                  static_cast<unsigned long long>(identity.device), static_cast<unsigned long long>(identity.inode));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return -1;
    }
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    // An owner that ended without releasing leaves the mutex abandoned: ours now.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return -1;
    }
    return reinterpret_cast<intptr_t>(mutex);
}

bool directory_identity_at(const char* path, directory_identity* identity)
{
    // Access 0 asks for metadata alone, and FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA
    // open a directory.
    HANDLE handle = CreateFileA(path[0] != '\0' ? path : ".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (known) {
        identity->device = info.dwVolumeSerialNumber;
        // Joins two 32-bit halves: high 1 and low 2 give 0x100000002.
        identity->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    return known;
}

void release_directory_lock(int, intptr_t token)
{
    if (token == -1) {
        return;
    }
    HANDLE mutex = reinterpret_cast<HANDLE>(token);
    // Ownership goes before the handle; ReleaseMutex works only on the thread that took the mutex.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

#else

#include <cerrno>

#include <sys/file.h>

intptr_t take_directory_lock(int descriptor, const directory_identity&)
{
    // A signal can interrupt the wait: EINTR starts it again, another error ends it with -1.
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return descriptor;
}

void release_directory_lock(int descriptor, intptr_t token)
{
    if (token != -1) {
        flock(descriptor, LOCK_UN);
    }
}

#endif
