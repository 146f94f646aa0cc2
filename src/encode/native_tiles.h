// The console's tile formats, every mode, from and to the packed colour tile
// (32 bytes, two 4-bit indices a byte, the left pixel in the high nibble),
// which is how tilvex-pack keeps and compares its tiles.
//
// wsc_packed, 32 bytes: the packed colour tile itself.
// wsc (4bpp planar), 32 bytes: for each pixel row from the top, plane bytes
//   0, 1, 2, 3; bit 7 - i of plane p holds bit p of pixel i's index.
// wsc_2bpp and ws (2bpp planar), 16 bytes: for each row plane 0 then plane 1.
// Example: the row of indices 0, 1, 2, 3, 3, 2, 1, 0 is 01 23 32 10 packed,
// 5A 3C 00 00 in wsc and 5A 3C in the 2bpp modes; the indices 8 to 15 give
// 55 33 0F FF in wsc (eight pixels of index 8 would be 00 00 00 FF).
#pragma once

#include "modes/tile_modes.h"

#include <cstdint>

constexpr int32_t NATIVE_TILE_MOST_BYTES = 32;

// Bytes of one tile in `mode`: 32 or 16 (modes/tile_modes.h).
int32_t native_tile_bytes(tile_mode mode);

// The most colour indices a tile of `mode` holds: 16 or 4 (modes/tile_modes.h).
int32_t native_tile_colours(tile_mode mode);

// Encodes a packed colour tile (indices below native_tile_colours) in `mode`.
void encode_native_tile(tile_mode mode, const unsigned char* packed, unsigned char* native);

// Decodes a tile of `mode` into a packed colour tile.
void decode_native_tile(tile_mode mode, const unsigned char* native, unsigned char* packed);
