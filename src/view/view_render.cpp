// Rendering. A band's tiles are copied row by row into the band buffer, whose
// rows are then bitmap rows as they stand: a colour tile row is 4 bytes of
// bitmap pixels, left pixel in the high nibble.
#include "view/view_render.h"

#include "bmp/pixel_rows.h"
#include "encode/color_tiles.h"
#include "view/tile_fetch.h"
#include "view/view_layout.h"

#include <cstring>

namespace {

alignas(64) unsigned char band[TILE_SIDE][MOST_ROW_BYTES];
alignas(64) unsigned char enlarged_row[MOST_ROW_BYTES];
unsigned char band_entries[MAP_ENTRY_BYTES * MOST_TILES_PER_ROW];

// The tile shown at `position` (column `column` of the band), mirrored as its map
// entry says. Without a map, positions past the last tile stay blank.
bool place_tile(view_inputs* inputs, bool has_map, int64_t position, int32_t column)
{
    unsigned char tile[COLOR_TILE_BYTES] = {};
    if (has_map) {
        uint16_t entry = map_entry_at(band_entries, column);
        if (!fetch_tile(&inputs->graphics, inputs->tile_bytes, map_entry_tile(entry), tile)) {
            return false;
        }
        apply_map_flips(entry, tile);
    } else if (position < inputs->tile_count) {
        if (!fetch_tile(&inputs->graphics, inputs->tile_bytes, position, tile)) {
            return false;
        }
    }
    for (int r = 0; r < TILE_SIDE; ++r) {
        std::memcpy(&band[r][column * TILE_ROW_BYTES], tile + r * TILE_ROW_BYTES, TILE_ROW_BYTES);
    }
    return true;
}

// Each pixel repeated `scale` times across; `row_bytes` is the source's.
void enlarge_row(const unsigned char* row, int32_t row_bytes, int32_t scale)
{
    int32_t out = 0;
    for (int32_t pixel = 0; pixel < row_bytes * 2; ++pixel) {
        unsigned char value = static_cast<unsigned char>(pixel % 2 == 0 ? row[pixel / 2] >> 4 : row[pixel / 2] & 0xF);
        for (int32_t k = 0; k < scale; ++k, ++out) {
            if (out % 2 == 0) {
                enlarged_row[out / 2] = static_cast<unsigned char>(value << 4);
            } else {
                enlarged_row[out / 2] = static_cast<unsigned char>(enlarged_row[out / 2] | value);
            }
        }
    }
}

void write_band(write_stream* output, int32_t row_bytes, int32_t scale)
{
    for (int r = TILE_SIDE - 1; r >= 0; --r) {
        const unsigned char* row = band[r];
        int32_t bytes = row_bytes;
        if (scale > 1) {
            enlarge_row(row, row_bytes, scale);
            row = enlarged_row;
            bytes = row_bytes * scale;
        }
        for (int32_t k = 0; k < scale; ++k) {
            stream_write(output, row, bytes);
        }
    }
}

} // namespace

bool render_rows(view_inputs* inputs, const view_options* options, write_stream* output, const char** unreadable)
{
    const int32_t columns = options->tiles_per_row;
    const int32_t row_bytes = columns * TILE_ROW_BYTES;
    const bool has_map = inputs->map_open;
    int64_t bands = inputs->positions / columns;
    for (int64_t band_index = bands - 1; band_index >= 0; --band_index) {
        int64_t first = band_index * columns;
        if (has_map &&
            !window_read_at(&inputs->map, first * MAP_ENTRY_BYTES, band_entries, columns * MAP_ENTRY_BYTES)) {
            *unreadable = options->map_path;
            return false;
        }
        for (int32_t column = 0; column < columns; ++column) {
            if (!place_tile(inputs, has_map, first + column, column)) {
                *unreadable = options->graphics_path;
                return false;
            }
        }
        write_band(output, row_bytes, options->scale);
    }
    return true;
}
