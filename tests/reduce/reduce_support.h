// Runs of the reduction for the tests, and a drawing of a result back into
// pixels, written apart from the library's own measures.
#pragma once

#include "reduce/reduce.h"

#include <cstdint>
#include <vector>

struct reduced {
    reduce_result result;
    std::vector<uint8_t> palette_of;
    std::vector<uint8_t> indices; // 64 per tile
};

struct reduce_options {
    int32_t palettes = 16;
    int32_t capacity = 15;
    uint16_t colour_zero = 0;
    bool zero_is_visible = false;
    int32_t effort = 3;
    reduce_dither dither = reduce_dither_none;
    int32_t dither_weight = 50;
    std::vector<uint16_t> candidates;
    std::vector<int32_t> weights; // empty: once each
    int32_t choose_greys = 0;
};

reduced run_reduce(const std::vector<reduce_tile>& tiles, const reduce_options& options = {});

// The 12-bit colour a tile's pixel shows (colour zero for index 0).
uint16_t shown_colour(const reduced& run, int32_t tile, int32_t pixel);

// The mean Oklab distance x 100 of a result over the tiles, recomputed from
// the drawing with a plain formula of the space (pow and cbrt of the C library).
double drawn_distance_100(const reduced& run, const std::vector<reduce_tile>& tiles);

// The Oklab distance of a pixel to a 12-bit colour, by the plain formula.
double plain_distance(const reduce_pixel& pixel, uint16_t value);

// A tile mirrored: way bit 0 left-right, bit 1 top-bottom.
reduce_tile mirrored(const reduce_tile& tile, int32_t way);

// 64-bit FNV-1a over the palettes and every tile's palette and indices.
uint64_t result_digest(const reduced& run);
