// The colour step's first half: colour zero, chosen by the documented rule or
// taken from the options, and in ws the palette group (opaque or
// transparent).
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Chooses colour zero and, in ws, the palette group, and says why, into
// `out`, from the colour tiles and the given palettes, which it only reads.
// False after a refusal's line.
bool choose_colour_zero(const pack_options* options, const pack_memory* memory, colour_zero_choice* out);

// Names colour zero on standard error, for a run that succeeded.
void note_colour_zero(const pack_memory* memory);
