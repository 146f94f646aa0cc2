// The memory of a view run, in one record that the driver owns and hands to
// each step: the input windows, the tiles a map addresses, one band of the
// picture and the output buffer. Nothing here grows with the picture.
#pragma once

#include "encode/color_tiles.h"
#include "tilemap/map_entry.h"
#include "view/view_layout.h"

#include <cstdint>

// A map entry's 14 index bits address 16,384 tiles (512 KiB as colour
// tiles); a screen entry 1,024 of them.
constexpr int32_t MOST_ADDRESSED_TILES = MAP_TILE_INDEX_MASK + 1;

// The largest palette file: 16 palettes of 32 bytes.
constexpr int32_t MOST_PALETTE_FILE_BYTES = 16 * PALETTE_FILE_BYTES;

constexpr int32_t GRAPHICS_WINDOW_BYTES = 256 * 1024;
constexpr int32_t MAP_WINDOW_BYTES = 64 * 1024;
// The picture is written a band of rows at a time, a few system calls per
// megabyte.
constexpr int32_t OUTPUT_BUFFER_BYTES = 256 * 1024;

static_assert(MAP_ENTRY_BYTES * MOST_TILES_PER_ROW <= MAP_WINDOW_BYTES, "a band's entries fit the map window");
static_assert(COLOR_TILE_BYTES * MOST_TILES_PER_ROW <= GRAPHICS_WINDOW_BYTES, "a band's tiles fit the graphics window");

struct view_memory {
    alignas(64) unsigned char graphics_window[GRAPHICS_WINDOW_BYTES];
    alignas(64) unsigned char map_window[MAP_WINDOW_BYTES];
    unsigned char palette_window[MOST_PALETTE_FILE_BYTES];
    // With a map, the tiles it addresses, read once and decoded into colour
    // tiles (indices, two a byte), tile n of the graphics file at tiles[n].
    alignas(64) unsigned char tiles[MOST_ADDRESSED_TILES][COLOR_TILE_BYTES];
    // One band: 8 pixel rows in the output's packing (two pixels a byte at 4
    // bits, one at 8), and a row enlarged by --scale.
    alignas(64) unsigned char band[TILE_SIDE][MOST_PIXELS_PER_ROW];
    alignas(64) unsigned char output_row[MOST_PIXELS_PER_ROW];
    unsigned char band_entries[MAP_ENTRY_BYTES * MOST_TILES_PER_ROW];
    alignas(64) unsigned char output_buffer[OUTPUT_BUFFER_BYTES];
};
