// The tiles of a single indexed picture of 1, 2 or 4 bits a pixel, read as
// its packed 4-bit indices: cut from a band, found among the distinct tiles
// so far (as they are and mirrored) by a hash of four words, and unpacked
// into colour tiles of indices once the picture is read.
#pragma once

#include "pack/pack_memory.h"

#include <cstdint>

// Every tile of band `row` (of packed indices, `width` pixels wide) of
// picture `picture`, placed as the colour tiles' lookup places them: each
// position's value (an earlier tile and the flips that show it so, or a new
// tile) in `positions` (width / 8 of them). The same tiles, numbers and
// flips as the colour tiles' lookup gives the same picture's indices.
// -1, or the column of the first tile that found the store full.
int32_t place_packed_band(colour_tiles* store, const unsigned char* band, int32_t width, int16_t picture, int32_t row,
                          bool flips_allowed, uint16_t* positions);

// Each distinct tile's indices as a colour tile's values (0-15).
void unpack_packed_tiles(colour_tiles* store);
