// The colour sets of the colour tiles, what the palette step packs; in ws
// the shade table first, from the grey levels used.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Fills `out`: the sets, each colour tile's set, and in ws the shade table
// (shade_levels, shade_of), from the colour tiles, colour zero and the given
// palettes, which it only reads; false after a refusal's line (a tile with
// more colours than a palette holds, more grey levels than the shade table
// holds).
bool gather_colour_sets(const pack_options* options, const pack_memory* memory, colour_set_table* out);

// The colours a palette holds besides colour zero in this pack.
int32_t palette_capacity(const pack_options* options, const pack_memory* memory);

// The LCD level of a 12-bit colour (0 the brightest, 15 black).
int32_t lcd_level(uint16_t colour);
