// The command line of tilvex-view: one graphics file and options, in any
// order; "--" ends the options.
#pragma once

#include "encode/native_tiles.h"
#include "limits/limits.h"

#include <cstdint>

struct view_options {
    const char* graphics_path;
    const char* palette_path; // nullptr: the grey ramp (mono: four fixed shades)
    const char* shade_path;   // --shade, ws: the shade table's 4 bytes; nullptr: the default table
    const char* map_path;     // nullptr: the tiles in file order
    const char* output_path;
    const char* sprites_prefix; // --sprites: PREFIX.spr, .gfx and .pal as a contact sheet
    int32_t tiles_per_row;
    int32_t scale;
    bool mono;
    // The console's own formats, as tilvex-pack writes them: --native, or any
    // of --mode, --bpp, --tile-base and --palette-base.
    bool native;
    tile_mode mode;       // the tile format (native only; wsc_packed by default)
    int32_t tile_base;    // console tile of the graphics file's tile 0
    int32_t palette_base; // console palette of the palette file's palette 0
    bool help;            // --help anywhere: the usage text, nothing else
    bool version;         // --version anywhere (without --help): the version line
};

enum option_fault {
    option_ok,
    option_unknown,       // argument: the option
    option_missing_value, // argument: the option
    option_repeated,      // argument: the option
    option_bad_number,    // argument: the option, value: what followed it
    option_bad_choice,    // argument: the option, value: what followed it, range: what it takes
    option_bad_base,      // argument: the option, value: what followed it, most: its largest value
    option_second_file,   // argument: the first file, value: the second
    option_no_graphics_file,
    option_no_width,
    option_no_output,
    option_palette_with_mono,
    option_shade_needs_ws,      // --shade outside --mode ws
    option_mono_with_native,    // argument: the native option given with --mono
    option_bpp_needs_wsc,       // --bpp without --mode wsc
    option_tile_base_past_mode, // value: the base as typed
    option_sprites_with_file,   // --sprites and a graphics file (argument) or --map, --pal, --width, --mono
};

struct option_result {
    option_fault fault;
    const char* argument;
    const char* value;
    const char* range;
    int32_t most;
};

// The largest --width or --scale read; what the bitmap can hold is checked
// once the picture's size is known.
constexpr int32_t OPTION_NUMBER_MAX = 65535;

// Reads argv[1] to argv[argc - 1] into `options`; the first fault found.
option_result read_view_options(int argc, char** argv, view_options* options);
