// Every palette goes through the palette words, so each colour is one that a
// palette file can hold and converts back to the same word.
#include "view/view_palette.h"

#include <cstdint>

namespace {

constexpr uint16_t GREY_STEP = 0x111;                             // one step in each channel
constexpr uint16_t MONO_SHADES[4] = {0xFFF, 0xAAA, 0x555, 0x000}; // value 0 lightest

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
