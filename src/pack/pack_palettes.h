// The palette step: the palettes of the pack and each colour tile's
// palette, from the planner (tilvex_palettes), from --in-palette, or, for a
// single indexed picture of indices 0-15, its own palette.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Fills `out`, the palettes and each colour tile's palette, from the colour
// tiles, their sets, colour zero and the given palettes, which it only reads
// in `memory`; `work` is its own. False after the refusal's lines.
bool choose_palettes(const pack_options* options, const pack_memory* memory, palette_step_memory* work,
                     pack_palettes* out);
