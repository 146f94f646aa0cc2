// Colour reduction: truecolour tiles to at most 16 palettes of 12-bit colours
// and, per tile, one palette and 64 indices, with the least mean distance in
// Oklab. A pure function over memory: no I/O, no clock, no threads; bounded by
// counted steps (effort), the same bytes on every machine (basic IEEE double
// operations and square roots only, in a fixed order).
//
// Equal tiles, mirrored ones too, get equal results (mirrored the same way),
// and the result does not depend on the order of the tiles: the tiles are
// grouped into classes (a tile and its mirror images), the classes sorted by
// content, and the search runs over the classes in that order. Palettes come
// out with their colours in ascending value from entry 1 and in ascending
// order of their colour lists.
#pragma once

#include <cstdint>

constexpr int32_t REDUCE_MOST_PALETTES = 16;
constexpr int32_t REDUCE_MOST_COLOURS = 15;    // colours of a palette besides colour zero
constexpr int32_t REDUCE_MOST_CLASSES = 4096;  // distinct tiles (mirror images one) of one reduction
constexpr int32_t REDUCE_MOST_CANDIDATES = 16; // colours of a restricted choice (mono's shades)
constexpr int32_t REDUCE_DEFAULT_EFFORT = 3;
constexpr int32_t REDUCE_MOST_EFFORT = 10;
constexpr int32_t REDUCE_TILE_PIXELS = 64;
constexpr int64_t REDUCE_MOST_WEIGHT = int64_t{1} << 24; // tiles shown in all (64 pixels a tile times it fit 31 bits)

// One pixel: 8-bit red, green, blue, and alpha; alpha 0 is colour zero
// (transparent) whatever its colour, any other alpha is opaque.
struct reduce_pixel {
    uint8_t r, g, b, a;
};

// An 8 x 8 tile, rows top to bottom, each row left to right.
struct reduce_tile {
    reduce_pixel pixel[REDUCE_TILE_PIXELS];
};

enum reduce_dither { reduce_dither_none, reduce_dither_ordered, reduce_dither_floyd };

struct reduce_request {
    const reduce_tile* tiles;
    int32_t tile_count;          // any number; at most REDUCE_MOST_CLASSES distinct
    const int32_t* tile_weights; // how many times each tile is shown (at least 1), or null for once each
    int32_t most_palettes;       // 1 to REDUCE_MOST_PALETTES
    int32_t capacity;            // colours a palette holds besides colour zero, 1 to REDUCE_MOST_COLOURS
    uint16_t colour_zero;        // the 12-bit colour of index 0 (red in bits 8-11)
    bool zero_is_visible;        // opaque pixels may take index 0 too (an opaque palette group)
    int32_t effort;              // 1 (quick) to REDUCE_MOST_EFFORT
    reduce_dither dither;
    int32_t dither_weight; // percent, 0 to 100 (ordered and floyd)
    // A restricted choice of colours (mono's shades), or null for every
    // 12-bit colour.
    const uint16_t* candidates;
    int32_t candidate_count; // 1 to REDUCE_MOST_CANDIDATES when candidates is given
    // The mono console: above 0, the reduction first chooses this many of
    // the 16 greys (the LCD's levels, channel value v for level 15 - v) that
    // show the pixels best, and then takes its colours from them alone
    // (candidates must be null). 0 for colour.
    int32_t choose_greys;
};

enum reduce_status {
    reduce_done,
    reduce_bad_request,   // a field out of range
    reduce_too_many_tiles // more than REDUCE_MOST_CLASSES distinct tiles
};

// What the caller gets back. tile_palette and tile_indices are the caller's,
// tile_count long each.
struct reduce_result {
    reduce_status status;
    int32_t palette_count; // palettes used
    uint16_t palette[REDUCE_MOST_PALETTES]
                    [REDUCE_MOST_COLOURS + 1]; // entry 0 is colour zero; unused entries colour zero
    int32_t class_count;                       // distinct tiles
    int32_t grey_count;                        // choose_greys: the greys chosen, ascending
    uint16_t greys[REDUCE_MOST_CANDIDATES];
    uint8_t* tile_palette;                       // per tile: its palette
    uint8_t (*tile_indices)[REDUCE_TILE_PIXELS]; // per tile: its 64 indices
    // Measures of the result against the input, over every pixel of every tile.
    double oklab_distance_sum; // sum of Oklab distances
    double rgb_squared_sum;    // sum of squared 8-bit channel errors (alpha-0 pixels count as exact)
    int64_t pixel_count;       // 64 a tile, times its weight
};

struct reduce_workspace; // the search's memory (reduce/reduce_workspace.h): the caller's

void reduce_tiles(const reduce_request* request, reduce_workspace* space, reduce_result* result);

// The mean Oklab distance x 100 and the RGB PSNR in dB (99 when exact) of a result.
double reduce_mean_distance_100(const reduce_result* result);
double reduce_rgb_psnr(const reduce_result* result);
