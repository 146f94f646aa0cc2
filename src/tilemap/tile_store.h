// The unique colour tiles of a map run, and the flip-aware search among them.
#pragma once

#include "encode/color_tiles.h"
#include "limits/limits.h"
#include "encode/pixel_band.h"
#include "tilemap/map_entry.h"
#include "tilemap/probe_scan.h"

#include <cstdint>

constexpr int32_t TILE_STORE_SLOTS = COLOR_CONSOLE_TILES + 1; // 1024 unique tiles and the candidate above them
constexpr int32_t TILE_NO_MATCH = -1;

// The row arrays' length: the slots rounded up to a whole scan step.
constexpr int32_t TILE_STORE_ROW_SLOTS = (TILE_STORE_SLOTS + TILE_SCAN_SPAN - 1) / TILE_SCAN_SPAN * TILE_SCAN_SPAN;

struct alignas(32) stored_tile {
    unsigned char bytes[COLOR_TILE_BYTES];
};

// Slot n holds unique tile n of the graphics file; the slot above the last
// unique tile holds the candidate being looked up. Beside the tiles, the
// mirror key of each of their 8 rows (row_mirror_key, tile_mirror.h), one
// array a row, slot by slot, so that the search tests several slots at once:
// a stored row can equal the same row of one of the candidate's four images
// only if its key equals the key of that row or of the row opposite it, two
// comparisons instead of four. The caller owns it.
struct tile_store {
    stored_tile slots[TILE_STORE_SLOTS];
    alignas(32) uint32_t row_keys[TILE_SIDE][TILE_STORE_ROW_SLOTS];
};

// Puts `tile` (32 bytes) in slot `slot`, its row keys included.
void store_tile(tile_store* store, int32_t slot, const unsigned char* tile);

// Fills in the row keys of the tile already in slot `slot`'s bytes: a
// candidate needs none to be looked up, only once it is kept.
void key_stored_tile(tile_store* store, int32_t slot);

// Looks for the tile of slot `candidate_slot` among the slots below it, in
// slot order, each unchanged, then mirrored left-right, top-bottom and both
// ways. Returns the first match as a map entry (slot | flip flags), or
// TILE_NO_MATCH. Every slot below `candidate_slot` was filled by store_tile
// (or keyed by key_stored_tile), the candidate's bytes at least are in place;
// `candidate_slot` must be below TILE_STORE_SLOTS. Runs the fastest scan.
int32_t find_tile_match(const tile_store* store, int32_t candidate_slot);

// The same search with the probe scan `scan`, which must be available: every
// scan gives the same answer.
int32_t find_tile_match_using(const tile_store* store, int32_t candidate_slot, probe_scan scan);
