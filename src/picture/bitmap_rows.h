// Plain (uncompressed) BMP rows turned into pixels: palette indices of 1, 2,
// 4 or 8 bits (the leftmost pixel in the highest bits of its byte, through
// the reader's index_table), and
// 16-, 24- and 32-bit pixels (little-endian; 24-bit as blue, green, red).
//
// A 16- or 32-bit pixel's channels are cut out by their masks. Each is
// taken as an 8-bit value, widened by bit replication when narrower (5 bits
// abcde become abcdeabc, 6 bits abcdef become abcdefab) or cut to its high 8
// bits when wider, and then, like every 8-bit channel, to its high 4 bits:
// 5-bit red 0x13 (10011) is 8-bit 0x9C, colour nibble 0x9. Alpha counts only
// when bitmap_state.alpha says so; a pixel whose alpha bits are all 0 is
// PICTURE_TRANSPARENT.
#pragma once

#include "picture/channel_nibble.h"
#include "picture/picture_reader.h"

#include <cstdint>

// Decodes a stored row (`row`, the file's bytes) of picture row `y` into
// `colors` and, for an indexed picture, `indices`. picture_damaged when a
// pixel's index has no palette entry.
picture_status decode_bitmap_row(picture_reader* reader, const unsigned char* row, uint32_t y, uint16_t* colors,
                                 uint8_t* indices);

// Gives the palette colour of each index of picture row `y`, or
// picture_damaged with the first index that has no palette entry.
picture_status color_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y, uint16_t* colors);

// A row of one-byte indices checked against the palette alone (no colours):
// the refusal names the first index past it.
picture_status check_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y);

// The same check for an RLE4 row's indices, giving them packed two a byte
// (the left pixel in the high nibble) in place of colours.
picture_status pack_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y, unsigned char* packed);

// True when some pixel of a stored 16- or 32-bit row has alpha bits that are
// not all 0.
bool bitmap_row_has_alpha(const bitmap_state& bitmap, const unsigned char* row, uint32_t width);
