// The unique colour tiles of a map run, and the flip-aware search among them.
#pragma once

#include "encode/color_tiles.h"
#include "tilemap/map_entry.h"

#include <cstdint>

constexpr int32_t TILE_STORE_SLOTS = 1025; // 1024 unique tiles and the candidate above them
constexpr int32_t TILE_NO_MATCH = -1;

struct alignas(32) stored_tile {
    unsigned char bytes[COLOR_TILE_BYTES];
};

// Slot n holds unique tile n of the graphics file; the slot above the last
// unique tile holds the candidate being looked up. The caller owns it.
struct tile_store {
    stored_tile slots[TILE_STORE_SLOTS];
};

// Looks for the tile of slot `candidate_slot` among the slots below it, in
// slot order, each unchanged, then mirrored left-right, top-bottom and both
// ways. Returns the first match as a map entry (slot | flip flags), or
// TILE_NO_MATCH. `candidate_slot` must be below TILE_STORE_SLOTS.
int32_t find_tile_match(const tile_store* store, int32_t candidate_slot);
