// Windows: scratch directories under the user's temporary directory, the tool
// spawned by CreateProcess in a job object with its output read through pipes.
#include "support/tool_run.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

bool running_on_windows()
{
    return true;
}

scratch_dir::scratch_dir()
{
    static std::atomic<unsigned> made{0};
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned stamp = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        fs::path candidate = base / ("tilvex-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(made++) + "-" + std::to_string(stamp % 100000));
        std::error_code failed;
        if (fs::create_directory(candidate, failed)) {
            path_ = candidate.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory in " + base.string());
}

namespace {

// Starting a process takes up to seconds under Wine on a busy machine, before
// the tool runs a line of its own: that much comes on top of every deadline.
constexpr int START_ALLOWANCE_SECONDS = 10;

// One argument as the C runtime's command line parser reads it back: quoted
// only when it must be, since a quoted wildcard is not expanded.
std::string command_line_argument(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string text = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

std::string full_path(const std::string& path)
{
    char buffer[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(sizeof buffer), buffer, nullptr);
    if (length == 0 || length >= sizeof buffer) {
        return path;
    }
    return std::string(buffer, length);
}

std::string without_carriage_returns(const std::string& text)
{
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines += text[i];
        }
    }
    return lines;
}

struct owned_handle {
    HANDLE handle = nullptr;
    ~owned_handle() { close(); }
    void close()
    {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }
};

// Moves what the pipe holds into `into`; false once the writer has gone.
bool drain(HANDLE pipe, std::string* into)
{
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        char buffer[65536];
        DWORD got = 0;
        DWORD wanted = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, wanted, &got, nullptr)) {
            return false;
        }
        into->append(buffer, got);
    }
}

void make_pipe(owned_handle* reader, owned_handle* writer)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&reader->handle, &writer->handle, &inherit, 0) ||
        !SetHandleInformation(reader->handle, HANDLE_FLAG_INHERIT, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
}

} // namespace

tool_result run_tool(const std::string& directory, const std::vector<std::string>& args, const std::string& binary,
                     int timeout_seconds)
{
    owned_handle out_read, out_write, err_read, err_write, null_in, job;
    make_pipe(&out_read, &out_write);
    make_pipe(&err_read, &err_write);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    null_in.handle = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
    // The job ends the tool and anything it started (the command processor)
    // together when the time is up.
    job.handle = CreateJobObjectA(nullptr, nullptr);
    if (null_in.handle == INVALID_HANDLE_VALUE || job.handle == nullptr) {
        throw std::runtime_error("cannot prepare the tool's process");
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::string program = full_path(binary);
    std::string command_line = command_line_argument(program);
    for (const std::string& arg : args) {
        command_line += " " + command_line_argument(arg);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in.handle;
    startup.hStdOutput = out_write.handle;
    startup.hStdError = err_write.handle;
    PROCESS_INFORMATION process = {};
    // Wine, under load, now and then fails a start with ERROR_INTERNAL_ERROR
    // and starts the same program a moment later: that failure alone is
    // tried again, a few times; any other is the test's.
    constexpr int START_ATTEMPTS = 5;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                           directory.c_str(), &startup, &process)) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == START_ATTEMPTS) {
            throw std::runtime_error("cannot start " + program + " (error " + std::to_string(error) + ")");
        }
        Sleep(200);
    }
    owned_handle process_handle, thread_handle;
    process_handle.handle = process.hProcess;
    thread_handle.handle = process.hThread;
    AssignProcessToJobObject(job.handle, process.hProcess);
    ResumeThread(process.hThread);
    out_write.close();
    err_write.close();
    null_in.close();

    tool_result result;
    std::string output;
    std::string errors;
    bool out_open = true;
    bool err_open = true;
    bool killed = false;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds + START_ALLOWANCE_SECONDS);
    while (out_open || err_open) {
        if (out_open) {
            out_open = drain(out_read.handle, &output);
        }
        if (err_open) {
            err_open = drain(err_read.handle, &errors);
        }
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            TerminateJobObject(job.handle, 1000);
            TerminateProcess(process.hProcess, 1000); // in case it could not join the job
            killed = true;
        }
        if (out_open || err_open) {
            WaitForSingleObject(process.hProcess, 1);
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (!killed && GetExitCodeProcess(process.hProcess, &code)) {
        result.status = static_cast<int>(code & 0xFF);
    }
    result.output = without_carriage_returns(output);
    result.errors = without_carriage_returns(errors);
    return result;
}

bool make_fifo(const std::string&)
{
    return false;
}
