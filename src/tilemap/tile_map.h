// The map optimiser's step: each tile position's candidate looked up among
// the unique tiles so far (the format of its entries: map_entry.h). Only the
// unique tiles go to the graphics file, and the map names the tile to show at
// every position.
#pragma once

#include "tilemap/tile_store.h"

#include <cstdint>

// One map run: the store its unique tiles go to and what it has found.
struct tile_map_state {
    tile_store* store;
    probe_scan scan;       // chosen once for the run: fastest_probe_scan()
    int32_t unique_count;  // unique tiles stored, in slots 0 to unique_count - 1
    int32_t removed_count; // positions whose tile repeated an earlier one
};

enum map_step {
    map_new_tile,  // stored in slot unique_count - 1: it goes to the graphics file
    map_repeat,    // shown by an earlier tile
    map_store_full // no slot left for the candidate: the run cannot go on
};

// Looks up `tile` (32 bytes), put in the store's next free slot, and gives its
// map entry.
map_step map_tile(tile_map_state* state, const unsigned char* tile, uint16_t* entry);
