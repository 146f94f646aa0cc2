// The colour steps: colour zero chosen (or taken from the options), then
// each colour tile's colour set, the distinct sets numbered for the palette
// step. On the mono console the colours are first made LCD levels and the
// levels entries of the shade table.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Chooses colour zero and, in ws, the palette group, and says why in
// memory->colour_zero_reason. False after a refusal's line.
bool choose_colour_zero(const pack_options* options, pack_memory* memory);

// Fills memory->sets and each colour tile's set; false after a refusal's
// line (a tile with more colours than a palette holds).
bool gather_colour_sets(const pack_options* options, pack_memory* memory);

// The colours a palette holds besides colour zero in this pack.
int32_t palette_capacity(const pack_options* options, const pack_memory* memory);

// Names colour zero on standard error, for a run that succeeded.
void note_colour_zero(const pack_memory* memory);

// The LCD level of a 12-bit colour (0 the brightest, 15 black).
int32_t lcd_level(uint16_t colour);
