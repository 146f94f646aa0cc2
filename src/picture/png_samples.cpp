// One loop per colour type, with plain byte loops for the common 8-bit
// RGB and RGBA; indexed rows and greyscale below 8 bits go through the
// reader's index table.
#include "picture/png_samples.h"

#include "formats/png_format.h"
#include "picture/channel_nibble.h"
#include "picture/picture_detail.h"

namespace {

// The colour types (formats/png_format.h), by their short names here.
constexpr uint8_t GREY = PNG_GREYSCALE;
constexpr uint8_t RGB = PNG_RGB;
constexpr uint8_t INDEXED = PNG_INDEXED;
constexpr uint8_t GREY_ALPHA = PNG_GREYSCALE_ALPHA;
constexpr uint8_t RGBA = PNG_RGBA;

// `index` counts samples, not bytes or pixels. A 16-bit sample is two bytes, high one first, so
// 0x9C 0x40 reads as 0x9C40. At other depths a whole byte is taken, so packed samples below 8 bits
// must go through the index table instead.
uint32_t sample_at(const unsigned char* samples, size_t index, int32_t depth)
{
    if (depth == 16) {
        return static_cast<uint32_t>(samples[2 * index]) << 8 | samples[2 * index + 1];
    }
    return samples[index];
}

// The nibble is repeated in all three channels: 0xA gives 0xAAA.
uint16_t grey_color(uint32_t grey, int32_t depth)
{
    const uint32_t n = channel_nibble(grey, depth);
    return static_cast<uint16_t>(n << 8 | n << 4 | n);
}

} // namespace

// Has to run before convert_png_row sees the first row of an indexed picture or of greyscale below
// 8 bits, which look their pixels up in this table. Other formats need no table and pass through
// untouched.
void prepare_png_samples(picture_reader* reader)
{
    const png_state& png = reader->png;
    if (png.color_type == INDEXED) {
        build_index_table(&reader->indexed, png.bit_depth, reader->facts.palette, reader->facts.palette_size);
    } else if (png.color_type == GREY && png.bit_depth < 8) {
        // Packed grey is handled as a small palette with one entry per level: 2 bits give four
        // entries, and level 2 becomes 0xAAA.
        uint16_t levels[INDEX_TABLE_BYTE_VALUES];
        const int32_t count = 1 << png.bit_depth;
        for (int32_t level = 0; level < count; ++level) {
            // Matching the tRNS key here spares the row loop a test for each pixel: with key 3 at
            // 2 bits, entry 3 is simply a transparent palette entry.
            const bool keyed = png.has_key && level == png.key_grey;
            levels[level] = keyed ? PICTURE_TRANSPARENT : grey_color(static_cast<uint32_t>(level), png.bit_depth);
        }
        build_index_table(&reader->indexed, png.bit_depth, levels, count);
    }
}

// Greyscale and indexed take the default. An unknown type would also give 1, while convert_png_row
// reads it as RGBA, so both count on a colour type checked beforehand.
int32_t png_channels(uint8_t color_type)
{
    switch (color_type) {
    case RGB:
        return 3;
    case GREY_ALPHA:
        return 2;
    case RGBA:
        return 4;
    default:
        return 1;
    }
}

picture_status convert_png_row(picture_reader* reader, const unsigned char* samples, uint32_t y, uint16_t* colors,
                               uint8_t* indices)
{
    const png_state& png = reader->png;
    const uint32_t width = reader->facts.width;
    const int32_t depth = png.bit_depth;
    switch (png.color_type) {
    case INDEXED: {
        // `beyond` is the column of a pixel whose index has no palette entry, negative when the
        // row has none.
        const int64_t beyond = decode_index_row(reader->indexed, samples, width, colors, indices);
        return beyond < 0 ? picture_ok : refuse_index(reader, static_cast<uint32_t>(beyond), y, indices[beyond]);
    }
    case GREY:
        // The returned column can be ignored here: the table holds all 1 << bit_depth levels, so
        // no packed value lacks an entry.
        if (depth < 8) {
            // Through a table of the grey levels (see prepare_png_samples);
            // the band's index buffer is free for a greyscale picture.
            decode_index_row(reader->indexed, samples, width, colors, indices);
            return picture_ok;
        }
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t grey = sample_at(samples, x, depth);
            // The key is compared before the cut to 4 bits: with key 0x9C40, a sample of 0x9C41
            // stays opaque although both shorten to 9.
            colors[x] = png.has_key && grey == png.key_grey ? PICTURE_TRANSPARENT : grey_color(grey, depth);
        }
        return picture_ok;
    case GREY_ALPHA:
        for (uint32_t x = 0; x < width; ++x) {
            // Alpha follows its grey sample. The shift is 0 at 8 bits and 8 at 16, so 0x00FF
            // counts as transparent and 0x0100 does not.
            const uint32_t alpha = sample_at(samples, 2 * static_cast<size_t>(x) + 1, depth) >> (depth - 8);
            colors[x] = alpha == 0 ? PICTURE_TRANSPARENT
                                   : grey_color(sample_at(samples, 2 * static_cast<size_t>(x), depth), depth);
        }
        return picture_ok;
    case RGB:
        // With no key and one byte a sample, the depth and key tests drop out: bytes FF 80 10 give
        // 0xF81. An 8-bit picture with a key takes the general loop below.
        if (depth == 8 && !png.has_key) {
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = samples + 3 * static_cast<size_t>(x);
                colors[x] = static_cast<uint16_t>((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
            return picture_ok;
        }
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = 3 * static_cast<size_t>(x);
            const uint32_t red = sample_at(samples, at, depth);
            const uint32_t green = sample_at(samples, at + 1, depth);
            const uint32_t blue = sample_at(samples, at + 2, depth);
            // All three samples have to match; a pixel sharing only one or two with the key keeps
            // its colour.
            const bool keyed = png.has_key && red == png.key_red && green == png.key_green && blue == png.key_blue;
            colors[x] = keyed ? PICTURE_TRANSPARENT
                              : static_cast<uint16_t>(channel_nibble(red, depth) << 8 |
                                                      channel_nibble(green, depth) << 4 | channel_nibble(blue, depth));
        }
        return picture_ok;
    default: // RGBA
        if (depth == 8) {
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = samples + 4 * static_cast<size_t>(x);
                const uint16_t color = static_cast<uint16_t>((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
                // Only alpha 0 makes the pixel transparent. Alpha 1 already gives the full colour,
                // since the 12-bit row has no partial transparency.
                colors[x] = p[3] == 0 ? PICTURE_TRANSPARENT : color;
            }
            return picture_ok;
        }
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = 4 * static_cast<size_t>(x);
            const uint32_t alpha = sample_at(samples, at + 3, depth) >> (depth - 8);
            colors[x] = alpha == 0
                            ? PICTURE_TRANSPARENT
                            : static_cast<uint16_t>(channel_nibble(sample_at(samples, at, depth), depth) << 8 |
                                                    channel_nibble(sample_at(samples, at + 1, depth), depth) << 4 |
                                                    channel_nibble(sample_at(samples, at + 2, depth), depth));
        }
        return picture_ok;
    }
}
