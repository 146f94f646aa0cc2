// Running the built tool as a user does: in a directory of its own, with
// its standard output captured and its exit status kept.
#pragma once

#include "support/bmp_builder.h"

#include <string>
#include <vector>

struct tool_result {
    int status = -1000;  // the process exit status (255 for -1); -1000 if it did not exit
    std::string output;  // standard output
    std::string errors;  // standard error
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const bytes& content) const;
    bytes read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the directory, sorted.
    std::vector<std::string> listing() const;

private:
    std::string path_;
};

// Runs `binary` with `args` in `directory`, standard input closed; gives up
// and kills it after `timeout_seconds`.
tool_result run_tool(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& binary = TILVEX_BINARY, int timeout_seconds = 20);

// The console text every run starts with.
std::string banner_text();
