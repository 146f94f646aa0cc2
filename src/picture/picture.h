// Any picture tilvex-pack reads, as bands of 12-bit colours: BMP at every
// depth and encoding, PNG of every colour type and bit depth.
//
// A pixel is a 16-bit value: bits 0-11 its colour as the WonderSwan Color
// takes it (red in 8-11, green 4-7, blue 0-3, each channel's high four bits,
// truncated), or PICTURE_TRANSPARENT alone where its alpha is 0. Bands are 8
// rows from the top of the picture down; row r of a band starts at
// colors + r * width. Indexed pictures also give each pixel's palette index.
#pragma once

#include "limits/limits.h"

#include <cstdint>

constexpr uint16_t PICTURE_TRANSPARENT = 0x8000; // alpha 0: always colour zero
constexpr uint16_t PICTURE_COLOR_MASK = 0x0FFF;
constexpr int32_t PICTURE_BAND_ROWS = 8;
constexpr int32_t PICTURE_MOST_PALETTE = 256;
constexpr int32_t PICTURE_KIND_BYTES = 64;
constexpr int32_t PICTURE_DETAIL_BYTES = 200;
// The largest width or height read: the largest multiple of 8 below 65,536
// (a side then fits 16 bits), the bound tilvex's own readers keep too. The
// one home of the limit: the refusals are built from it.
constexpr uint32_t PICTURE_LARGEST_SIDE = TILED_LARGEST_SIDE;

enum picture_status {
    picture_ok,
    picture_cant_open,      // missing, unreadable, not a regular file
    picture_cant_read,      // an I/O error or the file shrank while read
    picture_unknown_format, // neither BMP nor PNG
    picture_unsupported,    // a BMP or PNG variant that is not read (detail says which)
    picture_damaged,        // inconsistent data: bad CRC, zlib, RLE past the row, ...
    picture_truncated,      // the file ends before its pixels do
    picture_bad_size,       // width or height not a multiple of 8, zero, or too large
};

struct picture_facts {
    uint32_t width;                         // pixels, a multiple of 8
    uint32_t height;                        // pixels, a multiple of 8
    char kind[PICTURE_KIND_BYTES];          // e.g. "8-bit BMP", "RGBA PNG", "indexed PNG (4-bit)"
    bool indexed;                           // the pixels are palette indices (BMP of 1-8 bits, PNG colour type 3)
    int32_t palette_size;                   // entries in the file's palette (indexed only)
    uint16_t palette[PICTURE_MOST_PALETTE]; // each entry as a pixel value (transparent where its alpha is 0);
                                            // 0 past palette_size
    // The first 16 entries' colours with their alpha not looked at (a
    // transparent entry keeps its colour here): the words tilvex writes
    // in its .pal; 0 past palette_size.
    uint16_t palette_words[16];
};

struct picture_band {
    const uint16_t* colors; // PICTURE_BAND_ROWS rows of width pixels
    const uint8_t* indices; // indexed pictures: the same pixels' palette indices; null otherwise
    // Only where the reader was asked for them (give_packed_indices): the
    // indices at 4 bits, two a byte, the left pixel in the high nibble,
    // width / 2 bytes a row; colors and indices are then null.
    const unsigned char* packed_indices;
    // Only where the reader was asked for it (give_truecolour): the same
    // pixels in 8-bit colour besides `colors`, red in bits 0-7, green 8-15,
    // blue 16-23, alpha 24-31 (0 where the pixel is PICTURE_TRANSPARENT;
    // the pixel's own alpha in a PNG with an alpha channel, grey+alpha or
    // RGBA; else 255); null otherwise.
    const uint32_t* truecolour;
};
