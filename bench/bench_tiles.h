// The tile sets of the map benchmarks, shared by the bitmap generator and the
// matcher benchmark: 1024 unique tiles, and the repeat that each later tile
// position holds.
#pragma once

#include <cstdint>

constexpr int BENCH_UNIQUE_TILES = 1024;
constexpr int BENCH_TILE_BYTES = 32;

enum bench_tile_set {
    // Seeded random tiles: every comparison is decided by its first word.
    tiles_random,
    // Tiles that differ only in their last row: rows 0-6 are one fixed
    // left-right symmetric pattern, so the unchanged and the left-right
    // comparisons run to the last word before they fail.
    tiles_common_prefix,
};

struct bench_tiles {
    unsigned char unique[BENCH_UNIQUE_TILES][BENCH_TILE_BYTES];
    // The last unique tile mirrored both ways: its search scans every stored
    // tile and matches only at the fourth test of the last slot, 4096
    // comparisons in all.
    unsigned char repeat[BENCH_TILE_BYTES];
    // A tile equal to none of the unique tiles in any mirror image, of the
    // same shape as the set (a candidate that scans all 4096 comparisons and
    // finds nothing).
    unsigned char stranger[BENCH_TILE_BYTES];
};

// Fills `tiles` for the set from `seed`; the same seed gives the same bytes.
void make_bench_tiles(bench_tile_set set, uint32_t seed, bench_tiles* tiles);

// Mirrors a packed colour tile as the map's flip bits mean it.
void mirror_bench_tile(const unsigned char* tile, bool hflip, bool vflip, unsigned char* mirrored);
