// The unique colour tiles of a map run, and the flip-aware search among them.
#pragma once

#include "encode/color_tiles.h"
#include "encode/pixel_band.h"
#include "tilemap/map_entry.h"
#include "tilemap/probe_scan.h"

#include <cstdint>

constexpr int32_t TILE_STORE_SLOTS = 1025; // 1024 unique tiles and the candidate above them
constexpr int32_t TILE_NO_MATCH = -1;

// The row arrays' length: the slots rounded up to a whole scan step.
constexpr int32_t TILE_STORE_ROW_SLOTS = (TILE_STORE_SLOTS + PROBE_SCAN_STEP - 1) / PROBE_SCAN_STEP * PROBE_SCAN_STEP;

struct alignas(32) stored_tile {
    unsigned char bytes[COLOR_TILE_BYTES];
};

// Slot n holds unique tile n of the graphics file; the slot above the last
// unique tile holds the candidate being looked up. Beside the tiles, each of
// their 8 rows again as a 32-bit word (its 4 bytes in memory order), one
// array a row, slot by slot, so that the search tests several slots at once.
// The caller owns it.
struct tile_store {
    stored_tile slots[TILE_STORE_SLOTS];
    alignas(32) uint32_t rows[TILE_SIDE][TILE_STORE_ROW_SLOTS];
};

// Puts `tile` (32 bytes) in slot `slot`, its rows included.
void store_tile(tile_store* store, int32_t slot, const unsigned char* tile);

// Looks for the tile of slot `candidate_slot` among the slots below it, in
// slot order, each unchanged, then mirrored left-right, top-bottom and both
// ways. Returns the first match as a map entry (slot | flip flags), or
// TILE_NO_MATCH. Every slot up to `candidate_slot` was filled by store_tile;
// `candidate_slot` must be below TILE_STORE_SLOTS. Runs the fastest scan.
int32_t find_tile_match(const tile_store* store, int32_t candidate_slot);

// The same search with the probe scan `scan`, which must be available: every
// scan gives the same answer.
int32_t find_tile_match_using(const tile_store* store, int32_t candidate_slot, probe_scan scan);
