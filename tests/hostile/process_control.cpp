// fork and exec, with the console text in files, so that a test may signal
// the tool while it runs without a pipe to drain.
#include "hostile/process_control.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a tool as a child process and collects how it ended. start_tool forks and returns at once
// with the pid and two log paths, which leaves the caller free to signal the child. wait_for_tool
// then polls through wait_until, reaps the child and reads both logs back with read_text. The
// fault helpers at the end only build the environment list that start_tool applies in the child.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

started_tool start_tool(const std::string& directory, const std::vector<std::string>& args, const environment& extra,
                        const std::string& log_directory, const std::string& tag, const std::string& binary)
{
    started_tool tool;
    tool.output_path = log_directory + "/" + tag + ".out";
    tool.errors_path = log_directory + "/" + tag + ".err";
    tool.pid = fork();
    if (tool.pid == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        int out = open(tool.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(tool.errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The logs are opened before chdir, so a relative log path still resolves against the
        // test's own directory.
        if (null_in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Set after the fork, so the test's own environment stays unchanged. A name listed twice
        // ends with its later value.
        for (const auto& [name, value] : extra) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        // argv borrows the strings' buffers, which stay alive until execv replaces the process.
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    return tool;
}

ended_tool wait_for_tool(const started_tool& tool, int timeout_seconds)
{
    ended_tool ended;
    int wait_status = 0;
    // WNOHANG gives 0 while the child runs. The call that returns the pid also reaps it, so wait
    // for each tool only once.
    bool exited = wait_until([&] { return waitpid(tool.pid, &wait_status, WNOHANG) == tool.pid; }, timeout_seconds);
    if (!exited) {
        kill(tool.pid, SIGKILL);
        // Reaps the killed child but leaves signal at 0, so a timeout differs from a tool that
        // died by a signal.
        waitpid(tool.pid, &wait_status, 0);
    } else if (WIFEXITED(wait_status)) {
        ended.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        ended.signal = WTERMSIG(wait_status);
    }
    ended.output = read_text(tool.output_path);
    ended.errors = read_text(tool.errors_path);
    return ended;
}

bool wait_until(const std::function<bool()>& condition, int timeout_seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (!condition()) {
        // Checked after the condition, so even a timeout of 0 tests it once.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace {

// `settings` and the preloading of `library`. A sanitizer build wants its
// runtime first among the libraries; the preloaded one comes before it,
// which is harmless here.
environment preloading(const char* library, const environment& settings)
{
    environment extra = settings;
    extra.emplace_back("LD_PRELOAD", library);
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps the test's own options: "a=1" becomes "a=1:verify_asan_link_order=0". Being appended
    // last, this entry replaces any ASAN_OPTIONS in `settings`.
    std::string options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string();
    extra.emplace_back("ASAN_OPTIONS", options + "verify_asan_link_order=0");
    return extra;
}

} // namespace

environment read_faults(const std::string& file, const environment& settings)
{
    environment extra = preloading(TILVEX_READ_FAULT_LIBRARY, settings);
    extra.emplace_back("TILVEX_FAULT_FILE", file);
    return extra;
}

#if defined(TILVEX_COMMIT_FAULT_LIBRARY)
environment commit_faults(const environment& settings)
{
    return preloading(TILVEX_COMMIT_FAULT_LIBRARY, settings);
}
#endif
