// The tiles of a single indexed picture of 1, 2 or 4 bits a pixel, read as
// its packed 4-bit indices: cut from a band, found among the distinct tiles
// so far (as they are and mirrored) by a hash of four words, and unpacked
// into colour tiles of indices once the picture is read.
#pragma once

#include "pack/pack_memory.h"

#include <cstdint>

// Tile `column` of a band of packed indices `width` pixels wide.
void cut_packed_tile(const unsigned char* band, int32_t width, int32_t column, packed_tile* tile);

// As the colour tiles' lookup: the position value of `tile` (an earlier
// tile and the flips that show it so, or a new tile), -1 when the store is
// full. The same tiles, numbers and flips as the colour tiles' lookup gives
// the same picture's indices.
int32_t place_packed_tile(colour_tiles* store, const packed_tile* tile, bool flips_allowed, const tile_place* where);

// Each distinct tile's indices as a colour tile's values (0-15).
void unpack_packed_tiles(colour_tiles* store);
