// Each colour tile as a packed 4-bit index tile (encode/color_tiles.h), in
// the palette the palette step gave it.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Fills `out` from each colour tile (memory->colours), its palette
// (memory->palettes) and colour zero, which it only reads.
void make_index_tiles(const pack_options* options, const pack_memory* memory, index_tiles* out);
