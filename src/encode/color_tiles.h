// Colour tiles for the WonderSwan Color: 16 colours, packed.
//
// Colour tile, 32 bytes: 8 pixel rows from the top down, 4 bytes a row, two
// pixels a byte, the left one in the high nibble. A row's 4 bytes are the
// band's own pixel bytes of that row, unchanged: pixels with the indices
// 0, 1, ..., 7 from the left are the bytes 01 23 45 67 in both.
//
// Graphics file in colour mode: every tile of the image, 32 bytes each, tile
// rows from the top down and tiles left to right; no header. Its size is
// width x height / 2 bytes.
#pragma once

#include "encode/pixel_band.h"

#include <cstdint>

constexpr int COLOR_TILE_BYTES = 32;

// Cuts the band's tile whose left edge is byte `byte_column` of a row (a
// multiple of 4).
void read_color_tile(const pixel_band* band, int32_t byte_column, unsigned char* tile);

// Cuts every tile of the band, left to right: row_bytes x 8 bytes.
void encode_color_band(const pixel_band* band, unsigned char* tiles);
