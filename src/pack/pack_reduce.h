// --reduce: pictures whose tiles do not fit the palettes read again in 8-bit
// colour, reduced (src/reduce) to the palettes the pack may use, and their
// reduced tiles made the colour tiles, as if the pictures had been drawn so.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// After choose_colour_zero. Fills memory->colours and every picture's map
// anew from the reduction, and in the colour modes memory->reduction.palettes
// (choose_palettes then assigns each tile to them, as to given palettes);
// false after a refusal's line.
bool reduce_pictures(const pack_options* options, pack_memory* memory);

// The summary's line of a reduction.
void print_reduction_summary(const pack_memory* memory);
