// The standard-stream guard: fcntl (POSIX) or the C runtime's handle table
// (Windows) tells a closed descriptor from an open one.
#include "platform/standard_streams.h"

#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

void guard_standard_streams()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
#if defined(_WIN32)
        if (_get_osfhandle(descriptor) != -1) {
            continue;
        }
        int opened = _open("NUL", _O_RDWR | _O_BINARY);
        if (opened >= 0 && opened != descriptor) {
            _dup2(opened, descriptor);
            _close(opened);
        }
#else
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number: this one, as those below it are open.
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
#endif
    }
}

#if !defined(_WIN32)
bool is_standard_stream_file(const struct stat& file)
{
    if (!S_ISREG(file.st_mode)) {
        return false;
    }
    for (int descriptor = 1; descriptor <= 2; ++descriptor) {
        struct stat stream;
        if (fstat(descriptor, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino) {
            return true;
        }
    }
    return false;
}
#endif
