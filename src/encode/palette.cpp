// Palette conversion: a truncating shift keeps each channel's high nibble.
#include "encode/palette.h"

uint16_t color_word(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<uint16_t>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

void convert_palette(const image_palette* colors, unsigned char* words)
{
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        uint16_t word = color_word(colors->blue[n], colors->green[n], colors->red[n]);
        words[2 * n] = static_cast<unsigned char>(word & 0xFF);
        words[2 * n + 1] = static_cast<unsigned char>(word >> 8);
    }
}
