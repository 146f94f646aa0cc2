// Input checks. The map is read through once before the picture is created,
// so that an entry naming a missing tile or palette is refused, not found
// halfway; the tiles it names are then read once, in file order, whatever
// order the map visits them in.
#include "view/view_inputs.h"

#include <cstring>

#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/palette_decode.h"
#include "tilemap/screen_entry.h"
#include "view/tile_fetch.h"
#include "view/view_layout.h"
#include "view/view_palette.h"

namespace {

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

input_check open_graphics(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    const char* path = options->graphics_path;
    if (!window_open(&inputs->graphics, path, memory->graphics_window, GRAPHICS_WINDOW_BYTES)) {
        return checked(input_cant_open, path);
    }
    inputs->graphics_open = true;
    inputs->tile_bytes = view_tile_bytes(options);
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

// The palette file's size as the format asks: 32 bytes; in the console's
// colour formats 1 to 16 palettes of 32 bytes, no more than the palettes from
// the base on; in ws the 36 bytes of the palette ports and shade table.
input_fault palette_size_fault(const view_options* options, int64_t size)
{
    if (!options->native) {
        return size == PALETTE_FILE_BYTES ? input_ok : input_bad_palette_size;
    }
    if (options->mode == tile_mode_ws) {
        const bool fits = size >= 2 && size % 2 == 0 && size <= 2 * (CONSOLE_PALETTES - options->palette_base);
        return fits ? input_ok : input_bad_palette_size;
    }
    if (size == 0 || size % PALETTE_FILE_BYTES != 0 || size > MOST_PALETTE_FILE_BYTES) {
        return input_bad_palette_size;
    }
    return size / PALETTE_FILE_BYTES > CONSOLE_PALETTES - options->palette_base ? input_palettes_past_base : input_ok;
}

// ws: the palette file's ports put at their palettes' places in the ports'
// image, and the shade table after them (--shade, or libws's default).
input_check read_ws_ports(const view_options* options, view_inputs* inputs, int64_t size)
{
    unsigned char* image = inputs->palette_bytes;
    std::memset(image, 0, WS_PORT_IMAGE_BYTES);
    inputs->palette_count = static_cast<int32_t>(size / 2);
    if (!window_read_at(&inputs->palette, 0, image + 2 * options->palette_base, static_cast<int32_t>(size))) {
        return checked(input_cant_read, options->palette_path);
    }
    unsigned char* shades = image + WS_PORT_IMAGE_BYTES - WS_SHADE_FILE_BYTES;
    if (options->shade_path == nullptr) {
        std::memcpy(shades, WS_DEFAULT_SHADES, WS_SHADE_FILE_BYTES);
        return checked(input_ok);
    }
    unsigned char window_bytes[64];
    read_window shade_file;
    if (!window_open(&shade_file, options->shade_path, window_bytes, static_cast<int32_t>(sizeof window_bytes))) {
        return checked(input_cant_open, options->shade_path);
    }
    const int64_t shade_size = window_length(&shade_file);
    const bool read = shade_size == WS_SHADE_FILE_BYTES && window_read_at(&shade_file, 0, shades, WS_SHADE_FILE_BYTES);
    window_close(&shade_file);
    if (shade_size != WS_SHADE_FILE_BYTES) {
        return checked(input_bad_shade_size, options->shade_path, shade_size);
    }
    return read ? checked(input_ok) : checked(input_cant_read, options->shade_path);
}

input_check open_palette(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    const char* path = options->palette_path;
    if (!window_open(&inputs->palette, path, memory->palette_window, MOST_PALETTE_FILE_BYTES)) {
        return checked(input_cant_open, path);
    }
    inputs->palette_open = true;
    const int64_t size = window_length(&inputs->palette);
    const input_fault fault = palette_size_fault(options, size);
    if (fault != input_ok) {
        return checked(fault, path, size, size / PALETTE_FILE_BYTES);
    }
    if (options->native && options->mode == tile_mode_ws) {
        return read_ws_ports(options, inputs, size);
    }
    const bool colour_palettes = options->native;
    inputs->palette_count = colour_palettes ? static_cast<int32_t>(size / PALETTE_FILE_BYTES) : 1;
    if (!window_read_at(&inputs->palette, 0, inputs->palette_bytes, static_cast<int32_t>(size))) {
        return checked(input_cant_read, path);
    }
    return checked(input_ok);
}

// A screen entry's tile and palette against the mode, the bases and the
// files; `entry_number` counts from 0.
input_check check_screen_entry(const view_options* options, const view_inputs* inputs, uint16_t entry,
                               int64_t entry_number)
{
    const char* path = options->map_path;
    const int64_t tile = screen_entry_tile(entry);
    const int64_t palette = screen_entry_palette(entry);
    if (tile >= mode_facts(options->mode).console_tiles) {
        return checked(input_tile_past_mode, path, 0, entry_number, tile);
    }
    if (tile < options->tile_base) {
        return checked(input_tile_below_base, path, 0, entry_number, tile);
    }
    if (tile - options->tile_base >= inputs->tile_count) {
        return checked(input_tile_beyond, path, inputs->tile_count, entry_number, tile);
    }
    if (palette < options->palette_base) {
        return checked(input_palette_below_base, path, 0, entry_number, palette);
    }
    // Without a palette file every palette shows the same default colours.
    const bool counted = inputs->palette_open;
    if (counted && palette - options->palette_base >= inputs->palette_count) {
        return checked(input_palette_beyond, path, inputs->palette_count, entry_number, palette);
    }
    return checked(input_ok);
}

// Every entry must name a tile of the graphics file (a screen entry also a
// palette, see above); the flip bits may be anything. Notes the highest tile
// of the file named, which bounds the tiles to read in.
input_check scan_map_entries(const view_options* options, view_inputs* inputs, int64_t entries)
{
    const char* path = options->map_path;
    unsigned char chunk[4096];
    const int64_t chunk_entries = sizeof chunk / MAP_ENTRY_BYTES;
    int64_t highest = -1;
    for (int64_t first = 0; first < entries; first += chunk_entries) {
        int64_t count = entries - first < chunk_entries ? entries - first : chunk_entries;
        if (!window_read_at(&inputs->map, first * MAP_ENTRY_BYTES, chunk,
                            static_cast<int32_t>(count * MAP_ENTRY_BYTES))) {
            return checked(input_cant_read, path);
        }
        for (int64_t e = 0; e < count; ++e) {
            uint16_t entry = map_entry_at(chunk, e);
            int64_t tile = map_entry_tile(entry);
            if (options->native) {
                input_check result = check_screen_entry(options, inputs, entry, first + e);
                if (result.fault != input_ok) {
                    return result;
                }
                tile = screen_entry_tile(entry) - options->tile_base; // the graphics file's tile
            } else if (tile >= inputs->tile_count) {
                return checked(input_tile_beyond, path, inputs->tile_count, first + e, tile);
            }
            highest = tile > highest ? tile : highest;
        }
    }
    inputs->tiles_addressed = highest + 1;
    return checked(input_ok);
}

input_check open_map(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    const char* path = options->map_path;
    if (!window_open(&inputs->map, path, memory->map_window, MAP_WINDOW_BYTES)) {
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

// Tiles 0 to tiles_addressed - 1, a window's worth per read, decoded into
// the memory record. The map check bounds them by what an entry addresses.
bool load_addressed_tiles(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    const int32_t tile_bytes = inputs->tile_bytes;
    const int64_t tiles_per_read = GRAPHICS_WINDOW_BYTES / tile_bytes;
    for (int64_t first = 0; first < inputs->tiles_addressed; first += tiles_per_read) {
        int64_t count = inputs->tiles_addressed - first;
        count = count < tiles_per_read ? count : tiles_per_read;
        const unsigned char* stored =
            window_view(&inputs->graphics, first * tile_bytes, static_cast<int32_t>(count * tile_bytes), reach_forward);
        if (stored == nullptr) {
            return false;
        }
        for (int64_t n = 0; n < count; ++n) {
            decode_view_tile(options, stored + n * tile_bytes, memory->tiles[first + n]);
        }
    }
    inputs->tiles_loaded = true;
    return true;
}

} // namespace

static_assert(MOST_ADDRESSED_TILES >= COLOR_CONSOLE_TILES, "a screen entry's tiles fit the memory record");

input_check open_view_inputs(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    *inputs = view_inputs{};
    input_check result = open_graphics(options, memory, inputs);
    if (result.fault == input_ok && options->palette_path != nullptr) {
        result = open_palette(options, memory, inputs);
    }
    if (result.fault == input_ok && options->map_path != nullptr) {
        result = open_map(options, memory, inputs);
    }
    return result;
}

input_check check_map_entries(const view_options* options, view_memory* memory, view_inputs* inputs)
{
    if (!inputs->map_open) {
        return checked(input_ok);
    }
    input_check result = scan_map_entries(options, inputs, window_length(&inputs->map) / MAP_ENTRY_BYTES);
    if (result.fault == input_ok && !load_addressed_tiles(options, memory, inputs)) {
        return checked(input_cant_read, options->graphics_path);
    }
    return result;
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
