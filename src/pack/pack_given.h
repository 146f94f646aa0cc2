// The palettes an artist fixed by hand (--in-palette), read before the
// pictures.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"

// Reads --in-palette (a .pal of 32-byte palettes, or an indexed picture whose
// palette entries, 16 at a time, are the palettes, read with the run's
// `reader`) into `given`, the step's one output; false after the refusal's
// line.
bool load_given_palettes(const pack_options* options, picture_reader* reader, given_palettes* given);
