// stat() for what the name is, then one more open for errno's reason.
#include "platform/open_reason.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

// Explains a failed open by asking stat what the name is, then opening it once more for errno; an
// empty text means this second open worked.
const char* open_failure_reason(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        return std::strerror(errno);
    }
    if ((info.st_mode & S_IFMT) == S_IFDIR) {
        return "a directory, not a file";
    }
    // Settled before the fopen, since opening a pipe for reading can wait for a writer.
    if ((info.st_mode & S_IFMT) != S_IFREG) {
        return "not a regular file (a pipe or a device)";
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return "";
}

bool path_exists(const char* path)
{
    struct stat info;
#if defined(_WIN32)
    return stat(path, &info) == 0;
#else
    return lstat(path, &info) == 0;
#endif
}
