// Palette decoding: c x 17 repeats the nibble in both halves of the byte, the
// one 8-bit value per nibble that truncation maps back to it exactly.
#include "encode/palette_decode.h"

namespace {

uint8_t widen_channel(uint16_t word, int shift)
{
    return static_cast<uint8_t>(((word >> shift) & 0xF) * 17);
}

} // namespace

uint16_t palette_file_word(const unsigned char* palette_bytes, int n)
{
    return static_cast<uint16_t>(palette_bytes[2 * n] | palette_bytes[2 * n + 1] << 8);
}

rgb_color decode_color_word(uint16_t word)
{
    rgb_color color;
    color.red = widen_channel(word, 8);
    color.green = widen_channel(word, 4);
    color.blue = widen_channel(word, 0);
    return color;
}
