// The tile passes of the three modes: bands from a reader, through the pure
// encoders, into the graphics (and map) files' write buffers.
#pragma once

#include "encode/pixel_band.h"
#include "platform/output_file.h"
#include "tilemap/tile_store.h"

#include <cstdint>

// Colour mode: every tile of the image. False when a band could not be read.
bool write_color_tiles(const band_source* source, write_stream* graphics_file);

// -4col: every tile of the image in the mono form. False as above.
// `high_index_pixels` gets the number of pixels whose index is above 3, whose
// two high bits the mono form drops.
bool write_mono_tiles(const band_source* source, write_stream* graphics_file, int64_t* high_index_pixels);

// The results of build_tile_map besides a count: the image holds more unique
// tiles than the store (the pass stops at the position that finds no slot,
// and its files are incomplete), or a band could not be read.
constexpr int32_t TILE_MAP_STORE_FULL = -1;
constexpr int32_t TILE_MAP_UNREADABLE = -2;

// What a map pass found besides its count, for the driver's detail lines.
struct tile_map_facts {
    int32_t unique_tiles; // tiles stored, so the highest index is one less
    int32_t full_column;  // TILE_MAP_STORE_FULL: the tile position that found
    int32_t full_row;     // no slot, counted in tiles from the top left
};

// The map pass's memory, owned by the driver: the unique tiles, and a band's
// candidates, cut at once as colour mode cuts its tiles (the widest band:
// 8 rows of 32,764 bytes) and looked up one by one from there.
constexpr int32_t WIDEST_BAND_BYTES = TILE_SIDE * 32764;
struct map_pass_memory {
    tile_store store;
    alignas(32) unsigned char band_tiles[WIDEST_BAND_BYTES];
};

// -map: writes the unique tiles and the map; returns the number of tile
// positions whose tile repeated an earlier one, TILE_MAP_STORE_FULL or
// TILE_MAP_UNREADABLE.
int32_t build_tile_map(const band_source* source, map_pass_memory* memory, write_stream* graphics_file,
                       write_stream* map_file, tile_map_facts* facts);
