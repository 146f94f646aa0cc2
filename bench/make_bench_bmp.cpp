// Writes the benchmark bitmaps: 4-bit, bottom-up, 40-byte information header,
// grey palette. Rows are generated and written one at a time, so a 16384 x
// 16384 image needs no more memory than an 8 x 8 one.
//
// An OUT name ending in .png gives the same picture (same kind, size and
// seed, pixel for pixel) as a 4-bit indexed PNG with the grey palette as its
// PLTE, not interlaced, encoded by libspng. Its rows are generated in the
// bitmap's order, bottom row first, so they are held until all are made.
//
//   make_bench_bmp random SIZE SEED OUT      seeded random pixels
//   make_bench_bmp map-worst SIZE SEED OUT   1024 unique random tiles, then
//                                            the repeat that scans them all
//   make_bench_bmp map-prefix SIZE SEED OUT  the same with tiles that differ
//                                            only in their last row
//   make_bench_bmp tile-art SIZE SEED OUT [POOL]
//                                            what game graphics look like: POOL
//                                            (default 256, at most 1024) random
//                                            tiles, each position one of them,
//                                            mirrored at random
//
// SIZE is a side (8192 for 8192 x 8192) or WIDTHxHEIGHT, multiples of 8.
#include "bench_tiles.h"

#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

void put_u16(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void put_u32(unsigned char* at, uint32_t value)
{
    put_u16(at, value & 0xFFFF);
    put_u16(at + 2, value >> 16);
}

void write_headers(std::FILE* out, uint32_t width, uint32_t height)
{
    const uint32_t row_bytes = width / 2;
    const uint32_t pixel_offset = 14 + 40 + 64;
    unsigned char header[14 + 40 + 64] = {};
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, pixel_offset + row_bytes * height);
    put_u32(header + 10, pixel_offset);
    put_u32(header + 14, 40);
    put_u32(header + 18, width);
    put_u32(header + 22, height);
    put_u16(header + 26, 1);
    put_u16(header + 28, 4);
    put_u32(header + 34, row_bytes * height);
    put_u32(header + 46, 16);
    for (int n = 0; n < 16; ++n) {
        unsigned char grey = static_cast<unsigned char>(n * 17);
        header[54 + 4 * n + 0] = grey;
        header[54 + 4 * n + 1] = grey;
        header[54 + 4 * n + 2] = grey;
    }
    std::fwrite(header, 1, sizeof header, out);
}

// Row y (0 = top) of a map image: positions below 1024 hold the unique tiles
// in raster order, every later position the repeat.
void map_row(const bench_tiles* tiles, uint32_t width, uint32_t y, unsigned char* row)
{
    const uint32_t tiles_per_row = width / 8;
    for (uint32_t tx = 0; tx < tiles_per_row; ++tx) {
        uint32_t position = (y / 8) * tiles_per_row + tx;
        const unsigned char* tile = position < BENCH_UNIQUE_TILES ? tiles->unique[position] : tiles->repeat;
        std::memcpy(row + 4 * tx, tile + 4 * (y % 8), 4);
    }
}

// Row y (0 = top) of a tile-art image: position p shows tile hash(p) of
// `art`'s `pool` tiles, mirrored as two more bits of the hash say.
constexpr int ART_DEFAULT_POOL = 256;
constexpr int ART_MAX_POOL = 1024;

