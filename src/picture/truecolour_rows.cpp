/*
 * Turns a decoded bitmap or PNG row into 32-bit pixels with 8 bits a channel and alpha in the top
 * byte. Colours come from the stored samples or the palette, because the 12-bit row keeps only 4
 * bits a channel. That row still decides which pixels are transparent, so it must be filled before
 * either row function runs, as must the indices where the format uses them. For a PNG with an
 * alpha channel, the stored alpha then replaces the opaque value.
 */
#include "picture/truecolour_rows.h"

namespace {

// A channel value of `bits` bits widened to 8 as the 12-bit colours take
// it: by bit replication below 8 bits, its high byte above.
uint32_t widen(uint32_t value, int32_t bits)
{
    if (bits >= 8) {
        return (value >> (bits - 8)) & 0xFF;
    }
    // A channel the bitmap doesn't have reads as 0. Without this exit the loop below would never
    // end, as `filled` would not grow.
    if (bits <= 0) {
        return 0;
    }
    // Copies are appended until at least 8 bits are filled, then the surplus low bits are dropped:
    // 5-bit 10110 becomes 1011010110, and its top 8 bits are 0xB5. `value` must fit in `bits`, or
    // it would spill into the copy above it.
    uint32_t repeated = 0;
    int32_t filled = 0;
    while (filled < 8) {
        repeated = repeated << bits | value;
        filled += bits;
    }
    return (repeated >> (filled - 8)) & 0xFF;
}

// A transparent pixel becomes 0 as a whole, its colour included.
uint32_t with_alpha(uint32_t colour, uint16_t twelve_bit)
{
    return twelve_bit == PICTURE_TRANSPARENT ? 0 : colour | 0xFF000000u;
}

// The field is moved down to bit 0 before widening: with mask 0x07E0, shift 5 and 6 bits, pixel
// 0x07E0 gives 63, widened to 255.
uint32_t channel_of(uint32_t pixel, const bitmap_channel& channel)
{
    return widen((pixel & channel.mask) >> channel.shift, channel.bits);
}

uint32_t sample_at(const unsigned char* samples, size_t index, int32_t depth)
{
    if (depth == 16) {
        return static_cast<uint32_t>(samples[2 * index]) << 8 | samples[2 * index + 1];
    }
    return samples[index];
}

constexpr uint8_t PNG_GREY = 0;
constexpr uint8_t PNG_RGB = 2;
constexpr uint8_t PNG_INDEXED = 3;
constexpr uint8_t PNG_GREY_ALPHA = 4;
constexpr uint8_t PNG_RGBA = 6;

} // namespace

void bitmap_truecolour_row(const picture_reader* reader, const unsigned char* row, const uint8_t* indices,
                           const uint16_t* colors, uint32_t* truecolour)
{
    const bitmap_state& bitmap = reader->bitmap;
    const uint32_t width = reader->facts.width;
    // RLE rows have no stored bytes, and up to 8 bits a pixel the row holds only indices, so both
    // go through the palette. This also keeps a null `row` away from the loops below.
    if (row == nullptr || bitmap.bits <= 8) {
        for (uint32_t x = 0; x < width; ++x) {
            truecolour[x] = with_alpha(reader->palette_truecolour[indices[x]], colors[x]);
        }
        return;
    }
    if (bitmap.bits == 24) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + 3 * static_cast<size_t>(x);
            // The file stores blue first: bytes 10 80 FF are red FF, green 80, blue 10, and an
            // opaque pixel becomes 0xFF1080FF.
            truecolour[x] = with_alpha(truecolour_of(p[2], p[1], p[0]), colors[x]);
        }
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        // The bytes are joined lowest first, so the channel masks fit whatever the host's byte
        // order.
        uint32_t pixel = 0;
        if (bitmap.bits == 16) {
            const unsigned char* p = row + 2 * static_cast<size_t>(x);
            pixel = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        } else {
            const unsigned char* p = row + 4 * static_cast<size_t>(x);
            pixel = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                    static_cast<uint32_t>(p[3]) << 24;
        }
        truecolour[x] = with_alpha(truecolour_of(channel_of(pixel, bitmap.red), channel_of(pixel, bitmap.green),
                                                 channel_of(pixel, bitmap.blue)),
                                   colors[x]);
    }
}

void png_truecolour_row(const picture_reader* reader, const unsigned char* samples, const uint8_t* indices,
                        const uint16_t* colors, uint32_t* truecolour)
{
    const png_state& png = reader->png;
    const uint32_t width = reader->facts.width;
    const int32_t depth = png.bit_depth;
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t colour = 0;
        switch (png.color_type) {
        case PNG_INDEXED:
            colour = reader->palette_truecolour[indices[x]];
            break;
        case PNG_GREY:
        case PNG_GREY_ALPHA: {
            // Below 8 bits the samples are still packed, so the level is taken from `indices`,
            // where convert_png_row unpacked it; 2-bit level 2 widens to 0xAA. Deeper rows step
            // one sample a pixel, or two with alpha.
            const uint32_t grey =
                depth < 8
                    ? widen(indices[x], depth)
                    : widen(sample_at(samples, (png.color_type == PNG_GREY ? 1 : 2) * static_cast<size_t>(x), depth),
                            depth);
            colour = truecolour_of(grey, grey, grey);
            break;
        }
        default: { // RGB, RGBA
            const size_t at = (png.color_type == PNG_RGB ? 3 : 4) * static_cast<size_t>(x);
            colour = truecolour_of(widen(sample_at(samples, at, depth), depth),
                                   widen(sample_at(samples, at + 1, depth), depth),
                                   widen(sample_at(samples, at + 2, depth), depth));
            break;
        }
        }
        truecolour[x] = with_alpha(colour, colors[x]);
        // Where the file has an alpha channel, the pixel's own alpha (its
        // high byte at 16 bits), so that partly transparent pixels show.
        if (colors[x] != PICTURE_TRANSPARENT && (png.color_type == PNG_GREY_ALPHA || png.color_type == PNG_RGBA)) {
            const size_t at = (png.color_type == PNG_GREY_ALPHA ? 2 : 4) * static_cast<size_t>(x) +
                              (png.color_type == PNG_GREY_ALPHA ? 1 : 3);
            const uint32_t alpha = depth == 16 ? sample_at(samples, at, depth) >> 8 : sample_at(samples, at, depth);
            // Replaces the 255 set by with_alpha: a 16-bit alpha of 0x8040 is stored as 0x80.
            // Pixels marked transparent skip this and stay 0.
            truecolour[x] = (truecolour[x] & 0x00FFFFFFu) | alpha << 24;
        }
    }
}
