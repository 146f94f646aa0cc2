// The tiles step: the --tiles file's tiles stored first, keeping their
// numbers; then every tile position's index tile looked up among the stored
// tiles (lowest tile first; unchanged, mirrored left-right, top-bottom,
// both), stored if new, and the position's screen entry made.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Reads --tiles into the store's first slots; false after the refusal's line.
bool load_given_tiles(const pack_options* options, pack_memory* memory);

// Stores the pictures' tiles and turns every position into its screen
// entry; false after the refusal's line (more tiles than the mode holds).
bool store_pack_tiles(const pack_options* options, pack_memory* memory);
