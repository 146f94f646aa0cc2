// The picture a view run draws: map entries as read back from a map file,
// and the sizes the rendered bitmap may take.
#pragma once

#include "bmp/pixel_rows.h"
#include "limits/limits.h"
#include "tilemap/map_entry.h"
#include "view/bmp_output.h"

#include <cstdint>

// Entry `n` of a run of map entries as read back from a map file.
inline uint16_t map_entry_at(const unsigned char* entries, int64_t n)
{
    return read_map_entry(entries + MAP_ENTRY_BYTES * n);
}

// A side of 65,536 pixels or more does not fit the bitmap header's fields as
// tilvex reads them; sides are whole tiles, so 65,528 is the largest.
constexpr int32_t MOST_TILES_PER_ROW = static_cast<int32_t>(BMP_LARGEST_SIDE / TILE_SIDE);
constexpr int32_t MOST_PIXELS_PER_ROW = MOST_TILES_PER_ROW * TILE_SIDE;
constexpr int32_t MOST_ROW_BYTES = MOST_TILES_PER_ROW * TILE_ROW_BYTES;

// Within those sides a 4-bit file stays below the 2 GiB that tilvex accepts,
// so it needs no size check of its own; an 8-bit one (the console's formats)
// may not, and is checked (BMP_LARGEST_FILE).
static_assert(BMP_PIXEL_OFFSET + static_cast<int64_t>(MOST_ROW_BYTES) * MOST_TILES_PER_ROW * TILE_SIDE < INT32_MAX,
              "the largest picture must stay below 2 GiB");
constexpr int64_t BMP_LARGEST_FILE = INT32_MAX;
