// File identity by device and file number (POSIX) or by volume serial and
// file index (Windows), never by spelling.
#include "platform/file_identity.h"

#include <cstdio>

#if defined(_WIN32)

#include <windows.h>

namespace {

bool file_id(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return ok;
}

} // namespace

bool same_existing_file(const char* first_path, const char* second_path)
{
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    if (!file_id(first_path, &first) || !file_id(second_path, &second)) {
        return false;
    }
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

#else

#include <sys/stat.h>

bool same_existing_file(const char* first_path, const char* second_path)
{
    struct stat first;
    struct stat second;
    if (stat(first_path, &first) != 0 || stat(second_path, &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

#endif
