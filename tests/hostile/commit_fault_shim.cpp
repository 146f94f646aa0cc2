// A library the tests preload (LD_PRELOAD) into the built tools to watch and
// break the commit of a run: the hard links that keep earlier files, the
// renames, the removals and the directory lock, and any call that would
// force a file to the disk. The environment says what:
//   TILVEX_COMMIT_FAULT=link|rename|link+rename|close|unlink
//                                    the first such call (linkat or link,
//                                    renameat or rename) whose destination's
//                                    last part is TILVEX_COMMIT_FAULT_NAME
//                                    fails with TILVEX_COMMIT_FAULT_ERRNO
//                                    (EIO, EXDEV, EPERM or ENOSPC; EIO when
//                                    unset); with a name starting with "."
//                                    the destination need only start with it;
//                                    for close, the name of the file the
//                                    descriptor is open at (it is closed all
//                                    the same, as the system's close does);
//                                    for unlink, the name removed (unlinkat)
//   TILVEX_COMMIT_FAULT_TIMES=N      fail the first N matching calls (1)
//   TILVEX_COMMIT_PAUSE_AT=N         before the Nth commit step (1 is the
//                                    first link, rename or unlink), log
//                                    "pause N" and sleep
//                                    TILVEX_COMMIT_PAUSE_MS (300), so that a
//                                    test can signal the run at that step
//   TILVEX_COMMIT_LOG                a file that gets a line for each call, in
//                                    the order of the calls:
//                                      lock | unlock
//                                      link EXISTING NEW
//                                      rename FROM TO
//                                      unlink NAME
//                                      failed link|rename FROM TO
//                                      failed unlink NAME
//                                      failed close PATH
//                                      sync PATH    fsync, fdatasync, sync_file_range
//                                    names as the tool passed them (relative
//                                    to the output's directory)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

enum fault_call { fault_nothing = 0, fault_link = 1, fault_rename = 2, fault_close = 4, fault_unlink = 8 };

struct commit_plan {
    bool ready;
    int calls; // fault_call bits
    const char* name;
    int error;
    int times;
    long pause_at;
    long pause_ms;
    const char* log;
    long steps;
};

commit_plan plan;

int error_named(const char* name)
{
    if (name == nullptr) {
        return EIO;
    }
    if (std::strcmp(name, "EXDEV") == 0) {
        return EXDEV;
    }
    if (std::strcmp(name, "EPERM") == 0) {
        return EPERM;
    }
    if (std::strcmp(name, "ENOSPC") == 0) {
        return ENOSPC;
    }
    return EIO;
}

