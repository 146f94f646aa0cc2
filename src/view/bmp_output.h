// The rendered bitmap's headers: the plainest form of a 16-colour bitmap, which
// every image viewer opens and tilvex converts again.
//
// 14-byte file header ("BM", file size, 0, pixel offset 118), 40-byte
// information header (positive height: rows bottom-up; 1 plane, 4 bits per
// pixel, no compression, 16 colours used), 16 palette entries of blue, green,
// red, 0; then the rows, width / 2 bytes each. Widths are whole tiles, so a
// row is always a multiple of 4 bytes and needs no padding.
#pragma once

#include "bmp/bmp_info.h"
#include "encode/palette.h"
#include "encode/palette_decode.h"
#include "platform/output_file.h"

#include <cstdint>

constexpr int32_t BMP_PIXEL_OFFSET = BMP_PALETTE_OFFSET + 4 * PALETTE_ENTRIES;

// Writes the headers and palette of a width x height picture.
void write_bmp_headers(write_stream* output, uint16_t width, uint16_t height, const rgb_color* colors);

// A row sink (see view_render.h) for the rows after the headers, bottom row
// first; `stream` is the write_stream. A failed write shows when it is closed.
bool bmp_put_row(void* stream, const unsigned char* row, int32_t bytes);
