// Mono tiles back to pixel values: the inverse of encode_mono_row, for
// anything that shows converted art.
//
// A mono row's plane 0 byte holds bit 0 of each pixel's value, plane 1 bit 1,
// pixel 0 (the leftmost) in bit 7 (see mono_tiles.h). Decoding gives the
// values 0-3 packed like a colour tile row, two pixels a byte, the left one
// in the high nibble: the planes 5A 3C give 01 23 32 10.
#pragma once

#include "encode/mono_tiles.h"

// The 4 packed bytes of one pixel row from its two plane bytes.
void decode_mono_row(const unsigned char* planes, unsigned char* row);

// A 16-byte mono tile as a 32-byte colour tile whose indices are the values.
void decode_mono_tile(const unsigned char* mono_tile, unsigned char* color_tile);
