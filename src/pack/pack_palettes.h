// The palette step: the palettes of the pack and each colour tile's
// palette, from the planner (tilvex_palettes), from --in-palette, or, for a
// single indexed picture of indices 0-15, its own palette. Then each colour
// tile's packed index tile.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Reads --in-palette (a .pal of 32-byte palettes, or an indexed picture whose
// palette entries, 16 at a time, are the palettes) into memory->given.
bool load_given_palettes(const pack_options* options, pack_memory* memory);

// Fills memory->palettes and memory->indexed.palette; false after the
// refusal's lines.
bool choose_palettes(const pack_options* options, pack_memory* memory);

// Fills memory->indexed.packed from each colour tile and its palette.
void make_index_tiles(const pack_options* options, pack_memory* memory);
