// The pack's first step: every picture read band by band and cut into
// tiles; each distinct colour tile kept once (mirror images too, unless
// --no-flip), each tile position its colour tile and flips.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// What the driver hands the read step: its output, the pictures and their
// maps (`input`) and the distinct colour tiles (`colours`), and its working
// memory, the run's picture reader, the index cache and a row of positions
// (PACK_ROW_POSITIONS words at least).
struct read_parts {
    pack_input* input;
    colour_tiles* colours;
    picture_reader* reader;
    index_cache* index_tiles_seen;
    uint16_t* position_chunk;
};

// Reads every picture of `options` into `parts`, each band's positions
// written to the maps' scratch file (opened here; release_pictures closes
// it). False after the refusal's line.
bool read_pictures(const pack_options* options, const read_parts* parts);

void release_pictures(pack_input* input);

// Positions `first` to `first + count - 1` of the maps' scratch file; false
// after the refusal's line when the system refuses them.
bool read_positions(scratch_file* maps, int64_t first, uint16_t* positions, int32_t count);
bool write_positions(scratch_file* maps, int64_t first, const uint16_t* positions, int32_t count);

// The four images of a colour tile: `flips` is POSITION_HFLIP and/or
// POSITION_VFLIP.
void flip_colour_tile(const colour_tile* tile, uint16_t flips, colour_tile* image);

// The position value of `tile` among the colour tiles (an earlier one and
// the flips that show it so, or a new one); -1 when the store is full.
int32_t place_colour_tile(colour_tiles* store, const colour_tile* tile, bool flips_allowed, const tile_place* where);

// The refusal's line for a full store of colour tiles, at `where`; false.
bool refuse_full_store(const pack_options* options, const char* path, int32_t x, int32_t y);

// A picture's file name without its directory and extension.
void picture_name(const char* path, char* name);

// The refusal's line for a picture the reader refused, the reader then
// closed; false.
bool refuse_and_close_picture(picture_status status, const char* path, picture_reader* reader);
