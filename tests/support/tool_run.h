// Running the built tool as a user does: in a directory of its own, with
// its standard output captured and its exit status kept.
#pragma once

#include "support/bmp_builder.h"
#include "support/console_text.h"

#include <string>
#include <vector>

// The exit status is the low 8 bits of the process's exit code on every
// platform, as a POSIX shell shows it: -1 is 255 here although Windows keeps
// it as 0xFFFFFFFF. Console text is compared with "\n" line ends: on Windows
// each "\r\n" that the C runtime's text mode writes becomes "\n" in `output`
// and `errors` (key_wait_test_windows.cpp checks the CR LF bytes themselves).
struct tool_result {
    int status = -1000;  // the exit status (255 for -1); -1000 if it did not exit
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

// Runs `binary` with `args` in `directory`, standard input empty (the null
// device); gives up and kills it after `timeout_seconds`. On Windows the
// arguments are quoted only where they need it (empty, blanks, quotes), so
// that the C runtime's start-up still expands wildcards in them, and the
// deadline allows 10 more seconds for starting the process (slow under Wine).
tool_result run_tool(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& binary = TILVEX_BINARY, int timeout_seconds = 20);

// The console text every run starts with.
inline std::string banner_text()
{
    return BANNER_TEXT;
}

// Makes a named pipe; false where the platform has none in its file system.
bool make_fifo(const std::string& path);
