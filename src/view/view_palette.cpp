// Every palette goes through the palette words, so each colour is one that a
// palette file can hold and converts back to the same word.
#include "view/view_palette.h"

#include <cstdint>

namespace {

constexpr uint16_t GREY_STEP = 0x111;                             // one step in each channel
constexpr uint16_t MONO_SHADES[4] = {0xFFF, 0xAAA, 0x555, 0x000}; // value 0 lightest
constexpr int32_t MONO_ENTRIES = 4;
constexpr int32_t WS_PORT_WORDS = 16;
constexpr uint16_t LEVEL_BRIGHTEST = 0;

// The grey the LCD shows at `level` (0 the brightest), as a palette word.
uint16_t lcd_level_word(int level)
{
    return static_cast<uint16_t>(GREY_STEP * (15 - level));
}

// Palettes 4-7 and 12-15 of the mono console: entry 0 is transparent.
bool mono_palette_transparent(int palette)
{
    return (palette & 4) != 0;
}

int ws_entry_level(const unsigned char* ws_palette, int palette, int entry)
{
    if (entry == 0 && mono_palette_transparent(palette)) {
        return LEVEL_BRIGHTEST;
    }
    const uint16_t port = palette_file_word(ws_palette, palette);
    const int shade = port >> (4 * entry) & 7;
    const unsigned char table_byte = ws_palette[2 * WS_PORT_WORDS + shade / 2];
    return shade % 2 == 0 ? table_byte & 0xF : table_byte >> 4;
}

} // namespace

void palette_from_file(const unsigned char* palette_bytes, rgb_color* colors)
{
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        colors[n] = decode_color_word(palette_file_word(palette_bytes, n));
    }
}

void grey_ramp_palette(rgb_color* colors)
{
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        colors[n] = decode_color_word(static_cast<uint16_t>(GREY_STEP * n));
    }
}

void mono_shade_palette(rgb_color* colors)
{
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        colors[n] = decode_color_word(MONO_SHADES[n & 3]);
    }
}

void native_palette(tile_mode mode, const unsigned char* palette_bytes, int32_t palette_count, int32_t palette_base,
                    rgb_color* colors)
{
    const int32_t reachable = native_tile_colours(mode);
    for (int slot = 0; slot < NATIVE_COLORS / PALETTE_ENTRIES; ++slot) {
        rgb_color* slot_colors = colors + PALETTE_ENTRIES * slot;
        const int palette = slot + palette_base;
        for (int n = 0; n < PALETTE_ENTRIES; ++n) {
            uint16_t word = 0;
            if (n >= reachable) {
                word = 0;
            } else if (mode == tile_mode_ws) {
                if (palette < WS_PORT_WORDS) {
                    word = palette_bytes != nullptr ? lcd_level_word(ws_entry_level(palette_bytes, palette, n))
                                                    : MONO_SHADES[n % MONO_ENTRIES];
                }
            } else if (palette_bytes == nullptr) {
                word = static_cast<uint16_t>(GREY_STEP * n);
            } else if (slot < palette_count) {
                word = palette_file_word(palette_bytes + PALETTE_FILE_BYTES * slot, n);
            }
            slot_colors[n] = decode_color_word(word);
        }
    }
}
