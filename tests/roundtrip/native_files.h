// The console's formats as the tests build them and read them back, written
// from the formats' rules alone (not from the product's encoders): tiles in
// every mode, screen entries, colour and ws palette files, and the 8-bit
// bitmaps and PNGs tilvex-view renders them into, with the 12-bit colour
// each pixel shows.
#pragma once

#include "support/bmp_builder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class console_mode { wsc_packed, wsc, wsc_2bpp, ws };

// The mode's tilvex-view (and tilvex-pack) options: "--mode wsc --bpp 2" ...
std::vector<std::string> mode_options(console_mode mode);
const char* console_mode_name(console_mode mode);
int tile_bytes_of(console_mode mode); // 32 or 16
int colours_of(console_mode mode);    // 16 or 4

// One 8x8 tile as its 64 indices, rows from the top.
using index_tile = std::array<uint8_t, 64>;

index_tile random_index_tile(int colours, uint32_t seed);

// The tile in the mode's bytes.
bytes encode_tile(console_mode mode, const index_tile& tile);

// A screen entry: bits 0-8 the tile, 13 the bank, 9-12 the palette, 14 and
// 15 the flips.
uint16_t screen_entry(int tile, int palette_number, bool hflip, bool vflip);

// Little-endian 16-bit words, as map and palette files hold them.
bytes word_bytes(const std::vector<uint16_t>& words);

// A ws palette file: the port words from palette_base to 15; a shade file:
// the 8 shade levels (0-15), two a byte.
bytes ws_palette_file(const std::array<uint16_t, 16>& ports, int palette_base);
bytes ws_shade_file(const std::array<uint8_t, 8>& levels);

// The 12-bit colour of a palette word as tilvex-view shows it, and the word
// of the grey a mono LCD level shows as.
uint16_t lcd_level_word(int level);

// A rendered 8-bit picture: indices and the 256 colours.
struct native_picture {
    std::string fault; // empty when the file is what tilvex-view promises
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;        // rows from the top
    std::array<uint32_t, 256> colors{};  // 0xRRGGBB
    uint8_t at(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
    // The 12-bit colour of a pixel: each channel's high four bits.
    uint16_t color12(int x, int y) const;
};

native_picture read_native_bmp(const bytes& file);
native_picture read_native_png(const bytes& file);
