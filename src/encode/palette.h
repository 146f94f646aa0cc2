// The palette file: the image's first 16 palette entries as WonderSwan Color
// 12-bit colour words.
//
// Palette file, 32 bytes: 16 little-endian words, word n for palette entry n;
// bits 8-11 red, 4-7 green, 0-3 blue, each channel's high four bits; bits
// 12-15 are 0. Example: red 0xFF, green 0x80, blue 0x10 give the word 0x0F81,
// stored as 81 0F.
#pragma once

#include <cstdint>

constexpr int PALETTE_ENTRIES = 16;
constexpr int PALETTE_FILE_BYTES = 2 * PALETTE_ENTRIES;

// The first 16 entries of an image's palette, as its reader found them;
// entries the image does not have are black.
struct image_palette {
    uint8_t red[PALETTE_ENTRIES];
    uint8_t green[PALETTE_ENTRIES];
    uint8_t blue[PALETTE_ENTRIES];
};

// One palette entry.
uint16_t color_word(uint8_t blue, uint8_t green, uint8_t red);

// The 32 bytes of the palette file.
void convert_palette(const image_palette* colors, unsigned char* words);
