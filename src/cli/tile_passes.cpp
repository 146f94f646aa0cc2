// The passes walk the bands top down. Colour and mono tiles of a band are
// encoded straight into space granted in the graphics buffer, a band at a
// time: a band's colour tiles take as many bytes as its pixels, at most
// 8 x 32,764, which the buffer grants at once. The map pass writes a band's
// entries the same way, into space granted in the map buffer.
#include "cli/tile_passes.h"

#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/output_buffers.h"
#include "tilemap/tile_map.h"

namespace {

static_assert(WIDEST_BAND_BYTES <= GRAPHICS_BUFFER_BYTES, "a band's tiles are granted at once");
static_assert(32764 / TILE_ROW_BYTES * MAP_ENTRY_BYTES <= MAP_BUFFER_BYTES, "a band's map entries are granted at once");

int32_t band_count(const band_source* source)
{
    return source->height / TILE_SIDE;
}

} // namespace

bool write_color_tiles(const band_source* source, write_stream* graphics_file)
{
    const int32_t band_bytes = (source->width / 2) * TILE_SIDE;
    for (int32_t n = 0; n < band_count(source); ++n) {
        pixel_band band;
        if (!source->next_band(source->reader, &band)) {
            return false;
        }
        if (band_bytes > 0) {
            encode_color_band(&band, stream_append_space(graphics_file, band_bytes));
        }
    }
    return true;
}

bool write_mono_tiles(const band_source* source, write_stream* graphics_file, int64_t* high_index_pixels)
{
    const int32_t tile_bytes = (source->width / 2) * TILE_SIDE / 2;
    *high_index_pixels = 0;
    for (int32_t n = 0; n < band_count(source); ++n) {
        pixel_band band;
        if (!source->next_band(source->reader, &band)) {
            return false;
        }
        if (tile_bytes > 0) {
            *high_index_pixels += encode_mono_band(&band, stream_append_space(graphics_file, tile_bytes));
        }
    }
    return true;
}

int32_t build_tile_map(const band_source* source, map_pass_memory* memory, write_stream* graphics_file,
                       write_stream* map_file, tile_map_facts* facts)
{
    tile_store* store = &memory->store;
    unsigned char* band_tiles = memory->band_tiles;
    tile_map_state state{store, fastest_probe_scan(), 0, 0};
    *facts = tile_map_facts{0, 0, 0};
    const int32_t tiles_per_band = source->width / TILE_SIDE;
    for (int32_t n = 0; n < band_count(source); ++n) {
        pixel_band band;
        if (!source->next_band(source->reader, &band)) {
            return TILE_MAP_UNREADABLE;
        }
        if (tiles_per_band == 0) {
            continue;
        }
        encode_color_band(&band, band_tiles);
        unsigned char* entries = stream_append_space(map_file, tiles_per_band * MAP_ENTRY_BYTES);
        for (int32_t t = 0; t < tiles_per_band; ++t) {
            uint16_t entry = 0;
            map_step step = map_tile(&state, band_tiles + COLOR_TILE_BYTES * t, &entry);
            if (step == map_store_full) {
                *facts = tile_map_facts{state.unique_count, t, n};
                return TILE_MAP_STORE_FULL;
            }
            if (step == map_new_tile) {
                stream_write(graphics_file, store->slots[state.unique_count - 1].bytes, COLOR_TILE_BYTES);
            }
            write_map_entry(entry, entries + MAP_ENTRY_BYTES * t);
        }
    }
    facts->unique_tiles = state.unique_count;
    return state.removed_count;
}
