// The palette file: the bitmap's 16 palette entries as WonderSwan Color
// 12-bit colour words.
//
// Palette file, 32 bytes: 16 little-endian words, word n for palette entry n;
// bits 8-11 red, 4-7 green, 0-3 blue, each channel's high four bits; bits
// 12-15 are 0. Example: entry bytes 10 80 FF 00 (blue 0x10, green 0x80,
// red 0xFF) give the word 0x0F81, stored as 81 0F.
#pragma once

#include "bmp/bmp_info.h"
#include "platform/byte_stream.h"
#include "platform/output_file.h"

#include <cstdint>

constexpr int PALETTE_ENTRIES = 16;

// One palette entry (blue, green, red; the reserved byte plays no part).
uint16_t color_word(uint8_t blue, uint8_t green, uint8_t red);

// Converts the 16 entries found at info->palette_offset and writes 32 bytes.
void convert_palette(byte_stream* input, const bmp_info* info, write_stream* palette_file);
