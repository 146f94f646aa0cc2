// The map pass: every candidate is read straight into the store's next free
// slot, so a new tile costs no copy and a repeat is overwritten by the next.
#include "tilemap/tile_map.h"

#include "bmp/pixel_rows.h"
#include "encode/color_tiles.h"
#include "tilemap/tile_store.h"

namespace {

void write_map_entry(write_stream* map_file, int32_t entry)
{
    unsigned char bytes[2] = {static_cast<unsigned char>(entry & 0xFF), static_cast<unsigned char>((entry >> 8) & 0xFF)};
    stream_write(map_file, bytes, 2);
}

} // namespace

int32_t build_tile_map(byte_stream* input, const bmp_info* info, write_stream* graphics_file, write_stream* map_file)
{
    int32_t unique_count = 0;
    int32_t removed_count = 0;
    for (uint16_t top_row = 0; top_row < info->height; top_row = static_cast<uint16_t>(top_row + TILE_SIDE)) {
        for (uint16_t x = 0; x < info->row_bytes; x = static_cast<uint16_t>(x + TILE_ROW_BYTES)) {
            if (unique_count >= TILE_STORE_SLOTS) {
                return TILE_MAP_STORE_FULL;
            }
            unsigned char* candidate = tile_store[unique_count].bytes;
            read_color_tile(input, info, top_row, x, candidate);
            int32_t entry = find_tile_match(unique_count);
            if (entry == TILE_NO_MATCH) {
                unique_count += 1;
                stream_write(graphics_file, candidate, COLOR_TILE_BYTES);
                entry = unique_count - 1;
            } else {
                removed_count += 1;
            }
            write_map_entry(map_file, entry);
        }
    }
    return removed_count;
}
