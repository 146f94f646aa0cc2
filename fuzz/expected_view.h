// What tilvex-view must write for a set of inputs, worked out from the file
// formats alone, without the viewer's code: the view fuzz harness's oracle.
#pragma once

#include "expected_output.h"

#include <cstdint>

struct view_case {
    byte_vector graphics;
    byte_vector palette; // used when has_palette
    byte_vector map;     // used when has_map
    bool has_palette;
    bool has_map;
    bool mono;
    int32_t tiles_per_row; // 1 or more
    int32_t scale;         // 1 or more
    // The console's formats (tilvex-pack's files): --mode and the bases.
    bool native;
    int32_t mode;          // 0 wsc_packed, 1 wsc, 2 wsc --bpp 2, 3 ws
    int32_t tile_base;     // 0-1023 (0-511 in ws)
    int32_t palette_base;  // 0-15
};

// True and the bitmap's bytes when the inputs can be shown; false when the
// viewer must refuse them (a partial tile or map entry, a palette that is not
// 32 bytes, map rows that are not whole, an entry naming a missing tile, a
// picture side over 65,535 pixels, a palette with --mono; in the console's
// formats also a palette file of the wrong size or past palette 15, an entry
// below a base, past the files or in the bank ws lacks).
bool expected_view(const view_case& c, byte_vector* bitmap);
