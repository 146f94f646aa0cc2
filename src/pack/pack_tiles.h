// The tiles step: the --tiles file's tiles stored first, keeping their
// numbers; then every tile position's index tile looked up among the stored
// tiles (lowest tile first; unchanged, mirrored left-right, top-bottom,
// both), stored if new, and the position's screen entry made.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Reads --tiles into the first slots of `out`'s store; false after the
// refusal's line.
bool load_given_tiles(const pack_options* options, stored_tiles* out);

// Stores the pictures' tiles in `out` (after the --tiles file's) and turns
// every position of the maps' scratch file `maps` into its screen entry, a
// stretch at a time through `chunk` (PACK_CHUNK_POSITIONS words). The
// pictures, index tiles and palettes it only reads in `memory`. False after
// the refusal's line (more tiles than the mode holds).
bool store_pack_tiles(const pack_options* options, const pack_memory* memory, scratch_file* maps, uint16_t* chunk,
                      stored_tiles* out);
