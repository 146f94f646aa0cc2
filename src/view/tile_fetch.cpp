// Tile fetching: the converters' own tile layouts and mirrors, read backwards.
#include "view/tile_fetch.h"

#include "encode/color_tiles.h"
#include "encode/mono_decode.h"
#include "encode/native_tiles.h"
#include "tilemap/map_entry.h"
#include "tilemap/screen_entry.h"
#include "tilemap/tile_mirror.h"

#include <cstring>

// Lets apply_map_flips test one pair of masks for map entries and screen entries alike.
static_assert(MAP_HFLIP == SCREEN_HFLIP && MAP_VFLIP == SCREEN_VFLIP, "both entries flip with the same bits");

int32_t view_tile_bytes(const view_options* options)
{
    // Tested before `mono`, here and in decode_view_tile, so that the size stepped over and the
    // decoder chosen agree when both options are set.
    if (options->native) {
        return native_tile_bytes(options->mode);
    }
    return options->mono ? MONO_TILE_BYTES : COLOR_TILE_BYTES;
}

void decode_view_tile(const view_options* options, const unsigned char* stored, unsigned char* tile)
{
    if (options->native) {
        decode_native_tile(options->mode, stored, tile);
    } else if (options->mono) {
        decode_mono_tile(stored, tile);
    } else {
        std::memcpy(tile, stored, COLOR_TILE_BYTES);
    }
}

void apply_map_flips(uint16_t entry, unsigned char* tile)
{
    // The mirrors write to a second buffer, since a row or byte overwritten in place would be lost
    // before it was moved.
    unsigned char mirrored[COLOR_TILE_BYTES];
    if ((entry & MAP_HFLIP) != 0) {
        mirror_left_right(tile, mirrored);
        std::memcpy(tile, mirrored, COLOR_TILE_BYTES);
    }
    // Works on the result of the first flip, so an entry with both bits turns the tile by half a
    // turn.
    if ((entry & MAP_VFLIP) != 0) {
        mirror_top_bottom(tile, mirrored);
        std::memcpy(tile, mirrored, COLOR_TILE_BYTES);
    }
}
