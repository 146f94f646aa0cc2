// One tile of the picture, as a colour tile (32 bytes, two indices a byte,
// the left pixel in the high nibble): read from the graphics file and decoded
// from the run's tile format, then mirrored as its map entry says.
#pragma once

#include "platform/read_window.h"
#include "view/view_options.h"

#include <cstdint>

// Bytes of one tile of the graphics file that `options` describe: 32 or 16.
int32_t view_tile_bytes(const view_options* options);

// Decodes one tile of the graphics file's format into a colour tile.
void decode_view_tile(const view_options* options, const unsigned char* stored, unsigned char* tile);

// Reads tile `index` of the graphics file into `tile` (32 bytes), decoded;
// false when the bytes could not be read.
bool fetch_tile(read_window* graphics, const view_options* options, int64_t index, unsigned char* tile);

// Mirrors `tile` in place as the flip bits of an entry ask (the map entry
// and the screen entry keep them in the same bits, 14 and 15).
void apply_map_flips(uint16_t entry, unsigned char* tile);
