// The candidate placements of a frame's cover: its opaque pixels, the
// distinct maximal sets of them one sprite can show, and the independent
// components those sets fall into.
#pragma once

#include "sprites/sprite_frame.h"

#include <cstdint>

// Padding around the frame in the tables below, so that every window and
// every neighbourhood of one is inside them.
constexpr int32_t COVER_PAD = 16;
constexpr int32_t COVER_GRID = FRAME_MOST_SIDE + 2 * COVER_PAD;
// A maximal set has a window of its own among the 263 x 263 top-left places.
constexpr int32_t COVER_MOST_SETS = WINDOW_POSITIONS * WINDOW_POSITIONS;
// Each opaque pixel lies in at most 64 windows, so in at most 64 maximal sets.
constexpr int32_t COVER_MOST_MEMBERSHIPS = FRAME_MOST_OPAQUE * SPRITE_PIXELS;

// A set of opaque pixels one sprite can show, named by their bounding box
// (inclusive, frame coordinates). A maximal set is exactly the opaque pixels
// inside its box, and every window holding the box shows the same set.
struct cover_set {
    int16_t x0, y0, x1, y1;
    int16_t count; // its opaque pixels
    int16_t component;
};

struct cover_pixel {
    int16_t x, y;
    int32_t component;
};

struct cover_sets {
    int32_t width, height; // the frame's
    // Opaque pixels of the frame in raster order.
    int32_t pixel_count;
    cover_pixel pixels[FRAME_MOST_OPAQUE];
    // The index of the opaque pixel at (x, y), -1 elsewhere.
    int16_t pixel_at[FRAME_MOST_SIDE * FRAME_MOST_SIDE];
    // Opaque pixels counted from the padded grid's top left (summed areas),
    // filled as far as the frame reaches.
    int32_t summed[(COVER_GRID + 1) * (COVER_GRID + 1)];
    // Each padded row's opaque pixels as bits, for a window's 8 columns at once.
    uint64_t row_bits[COVER_GRID][COVER_GRID / 64 + 2];

    int32_t set_count;
    cover_set sets[COVER_MOST_SETS];
    // The maximal sets holding each pixel: member_start[p] .. member_start[p + 1].
    int32_t member_start[FRAME_MOST_OPAQUE + 1];
    int32_t members[COVER_MOST_MEMBERSHIPS];

    // Components: pixels pairwise reachable through sets.
    int32_t component_count;
    int32_t component_parent[FRAME_MOST_OPAQUE];
    int32_t component_of_root[FRAME_MOST_OPAQUE];
};

// The frame's opaque pixels, at most FRAME_MOST_OPAQUE; false (and
// pixel_count one past it) when there are more.
bool find_opaque_pixels(const sprite_frame* frame, cover_sets* sets);

// The maximal sets, each pixel's sets and the components; after
// find_opaque_pixels.
void find_cover_sets(cover_sets* sets);

// The opaque pixels of a box.
int32_t opaque_in_box(const cover_sets* sets, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
