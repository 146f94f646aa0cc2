// Palette swaps: tiles drawn alike in different palettes (the same shape
// in other colours) share one stored tile when each of their colours sits
// at the same entry of its palette. order_palette_colours reorders the
// colours within each palette of a plan to make that so where it can; the
// palettes keep their colours, so the palette count and every set's palette
// stay as they are.
//
// Order after it: palette 0 keeps ascending colours. Each later palette
// takes, heaviest first (then the tiles of fewer colours, then in the order
// of the tiles sorted by shape, palette and colours), the whole
// colour-to-entry mappings that would make one of its tiles of two colours
// or more match a tile of the same shape in an earlier palette, where they
// agree with those taken already; its other colours fill the entries left,
// ascending. (A tile of one colour matches a plain tile of another palette
// at whatever entry its colour takes.)
#pragma once

#include "palettes/palette_plan.h"

#include <cstdint>

constexpr int32_t SHAPE_PIXELS = 64;
constexpr int32_t SWAP_MOST_TILES = 8192;
constexpr int32_t SWAP_MOST_CANDIDATES = 16384; // mappings weighed for one palette, at most

// A tile as a pattern of colour numbers: 0 for colour zero, the others
// numbered from 1 by their first appearance in raster order, taken from
// whichever of the tile and its three mirror images gives the smallest
// pattern. Two tiles with equal patterns differ only in their colours
// (and mirroring), which colours[] lists in the pattern's numbering.
struct tile_shape {
    uint8_t pattern[SHAPE_PIXELS];
    int32_t colour_count;
    uint16_t colours[PLAN_MOST_COLOURS]; // colour number n + 1 is colours[n]
};

// The shape of 64 pixels in raster order; pixels equal to colour_zero are
// number 0 (pass a value no pixel has where no entry is colour zero).
// False when the tile has more than PLAN_MOST_COLOURS other colours.
bool shape_of_tile(const uint16_t* pixels, uint16_t colour_zero, tile_shape* shape);

struct swap_tile {
    tile_shape shape;
    int16_t palette; // its palette in the plan
    int32_t weight;  // its priority: 1, or the tile positions it stands for
};

struct swap_candidate {
    int32_t weight;
    int32_t tile;  // the tile of the palette being ordered
    int32_t other; // a tile of the same shape in an earlier palette
};

struct swap_workspace {
    int32_t order[SWAP_MOST_TILES];
    int32_t group_start[SWAP_MOST_TILES]; // the first sorted tile of each sorted tile's shape
    swap_candidate candidates[SWAP_MOST_CANDIDATES];
};

// Reorders the colours of each palette of a fitting plan. Returns the
// weight of the tiles that now match a tile of an earlier palette, or -1
// for a malformed request (too many tiles, a palette out of range, a
// colour not in its palette) with the plan untouched.
int32_t order_palette_colours(const swap_tile* tiles, int32_t tile_count, palette_plan* plan,
                              swap_workspace* workspace);
