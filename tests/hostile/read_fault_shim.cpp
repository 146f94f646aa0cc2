// A library the tests preload (LD_PRELOAD) into the built tools to make one
// file's reads misbehave as a failing disk or a file cut short would: every
// read of the file named by TILVEX_FAULT_FILE, through the C library's fread
// or the system's read and pread, passes through here. The environment says
// how:
//   TILVEX_FAULT=eio|short  reads reaching offset TILVEX_FAULT_FROM or beyond
//                           fail with EIO, or end there as at the end of file;
//                           with TILVEX_FAULT_AFTER_READS=N instead, every
//                           read after the first N fails with EIO, or gives
//                           half the bytes asked for; with
//                           TILVEX_FAULT_FIRST_READS=N, only the first N
//                           reads fail with EIO, or give nothing, and the
//                           later ones are whole (a disk that recovers)
//   TILVEX_FAULT_DELAY_MS   a pause before each read, so that a test can act
//                           while the run is in its passes
//   TILVEX_FAULT_LOG        a file that gets "reads N" at exit: how many read
//                           calls reached the file
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

enum fault_kind { fault_none, fault_eio, fault_short };

struct fault_plan {
    bool ready;
    bool watching;
    dev_t device;
    ino_t inode;
    fault_kind kind;
    long long from;
    long long after_reads; // -1: by offset
    long long first_reads; // -1: not by the first reads
    long delay_ms;
    long long reads;
};

fault_plan plan;

void read_plan()
{
    if (plan.ready) {
        return;
    }
    plan.ready = true;
    const char* file = std::getenv("TILVEX_FAULT_FILE");
    struct stat info;
    if (file == nullptr || stat(file, &info) != 0) {
        return;
    }
    plan.watching = true;
    plan.device = info.st_dev;
    plan.inode = info.st_ino;
    const char* kind = std::getenv("TILVEX_FAULT");
    plan.kind = kind == nullptr ? fault_none : std::strcmp(kind, "eio") == 0 ? fault_eio
                                           : std::strcmp(kind, "short") == 0 ? fault_short
                                                                              : fault_none;
    const char* from = std::getenv("TILVEX_FAULT_FROM");
    plan.from = from == nullptr ? 0 : std::atoll(from);
    const char* after = std::getenv("TILVEX_FAULT_AFTER_READS");
    plan.after_reads = after == nullptr ? -1 : std::atoll(after);
    const char* first = std::getenv("TILVEX_FAULT_FIRST_READS");
    plan.first_reads = first == nullptr ? -1 : std::atoll(first);
    const char* delay = std::getenv("TILVEX_FAULT_DELAY_MS");
    plan.delay_ms = delay == nullptr ? 0 : std::atol(delay);
}

bool watched(int descriptor)
{
    read_plan();
    if (!plan.watching || descriptor < 0) {
        return false;
    }
    struct stat info;
    return fstat(descriptor, &info) == 0 && info.st_dev == plan.device && info.st_ino == plan.inode;
}

void before_read()
{
    ++plan.reads;
    if (plan.delay_ms > 0) {
        struct timespec pause = {plan.delay_ms / 1000, (plan.delay_ms % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

// How many of `count` bytes at `offset` the read may give; all of them when
// it is not to fail.
size_t allowed_bytes(long long offset, size_t count, bool* fails)
{
    if (plan.first_reads >= 0) {
        *fails = plan.kind != fault_none && plan.reads <= plan.first_reads;
        return *fails ? 0 : count;
    }
    if (plan.after_reads >= 0) {
        *fails = plan.kind != fault_none && plan.reads > plan.after_reads;
        return !*fails ? count : plan.kind == fault_short ? count / 2 : 0;
    }
    *fails = plan.kind != fault_none && offset + static_cast<long long>(count) > plan.from;
    if (!*fails) {
        return count;
    }
    return offset < plan.from ? static_cast<size_t>(plan.from - offset) : 0;
}

template <typename T>
T next_function(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

using fread_function = size_t (*)(void*, size_t, size_t, FILE*);
using read_function = ssize_t (*)(int, void*, size_t);
using pread_function = ssize_t (*)(int, void*, size_t, off_t);

size_t faulty_fread(fread_function real, void* destination, size_t size, size_t count, FILE* file)
{
    if (size == 0 || !watched(fileno(file))) {
        return real(destination, size, count, file);
    }
    before_read();
    bool fails = false;
    size_t allowed = allowed_bytes(static_cast<long long>(ftello(file)), size * count, &fails);
    if (!fails) {
        return real(destination, size, count, file);
    }
    size_t got = allowed / size > 0 ? real(destination, size, allowed / size, file) : 0;
    if (plan.kind == fault_eio) {
        file->_flags |= _IO_ERR_SEEN;
        errno = EIO;
    } else {
        file->_flags |= _IO_EOF_SEEN;
    }
    return got;
}

ssize_t faulty_read(int descriptor, void* destination, size_t count, long long offset, bool positioned)
{
    before_read();
    bool fails = false;
    size_t allowed = allowed_bytes(offset, count, &fails);
    if (fails && allowed == 0) {
        if (plan.kind == fault_eio) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    if (positioned) {
        static pread_function real = next_function<pread_function>("pread");
        return real(descriptor, destination, allowed, static_cast<off_t>(offset));
    }
    static read_function real = next_function<read_function>("read");
    return real(descriptor, destination, allowed);
}

struct log_at_exit {
    ~log_at_exit()
    {
        const char* log = std::getenv("TILVEX_FAULT_LOG");
        if (log == nullptr || !plan.watching) {
            return;
        }
        int descriptor = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (descriptor >= 0) {
            char line[64];
            int length = std::snprintf(line, sizeof line, "reads %lld\n", plan.reads);
            if (write(descriptor, line, static_cast<size_t>(length)) < 0) {
                // nothing to report it to
            }
            close(descriptor);
        }
    }
} logger;

} // namespace

extern "C" {

size_t fread(void* destination, size_t size, size_t count, FILE* file)
{
    static fread_function real = next_function<fread_function>("fread");
    return faulty_fread(real, destination, size, count, file);
}

size_t fread_unlocked(void* destination, size_t size, size_t count, FILE* file)
{
    static fread_function real = next_function<fread_function>("fread_unlocked");
    return faulty_fread(real, destination, size, count, file);
}

size_t __fread_chk(void* destination, size_t room, size_t size, size_t count, FILE* file)
{
    (void)room;
    static fread_function real = next_function<fread_function>("fread");
    return faulty_fread(real, destination, size, count, file);
}

ssize_t read(int descriptor, void* destination, size_t count)
{
    if (!watched(descriptor)) {
        static read_function real = next_function<read_function>("read");
        return real(descriptor, destination, count);
    }
    return faulty_read(descriptor, destination, count, static_cast<long long>(lseek(descriptor, 0, SEEK_CUR)), false);
}

ssize_t pread(int descriptor, void* destination, size_t count, off_t offset)
{
    if (!watched(descriptor)) {
        static pread_function real = next_function<pread_function>("pread");
        return real(descriptor, destination, count, offset);
    }
    return faulty_read(descriptor, destination, count, static_cast<long long>(offset), true);
}

ssize_t pread64(int descriptor, void* destination, size_t count, off_t offset)
{
    return pread(descriptor, destination, count, offset);
}

} // extern "C"
