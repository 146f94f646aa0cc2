// File identity by device and file number (POSIX) or by volume serial and
// file index (Windows), never by spelling.
#include "platform/file_identity.h"

#include "platform/directory_lock.h"
#include "platform/output_file.h"
#include "platform/output_names.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)

#include <windows.h>

namespace {

// A file name's letters compared as the file system compares them: without
// regard to ASCII case.
bool same_name(const char* first, const char* second)
{
    // Both names advance in step and their ends are compared like letters: "a" and "ab" differ at
    // the second byte, where one has its NUL and the other 'b'.
    for (;; ++first, ++second) {
        char a = *first;
        char b = *second;
        // 'S' is 83, and 83 - 65 + 97 = 115, which is 's'. Bytes outside A to Z stay as they are,
        // so accented letters must match exactly.
        a = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
        b = b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b;
        if (a != b) {
            return false;
        }
        if (a == '\0') {
            return true;
        }
    }
}

// Cuts a copy of the path down to its directory part and asks for that directory's identity. The
// file itself need not exist, which is what same_final_file relies on for outputs not yet made.
bool directory_of(const char* path, directory_identity* identity)
{
    char directory[OUTPUT_PATH_BYTES];
    if (!copy_path(directory, path)) {
        return false;
    }
    // A cut at 0 leaves an empty text, which directory_identity_at opens as ".".
    directory[directory_length(path)] = '\0';
    return directory_identity_at(directory, identity);
}

// Fills `info` from a handle opened for metadata alone. Sharing reads, writes and deletes lets the
// open succeed beside other programs' handles that allow it too.
bool file_id(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return ok;
}

} // namespace

// False also when either path cannot be opened, so false alone does not prove two different files.
// The file index is unique only within a volume, hence the serial number in the comparison.
bool same_existing_file(const char* first_path, const char* second_path)
{
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    if (!file_id(first_path, &first) || !file_id(second_path, &second)) {
        return false;
    }
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Tries the files themselves first, which catches hard links under different names; only then
// falls back to directory and name, for names that do not exist yet.
bool same_final_file(const char* first_path, const char* second_path)
{
    if (same_existing_file(first_path, second_path)) {
        return true;
    }
    directory_identity first;
    directory_identity second;
    if (!directory_of(first_path, &first) || !directory_of(second_path, &second)) {
        return false;
    }
    return same_directory(first, second) &&
           same_name(first_path + directory_length(first_path), second_path + directory_length(second_path));
}

#else

#include <sys/stat.h>

// stat follows links, so a link and its target compare equal. A path that cannot be reached gives
// false, and same_final_file then goes on by name.
bool same_existing_file(const char* first_path, const char* second_path)
{
    struct stat first;
    struct stat second;
    if (stat(first_path, &first) != 0 || stat(second_path, &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

// The directory holding the name `path` reaches, its links followed; and
// where that name starts in `target`.
bool final_directory(const char* path, char* target, directory_identity* identity, int32_t* name_offset)
{
    if (resolve_links(path, target) != 0) {
        return false;
    }
    const int32_t length = directory_length(target);
    char directory[OUTPUT_PATH_BYTES];
    std::memcpy(directory, target, static_cast<size_t>(length));
    directory[length] = '\0';
    struct stat info;
    // stat fails on an empty path, so a bare name such as "s.gfx" asks about "." instead.
    if (stat(length == 0 ? "." : directory, &info) != 0) {
        return false;
    }
    identity->device = static_cast<uint64_t>(info.st_dev);
    identity->inode = static_cast<uint64_t>(info.st_ino);
    *name_offset = length;
    return true;
}

} // namespace

// Compares the names reached after links, not the ones given: a link whose target is still missing
// matches that target's own path.
bool same_final_file(const char* first_path, const char* second_path)
{
    if (same_existing_file(first_path, second_path)) {
        return true;
    }
    char first[OUTPUT_PATH_BYTES];
    char second[OUTPUT_PATH_BYTES];
    directory_identity first_directory;
    directory_identity second_directory;
    int32_t first_name = 0;
    int32_t second_name = 0;
    if (!final_directory(first_path, first, &first_directory, &first_name) ||
        !final_directory(second_path, second, &second_directory, &second_name)) {
        return false;
    }
    // Exact bytes here, where the Windows branch ignores ASCII case.
    return same_directory(first_directory, second_directory) &&
           std::strcmp(first + first_name, second + second_name) == 0;
}

#endif
