// The fuzz harness's surroundings: one scratch directory for the whole
// process, the input file in it, and standard output caught in a file there
// so that each run's console text can be read back.
#pragma once

#include <string>
#include <vector>

#include "expected_output.h"

struct fuzz_scratch {
    std::string directory;             // absolute, without any "."
    std::string input_path;            // directory + "/in.bmp"
    std::string output_paths[3];       // in.gfx, in.pal, in.map
    std::string console_path;          // where standard output goes
};

// Creates the directory under $TMPDIR (or /tmp) and sends standard output to
// its console file; aborts with a message when that is impossible. The
// directory is removed at exit.
const fuzz_scratch& open_fuzz_scratch();

// Empties the console file before a run.
void reset_console();
// Everything printed since reset_console.
std::string read_console();

bool read_whole_file(const std::string& path, byte_vector* content);
void write_whole_file(const std::string& path, const uint8_t* data, size_t size);
bool path_exists(const std::string& path);
void remove_path(const std::string& path);
// The names in the scratch directory, sorted.
std::vector<std::string> scratch_listing();
