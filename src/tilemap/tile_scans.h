// The search compiled for each scan: search_tile_store (tile_search.h) with
// that scan's instruction set. A form this build does not have returns
// TILE_NO_MATCH and says so through its `_built` function.
#pragma once

#include "tilemap/tile_store.h"

int32_t search_portable(const tile_store* store, int32_t candidate_slot);

bool sse2_search_built();
int32_t search_sse2(const tile_store* store, int32_t candidate_slot);

bool avx2_search_built();
int32_t search_avx2(const tile_store* store, int32_t candidate_slot);
