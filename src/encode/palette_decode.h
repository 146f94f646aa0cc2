// Palette words back to colours: the inverse of color_word, for anything that
// shows converted art.
//
// Palette file, 32 bytes: 16 little-endian words, word n for colour index n,
// red in bits 8-11, green 4-7, blue 0-3 (see palette.h). Decoding widens each
// 4-bit channel c to the 8-bit c x 17, so 0 stays 0, 15 becomes 255 and
// color_word gives the word back: 0x0F81 decodes to red 0xFF, green 0x88,
// blue 0x11.
#pragma once

#include "encode/palette.h"

#include <cstdint>


struct rgb_color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Word n of a palette file's bytes. Bits 12-15 are kept; decode_color_word
// ignores them.
uint16_t palette_file_word(const unsigned char* palette_bytes, int n);

// The 8-bit channels of a palette word.
rgb_color decode_color_word(uint16_t word);
