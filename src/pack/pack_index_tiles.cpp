// Index tiles: each pixel's entry in its tile's palette (colour zero and
// transparent pixels 0; a colour at its lowest entry), two a byte as tilvex
// packs them; a single indexed picture keeps its indices.
#include "pack/pack_index_tiles.h"

#include "pack/pack_colour_sets.h"

#include <cstring>

// Tile n of `out` is colour tile n, so later steps can use one number for both. The palettes,
// colour zero and, in ws, the shade of each level must be settled before this runs.
void make_index_tiles(const pack_options* options, const pack_memory* memory, index_tiles* out)
{
    const bool mono = options->mode == tile_mode_ws;
    const int32_t capacity = palette_capacity(options, memory);
    const colour_tiles* store = &memory->colours;
    for (int32_t n = 0; n < store->count; ++n) {
        const int32_t p = memory->palettes.tile_palette[n];
        const uint16_t* entries = memory->palettes.entries[p];
        unsigned char* packed = out->packed[n];
        // Pixels are OR-ed in below, so the bytes must start at 0.
        std::memset(packed, 0, COLOR_TILE_BYTES);
        for (int32_t i = 0; i < TILE_PIXELS; ++i) {
            const uint16_t value = store->tiles[n].pixels[i];
            int32_t index = 0;
            // The values here are already indices 0-15 and go in as they are, without a palette
            // lookup.
            if (memory->input.compatible) {
                index = value;
            } else if (mono) {
                // When entry 0 is kept for colour zero, its pixels stay 0 and the search for other
                // shades starts at entry 1, even if entry 0 shows the same shade. Otherwise entry
                // 0 is an ordinary shade and is searched too.
                if (!memory->zero.mono_zero_kept || !((value & PICTURE_TRANSPARENT) || value == memory->zero.colour)) {
                    const int32_t shade = memory->colour_sets.shade_of[lcd_level(value & PICTURE_COLOR_MASK)];
                    for (int32_t e = memory->zero.mono_zero_kept ? 1 : 0; e < 4; ++e) {
                        if (entries[e] == shade) {
                            index = e;
                            break;
                        }
                    }
                }
            } else if (!((value & PICTURE_TRANSPARENT) || value == memory->zero.colour)) {
                // The bound is inclusive because entry 0 is not searched.
                for (int32_t e = 1; e <= capacity; ++e) {
                    if (entries[e] == value) {
                        index = e;
                        break;
                    }
                }
            }
            // The left pixel of a pair takes the high nibble: indices 3 and 10 make 0x3A.
            packed[i / 2] = static_cast<unsigned char>(packed[i / 2] | (i % 2 == 0 ? index << 4 : index));
        }
    }
}
