// Each colour tile as a packed 4-bit index tile (encode/color_tiles.h), in
// the palette the palette step gave it.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Fills memory->indexed.packed from each colour tile and its palette.
void make_index_tiles(const pack_options* options, pack_memory* memory);
