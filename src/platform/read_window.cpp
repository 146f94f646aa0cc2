// Windowed reads over the C library's FILE, unbuffered there: the caller's
// window is the only buffer. Offsets are 64-bit, so graphics files past
// 2 GiB are measured correctly and refused by size, not misread.
#include "platform/read_window.h"

#include "platform/file_facts.h"

#include <cerrno>
#include <cstring>

namespace {

// Loads the window so that it covers `offset` and runs to the end of the file
// where the file allows: the readers walk forward from where they start, and
// a file no larger than the window is read once whatever the access order.
bool refill_window(read_window* file, int64_t offset)
{
    int64_t start = file->length - file->capacity;
    start = start < offset ? start : offset;
    start = start > 0 ? start : 0;
    file->window_start = start;
    file->window_fill = 0;
    int64_t left = file->length - start;
    int64_t wanted = left < file->capacity ? left : file->capacity;
    if (wanted <= 0 || !seek_file(file->file, start, SEEK_SET)) {
        return false;
    }
    errno = 0;
    file->window_fill = static_cast<int32_t>(std::fread(file->buffer, 1, static_cast<size_t>(wanted), file->file));
    if (file->window_fill < wanted && std::ferror(file->file) && file->read_error == 0) {
        file->read_error = errno != 0 ? errno : EIO;
    }
    return true;
}

} // namespace

bool window_open(read_window* file, const char* path, unsigned char* buffer, int32_t capacity)
{
    file->file = nullptr;
#if !defined(_WIN32)
    // Opening a named pipe for reading would block until some other process
    // opens it for writing. Windows has no such files, and its stat refuses
    // long paths that fopen accepts: there the check after opening counts.
    if (!path_is_regular_file(path)) {
        return false;
    }
#endif
    std::FILE* opened = std::fopen(path, "rb");
    if (opened == nullptr) {
        return false;
    }
    // The path may have changed between the two looks; the open file decides.
    if (!open_file_is_regular(opened) || !seek_file(opened, 0, SEEK_END)) {
        std::fclose(opened);
        return false;
    }
    int64_t length = tell_file(opened);
    if (length < 0) {
        std::fclose(opened);
        return false;
    }
    std::setvbuf(opened, nullptr, _IONBF, 0);
    file->file = opened;
    file->buffer = buffer;
    file->capacity = capacity;
    file->length = length;
    file->window_start = 0;
    file->window_fill = 0;
    file->read_error = 0;
    return true;
}

bool window_read_at(read_window* file, int64_t offset, unsigned char* destination, int32_t count)
{
    if (offset < 0 || count < 0 || count > file->capacity || offset + count > file->length) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    int64_t relative = offset - file->window_start;
    if (relative < 0 || relative + count > file->window_fill) {
        if (!refill_window(file, offset)) {
            return false;
        }
        relative = offset - file->window_start;
        if (relative + count > file->window_fill) {
            return false; // a read error, or the file shrank since it was opened
        }
    }
    std::memcpy(destination, file->buffer + relative, static_cast<size_t>(count));
    return true;
}

const unsigned char* window_view_outside(read_window* file, int64_t offset, int32_t count, window_reach reach)
{
    if (count <= 0 || count > file->capacity || offset < 0 || offset > file->length - count) {
        return nullptr;
    }
    int64_t start = reach == reach_forward ? offset : offset + count - file->capacity;
    if (!refill_window(file, start)) {
        return nullptr;
    }
    int64_t relative = offset - file->window_start;
    if (relative < 0 || relative + count > file->window_fill) {
        return nullptr; // a read error, or the file shrank since it was opened
    }
    return file->buffer + relative;
}

void window_close(read_window* file)
{
    if (file->file != nullptr) {
        std::fclose(file->file);
        file->file = nullptr;
    }
}
