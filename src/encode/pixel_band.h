// A band: the 8 pixel rows of one row of tiles, as 4-bit colour indices in
// memory, two pixels a byte, the left one in the high nibble. Every tile
// encoder reads this one form, whatever file the pixels came from; readers
// hand out bands in tile raster order, the top band first.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TILE_SIDE = 8;
constexpr uint16_t TILE_ROW_BYTES = 4; // one pixel row of a tile: 8 pixels, 2 a byte

struct pixel_band {
    const unsigned char* top_row; // the band's row 0
    ptrdiff_t stride;             // from a row to the one below it; negative where rows lie bottom-up in memory
    int32_t row_bytes;            // bytes of one row: the image's width / 2
};

// Row `r` (0 to 7, from the top) of the band.
inline const unsigned char* band_row(const pixel_band* band, int r)
{
    return band->top_row + band->stride * r;
}

// Where the tile passes get their bands: `next_band` fills in the next band
// of `reader`, top band first, and gives false when it could not be read
// (the reader then knows why). A source hands out height / 8 bands.
struct band_source {
    bool (*next_band)(void* reader, pixel_band* band);
    void* reader;
    uint16_t width;  // pixels
    uint16_t height; // pixels
};
