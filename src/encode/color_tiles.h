// Colour tiles for the WonderSwan Color: 16 colours, packed.
//
// Colour tile, 32 bytes: 8 pixel rows from the top down, 4 bytes a row, two
// pixels a byte, the left one in the high nibble. A row's 4 bytes are the
// bitmap's own pixel bytes of that row, unchanged: pixels with the indices
// 0, 1, ..., 7 from the left are the bytes 01 23 45 67 in both.
//
// Graphics file in colour mode: every tile of the image, 32 bytes each, tile
// rows from the top down and tiles left to right; no header. Its size is
// width x height / 2 bytes.
#pragma once

#include "bmp/bmp_info.h"
#include "platform/byte_stream.h"
#include "platform/output_file.h"

#include <cstdint>

constexpr int COLOR_TILE_BYTES = 32;

// Reads the tile whose top pixel row is `top_row` (a multiple of 8) and whose
// left edge is byte `byte_column` of a row (a multiple of 4).
void read_color_tile(byte_stream* input, const bmp_info* info, uint16_t top_row, uint16_t byte_column,
                     unsigned char* tile);

// Writes every tile of the image to the graphics file.
void write_color_tiles(byte_stream* input, const bmp_info* info, write_stream* graphics_file);
