// Fixtures of the tilvex-pack tests: pictures of any colours built in code,
// written as RGBA PNG or 24-bit BMP, and an independent model of what
// tilvex-pack writes for a pack of one palette.
#pragma once

#include "support/bmp_builder.h"

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0xAARRGGBB, rows from the top; alpha 0 is transparent.
struct colour_picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint32_t value) { argb[static_cast<size_t>(y) * width + x] = value; }
};

// A picture of tiles_wide x tiles_high tiles drawn at random from
// `colours`; every fourth tile repeats an earlier one, some mirrored.
colour_picture random_colour_picture(int tiles_wide, int tiles_high, const std::vector<uint32_t>& colours,
                                     uint32_t seed);

bytes make_rgba_png(const colour_picture& image);
bytes make_rgb_bmp(const colour_picture& image); // 24 bits, bottom-up

// A pixel as tilvex-pack takes it: each channel's high 4 bits; 0x8000 for
// alpha 0.
uint16_t colour12(uint32_t argb);

// The little-endian bytes of 16-bit words.
bytes word_bytes(const std::vector<uint16_t>& words);
std::vector<uint16_t> bytes_words(const bytes& data);

enum class model_mode { wsc_packed, wsc, wsc_2bpp, ws };

struct model_pack {
    bytes graphics;
    bytes palettes;
    bytes shades; // ws: the shade table's 4 bytes
    std::vector<bytes> maps;
    int stored = 0;
    int reused = 0;
    uint16_t colour_zero = 0;
};

// What tilvex-pack must write for `pictures` when every tile's colours fit
// one palette: colour zero the most frequent colour (0x000 and only
// transparent pixels when any is transparent), the palette's colours (ws: its
// grey levels' shade entries) ascending, tiles stored on first sight
// (lowest stored tile first; unchanged, H, V, HV), screen entries with the
// bases. `given` tiles (packed, 32 bytes each) come first.
model_pack model_single_palette(const std::vector<colour_picture>& pictures, model_mode mode, int tile_base,
                                int palette_base, const std::vector<bytes>& given = {});

// The packed tile in the mode's format, written from the format's rules.
bytes model_native_tile(model_mode mode, const bytes& packed);
