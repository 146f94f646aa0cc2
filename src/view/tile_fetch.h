// One tile of the picture, as a colour tile: read from the graphics file
// (mono tiles decoded to their values), then mirrored as its map entry says.
#pragma once

#include "platform/read_window.h"

#include <cstdint>

// Reads tile `index` of a graphics file of `tile_bytes`-byte tiles into
// `tile` (32 bytes); false when the bytes could not be read.
bool fetch_tile(read_window* graphics, int32_t tile_bytes, int64_t index, unsigned char* tile);

// Mirrors `tile` in place as the flip bits of a map entry ask.
void apply_map_flips(uint16_t entry, unsigned char* tile);
