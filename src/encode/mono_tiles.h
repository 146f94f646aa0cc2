// Mono tiles for the monochrome WonderSwan: 4 shades, planar.
//
// Mono tile, 16 bytes: for each pixel row from the top down, a plane 0 byte
// then a plane 1 byte. A pixel's value is its colour index AND 3; bit 7 - i of
// plane 0 holds bit 0 of pixel i's value, plane 1 its bit 1, pixel 0 being the
// leftmost. Example: the indices 0, 1, 2, 3, 3, 2, 1, 0 (band bytes
// 01 23 32 10) give the bytes 5A 3C.
//
// Graphics file in mono mode: every tile, 16 bytes each, in the same order as
// colour mode; no header. Its size is width x height / 4 bytes.
#pragma once

#include "encode/pixel_band.h"

#include <cstdint>

constexpr int MONO_TILE_BYTES = 16;

// The two plane bytes of one pixel row, from its 4 band bytes.
void encode_mono_row(const unsigned char* row, unsigned char* planes);

// Encodes every tile of the band, left to right: row_bytes x 4 bytes. Gives
// the band's pixels whose colour index is above 3: mono tiles keep only the
// two low bits of an index, so these show as another shade.
int64_t encode_mono_band(const pixel_band* band, unsigned char* tiles);
