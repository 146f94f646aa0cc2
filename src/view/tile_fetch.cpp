// Tile fetching: the converter's own tile layouts and mirrors, read backwards.
#include "view/tile_fetch.h"

#include "encode/color_tiles.h"
#include "encode/mono_decode.h"
#include "tilemap/tile_mirror.h"
#include "tilemap/map_entry.h"

#include <cstring>

bool fetch_tile(read_window* graphics, int32_t tile_bytes, int64_t index, unsigned char* tile)
{
    if (tile_bytes == COLOR_TILE_BYTES) {
        return window_read_at(graphics, index * COLOR_TILE_BYTES, tile, COLOR_TILE_BYTES);
    }
    unsigned char planes[MONO_TILE_BYTES];
    if (!window_read_at(graphics, index * MONO_TILE_BYTES, planes, MONO_TILE_BYTES)) {
        return false;
    }
    decode_mono_tile(planes, tile);
    return true;
}

void apply_map_flips(uint16_t entry, unsigned char* tile)
{
    unsigned char mirrored[COLOR_TILE_BYTES];
    if ((entry & MAP_HFLIP) != 0) {
        mirror_left_right(tile, mirrored);
        std::memcpy(tile, mirrored, COLOR_TILE_BYTES);
    }
    if ((entry & MAP_VFLIP) != 0) {
        mirror_top_bottom(tile, mirrored);
        std::memcpy(tile, mirrored, COLOR_TILE_BYTES);
    }
}
