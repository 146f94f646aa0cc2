// POSIX: scratch directories by mkdtemp, the tool spawned by fork and exec
// with its output read through pipes.
#include "support/tool_run.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the tool as a child process and collects what it prints. run_tool makes two pipes, forks,
// and reads both in one poll loop until each has ended; only then does it wait for the child and
// fill in the status. The constructor makes the directory such a run can use.
bool running_on_windows()
{
    return false;
}

scratch_dir::scratch_dir()
{
    // mkdtemp overwrites the six X's in place, so it needs a string it may write to.
    std::string pattern = (fs::temp_directory_path() / "tilvex-test-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

namespace {

// One read per call, since a second could block once the pipe is empty. End of file or a real
// error clears `open`; an interrupted read leaves it set for the next round.
void drain(int fd, std::string* into, bool* open)
{
    char buffer[65536];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into->append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        *open = false;
    }
}

} // namespace

tool_result run_tool(const std::string& directory, const std::vector<std::string>& args, const std::string& binary,
                     int timeout_seconds)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t child = fork();
    if (child == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // While the parent held a write end, its reads would never see end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    tool_result result;
    bool out_open = true;
    bool err_open = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    bool killed = false;
    while (out_open || err_open) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, 100);
        if (ready > 0) {
            if (out_open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                drain(out_pipe[0], &result.output, &out_open);
            }
            if (err_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                drain(err_pipe[0], &result.errors, &err_open);
            }
        }
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    // A killed or signalled child keeps -1000; an exit code of -1 arrives as 255.
    if (!killed && WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    }
    return result;
}

bool make_fifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0644) == 0;
}
