// Input checks. The map is read through once before the bitmap is created, so
// that an entry naming a missing tile is refused, not found halfway.
#include "view/view_inputs.h"

#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/palette_decode.h"
#include "view/view_layout.h"

namespace {

alignas(64) unsigned char graphics_window[256 * 1024];
alignas(64) unsigned char map_window[64 * 1024];
unsigned char palette_window[PALETTE_FILE_BYTES];

input_check checked(input_fault fault, const char* path = nullptr, int64_t size = 0, int64_t count = 0,
                    int64_t tile = 0)
{
    input_check result;
    result.fault = fault;
    result.path = path;
    result.size = size;
    result.count = count;
    result.tile = tile;
    return result;
}

input_check open_graphics(const view_options* options, view_inputs* inputs)
{
    const char* path = options->graphics_path;
    if (!window_open(&inputs->graphics, path, graphics_window, sizeof graphics_window)) {
        return checked(input_cant_open, path);
    }
    inputs->graphics_open = true;
    inputs->tile_bytes = options->mono ? MONO_TILE_BYTES : COLOR_TILE_BYTES;
    int64_t size = window_length(&inputs->graphics);
    if (size % inputs->tile_bytes != 0) {
        return checked(input_partial_tile, path, size);
    }
    inputs->tile_count = size / inputs->tile_bytes;
    // Without a map the last row is filled up with blank tiles.
    int64_t rows = (inputs->tile_count + options->tiles_per_row - 1) / options->tiles_per_row;
    inputs->positions = rows * options->tiles_per_row;
    return checked(input_ok);
}

input_check open_palette(const view_options* options, view_inputs* inputs)
{
    const char* path = options->palette_path;
    if (!window_open(&inputs->palette, path, palette_window, sizeof palette_window)) {
        return checked(input_cant_open, path);
    }
    inputs->palette_open = true;
    int64_t size = window_length(&inputs->palette);
    if (size != PALETTE_FILE_BYTES) {
        return checked(input_bad_palette_size, path, size);
    }
    if (!window_read_at(&inputs->palette, 0, inputs->palette_bytes, PALETTE_FILE_BYTES)) {
        return checked(input_cant_read, path);
    }
    return checked(input_ok);
}

// Every entry must name a tile of the graphics file; the flip bits may be
// anything.
input_check scan_map_entries(view_inputs* inputs, const char* path, int64_t entries)
{
    unsigned char chunk[4096];
    const int64_t chunk_entries = sizeof chunk / MAP_ENTRY_BYTES;
    for (int64_t first = 0; first < entries; first += chunk_entries) {
        int64_t count = entries - first < chunk_entries ? entries - first : chunk_entries;
        if (!window_read_at(&inputs->map, first * MAP_ENTRY_BYTES, chunk,
                            static_cast<int32_t>(count * MAP_ENTRY_BYTES))) {
            return checked(input_cant_read, path);
        }
        for (int64_t e = 0; e < count; ++e) {
            int64_t tile = map_entry_tile(map_entry_at(chunk, e));
            if (tile >= inputs->tile_count) {
                return checked(input_tile_beyond, path, inputs->tile_count, first + e, tile);
            }
        }
    }
    return checked(input_ok);
}

input_check open_map(const view_options* options, view_inputs* inputs)
{
    const char* path = options->map_path;
    if (!window_open(&inputs->map, path, map_window, sizeof map_window)) {
        return checked(input_cant_open, path);
    }
    inputs->map_open = true;
    int64_t size = window_length(&inputs->map);
    if (size % MAP_ENTRY_BYTES != 0) {
        return checked(input_partial_entry, path, size);
    }
    int64_t entries = size / MAP_ENTRY_BYTES;
    if (entries % options->tiles_per_row != 0) {
        return checked(input_partial_row, path, size, entries);
    }
    inputs->positions = entries;
    return checked(input_ok);
}

} // namespace

input_check open_view_inputs(const view_options* options, view_inputs* inputs)
{
    *inputs = view_inputs{};
    input_check result = open_graphics(options, inputs);
    if (result.fault == input_ok && options->palette_path != nullptr) {
        result = open_palette(options, inputs);
    }
    if (result.fault == input_ok && options->map_path != nullptr) {
        result = open_map(options, inputs);
    }
    return result;
}

input_check check_map_entries(const view_options* options, view_inputs* inputs)
{
    if (!inputs->map_open) {
        return checked(input_ok);
    }
    return scan_map_entries(inputs, options->map_path, window_length(&inputs->map) / MAP_ENTRY_BYTES);
}

void close_view_inputs(view_inputs* inputs)
{
    if (inputs->graphics_open) {
        window_close(&inputs->graphics);
    }
    if (inputs->palette_open) {
        window_close(&inputs->palette);
    }
    if (inputs->map_open) {
        window_close(&inputs->map);
    }
    inputs->graphics_open = false;
    inputs->palette_open = false;
    inputs->map_open = false;
}
