// Runs of the built tools that a test steers while they run (POSIX only):
// started with extra environment, signalled, paused and resumed, then
// waited for, with their console text caught in files outside the directory
// under test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using environment = std::vector<std::pair<std::string, std::string>>;

struct started_tool {
    pid_t pid = -1;
    std::string output_path; // standard output
    std::string errors_path; // standard error
};

struct ended_tool {
    int status = -1000; // exit status, or -1000 when it did not exit
    int signal = 0;     // the signal that ended it, or 0
    std::string output;
    std::string errors;
};

// Starts `binary` with `args` in `directory`, standard input the null device,
// `extra` added to the environment; its console text goes to files under
// `log_directory`, named after `tag`.
started_tool start_tool(const std::string& directory, const std::vector<std::string>& args, const environment& extra,
                        const std::string& log_directory, const std::string& tag, const std::string& binary);

// Waits for the tool to end; kills it after `timeout_seconds` (status -1000).
ended_tool wait_for_tool(const started_tool& tool, int timeout_seconds);

// Polls `condition` every few milliseconds; false when it did not come true
// within `timeout_seconds`.
bool wait_until(const std::function<bool()>& condition, int timeout_seconds);

// The environment that preloads the read-fault library (see
// read_fault_shim.cpp) with the given settings.
environment read_faults(const std::string& file, const environment& settings);

// The environment that preloads the commit-fault library (see
// commit_fault_shim.cpp, Linux only) with the given settings.
environment commit_faults(const environment& settings);