uint64_t position_hash(uint64_t value)
{
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

unsigned char swap_nibbles(unsigned char byte)
{
    return static_cast<unsigned char>((byte << 4) | (byte >> 4));
}

void art_row(const unsigned char (*art)[32], uint32_t pool, uint32_t width, uint32_t y, uint32_t seed,
             unsigned char* row)
{
    const uint32_t tiles_per_row = width / 8;
    for (uint32_t tx = 0; tx < tiles_per_row; ++tx) {
        const uint64_t hash = position_hash((static_cast<uint64_t>(y / 8) * tiles_per_row + tx) ^ seed);
        const unsigned char* tile = art[hash % pool];
        const bool hflip = (hash >> 8) & 1;
        const bool vflip = (hash >> 9) & 1;
        const unsigned char* source = tile + 4 * (vflip ? 7 - y % 8 : y % 8);
        for (int b = 0; b < 4; ++b) {
            row[4 * tx + b] = hflip ? swap_nibbles(source[3 - b]) : source[b];
        }
    }
}

bool ends_in_png(const std::string& name)
{
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// The rows of the picture, top row first, as an indexed PNG.
bool write_png(std::FILE* out, uint32_t width, uint32_t height, const std::vector<unsigned char>& rows)
{
    spng_ctx* encoder = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header = {};
    header.width = width;
    header.height = height;
    header.bit_depth = 4;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte palette = {};
    palette.n_entries = 16;
    for (int n = 0; n < 16; ++n) {
        unsigned char grey = static_cast<unsigned char>(n * 17);
        palette.entries[n].red = grey;
        palette.entries[n].green = grey;
        palette.entries[n].blue = grey;
    }
    int error = spng_set_png_file(encoder, out);
    if (error == 0) {
        error = spng_set_ihdr(encoder, &header);
    }
    if (error == 0) {
        error = spng_set_plte(encoder, &palette);
    }
    if (error == 0) {
        error = spng_encode_image(encoder, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    if (error != 0) {
        std::fprintf(stderr, "libspng: %s\n", spng_strerror(error));
    }
    spng_ctx_free(encoder);
    return error == 0;
}

int usage()
{
    std::fprintf(stderr, "usage: make_bench_bmp random|map-worst|map-prefix|tile-art SIDE|WIDTHxHEIGHT SEED OUT [POOL]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        return usage();
    }
    const std::string kind = argv[1];
    char* rest = nullptr;
    const long width = std::strtol(argv[2], &rest, 10);
    const long height = *rest == 'x' ? std::strtol(rest + 1, &rest, 10) : width;
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (*rest != '\0' || width <= 0 || height <= 0 || width % 8 != 0 || height % 8 != 0 || width > 65528 ||
        height > 65528 || width / 2 * height > (1L << 31) - 1024) {
        std::fprintf(stderr, "sides must be positive multiples of 8 up to 65528, under 2 GiB of pixels\n");
        return 2;
    }
    const bool map_kind = kind == "map-worst" || kind == "map-prefix";
    const bool art_kind = kind == "tile-art";
    if ((!map_kind && !art_kind && kind != "random") || (argc == 6 && !art_kind)) {
        return usage();
    }
    const long pool = argc == 6 ? std::strtol(argv[5], nullptr, 10) : ART_DEFAULT_POOL;
    if (pool < 1 || pool > ART_MAX_POOL) {
        std::fprintf(stderr, "a tile pool holds 1 to %d tiles\n", ART_MAX_POOL);
        return 2;
    }
    if (map_kind && (width / 8) * (height / 8) <= BENCH_UNIQUE_TILES) {
        std::fprintf(stderr, "a map image needs more than %d tile positions\n", BENCH_UNIQUE_TILES);
        return 2;
    }
    static bench_tiles tiles;
    if (map_kind) {
        make_bench_tiles(kind == "map-worst" ? tiles_random : tiles_common_prefix, seed, &tiles);
    }
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "can't create %s\n", argv[4]);
        return 1;
    }
    const bool png = ends_in_png(argv[4]);
    if (!png) {
        write_headers(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    std::mt19937_64 random(seed);
    static unsigned char art[ART_MAX_POOL][32];
    if (art_kind) {
        for (auto& tile : art) {
            for (unsigned char& byte : tile) {
                byte = static_cast<unsigned char>(random());
            }
        }
    }
    std::vector<unsigned char> row(static_cast<size_t>(width) / 2);
    std::vector<unsigned char> png_rows(png ? row.size() * static_cast<size_t>(height) : 0);
    // The bitmap holds the bottom row first.
    for (long y = height - 1; y >= 0; --y) {
        if (map_kind) {
            map_row(&tiles, static_cast<uint32_t>(width), static_cast<uint32_t>(y), row.data());
        } else if (art_kind) {
            art_row(art, static_cast<uint32_t>(pool), static_cast<uint32_t>(width), static_cast<uint32_t>(y), seed, row.data());
        } else {
            for (size_t i = 0; i < row.size(); i += 8) {
                uint64_t bits = random();
                std::memcpy(row.data() + i, &bits, row.size() - i < 8 ? row.size() - i : 8);
            }
        }
        if (png) {
            std::memcpy(png_rows.data() + row.size() * static_cast<size_t>(y), row.data(), row.size());
        } else {
            std::fwrite(row.data(), 1, row.size(), out);
        }
    }
    if (png && !write_png(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height), png_rows)) {
        std::fclose(out);
        return 1;
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "can't write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
