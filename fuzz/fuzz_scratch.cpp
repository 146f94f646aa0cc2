// POSIX only: the fuzz build needs clang's libFuzzer, which Debian ships for
// Linux.
#include "fuzz_scratch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty directory name means that nothing is open yet; open_fuzz_scratch tests it so that its
// work is done once.
fuzz_scratch scratch;
int console_fd = -1;

[[noreturn]] void give_up(const char* what)
{
    std::fprintf(stderr, "tilvex fuzz harness: %s\n", what);
    std::abort();
}

// rmdir removes only an empty directory, so the files go first. abort runs no atexit handlers, so
// after give_up this is not called.
void remove_scratch()
{
    for (const std::string& name : scratch_listing()) {
        unlink((scratch.directory + "/" + name).c_str());
    }
    rmdir(scratch.directory.c_str());
}

} // namespace

const fuzz_scratch& open_fuzz_scratch()
{
    if (!scratch.directory.empty()) {
        return scratch;
    }
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so the string must
    // be writable.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tilvex-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        give_up("cannot create a scratch directory (set TMPDIR)");
    }
    // The output names are cut at the path's first ".": a dot in the directory
    // would send them elsewhere.
    if (pattern.find('.') != std::string::npos) {
        // remove_scratch is not registered yet and give_up aborts, so the new directory is removed
        // by hand.
        rmdir(pattern.c_str());
        give_up("the scratch directory's path holds a '.'; set TMPDIR to one without");
    }
    // The tool refuses paths whose output names exceed 254 characters.
    if (pattern.size() > 200) {
        rmdir(pattern.c_str());
        give_up("the scratch directory's path is too long; set TMPDIR to a shorter one");
    }
    scratch.directory = pattern;
    scratch.input_path = pattern + "/in.bmp";
    scratch.output_paths[0] = pattern + "/in.gfx";
    scratch.output_paths[1] = pattern + "/in.pal";
    scratch.output_paths[2] = pattern + "/in.map";
    scratch.console_path = pattern + "/console.txt";
    // Text buffered so far goes to the old standard output instead of the console file.
    std::fflush(stdout);
    console_fd = open(scratch.console_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // After dup2 both descriptors share one file offset, so moving it through either one moves
    // where printing goes on.
    if (console_fd < 0 || dup2(console_fd, STDOUT_FILENO) < 0) {
        give_up("cannot redirect standard output");
    }
    std::atexit(remove_scratch);
    return scratch;
}

void reset_console()
{
    // Text still buffered must reach the file before the cut, or it would turn up in the next
    // run's output.
    std::fflush(stdout);
    // ftruncate leaves the offset alone: without the lseek, a run that follows 120 printed bytes
    // would start at byte 120, behind 120 zero bytes.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) {
        give_up("cannot empty the console file");
    }
}

std::string read_console()
{
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // pread takes its own position and leaves the shared offset where printing stopped.
        ssize_t got = pread(console_fd, buffer, sizeof buffer, at);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return text;
}

bool read_whole_file(const std::string& path, byte_vector* content)
{
    content->clear();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        content->insert(content->end(), buffer, buffer + got);
    }
    close(fd);
    return true;
}

void write_whole_file(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        give_up("cannot write the input file");
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again. With size 0 the file is
    // left empty.
    while (done < size) {
        ssize_t put = write(fd, data + done, size - done);
        if (put <= 0) {
            give_up("cannot write the input file");
        }
        done += static_cast<size_t>(put);
    }
    close(fd);
}

bool path_exists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling link also exists.
    return lstat(path.c_str(), &info) == 0;
}

void remove_path(const std::string& path)
{
    unlink(path.c_str());
}

std::vector<std::string> scratch_listing()
{
    std::vector<std::string> names;
    DIR* dir = opendir(scratch.directory.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    // readdir promises no order; sorting gives equal listings for equal contents.
    std::sort(names.begin(), names.end());
    return names;
}