long number(const char* text, long otherwise)
{
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

void read_plan()
{
    if (plan.ready) {
        return;
    }
    plan.ready = true;
    const char* call = std::getenv("TILVEX_COMMIT_FAULT");
    const char* name = std::getenv("TILVEX_COMMIT_FAULT_NAME");
    if (call != nullptr && name != nullptr && *name != '\0') {
        // "unlink" alone: it holds "link" too.
        plan.calls = std::strcmp(call, "unlink") == 0
                         ? fault_unlink
                         : (std::strstr(call, "link") != nullptr ? fault_link : 0) |
                               (std::strstr(call, "rename") != nullptr ? fault_rename : 0) |
                               (std::strstr(call, "close") != nullptr ? fault_close : 0);
        plan.name = name;
    }
    plan.error = error_named(std::getenv("TILVEX_COMMIT_FAULT_ERRNO"));
    plan.times = static_cast<int>(number(std::getenv("TILVEX_COMMIT_FAULT_TIMES"), 1));
    plan.pause_at = number(std::getenv("TILVEX_COMMIT_PAUSE_AT"), 0);
    plan.pause_ms = number(std::getenv("TILVEX_COMMIT_PAUSE_MS"), 300);
    plan.log = std::getenv("TILVEX_COMMIT_LOG");
}

template <typename T>
T next_function(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

void log_line(const char* first, const char* second, const char* third)
{
    if (plan.log == nullptr) {
        return;
    }
    int error = errno;
    int descriptor = open(plan.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        char line[2 * 4096 + 64];
        int length = std::snprintf(line, sizeof line, "%s%s%s%s%s\n", first, second[0] != '\0' ? " " : "", second,
                                   third[0] != '\0' ? " " : "", third);
        if (length > 0 && write(descriptor, line, static_cast<size_t>(length)) < 0) {
            // nowhere to report it; the test sees a line missing
        }
        close(descriptor);
    }
    errno = error;
}

const char* last_part(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// One step of a commit: paused at when asked.
void step()
{
    ++plan.steps;
    if (plan.pause_at != 0 && plan.steps == plan.pause_at) {
        char number_text[32];
        std::snprintf(number_text, sizeof number_text, "%ld", plan.steps);
        log_line("pause", number_text, "");
        timespec pause = {plan.pause_ms / 1000, (plan.pause_ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
}

bool fails(fault_call call, const char* destination)
{
    if ((plan.calls & call) == 0 || plan.times <= 0) {
        return false;
    }
    const char* name = last_part(destination);
    bool matches = plan.name[0] == '.' ? std::strncmp(name, plan.name, std::strlen(plan.name)) == 0
                                       : std::strcmp(name, plan.name) == 0;
    if (matches) {
        --plan.times;
    }
    return matches;
}

// The real call, or the planned failure, logged.
int watched(fault_call call, const char* verb, const char* from, const char* to, int (*real)(const char*, const char*, void*),
            void* context)
{
    read_plan();
    step();
    if (fails(call, to)) {
        char failed[32];
        std::snprintf(failed, sizeof failed, "failed %s", verb);
        log_line(failed, from, to);
        errno = plan.error;
        return -1;
    }
    int result = real(from, to, context);
    if (result == 0) {
        log_line(verb, from, to);
    }
    return result;
}

struct at_pair {
    int from_directory;
    int to_directory;
    int flags;
};

// The file open at `descriptor`, as the system names it, or "".
void descriptor_path(int descriptor, char* path, size_t room)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    ssize_t length = readlink(link, path, room - 1);
    path[length < 0 ? 0 : length] = '\0';
}

int sync_logged(int descriptor)
{
    read_plan();
    char path[4096];
    descriptor_path(descriptor, path, sizeof path);
    log_line("sync", path, "");
    return 0;
}

} // namespace

extern "C" {

int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags)
{
    at_pair pair{from_directory, to_directory, flags};
    return watched(fault_link, "link", from, to,
                   [](const char* a, const char* b, void* context) {
                       using function = int (*)(int, const char*, int, const char*, int);
                       static function real = next_function<function>("linkat");
                       at_pair* p = static_cast<at_pair*>(context);
                       return real(p->from_directory, a, p->to_directory, b, p->flags);
                   },
                   &pair);
}

int link(const char* from, const char* to) noexcept
{
    return watched(fault_link, "link", from, to,
                   [](const char* a, const char* b, void*) {
                       using function = int (*)(const char*, const char*);
                       static function real = next_function<function>("link");
                       return real(a, b);
                   },
                   nullptr);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) noexcept
{
    at_pair pair{from_directory, to_directory, 0};
    return watched(fault_rename, "rename", from, to,
                   [](const char* a, const char* b, void* context) {
                       using function = int (*)(int, const char*, int, const char*);
                       static function real = next_function<function>("renameat");
                       at_pair* p = static_cast<at_pair*>(context);
                       return real(p->from_directory, a, p->to_directory, b);
                   },
                   &pair);
}

int rename(const char* from, const char* to) noexcept
{
    return watched(fault_rename, "rename", from, to,
                   [](const char* a, const char* b, void*) {
                       using function = int (*)(const char*, const char*);
                       static function real = next_function<function>("rename");
                       return real(a, b);
                   },
                   nullptr);
}

int unlinkat(int directory, const char* name, int flags) noexcept
{
    read_plan();
    step();
    using function = int (*)(int, const char*, int);
    static function real = next_function<function>("unlinkat");
    if (fails(fault_unlink, name)) {
        log_line("failed unlink", name, "");
        errno = plan.error;
        return -1;
    }
    int result = real(directory, name, flags);
    if (result == 0) {
        log_line("unlink", name, "");
    }
    return result;
}

int flock(int descriptor, int operation) noexcept
{
    read_plan();
    using function = int (*)(int, int);
    static function real = next_function<function>("flock");
    int result = real(descriptor, operation);
    log_line((operation & LOCK_UN) != 0 ? "unlock" : "lock", "", "");
    return result;
}

int close(int descriptor)
{
    read_plan();
    using function = int (*)(int);
    static function real = next_function<function>("close");
    if ((plan.calls & fault_close) == 0 || descriptor < 0) {
        return real(descriptor);
    }
    char path[4096];
    descriptor_path(descriptor, path, sizeof path);
    const bool failing = fails(fault_close, path);
    int result = real(descriptor);
    if (result == 0 && failing) {
        log_line("failed close", path, "");
        errno = EIO;
        return -1;
    }
    return result;
}

// Forcing to the disk is no part of a run: each such call is logged and does
// nothing.
int fsync(int descriptor)
{
    return sync_logged(descriptor);
}

int fdatasync(int descriptor)
{
    return sync_logged(descriptor);
}

int sync_file_range(int descriptor, off64_t, off64_t, unsigned int)
{
    return sync_logged(descriptor);
}

} // extern "C"
