// The input files of a view run, opened and checked in full before any output
// exists: the graphics file, and the palette and map files when given; with a
// map, the tiles it addresses read into memory.
#pragma once

#include "encode/palette_decode.h"
#include "platform/read_window.h"
#include "view/view_memory.h"
#include "view/view_options.h"

#include <cstdint>

struct view_inputs {
    read_window graphics;
    read_window palette;
    read_window map;
    bool graphics_open;
    bool palette_open;
    bool map_open;
    int32_t tile_bytes;      // bytes of one tile of the graphics file: 32 or 16
    int64_t tile_count;      // tiles in the graphics file
    int64_t positions;       // tile positions of the picture, whole rows
    int32_t palette_count;   // palettes in the palette file (1 but in the console's colour modes)
    int64_t tiles_addressed; // with a map: 1 + the highest tile of the file it names, 0 for none
    bool tiles_loaded;       // those tiles are in the memory record's `tiles`
    unsigned char palette_bytes[MOST_PALETTE_FILE_BYTES];
};

enum input_fault {
    input_ok,
    input_cant_open,          // path
    input_partial_tile,       // path, size: not a whole number of tiles
    input_bad_palette_size,   // path, size
    input_palettes_past_base, // path, count: the palettes there are
    input_bad_shade_size,     // path, size
    input_partial_entry,      // path, size: not a whole number of map entries
    input_partial_row,        // path, count: entries that do not fill rows
    input_tile_beyond,        // path, count: the entry, tile: the index it names, size: the tiles there are
    input_tile_past_mode,     // path, count: the entry, tile: the console tile it names
    input_tile_below_base,    // path, count: the entry, tile: the console tile it names
    input_palette_below_base, // path, count: the entry, tile: the palette it names
    input_palette_beyond,     // path, count: the entry, tile: the palette it names, size: the palettes there are
    input_cant_read,          // path: a read failed after the file opened
};

struct input_check {
    input_fault fault;
    const char* path;
    int64_t size;
    int64_t count;
    int64_t tile;
};

// Opens every input that `options` names, in the order graphics, palette,
// map, and checks their sizes; the first fault found. Whatever opened stays
// open for the render and is closed by close_view_inputs, on success or not.
input_check open_view_inputs(const view_options* options, view_memory* memory, view_inputs* inputs);

// Reads the whole map: every entry must name a tile of the graphics file
// (and, in the console's formats, a palette of the palette file); then the
// tiles it names are read into memory, so that the map's order costs no
// further reads.
input_check check_map_entries(const view_options* options, view_memory* memory, view_inputs* inputs);

void close_view_inputs(view_inputs* inputs);
