// One tile of the picture, as a colour tile (32 bytes, two indices a byte,
// the left pixel in the high nibble): decoded from the run's tile format,
// then mirrored as its map entry says.
#pragma once

#include "view/view_options.h"

#include <cstdint>

// Bytes of one tile of the graphics file that `options` describe: 32 or 16.
int32_t view_tile_bytes(const view_options* options);

// Decodes one tile of the graphics file's format into a colour tile.
void decode_view_tile(const view_options* options, const unsigned char* stored, unsigned char* tile);

// Mirrors `tile` in place as the flip bits of an entry ask (the map entry
// and the screen entry keep them in the same bits, 14 and 15).
void apply_map_flips(uint16_t entry, unsigned char* tile);
