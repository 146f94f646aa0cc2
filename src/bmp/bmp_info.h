// The facts taken from the input bitmap's header, and their validation.
//
// Input format (all fields little-endian):
//   offset  0  14-byte file header (signature, sizes, pixel-data offset: unused)
//   offset 14  information header, 40 bytes or more: its size (32-bit),
//              width (signed 32-bit, at 18), height (signed 32-bit, at 22),
//              bits per pixel (16-bit, at 28), compression (32-bit, at 30)
//   offset 14 + header size: palette, 16 entries of blue, green, red, reserved
//   the file's last row_bytes x height bytes: pixel rows, bottom row first,
//              two pixels a byte, the left one in the high nibble
#pragma once

#include "formats/bmp_format.h"
#include "platform/read_window.h"

#include <cstdint>

struct bmp_info {
    uint16_t width;         // pixels
    uint16_t height;        // pixels
    uint8_t bits_per_pixel; // accepted only when 4
    int32_t file_size;      // the input's length in bytes
    uint16_t row_bytes;     // bytes of one pixel row: width / 2
    int32_t palette_offset; // where the palette starts: 14 + header size
};

enum bmp_status {
    bmp_ok,
    bmp_too_short,       // shorter than the fields read
    bmp_bad_depth,       // bits per pixel other than 4
    bmp_bad_size,        // width or height not a multiple of 8
    bmp_compressed,      // compression field not 0
    bmp_top_down,        // negative height: rows stored top-down
    bmp_too_large,       // negative width, or a side of 65,536 pixels or more
    bmp_bad_header_size, // information header shorter than 40 bytes
    bmp_truncated,       // pixel rows would overlap the headers
    bmp_file_too_large,  // 2 GiB or more: offsets would not fit 32 bits
    bmp_unreadable,      // the file did not give the bytes its length promised
};

// The field layout is formats/bmp_format.h; tilvex reads the palette after
// the information header, whose size is at least 40 bytes.
constexpr int32_t BMP_MIN_INFO_HEADER_BYTES = static_cast<int32_t>(BMP_INFO_HEADER);
constexpr int32_t BMP_PALETTE_OFFSET = BMP_INFO_PALETTE_AT;

// Reads and validates the header of the open input.
bmp_status read_bmp_info(read_window* input, bmp_info* info);
