// Row decoding for plain bitmaps: one loop per pixel size, the channel
// layout looked up once a row.
#include "picture/bitmap_rows.h"

#include "picture/picture_detail.h"

namespace {

// Takes any depth other than 16 as 4 bytes, so 24-bit rows must not come here. Assembling the
// value byte by byte keeps it independent of the host's byte order and of the row's alignment:
// bytes 1F 7C give 0x7C1F.
uint32_t pixel_at(const unsigned char* row, uint32_t x, int32_t bits)
{
    if (bits == 16) {
        const unsigned char* p = row + 2 * static_cast<size_t>(x);
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    }
    const unsigned char* p = row + 4 * static_cast<size_t>(x);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The shift brings the masked channel down to bit 0 before it is scaled. With mask 0x7C00, shift
// 10 and 5 bits, pixel 0x4C00 gives 0x13, which becomes nibble 9.
uint32_t channel_of(uint32_t pixel, const bitmap_channel& channel)
{
    return channel_nibble((pixel & channel.mask) >> channel.shift, channel.bits);
}

} // namespace

// Runs over the whole row first, only noting whether some index was too large, and looks for the
// culprit in a second pass that good rows never need.
picture_status color_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y, uint16_t* colors)
{
    const uint32_t width = reader->facts.width;
    const int32_t entries = reader->facts.palette_size;
    const uint16_t* palette = reader->facts.palette;
    unsigned beyond = 0;
    for (uint32_t x = 0; x < width; ++x) {
        beyond |= indices[x] >= entries ? 1u : 0u;
        // The lookup happens even for an index past palette_size, so the palette array needs room
        // for every index value that can arrive, not just for the entries in use.
        colors[x] = palette[indices[x]];
    }
    if (beyond == 0) {
        return picture_ok;
    }
    uint32_t x = 0;
    // Needs no bound on x: `beyond` has shown that an index past the palette exists in this row.
    while (indices[x] < entries) {
        ++x;
    }
    return refuse_index(reader, x, y, indices[x]);
}

picture_status check_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y)
{
    const uint32_t width = reader->facts.width;
    const int32_t entries = reader->facts.palette_size;
    unsigned beyond = 0;
    for (uint32_t x = 0; x < width; ++x) {
        beyond |= indices[x] >= entries ? 1u : 0u;
    }
    if (beyond == 0) {
        return picture_ok;
    }
    uint32_t x = 0;
    while (indices[x] < entries) {
        ++x;
    }
    return refuse_index(reader, x, y, indices[x]);
}

// Takes pixels in pairs, so the width must be even; an odd one would read an index past the row.
// Indices 3 and 10 pack to 0x3A.
picture_status pack_indexed_row(picture_reader* reader, const uint8_t* indices, uint32_t y, unsigned char* packed)
{
    const uint32_t width = reader->facts.width;
    const int32_t entries = reader->facts.palette_size;
    unsigned beyond = 0;
    for (uint32_t x = 0; x < width; x += 2) {
        beyond |= indices[x] >= entries || indices[x + 1] >= entries ? 1u : 0u;
        packed[x / 2] = static_cast<unsigned char>(indices[x] << 4 | (indices[x + 1] & 15u));
    }
    if (beyond == 0) {
        return picture_ok;
    }
    uint32_t x = 0;
    while (indices[x] < entries) {
        ++x;
    }
    // The value reported comes from `indices`, as a packed nibble would have lost the high bits of
    // an index above 15.
    return refuse_index(reader, x, y, indices[x]);
}

picture_status decode_bitmap_row(picture_reader* reader, const unsigned char* row, uint32_t y, uint16_t* colors,
                                 uint8_t* indices)
{
    const bitmap_state& bitmap = reader->bitmap;
    const uint32_t width = reader->facts.width;
    if (bitmap.bits <= 8) {
        // Fills both `colors` and `indices` through the reader's table; a negative result means no
        // index was past the palette.
        const int64_t beyond = decode_index_row(reader->indexed, row, width, colors, indices);
        return beyond < 0 ? picture_ok : refuse_index(reader, static_cast<uint32_t>(beyond), y, indices[beyond]);
    }
    if (bitmap.bits == 24) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + 3 * static_cast<size_t>(x);
            // Stored order is blue, green, red, and the colour is 0x0RGB: bytes 10 80 FF give
            // 0xF81.
            colors[x] = static_cast<uint16_t>((p[2] >> 4) << 8 | (p[1] >> 4) << 4 | (p[0] >> 4));
        }
        return picture_ok;
    }
    if (bitmap.bits == 32 && bitmap.red.mask == 0x00FF0000u && bitmap.green.mask == 0x0000FF00u &&
        bitmap.blue.mask == 0x000000FFu) {
        // The usual layout, blue, green, red and alpha or padding bytes:
        // read as bytes like 24-bit pixels.
        const bool alpha = bitmap.alpha && bitmap.opacity.mask == 0xFF000000u;
        // When alpha counts but sits under another mask, this shortcut is skipped and the general
        // loop below handles the row.
        if (alpha || !bitmap.alpha) {
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = row + 4 * static_cast<size_t>(x);
                const uint16_t color = static_cast<uint16_t>((p[2] >> 4) << 8 | (p[1] >> 4) << 4 | (p[0] >> 4));
                // Only an alpha of exactly 0 is transparent; a value of 1 already keeps the full
                // colour, with no blending.
                colors[x] = alpha && p[3] == 0 ? PICTURE_TRANSPARENT : color;
            }
            return picture_ok;
        }
    }
    const bitmap_channel red = bitmap.red;
    const bitmap_channel green = bitmap.green;
    const bitmap_channel blue = bitmap.blue;
    // A mask of 0 switches the transparency test off for the whole row.
    const uint32_t alpha_mask = bitmap.alpha ? bitmap.opacity.mask : 0;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t pixel = pixel_at(row, x, bitmap.bits);
        if (alpha_mask != 0 && (pixel & alpha_mask) == 0) {
            colors[x] = PICTURE_TRANSPARENT;
            continue;
        }
        colors[x] = static_cast<uint16_t>(channel_of(pixel, red) << 8 | channel_of(pixel, green) << 4 |
                                          channel_of(pixel, blue));
    }
    return picture_ok;
}

// Gathers the alpha bits of the whole row with OR and tests them once at the end. The depth must
// be 16 or 32, as pixel_at requires.
bool bitmap_row_has_alpha(const bitmap_state& bitmap, const unsigned char* row, uint32_t width)
{
    const uint32_t mask = bitmap.opacity.mask;
    uint32_t seen = 0;
    for (uint32_t x = 0; x < width; ++x) {
        seen |= pixel_at(row, x, bitmap.bits) & mask;
    }
    return seen != 0;
}
