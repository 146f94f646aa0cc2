// Rendering. A band's tiles are copied into the band in the output's packing:
// at 4 bits a tile row is 4 bytes of pixels, left pixel in the high nibble,
// as both BMP and PNG pack them, so the band's rows are picture rows as they
// stand; at 8 bits (the console's formats) one byte a pixel, its colour index
// plus 16 times its palette slot. --scale repeats each pixel across.
#include "view/view_render.h"

#include "bmp/pixel_rows.h"
#include "encode/color_tiles.h"
#include "tilemap/screen_entry.h"
#include "view/tile_fetch.h"
#include "view/view_layout.h"

#include <cstring>

namespace {

// Index of pixel `x` (0 = left) of a colour tile's row.
inline unsigned char tile_pixel(const unsigned char* row, int x)
{
    unsigned char pair = row[x / 2];
    return static_cast<unsigned char>(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
}

void copy_tile_into_band(view_memory* memory, const unsigned char* tile, int32_t column, int32_t bits,
                         unsigned char color_offset)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        const unsigned char* row = tile + r * TILE_ROW_BYTES;
        if (bits == 4) {
            std::memcpy(&memory->band[r][column * TILE_ROW_BYTES], row, TILE_ROW_BYTES);
            continue;
        }
        unsigned char* pixels = &memory->band[r][column * TILE_SIDE];
        for (int x = 0; x < TILE_SIDE; ++x) {
            pixels[x] = static_cast<unsigned char>(color_offset + tile_pixel(row, x));
        }
    }
}

// The tile shown in column `column` of the band: with a map, the tile its
// entry names, mirrored as it says; without, tile `column` of the band's
// stored tiles (`stored_tiles` of them at `stored`), blank past them. The
// input that could not be read, or null.
const char* place_tile(view_inputs* inputs, view_memory* memory, const view_options* options, int32_t column,
                       const unsigned char* stored, int64_t stored_tiles)
{
    unsigned char tile[COLOR_TILE_BYTES] = {};
    unsigned char color_offset = 0;
    if (inputs->map_open) {
        uint16_t entry = map_entry_at(memory->band_entries, column);
        int64_t file_tile = map_entry_tile(entry);
        if (options->native) {
            file_tile = screen_entry_tile(entry) - options->tile_base;
            color_offset =
                static_cast<unsigned char>(PALETTE_ENTRIES * (screen_entry_palette(entry) - options->palette_base));
        }
        // The map was checked entry by entry; one that reads otherwise now
        // has changed since, and is read no further.
        const bool still_checked = file_tile >= 0 && file_tile < inputs->tiles_addressed &&
                                   (!options->native || screen_entry_palette(entry) >= options->palette_base);
        if (!still_checked) {
            return options->map_path;
        }
        std::memcpy(tile, memory->tiles[file_tile], COLOR_TILE_BYTES);
        apply_map_flips(entry, tile);
    } else if (column < stored_tiles) {
        decode_view_tile(options, stored + static_cast<int64_t>(column) * inputs->tile_bytes, tile);
    }
    copy_tile_into_band(memory, tile, column, picture_bits(options), color_offset);
    return nullptr;
}

// One band row (`width` pixels in the band's packing) with each pixel
// `scale` times, in `out`; its bytes.
int32_t enlarge_row(const unsigned char* row, int32_t width, int32_t scale, int32_t bits, unsigned char* out)
{
    if (bits == 8) {
        int32_t written = 0;
        for (int32_t x = 0; x < width; ++x) {
            std::memset(out + written, row[x], static_cast<size_t>(scale));
            written += scale;
        }
        return written;
    }
    int32_t pixel = 0;
    for (int32_t x = 0; x < width; ++x) {
        const unsigned char value = tile_pixel(row, x);
        for (int32_t k = 0; k < scale; ++k, ++pixel) {
            if (pixel % 2 == 0) {
                out[pixel / 2] = static_cast<unsigned char>(value << 4);
            } else {
                out[pixel / 2] = static_cast<unsigned char>(out[pixel / 2] | value);
            }
        }
    }
    return pixel / 2;
}

bool put_band(view_memory* memory, const row_sink* sink, row_order order, int32_t width, int32_t scale, int32_t bits)
{
    for (int k = 0; k < TILE_SIDE; ++k) {
        const unsigned char* row = memory->band[order == rows_bottom_up ? TILE_SIDE - 1 - k : k];
        int32_t bytes = width * bits / 8;
        if (scale > 1) {
            bytes = enlarge_row(row, width, scale, bits, memory->output_row);
            row = memory->output_row;
        }
        for (int32_t copy = 0; copy < scale; ++copy) {
            if (!sink->put_row(sink->target, row, bytes)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int32_t picture_bits(const view_options* options)
{
    return options->native ? 8 : 4;
}

render_outcome render_rows(view_inputs* inputs, view_memory* memory, const view_options* options, row_order order,
                           const row_sink* sink, const char** unreadable)
{
    const int32_t columns = options->tiles_per_row;
    const int32_t width = columns * TILE_SIDE;
    const int64_t bands = inputs->positions / columns;
    for (int64_t k = 0; k < bands; ++k) {
        int64_t first = (order == rows_bottom_up ? bands - 1 - k : k) * columns;
        // The windows reach the way the bands go, so that they reload once
        // a window's worth, not once a band.
        const window_reach reach = order == rows_bottom_up ? reach_backward : reach_forward;
        if (inputs->map_open) {
            const unsigned char* entries =
                window_view(&inputs->map, first * MAP_ENTRY_BYTES, columns * MAP_ENTRY_BYTES, reach);
            if (entries == nullptr) {
                *unreadable = options->map_path;
                return render_input_unreadable;
            }
            std::memcpy(memory->band_entries, entries, static_cast<size_t>(columns) * MAP_ENTRY_BYTES);
        }
        // Without a map, the band's tiles are viewed in the graphics window
        // at once; it too reaches the way the bands go.
        const unsigned char* stored = nullptr;
        int64_t stored_tiles = 0;
        if (!inputs->map_open && first < inputs->tile_count) {
            stored_tiles = inputs->tile_count - first < columns ? inputs->tile_count - first : columns;
            stored = window_view(&inputs->graphics, first * inputs->tile_bytes,
                                 static_cast<int32_t>(stored_tiles * inputs->tile_bytes), reach);
            if (stored == nullptr) {
                *unreadable = options->graphics_path;
                return render_input_unreadable;
            }
        }
        for (int32_t column = 0; column < columns; ++column) {
            const char* failed = place_tile(inputs, memory, options, column, stored, stored_tiles);
            if (failed != nullptr) {
                *unreadable = failed;
                return render_input_unreadable;
            }
        }
        if (!put_band(memory, sink, order, width, options->scale, picture_bits(options))) {
            return render_output_failed;
        }
    }
    return render_done;
}
