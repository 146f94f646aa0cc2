// Tile sets built from a seeded generator and checked to be what the
// benchmarks claim: no two tiles equal in any mirror image.
#include "bench_tiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Builds the tiles of one benchmark set from a seed and exits with status 2 if they break the
// set's promises. make_bench_tiles draws every byte from one generator, so the order of the draws
// decides the result. It fills the unique tiles and the stranger first, derives the repeat from
// the last unique tile, and then runs the checks. A tile is 8 rows of 4 bytes with two pixels a
// byte, so a left-right mirror must reverse the bytes of a row and also swap the halves of each
// byte.
unsigned char swap_nibbles(unsigned char byte)
{
    return static_cast<unsigned char>(byte << 4 | byte >> 4);
}

void random_tile(std::mt19937* random, unsigned char* tile)
{
    for (int i = 0; i < BENCH_TILE_BYTES; ++i) {
        tile[i] = static_cast<unsigned char>((*random)() & 0xFF);
    }
}

// Rows 0-6: one random pattern per seed, each row its own left-right mirror
// image. Row 7: the tile's number in its first two bytes, then two random
// bytes; check_tiles refuses a seed under which two tiles still collide.
void prefix_tile(std::mt19937* random, const unsigned char* shared_rows, uint32_t number, unsigned char* tile)
{
    std::memcpy(tile, shared_rows, 28);
    // Keeps 12 bits of the number, so unmirrored tiles never agree here: tile 259 (0x103) gives
    // 0x21, 0x03, and the stranger, number 1024, gives 0x24, 0x00.
    tile[28] = static_cast<unsigned char>(0x20 | ((number >> 8) & 0x0F));
    tile[29] = static_cast<unsigned char>(number & 0xFF);
    tile[30] = static_cast<unsigned char>((*random)() & 0xFF);
    tile[31] = static_cast<unsigned char>((*random)() & 0xFF);
}

// Mirroring only b is enough, because each mirror undoes itself. Bit 0 of flips is left-right, bit
// 1 top-bottom, and 0 compares the tiles unchanged.
bool same_in_some_mirror_image(const unsigned char* a, const unsigned char* b)
{
    unsigned char image[BENCH_TILE_BYTES];
    for (int flips = 0; flips < 4; ++flips) {
        mirror_bench_tile(b, (flips & 1) != 0, (flips & 2) != 0, image);
        if (std::memcmp(a, image, BENCH_TILE_BYTES) == 0) {
            return true;
        }
    }
    return false;
}

bool differs_from_its_mirror_images(const unsigned char* tile)
{
    unsigned char image[BENCH_TILE_BYTES];
    // Starts at 1, since the unflipped image would match every tile.
    for (int flips = 1; flips < 4; ++flips) {
        mirror_bench_tile(tile, (flips & 1) != 0, (flips & 2) != 0, image);
        if (std::memcmp(tile, image, BENCH_TILE_BYTES) == 0) {
            return false;
        }
    }
    return true;
}

void check_tiles(const bench_tiles* tiles)
{
    for (int i = 0; i < BENCH_UNIQUE_TILES; ++i) {
        for (int j = 0; j < i; ++j) {
            if (same_in_some_mirror_image(tiles->unique[i], tiles->unique[j])) {
                std::fprintf(stderr, "bench tiles %d and %d repeat each other; choose another seed\n", j, i);
                std::exit(2);
            }
        }
        if (same_in_some_mirror_image(tiles->stranger, tiles->unique[i])) {
            std::fprintf(stderr, "bench stranger tile repeats tile %d; choose another seed\n", i);
            std::exit(2);
        }
    }
    // Only the last tile needs this: if it equalled one of its own images, the repeat made from it
    // would match before the test that mirrors both ways.
    if (!differs_from_its_mirror_images(tiles->unique[BENCH_UNIQUE_TILES - 1])) {
        std::fprintf(stderr, "the last bench tile is its own mirror image; choose another seed\n");
        std::exit(2);
    }
}

} // namespace

void mirror_bench_tile(const unsigned char* tile, bool hflip, bool vflip, unsigned char* mirrored)
{
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 4; ++b) {
            // With both flips, output byte 0 comes from byte 4 * 7 + 3 = 31. The output must not
            // overlap the input, or later reads would meet bytes already replaced.
            unsigned char byte = tile[4 * (vflip ? 7 - r : r) + (hflip ? 3 - b : b)];
            mirrored[4 * r + b] = hflip ? swap_nibbles(byte) : byte;
        }
    }
}

void make_bench_tiles(bench_tile_set set, uint32_t seed, bench_tiles* tiles)
{
    std::mt19937 random(seed);
    if (set == tiles_random) {
        for (auto& tile : tiles->unique) {
            random_tile(&random, tile);
        }
        random_tile(&random, tiles->stranger);
    } else {
        unsigned char shared_rows[28];
        for (int r = 0; r < 7; ++r) {
            // Braces evaluate left to right, which fixes the order of the two draws. A left half
            // of 0x12, 0x34 makes the row 12 34 43 21.
            unsigned char left[2] = {static_cast<unsigned char>(random() & 0xFF),
                                     static_cast<unsigned char>(random() & 0xFF)};
            shared_rows[4 * r + 0] = left[0];
            shared_rows[4 * r + 1] = left[1];
            shared_rows[4 * r + 2] = swap_nibbles(left[1]);
            shared_rows[4 * r + 3] = swap_nibbles(left[0]);
        }
        for (uint32_t n = 0; n < BENCH_UNIQUE_TILES; ++n) {
            prefix_tile(&random, shared_rows, n, tiles->unique[n]);
        }
        prefix_tile(&random, shared_rows, BENCH_UNIQUE_TILES, tiles->stranger);
    }
    mirror_bench_tile(tiles->unique[BENCH_UNIQUE_TILES - 1], true, true, tiles->repeat);
    check_tiles(tiles);
}
