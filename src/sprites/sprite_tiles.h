// The sprite tile store: every tile once, found again as it is or mirrored
// (horizontally, vertically or both), across all frames of a run.
#pragma once

#include "sprites/sprite_frame.h"

#include <cstdint>

// Slots of a tile lookup table: a power of two, at least four times the
// tiles it indexes (each tile is entered in its four flips).
constexpr int32_t SPRITE_STORE_SLOTS = 4096;
constexpr int32_t SPRITE_FRAME_SLOTS = 1024;

struct tile_slot {
    uint32_t hash;
    int16_t tile; // -1 where empty
    uint8_t flip; // the flip that turns the stored tile into the looked-up one
};

// Where a tile was found: its index and the flip that shows it.
struct tile_match {
    int32_t tile; // -1 when not found
    uint8_t flip;
};

struct sprite_tile_store {
    int32_t count;
    sprite_tile tiles[SPRITE_MOST_TILES];
    tile_slot slots[SPRITE_STORE_SLOTS];
};

// An empty store.
void clear_tile_store(sprite_tile_store* store);

// The tile of a frame whose top left is at (x, y).
void cut_sprite_tile(const sprite_frame* frame, int32_t x, int32_t y, sprite_tile* tile);

// The tile flipped.
void flip_sprite_tile(const sprite_tile* tile, uint8_t flip, sprite_tile* flipped);

uint32_t sprite_tile_hash(const sprite_tile* tile);
bool same_sprite_tile(const sprite_tile* a, const sprite_tile* b);

// Table lookups over tiles[0..]: slot_count is a power of two.
void clear_tile_slots(tile_slot* slots, int32_t slot_count);
void enter_tile(tile_slot* slots, int32_t slot_count, const sprite_tile* tiles, int32_t index);
tile_match find_tile(const tile_slot* slots, int32_t slot_count, const sprite_tile* tiles, const sprite_tile* tile);
// The same with the tile's hash known (sprite_tile_hash).
tile_match find_hashed_tile(const tile_slot* slots, int32_t slot_count, const sprite_tile* tiles,
                            const sprite_tile* tile, uint32_t hash);

// Adds a tile to the store; false when the store is full.
bool add_store_tile(sprite_tile_store* store, const sprite_tile* tile);

// The distinct colours of a tile besides the transparent value.
int32_t sprite_tile_colours(const sprite_tile* tile, uint16_t transparent);
