// Where each pixel row lies in the file, and the order in which the tile
// passes visit the image: tile rows top down, tiles left to right, and in a
// tile its pixel rows 0 to 7 from the top.
#pragma once

#include "bmp/bmp_info.h"
#include "encode/pixel_band.h"

#include <cstdint>

// The absolute offset of byte `byte_column` of image row `image_row` (0 is
// the top row). Rows are found from the end of the file: the top row is its
// last row_bytes bytes.
inline int32_t pixel_row_offset(const bmp_info* info, uint32_t image_row, uint32_t byte_column)
{
    return static_cast<int32_t>(static_cast<int64_t>(info->file_size) -
                                static_cast<int64_t>(info->row_bytes) * (image_row + 1) + byte_column);
}

// The number of 8x8 tile positions of the image.
inline int32_t tile_count(const bmp_info* info)
{
    return (info->width / TILE_SIDE) * (info->height / TILE_SIDE);
}
