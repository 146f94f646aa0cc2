// The palettes an artist fixed by hand (--in-palette), read before the
// pictures.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Reads --in-palette (a .pal of 32-byte palettes, or an indexed picture whose
// palette entries, 16 at a time, are the palettes) into memory->given; false
// after the refusal's line.
bool load_given_palettes(const pack_options* options, pack_memory* memory);
