// Colour tiles: eight pixel rows copied as they stand, from the top row down.
// Rows are cut from a view of the band in the read window, never read one by
// one: read_color_tile views from the tile's bottom-left byte to the end of
// the band's top row, so that the window load of a band's first tile serves
// all the tiles to its right, and the colour pass views each band whole and
// cuts its tiles straight into the graphics file's buffer, a band at a time.
#include "encode/color_tiles.h"

#include "bmp/pixel_rows.h"
#include "encode/output_buffers.h"

#include <cstddef>

namespace {

// The widest bitmap's band: 8 rows of 32,764 bytes (65,528 pixels).
constexpr int32_t WIDEST_BAND_BYTES = TILE_SIDE * 32764;
static_assert(WIDEST_BAND_BYTES <= STREAM_SPAN_MAX, "a band is viewed whole");
static_assert(WIDEST_BAND_BYTES <= GRAPHICS_BUFFER_BYTES, "a band's tiles are granted at once");

// The tile whose bottom-left byte is at `bottom_left`, its rows `stride`
// bytes apart upward in the view.
inline void cut_color_tile(const unsigned char* bottom_left, size_t stride, unsigned char* tile)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        std::memcpy(tile + TILE_ROW_BYTES * r, bottom_left + stride * (TILE_SIDE - 1 - r), TILE_ROW_BYTES);
    }
}

// Every tile of a band viewed whole, its bottom row at `bottom_row`: a plain
// loop with no branch inside, which compilers turn into vector code.
void cut_color_band(const unsigned char* bottom_row, size_t stride, int32_t row_bytes, unsigned char* tiles)
{
    for (int32_t x = 0; x < row_bytes; x += TILE_ROW_BYTES) {
        cut_color_tile(bottom_row + x, stride, tiles + static_cast<size_t>(x) * (COLOR_TILE_BYTES / TILE_ROW_BYTES));
    }
}

} // namespace

void read_color_tile(byte_stream* input, const bmp_info* info, uint16_t top_row, uint16_t byte_column,
                     unsigned char* tile)
{
    const size_t stride = info->row_bytes;
    const int64_t bottom_left = pixel_row_offset(info, static_cast<uint32_t>(top_row + TILE_SIDE - 1), byte_column);
    const int64_t band_end = pixel_row_offset(info, top_row, info->row_bytes);
    const unsigned char* rows = stream_span(input, bottom_left, static_cast<int32_t>(band_end - bottom_left));
    if (rows != nullptr) {
        cut_color_tile(rows, stride, tile);
        return;
    }
    // Rows outside the file (a header that the checks did not see could place
    // them there): row by row, the missing bytes reading as 0.
    for (int r = 0; r < TILE_SIDE; ++r) {
        stream_seek(input, pixel_row_offset(info, static_cast<uint32_t>(top_row + r), byte_column));
        stream_read(input, tile + TILE_ROW_BYTES * r, TILE_ROW_BYTES);
    }
}

void write_color_tiles(byte_stream* input, const bmp_info* info, write_stream* graphics_file)
{
    const size_t stride = info->row_bytes;
    // A band's tiles take as many bytes as its pixels, at most 8 x 32,764:
    // the graphics buffer grants them at once.
    const int32_t band_bytes = static_cast<int32_t>(stride * TILE_SIDE);
    if (band_bytes == 0) {
        return;
    }
    for (uint16_t top_row = 0; top_row < info->height; top_row = static_cast<uint16_t>(top_row + TILE_SIDE)) {
        const int64_t band_start = pixel_row_offset(info, static_cast<uint32_t>(top_row + TILE_SIDE - 1), 0);
        const unsigned char* band = stream_span(input, band_start, band_bytes);
        unsigned char* tiles = stream_append_space(graphics_file, band_bytes);
        if (band != nullptr) {
            cut_color_band(band, stride, info->row_bytes, tiles);
            continue;
        }
        for (uint16_t x = 0; x < info->row_bytes; x = static_cast<uint16_t>(x + TILE_ROW_BYTES)) {
            unsigned char* tile = tiles + static_cast<size_t>(x) * (COLOR_TILE_BYTES / TILE_ROW_BYTES);
            read_color_tile(input, info, top_row, x, tile);
        }
    }
}
