/*
 * Handles path text in caller-owned buffers, without allocation. On POSIX, resolve_links copies
 * the name with copy_path, then rewrites that copy link by link, using directory_length to find
 * what a relative link replaces.
 */
#include "platform/output_names.h"

#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

bool copy_path(char* destination, const char* source)
{
    size_t length = std::strlen(source);
    // The terminator needs a byte too, so the longest path taken is 4351 bytes.
    if (length >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
        return false;
    }
    std::memcpy(destination, source, length + 1);
    return true;
}

namespace {

bool is_separator(char c)
{
#if defined(_WIN32)
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

} // namespace

int32_t directory_length(const char* path)
{
    // "out/a.gfx" gives 4; a bare "a.gfx" gives 0.
    int32_t end = 0;
    for (int32_t i = 0; path[i] != '\0'; ++i) {
        if (is_separator(path[i])) {
            end = i + 1;
        }
    }
    return end;
}

#if !defined(_WIN32)
namespace {

// Names of the files this process has open: no link to follow to a file
// that could be replaced, but the stream itself, written in place when it is
// a device or a pipe.
bool names_open_file(const char* path)
{
    return std::strncmp(path, "/proc/", 6) == 0 || std::strncmp(path, "/dev/fd/", 8) == 0;
}

} // namespace

int resolve_links(const char* path, char* target)
{
    if (!copy_path(target, path)) {
        return OUTPUT_PATH_TOO_LONG;
    }
    char link[OUTPUT_PATH_BYTES];
    // The limit ends a cycle of links, which then yields ELOOP.
    for (int hop = 0; hop < 40; ++hop) {
        // Tested on each hop, since a link may lead to such a name.
        if (names_open_file(target)) {
            return NAME_OF_OPEN_FILE;
        }
        struct stat info;
        // A failed lstat also ends the chain with 0, so a missing file passes.
        if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return 0;
        }
        ssize_t length = readlink(target, link, sizeof link - 1);
        if (length < 0) {
            return errno;
        }
        // readlink adds no terminator.
        link[length] = '\0';
        if (link[0] == '/') {
            std::memcpy(target, link, static_cast<size_t>(length) + 1);
            continue;
        }
        // A link "../b" at "out/a" becomes "out/../b".
        size_t keep = static_cast<size_t>(directory_length(target));
        if (keep + static_cast<size_t>(length) >= static_cast<size_t>(OUTPUT_PATH_BYTES)) {
            return OUTPUT_PATH_TOO_LONG;
        }
        std::memcpy(target + keep, link, static_cast<size_t>(length) + 1);
    }
    return ELOOP;
}
#endif
