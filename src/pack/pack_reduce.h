// --reduce: pictures whose tiles do not fit the palettes read again in 8-bit
// colour, reduced (src/reduce) to the palettes the pack may use, and their
// reduced tiles made the colour tiles, as if the pictures had been drawn so.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"
#include "pack/pack_read.h"

// After choose_colour_zero, whose choice it reads in `memory`. Reads the
// pictures again through the read step's `parts` and fills them anew from
// the reduction (the colour tiles, every picture's map); `reduction` is its
// own record, in the colour modes with the palettes choose_palettes then
// assigns each tile to, as to given palettes. False after a refusal's line.
bool reduce_pictures(const pack_options* options, const pack_memory* memory, const read_parts* parts,
                     pack_reduction* reduction);

// The summary's line of a reduction.
void print_reduction_summary(const pack_memory* memory);
