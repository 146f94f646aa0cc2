// Colour tiles: eight pixel rows copied as they stand, from the top row down.
#include "encode/color_tiles.h"

#include "bmp/pixel_rows.h"

void read_color_tile(byte_stream* input, const bmp_info* info, uint16_t top_row, uint16_t byte_column,
                     unsigned char* tile)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        stream_seek(input, pixel_row_offset(info, static_cast<uint32_t>(top_row + r), byte_column));
        stream_read(input, tile + TILE_ROW_BYTES * r, TILE_ROW_BYTES);
    }
}

void write_color_tiles(byte_stream* input, const bmp_info* info, byte_stream* graphics_file)
{
    unsigned char tile[COLOR_TILE_BYTES];
    for (uint16_t top_row = 0; top_row < info->height; top_row = static_cast<uint16_t>(top_row + TILE_SIDE)) {
        for (uint16_t x = 0; x < info->row_bytes; x = static_cast<uint16_t>(x + TILE_ROW_BYTES)) {
            read_color_tile(input, info, top_row, x, tile);
            stream_write(graphics_file, tile, COLOR_TILE_BYTES);
        }
    }
}
