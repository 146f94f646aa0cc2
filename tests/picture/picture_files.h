// Test fixtures for the picture readers: one RGBA picture written as a BMP
// or PNG of any kind, and the 12-bit pixels every kind must give back.
#pragma once

#include "support/png_builder.h"

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0xAARRGGBB, rows from the top.
struct rgba_picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint32_t value) { pixels[static_cast<size_t>(y) * width + x] = value; }
};

// A picture of `colours` distinct opaque colours in a seeded pattern with
// runs and single pixels (so RLE writes both kinds of run). `grey_depth`
// above 0 makes them greys exact at that depth (1, 2, 4, 8 or 16 bits).
// `transparent` makes some pixels alpha 0 and some alpha 0x80.
rgba_picture make_picture(int width, int height, int colours, uint32_t seed, int grey_depth = 0,
                          bool transparent = false);

// The pixels a reader must give: each channel's high 4 bits, or
// 0x8000 where alpha is 0.
std::vector<uint16_t> expected_pixels(const rgba_picture& image);

// The picture's distinct colours in order of first appearance.
std::vector<uint32_t> distinct_colours(const rgba_picture& image);

enum bmp_compression : uint32_t { bmp_rgb = 0, bmp_rle8 = 1, bmp_rle4 = 2, bmp_bitfields = 3, bmp_alphabitfields = 6 };

struct bmp_kind {
    int bits = 24;
    uint32_t compression = bmp_rgb;
    uint32_t header = 40;   // information header bytes: 12, 16, 40, 52, 56, 64, 108, 124
    bool top_down = false;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha: written where the header or compression has them
    int palette_extra = 0;  // palette entries past the picture's colours (indexed)
};

// The whole file; indexed kinds take the picture's distinct colours as the
// palette in order of first appearance.
bytes write_bmp(const rgba_picture& image, const bmp_kind& kind);

// The RLE stream a bitmap of the picture holds (rows bottom-up, end of
// line after each, end of bitmap last), for kinds RLE8 and RLE4.
bytes encode_rle(const rgba_picture& image, const bmp_kind& kind);

// A bitmap whose pixel data is `stream` as given (RLE tests), with the
// picture's palette.
bytes write_bmp_with_data(const rgba_picture& image, const bmp_kind& kind, const bytes& stream);

struct png_kind {
    int color_type = 2;
    int depth = 8;
    bool interlaced = false;
    bool key = false; // types 0 and 2: a tRNS key that the transparent pixels are written as
    int idat_chunks = 1;
};

std::vector<png_chunk> png_picture_chunks(const rgba_picture& image, const png_kind& kind);
bytes write_png(const rgba_picture& image, const png_kind& kind);
