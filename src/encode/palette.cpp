// Palette conversion: a truncating shift keeps each channel's high nibble.
#include "encode/palette.h"

uint16_t color_word(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<uint16_t>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

void convert_palette(byte_stream* input, const bmp_info* info, write_stream* palette_file)
{
    stream_seek(input, info->palette_offset);
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        unsigned char entry[4]; // blue, green, red, reserved
        stream_read(input, entry, 4);
        uint16_t word = color_word(entry[0], entry[1], entry[2]);
        unsigned char bytes[2] = {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8)};
        stream_write(palette_file, bytes, 2);
    }
}
