// The picture a view run draws: map entries as read back from a map file,
// and the sizes the rendered bitmap may take.
#pragma once

#include "bmp/pixel_rows.h"
#include "tilemap/tile_store.h"
#include "view/bmp_output.h"

#include <cstdint>

// Map file: one little-endian 16-bit entry per tile position (see tile_map.h).
constexpr int32_t MAP_ENTRY_BYTES = 2;
constexpr int32_t MAP_TILE_INDEX_MASK = MAP_HFLIP - 1; // the index: every bit below the flip flags

inline uint16_t map_entry_at(const unsigned char* entries, int64_t n)
{
    return static_cast<uint16_t>(entries[MAP_ENTRY_BYTES * n] | entries[MAP_ENTRY_BYTES * n + 1] << 8);
}

inline int32_t map_entry_tile(uint16_t entry)
{
    return entry & MAP_TILE_INDEX_MASK;
}

// A side of 65,536 pixels or more does not fit the bitmap header's fields as
// tilvex reads them; sides are whole tiles, so 65,528 is the largest.
constexpr int64_t BMP_LARGEST_SIDE = 65535;
constexpr int32_t MOST_TILES_PER_ROW = static_cast<int32_t>(BMP_LARGEST_SIDE / TILE_SIDE);
constexpr int32_t MOST_ROW_BYTES = MOST_TILES_PER_ROW * TILE_ROW_BYTES;

// Within those sides the file stays below the 2 GiB that tilvex accepts, so
// no size check of its own is needed.
static_assert(BMP_PIXEL_OFFSET + static_cast<int64_t>(MOST_ROW_BYTES) * MOST_TILES_PER_ROW * TILE_SIDE < INT32_MAX,
              "the largest picture must stay below 2 GiB");
