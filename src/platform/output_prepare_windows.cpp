// Outputs on Windows: the final name checked (a device such as NUL is
// written in place, a read-only file refused), and the temporary file made
// beside it by its path.
#include "platform/output_system.h"

#include "platform/output_directory.h"
#include "platform/output_names.h"
#include "platform/signal_cleanup.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

int open_for_writing(const char* path)
{
    return _open(path, _O_WRONLY | _O_BINARY);
}

int close_file(int descriptor)
{
    return _close(descriptor);
}

long write_some(int descriptor, const unsigned char* bytes, size_t count)
{
    unsigned int piece = count > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(count);
    return _write(descriptor, bytes, piece);
}

int new_file_mode()
{
    return _S_IREAD | _S_IWRITE;
}

int list_for_cleanup(const write_stream* stream, const char* name)
{
    char path[OUTPUT_PATH_BYTES];
    std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(stream->name_offset), stream->target, name);
    return add_cleanup_path(-1, path);
}

void close_directory(write_stream* stream)
{
    stream->directory = -1;
}

namespace {

int prepare_via_temporary(write_stream* stream)
{
    char directory[OUTPUT_PATH_BYTES];
    std::snprintf(directory, sizeof directory, "%.*s", static_cast<int>(stream->name_offset), stream->target);
    if (!directory_identity_at(directory, &stream->directory_id)) {
        return ENOENT;
    }
    return open_temporary(stream);
}

} // namespace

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
