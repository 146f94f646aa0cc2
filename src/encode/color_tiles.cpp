// Colour tiles: eight pixel rows copied as they stand, from the top row down.
#include "encode/color_tiles.h"

#include <cstddef>
#include <cstring>

namespace {

inline void cut_color_tile(const unsigned char* top_left, ptrdiff_t stride, unsigned char* tile)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        std::memcpy(tile + TILE_ROW_BYTES * r, top_left + stride * r, TILE_ROW_BYTES);
    }
}

} // namespace

void read_color_tile(const pixel_band* band, int32_t byte_column, unsigned char* tile)
{
    cut_color_tile(band->top_row + byte_column, band->stride, tile);
}

// A plain loop with no branch inside, which compilers turn into vector code.
void encode_color_band(const pixel_band* band, unsigned char* tiles)
{
    const unsigned char* top_row = band->top_row;
    const ptrdiff_t stride = band->stride;
    for (int32_t x = 0; x < band->row_bytes; x += TILE_ROW_BYTES) {
        cut_color_tile(top_row + x, stride, tiles + static_cast<ptrdiff_t>(x) * (COLOR_TILE_BYTES / TILE_ROW_BYTES));
    }
}
