// A library the tests preload (LD_PRELOAD) into the built tools to watch and
// break the last steps of a run: the forcing of each output to the disk, the
// closing of its descriptor and the renames. The environment says what:
//   TILVEX_SYNC_FAULT=fsync|close  that call fails with EIO for every file
//                                  whose name (the last part of its path)
//                                  contains TILVEX_SYNC_FAULT_NAME; a close
//                                  that fails has still closed the descriptor,
//                                  as the system's close does
//   TILVEX_SYNC_LOG                a file that gets a line for each call, in
//                                  the order of the calls:
//                                    writeback PATH   sync_file_range
//                                    fsync file PATH  fsync or fdatasync
//                                    fsync directory PATH
//                                    rename FROM TO   as the tool named them
//                                    failed fsync|close PATH
//                                  PATH is the descriptor's file as the
//                                  system names it (/proc/self/fd)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum fault_call { fault_nothing, fault_fsync, fault_close };

struct sync_plan {
    bool ready;
    fault_call call;
    const char* name_part;
    const char* log;
};

sync_plan plan;

void read_plan()
{
    if (plan.ready) {
        return;
    }
    plan.ready = true;
    const char* call = std::getenv("TILVEX_SYNC_FAULT");
    const char* name = std::getenv("TILVEX_SYNC_FAULT_NAME");
    if (call != nullptr && name != nullptr && *name != '\0') {
        plan.call = std::strcmp(call, "fsync") == 0 ? fault_fsync : std::strcmp(call, "close") == 0 ? fault_close
                                                                                                     : fault_nothing;
        plan.name_part = name;
    }
    plan.log = std::getenv("TILVEX_SYNC_LOG");
}

template <typename T>
T next_function(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

using descriptor_function = int (*)(int);
using rename_function = int (*)(const char*, const char*);
using range_function = int (*)(int, off64_t, off64_t, unsigned int);

int real_close(int descriptor)
{
    static descriptor_function real = next_function<descriptor_function>("close");
    return real(descriptor);
}

// The file open at `descriptor`, or "?".
void descriptor_path(int descriptor, char* path, size_t room)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    ssize_t length = readlink(link, path, room - 1);
    if (length < 0) {
        std::snprintf(path, room, "?");
        return;
    }
    path[length] = '\0';
}

bool is_directory(int descriptor)
{
    struct stat info;
    return fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular(int descriptor)
{
    struct stat info;
    return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

bool hit(fault_call call, const char* path)
{
    if (plan.call != call) {
        return false;
    }
    const char* slash = std::strrchr(path, '/');
    return std::strstr(slash != nullptr ? slash + 1 : path, plan.name_part) != nullptr;
}

void log_line(const char* first, const char* second, const char* third)
{
    if (plan.log == nullptr) {
        return;
    }
    int descriptor = open(plan.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return;
    }
    char line[2 * 4096 + 64];
    int length = std::snprintf(line, sizeof line, "%s %s%s%s\n", first, second, third[0] != '\0' ? " " : "", third);
    if (length > 0 && write(descriptor, line, static_cast<size_t>(length)) < 0) {
        // nowhere to report it; the test sees a line missing
    }
    real_close(descriptor);
}

int faulty_sync(const char* which, int descriptor)
{
    read_plan();
    char path[4096];
    descriptor_path(descriptor, path, sizeof path);
    if (is_regular(descriptor) && hit(fault_fsync, path)) {
        log_line("failed fsync", path, "");
        errno = EIO;
        return -1;
    }
    static descriptor_function real_fsync = next_function<descriptor_function>("fsync");
    static descriptor_function real_fdatasync = next_function<descriptor_function>("fdatasync");
    int result = std::strcmp(which, "fsync") == 0 ? real_fsync(descriptor) : real_fdatasync(descriptor);
    int error = errno;
    log_line("fsync", is_directory(descriptor) ? "directory" : "file", path);
    errno = error;
    return result;
}

} // namespace

extern "C" {

int fsync(int descriptor)
{
    return faulty_sync("fsync", descriptor);
}

int fdatasync(int descriptor)
{
    return faulty_sync("fdatasync", descriptor);
}

int close(int descriptor)
{
    read_plan();
    if (plan.call != fault_close || descriptor < 0) {
        return real_close(descriptor);
    }
    char path[4096];
    descriptor_path(descriptor, path, sizeof path);
    bool fails = is_regular(descriptor) && hit(fault_close, path);
    int result = real_close(descriptor);
    if (result == 0 && fails) {
        log_line("failed close", path, "");
        errno = EIO;
        return -1;
    }
    return result;
}

int sync_file_range(int descriptor, off64_t offset, off64_t count, unsigned int flags)
{
    read_plan();
    static range_function real = next_function<range_function>("sync_file_range");
    int result = real(descriptor, offset, count, flags);
    int error = errno;
    char path[4096];
    descriptor_path(descriptor, path, sizeof path);
    log_line("writeback", path, "");
    errno = error;
    return result;
}

int rename(const char* from, const char* to) noexcept
{
    read_plan();
    static rename_function real = next_function<rename_function>("rename");
    int result = real(from, to);
    int error = errno;
    if (result == 0) {
        log_line("rename", from, to);
    }
    errno = error;
    return result;
}

} // extern "C"
