// The palette step: the palettes of the pack and each colour tile's
// palette, from the planner (tilvex_palettes), from --in-palette, or, for a
// single indexed picture of indices 0-15, its own palette.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Fills memory->palettes (each colour tile's palette too); false after the
// refusal's lines.
bool choose_palettes(const pack_options* options, pack_memory* memory);
