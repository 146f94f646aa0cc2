// The rendered bitmap's headers: the plainest form of an indexed bitmap,
// which every image viewer opens and tilvex (4 bits) or tilvex-pack (8 bits)
// converts again.
//
// 14-byte file header ("BM", file size, 0, pixel offset), 40-byte information
// header (positive height: rows bottom-up; 1 plane, 4 or 8 bits per pixel, no
// compression, all colours used), the palette entries of blue, green, red, 0;
// then the rows. 4 bits: 16 entries, pixel offset 118, width / 2 bytes a row.
// 8 bits: 256 entries, pixel offset 1078, width bytes a row. Widths are whole
// tiles, so a row is always a multiple of 4 bytes and needs no padding.
// Example: an 8 x 8 picture at 8 bits is 1078 + 64 = 1142 bytes: 42 4D
// 76 04 00 00, 0 0 0 0, 36 04 00 00; then 28 00 00 00, width 08 00 00 00,
// height 08 00 00 00, 01 00, 08 00, ...
#pragma once

#include "formats/bmp_format.h"
#include "encode/palette.h"
#include "encode/palette_decode.h"
#include "platform/output_file.h"

#include <cstdint>

// The pixel offset of a 4-bit bitmap.
constexpr int32_t BMP_PIXEL_OFFSET = BMP_INFO_PALETTE_AT + BMP_PALETTE_ENTRY_BYTES * PALETTE_ENTRIES;

// Colours of a bitmap of `bits` (4 or 8) per pixel, and where its pixels start.
constexpr int32_t bmp_colors(int32_t bits)
{
    return 1 << bits;
}
constexpr int32_t bmp_pixel_offset(int32_t bits)
{
    return BMP_INFO_PALETTE_AT + BMP_PALETTE_ENTRY_BYTES * bmp_colors(bits);
}

// Writes the headers and palette of a width x height picture of `bits` (4 or
// 8) per pixel; `colors` holds bmp_colors(bits) entries.
void write_bmp_headers(write_stream* output, uint16_t width, uint16_t height, int32_t bits, const rgb_color* colors);

// A row sink (see view_render.h) for the rows after the headers, bottom row
// first; `stream` is the write_stream. A failed write shows when it is closed.
bool bmp_put_row(void* stream, const unsigned char* row, int32_t bytes);
