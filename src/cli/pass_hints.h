// Detail lines about what a tile pass found in the picture: the map store
// filling up, a map index the console cannot address, mono pixels whose
// colour index loses its high bits. The console text stays as it is.
#pragma once

#include "cli/tile_passes.h"

#include <cstdint>

// After the "Too many unique tiles" line: where the store filled up.
void explain_store_full(const char* path, const tile_map_facts* facts);

// After a completed -map run: a tile index of 1024 or more.
void explain_map_indices(const char* path, const tile_map_facts* facts);

// After a completed -4col run: pixels whose colour index is above 3.
void explain_high_indices(const char* path, int64_t high_index_pixels);
