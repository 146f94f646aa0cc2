// The cover of one frame by 8 x 8 sprites at any pixel offset: the fewest
// sprites that show every opaque pixel (proven where the counted search
// completes), and among those the fewest tiles new to the store.
#pragma once

#include "sprites/cover_sets.h"
#include "sprites/sprite_tiles.h"

#include <cstdint>

enum frame_cover_status {
    FRAME_COVER_DONE,
    FRAME_COVER_TOO_MANY_SPRITES, // more than 128 sprites (sprite_count is the best found, or the bound)
    FRAME_COVER_LINE_FULL,        // more than 32 sprites on the line where_y
    FRAME_COVER_TOO_MANY_COLOURS, // the sprite at where_x, where_y shows more than 15 colours
    FRAME_COVER_TILES_FULL,       // the frame's new tiles take the store past 512
};

struct placed_sprite {
    int16_t x, y; // the top left in frame coordinates (may lie left of or above the frame)
    int16_t tile; // a store tile, or store count + i for the frame's new tile i
    uint8_t flip; // SPRITE_FLIP_X, SPRITE_FLIP_Y
};

struct frame_cover {
    frame_cover_status status;
    int32_t sprite_count;
    placed_sprite sprites[FRAME_MOST_SPRITES]; // top to bottom, then left to right
    int32_t lower_bound;                       // no cover has fewer sprites
    bool proven;                               // sprite_count is the fewest (the search completed)
    int32_t new_tile_count;
    sprite_tile new_tiles[FRAME_MOST_SPRITES];
    int32_t where_x, where_y; // the place a refusal names
    int32_t found;            // the figure a refusal names: sprites, sprites on the line, colours
    int64_t steps;            // counted work used
};

// The search's working memory, owned by the caller (about 20 MiB; one a run).
struct cover_memory {
    cover_sets sets;
    uint8_t covered[FRAME_MOST_OPAQUE];   // chosen sets showing each pixel
    uint8_t available[FRAME_MOST_OPAQUE]; // sets of each pixel not ruled out
    uint8_t banned[COVER_MOST_SETS];
    int32_t component_start[FRAME_MOST_OPAQUE + 1];
    int32_t component_pixels[FRAME_MOST_OPAQUE]; // pixels by component, fewest sets first
    int32_t chosen[FRAME_MOST_OPAQUE];           // the sets on the search's path
    int32_t best[FRAME_MOST_OPAQUE];             // the best cover of each component, by component_start
    int32_t best_start[FRAME_MOST_OPAQUE + 1];
    int32_t trial[FRAME_MOST_OPAQUE];
    int16_t packed[FRAME_MOST_OPAQUE]; // the lower bound's pixels
    // The places within 7 in x and in y of a lower bound's pixel, as bits
    // of the padded grid's rows; clear between bounds.
    uint64_t near_packed[COVER_GRID][COVER_GRID / 64 + 2];
    tile_slot frame_slots[SPRITE_FRAME_SLOTS]; // the frame's new tiles
    int32_t written_slots[FRAME_MOST_SPRITES * 4];
};

// Covers the frame; the store is read only (add the new tiles with
// keep_frame_tiles once the frame is accepted). effort counts the search's
// steps for this frame (each pixel looked at is one).
void cover_frame(const sprite_frame* frame, const sprite_tile_store* store, int64_t effort, cover_memory* memory,
                 frame_cover* cover);

// Adds a covered frame's new tiles to the store; false when it is full.
bool keep_frame_tiles(const frame_cover* cover, sprite_tile_store* store);

// The pixels pairwise unable to share a sprite (more than 7 apart in x or
// in y), counted greedily: a lower bound of any cover.
int32_t frame_cover_lower_bound(const sprite_frame* frame, cover_memory* memory);
