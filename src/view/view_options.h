// The command line of tilvex-view: one graphics file and options, in any
// order; "--" ends the options.
#pragma once

#include <cstdint>

struct view_options {
    const char* graphics_path;
    const char* palette_path; // nullptr: the grey ramp
    const char* map_path;     // nullptr: the tiles in file order
    const char* output_path;
    int32_t tiles_per_row;
    int32_t scale;
    bool mono;
    bool help;    // --help anywhere: the usage text, nothing else
    bool version; // --version anywhere (without --help): the version line
};

enum option_fault {
    option_ok,
    option_unknown,       // argument: the option
    option_missing_value, // argument: the option
    option_repeated,      // argument: the option
    option_bad_number,    // argument: the option, value: what followed it
    option_second_file,   // argument: the first file, value: the second
    option_no_graphics_file,
    option_no_width,
    option_no_output,
    option_palette_with_mono,
};

struct option_result {
    option_fault fault;
    const char* argument;
    const char* value;
};

// The largest --width or --scale read; what the bitmap can hold is checked
// once the picture's size is known.
constexpr int32_t OPTION_NUMBER_MAX = 65535;

// Reads argv[1] to argv[argc - 1] into `options`; the first fault found.
option_result read_view_options(int argc, char** argv, view_options* options);
