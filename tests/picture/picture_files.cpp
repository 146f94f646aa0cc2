/*
 * Builds the test pictures and turns them into BMP and PNG bytes, so that a reader's output can be
 * checked against known pixels. Pictures hold 32-bit pixels, alpha in the top byte and then red,
 * green and blue. Both writers take the palette from distinct_colours, so an index means the same
 * colour in the pixel data and in the stored palette. A BMP is made in two steps, rows first
 * (plain or RLE) and then the headers round them; a PNG is made as a list of chunks and then
 * joined. A test can step in between the two to store damaged data.
 */
#include "picture/picture_files.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

// Appends the low count bytes of the value, lowest first, as BMP fields are stored: 0x1234 with
// count 4 gives 34 12 00 00.
void put_le(bytes* out, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Highest byte first, the order of PNG's numbers. The shift has to be signed, since the loop ends
// when it drops below zero.
void put_be32(bytes* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// The match is on all 32 bits, so the same colour with another alpha is another entry. A pixel
// missing from the palette throws rather than writing a wrong index.
int palette_index(const std::vector<uint32_t>& colours, uint32_t pixel)
{
    auto found = std::find(colours.begin(), colours.end(), pixel);
    if (found == colours.end()) {
        throw std::logic_error("colour not in the palette");
    }
    return static_cast<int>(found - colours.begin());
}

// An 8-bit channel value put into a mask's bits: its high bits, widened by
// replication where the mask is wider than 8.
uint32_t into_mask(uint32_t value8, uint32_t mask)
{
    // An absent channel adds no bits. Without this return the search for the lowest set bit would
    // run past bit 31.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    int width = 0;
    // Counts the unbroken run of ones from the lowest set bit. The test against 32 keeps the shift
    // in range for a mask that reaches the top bit.
    while (width + shift < 32 && ((mask >> (shift + width)) & 1u) != 0) {
        ++width;
    }
    uint32_t value;
    if (width <= 8) {
        value = value8 >> (8 - width);
    } else {
        value = 0;
        int filled = 0;
        // Whole copies of the byte are stacked until they cover the width, then the surplus low
        // bits go. For 10 bits 0xAB becomes 0xABAB, and shifting by 16 - 10 = 6 leaves 0x2AE. Even
        // a 32-bit mask takes just four copies, which fit the value.
        while (filled < width) {
            value = value << 8 | value8;
            filled += 8;
        }
        value >>= filled - width;
    }
    return value << shift;
}

// Gives the masks the pixels are packed with: the kind's own for the two bitfields compressions,
// otherwise 5 bits a channel at 16 bits a pixel and 8 bits a channel elsewhere. The kind's alpha
// mask is kept in the last case, so a 32-bit picture can carry alpha without bitfields.
void default_masks(const bmp_kind& kind, uint32_t masks[4])
{
    for (int m = 0; m < 4; ++m) {
        masks[m] = kind.masks[m];
    }
    if (kind.compression == bmp_bitfields || kind.compression == bmp_alphabitfields) {
        return;
    }
    if (kind.bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        masks[3] = 0;
    } else {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        masks[3] = kind.masks[3];
    }
}

bytes plain_rows(const rgba_picture& image, const bmp_kind& kind, const std::vector<uint32_t>& colours)
{
    // Rows are padded to a multiple of four bytes: 40 pixels of 1 bit need 5 bytes and take (40 +
    // 31) / 32 * 4 = 8.
    const size_t stride = (static_cast<size_t>(image.width) * kind.bits + 31) / 32 * 4;
    bytes data;
    uint32_t masks[4];
    default_masks(kind, masks);
    for (int stored = 0; stored < image.height; ++stored) {
        // BMP rows run from the bottom up unless the height is negative, so stored row 0 of a
        // 16-row picture is picture row 15.
        const int y = kind.top_down ? stored : image.height - 1 - stored;
        bytes row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.at(x, y);
            if (kind.bits <= 8) {
                const uint32_t index = static_cast<uint32_t>(palette_index(colours, pixel));
                const int per_byte = 8 / kind.bits;
                // The leftmost pixel takes the highest bits of its byte. At 1 bit, x 10 falls in
                // byte 1 with shift 8 - (2 + 1) = 5, which is the bit 0x20.
                const int shift = 8 - kind.bits * (x % per_byte + 1);
                row[static_cast<size_t>(x / per_byte)] |= static_cast<uint8_t>(index << shift);
            } else if (kind.bits == 24) {
                row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(channel(pixel, 0));
                row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(channel(pixel, 8));
                row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(channel(pixel, 16));
            } else {
                uint32_t value = into_mask(channel(pixel, 16), masks[0]) | into_mask(channel(pixel, 8), masks[1]) |
                                 into_mask(channel(pixel, 0), masks[2]) | into_mask(channel(pixel, 24), masks[3]);
                for (int b = 0; b < kind.bits / 8; ++b) {
                    row[static_cast<size_t>(x) * (kind.bits / 8) + b] = static_cast<uint8_t>(value >> (8 * b));
                }
            }
        }
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

} // namespace

// The same arguments give the same picture, because the generator is seeded and its raw output is
// used with a plain remainder. Adding, dropping or moving a draw changes the pixels that follow
// it, and with them any test that relies on a given pixel.
rgba_picture make_picture(int width, int height, int colours, uint32_t seed, int grey_depth, bool transparent)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> choices;
    // Repeats are thrown away and drawn again, so the number of colours must not exceed what
    // exists: at a grey depth of 2 there are 4 levels, and asking for 5 would loop for ever.
    while (static_cast<int>(choices.size()) < colours) {
        uint32_t colour;
        if (grey_depth > 0) {
            const uint32_t top = grey_depth >= 8 ? 255 : (1u << grey_depth) - 1;
            const uint32_t level = random() % (top + 1);
            // Spreads the levels of a shallow depth over 0 to 255. At depth 2 they become 0, 85,
            // 170 and 255, whose top two bits are the level again, which is what samples_of later
            // takes.
            const uint32_t value = grey_depth >= 8 ? level : level * 255 / top;
            colour = 0xFF000000u | value << 16 | value << 8 | value;
        } else {
            colour = 0xFF000000u | (random() & 0xFFFFFFu);
        }
        if (std::find(choices.begin(), choices.end(), colour) == choices.end()) {
            choices.push_back(colour);
        }
    }
    rgba_picture image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            // Runs of 1 to 12 pixels of one colour.
            int run = 1 + static_cast<int>(random() % 12);
            const uint32_t colour = choices[random() % choices.size()];
            for (; run > 0 && x < width; --run, ++x) {
                image.set(x, y, colour);
            }
        }
    }
    // Every colour shows at least once, so that palettes hold them all.
    for (size_t c = 0; c < choices.size() && c < image.pixels.size(); ++c) {
        // Steps of 7 land on different pixels for different colours as long as the pixel count is
        // not a multiple of 7; 16 x 16 = 256 is fine.
        image.pixels[c * 7 % image.pixels.size()] = choices[c];
    }
    // Of every five pixels one becomes fully clear and one half clear, with red, green and blue
    // kept. This comes after the colours were chosen, so one choice can turn into three distinct
    // colours and the palette can grow past the number asked for.
    if (transparent) {
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            if (i % 5 == 1) {
                image.pixels[i] &= 0x00FFFFFFu;
            } else if (i % 5 == 3) {
                image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | 0x80000000u;
            }
        }
    }
    return image;
}

// The pixels a reader should give: four bits a channel, cut and not rounded, so 0xFF123456 becomes
// 0x0135. A fully clear pixel is 0x8000, which no colour can equal as colours end at 0x0FFF.
// Partly clear pixels count as plain colours.
std::vector<uint16_t> expected_pixels(const rgba_picture& image)
{
    std::vector<uint16_t> out;
    for (uint32_t pixel : image.pixels) {
        if ((pixel >> 24) == 0) {
            out.push_back(0x8000);
        } else {
            out.push_back(static_cast<uint16_t>((channel(pixel, 16) >> 4) << 8 | (channel(pixel, 8) >> 4) << 4 |
                                                channel(pixel, 0) >> 4));
        }
    }
    return out;
}

// Colours stand in order of first appearance, row by row from the top left. That order is the
// palette order, and the functions here that need it work it out afresh from the same picture, so
// it must not depend on anything else.
std::vector<uint32_t> distinct_colours(const rgba_picture& image)
{
    std::vector<uint32_t> colours;
    for (uint32_t pixel : image.pixels) {
        if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
            colours.push_back(pixel);
        }
    }
    return colours;
}

// Encodes rows bottom-up whatever the kind's top_down says. Equal neighbours become a count and a
// value; stretches without repeats become absolute runs. For RLE4 the indices must stay below 16,
// since two share a byte.
bytes encode_rle(const rgba_picture& image, const bmp_kind& kind)
{
    const std::vector<uint32_t> colours = distinct_colours(image);
    const bool rle4 = kind.compression == bmp_rle4;
    bytes out;
    for (int stored = 0; stored < image.height; ++stored) {
        const int y = image.height - 1 - stored;
        std::vector<uint8_t> row;
        for (int x = 0; x < image.width; ++x) {
            row.push_back(static_cast<uint8_t>(palette_index(colours, image.at(x, y))));
        }
        size_t x = 0;
        while (x < row.size()) {
            size_t run = 1;
            while (x + run < row.size() && run < 255 && row[x + run] == row[x]) {
                ++run;
            }
            // Absolute runs need at least three pixels, because after a zero byte the values 0, 1
            // and 2 mean end of line, end of bitmap and a move. Shorter leftovers are written as
            // runs of one.
            if (run >= 2 || row.size() - x < 3) {
                const size_t count = run >= 2 ? run : 1;
                out.push_back(static_cast<uint8_t>(count));
                out.push_back(static_cast<uint8_t>(rle4 ? row[x] << 4 | row[x] : row[x]));
                x += count;
                continue;
            }
            // Single pixels up to the next run of two: an absolute run.
            size_t count = 1;
            // Stops in front of a pair of equal pixels so that the pair gets a run of its own. In
            // 1 2 3 3 the count stops at 2.
            while (x + count < row.size() && count < 255 &&
                   !(x + count + 1 < row.size() && row[x + count] == row[x + count + 1])) {
                ++count;
            }
            // Only the first pixel is written here, and the search starts again at the next.
            if (count < 3) {
                out.push_back(1);
                out.push_back(static_cast<uint8_t>(rle4 ? row[x] << 4 | row[x] : row[x]));
                x += 1;
                continue;
            }
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(count));
            bytes data;
            for (size_t i = 0; i < count; ++i) {
                if (!rle4) {
                    data.push_back(row[x + i]);
                } else if (i % 2 == 0) {
                    data.push_back(static_cast<uint8_t>(row[x + i] << 4));
                } else {
                    data.back() |= row[x + i];
                }
            }
            // Absolute data is padded to an even number of bytes, while the count before it stays
            // in pixels: five RLE4 pixels fill three bytes and need one more.
            if (data.size() % 2 != 0) {
                data.push_back(0);
            }
            out.insert(out.end(), data.begin(), data.end());
            x += count;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

// Puts headers, masks and palette round the pixel bytes as given, without checking them, so a test
// can pass a stream that breaks the rules. The picture still supplies the size and the palette.
bytes write_bmp_with_data(const rgba_picture& image, const bmp_kind& kind, const bytes& stream)
{
    const std::vector<uint32_t> colours = distinct_colours(image);
    const bool indexed = kind.bits <= 8;
    const int entry_bytes = kind.header == 12 ? 3 : 4;
    const int palette_entries = indexed ? static_cast<int>(colours.size()) + kind.palette_extra : 0;
    // Only the 40-byte header is followed by separate masks; longer ones hold them inside.
    const bool masks_after = kind.header == 40 &&
                             (kind.compression == bmp_bitfields || kind.compression == bmp_alphabitfields);
    const int mask_bytes = masks_after ? (kind.compression == bmp_alphabitfields ? 16 : 12) : 0;
    // Must equal the bytes written before the stream below. With a 40-byte header and 4 colours it
    // is 14 + 40 + 4 * 4 = 70.
    const uint32_t pixel_offset = 14 + kind.header + static_cast<uint32_t>(mask_bytes + palette_entries * entry_bytes);

    bytes file;
    file.push_back('B');
    file.push_back('M');
    put_le(&file, pixel_offset + static_cast<uint32_t>(stream.size()), 4);
    put_le(&file, 0, 4);
    put_le(&file, pixel_offset, 4);
    bytes info(kind.header, 0);
    put_u32(&info, 0, kind.header);
    // A negative height marks rows stored from the top. The 12-byte header has 16-bit sizes
    // without a sign and takes the plain height.
    const int32_t height = kind.top_down ? -image.height : image.height;
    if (kind.header == 12) {
        put_u16(&info, 4, static_cast<uint16_t>(image.width));
        put_u16(&info, 6, static_cast<uint16_t>(image.height));
        put_u16(&info, 8, 1);
        put_u16(&info, 10, static_cast<uint16_t>(kind.bits));
    } else {
        put_u32(&info, 4, static_cast<uint32_t>(image.width));
        put_u32(&info, 8, static_cast<uint32_t>(height));
        put_u16(&info, 12, 1);
        put_u16(&info, 14, static_cast<uint16_t>(kind.bits));
    }
    if (kind.header >= 40) {
        put_u32(&info, 16, kind.compression);
        put_u32(&info, 20, static_cast<uint32_t>(stream.size()));
        put_u32(&info, 32, indexed ? static_cast<uint32_t>(palette_entries) : 0);
    }
    uint32_t masks[4];
    default_masks(kind, masks);
    // The 64-byte OS/2 header is left out because it uses these bytes for other fields. The alpha
    // mask exists from 56 bytes on.
    if (kind.header >= 52 && kind.header != 64) {
        for (int m = 0; m < (kind.header >= 56 ? 4 : 3); ++m) {
            put_u32(&info, 40 + 4 * static_cast<size_t>(m), kind.masks[m] != 0 ? kind.masks[m] : masks[m]);
        }
    }
    file.insert(file.end(), info.begin(), info.end());
    if (masks_after) {
        for (int m = 0; m < mask_bytes / 4; ++m) {
            put_le(&file, masks[m], 4);
        }
    }
    for (int n = 0; n < palette_entries; ++n) {
        // Entries past the picture's own colours, asked for with palette_extra, get made-up
        // values; no pixel written from the picture points at them.
        const uint32_t colour = n < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(n)] : 0x123456u * n;
        file.push_back(static_cast<uint8_t>(channel(colour, 0)));
        file.push_back(static_cast<uint8_t>(channel(colour, 8)));
        file.push_back(static_cast<uint8_t>(channel(colour, 16)));
        if (entry_bytes == 4) {
            file.push_back(0);
        }
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

bytes write_bmp(const rgba_picture& image, const bmp_kind& kind)
{
    if (kind.compression == bmp_rle8 || kind.compression == bmp_rle4) {
        return write_bmp_with_data(image, kind, encode_rle(image, kind));
    }
    return write_bmp_with_data(image, kind, plain_rows(image, kind, distinct_colours(image)));
}

namespace {

// Stands in for clear pixels in a keyed RGB picture. samples_of and the tRNS chunk both use it and
// must widen it alike, or the reader would not see those pixels as clear.
constexpr uint32_t KEY_RGB8 = 0x010203;

// A grey key at the depth that no opaque pixel of the picture has.
uint32_t grey_key(const rgba_picture& image, int depth)
{
    const uint32_t top = depth == 16 ? 65535 : (1u << depth) - 1;
    for (uint32_t key = 0; key <= top; ++key) {
        bool used = false;
        for (uint32_t pixel : image.pixels) {
            const uint32_t grey = channel(pixel, 16);
            const uint32_t sample = depth == 16 ? grey * 257 : depth == 8 ? grey : grey * top / 255;
            used = used || ((pixel >> 24) != 0 && sample == key);
        }
        if (!used) {
            return key;
        }
    }
    throw std::logic_error("no grey free for a key");
}

// Replaces the contents of samples with one pixel's values in stored order. Grey is read from the
// red channel alone. The key passed in serves grey pictures; RGB ones use KEY_RGB8, and without
// kind.key a clear pixel keeps its own colour.
void samples_of(uint32_t pixel, const png_kind& kind, const std::vector<uint32_t>& colours,
                uint32_t key, std::vector<uint32_t>* samples)
{
    samples->clear();
    const int depth = kind.depth;
    auto level = [depth](uint32_t value8) -> uint32_t {
        if (depth == 16) {
            // Multiplying by 257 repeats the byte, so 0xAB becomes 0xABAB and 255 reaches the full
            // 65535.
            return value8 * 257;
        }
        return value8 >> (8 - depth);
    };
    const bool clear = (pixel >> 24) == 0;
    switch (kind.color_type) {
    case 3:
        samples->push_back(static_cast<uint32_t>(palette_index(colours, pixel)));
        return;
    case 0:
        samples->push_back(kind.key && clear ? key : level(channel(pixel, 16)));
        return;
    case 2:
        if (kind.key && clear) {
            for (int c = 0; c < 3; ++c) {
                samples->push_back(level(channel(KEY_RGB8, 16 - 8 * c)));
            }
            return;
        }
        for (int c = 0; c < 3; ++c) {
            samples->push_back(level(channel(pixel, 16 - 8 * c)));
        }
        return;
    case 4:
        samples->push_back(level(channel(pixel, 16)));
        samples->push_back(level(channel(pixel, 24)));
        return;
    default:
        for (int c = 0; c < 3; ++c) {
            samples->push_back(level(channel(pixel, 16 - 8 * c)));
        }
        samples->push_back(level(channel(pixel, 24)));
        return;
    }
}

// Makes one row of the picture or of an interlace pass, taking every dx-th pixel from x0.
bytes scanline(const rgba_picture& image, int y, int x0, int dx, const png_kind& kind,
               const std::vector<uint32_t>& colours, uint32_t key)
{
    bytes line;
    line.push_back(0); // filter: none
    uint32_t acc = 0;
    int bits = 0;
    std::vector<uint32_t> samples;
    for (int x = x0; x < image.width; x += dx) {
        samples_of(image.at(x, y), kind, colours, key, &samples);
        for (uint32_t sample : samples) {
            if (kind.depth == 16) {
                line.push_back(static_cast<uint8_t>(sample >> 8));
                line.push_back(static_cast<uint8_t>(sample));
            } else {
                acc = acc << kind.depth | sample;
                bits += kind.depth;
                // Depths 1, 2, 4 and 8 all divide 8, so the count meets 8 exactly and no sample is
                // split between bytes.
                if (bits == 8) {
                    line.push_back(static_cast<uint8_t>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
        }
    }
    if (bits > 0) {
        // A last partial byte is filled from the top: the 2-bit samples 1, 2, 3 make 0x1B, stored
        // as 0x6C.
        line.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    }
    return line;
}

} // namespace

// Chunks come in the order PNG demands: IHDR, then PLTE, then tRNS, then the IDATs and IEND. For
// palette pictures PLTE is always the second, which tests rely on when they shorten it. Pixel data
// is compressed on its own, so a shortened palette leaves indices that point past its end.
std::vector<png_chunk> png_picture_chunks(const rgba_picture& image, const png_kind& kind)
{
    const std::vector<uint32_t> colours = distinct_colours(image);
    std::vector<png_chunk> chunks;
    png_chunk header{"IHDR", {}};
    put_be32(&header.data, static_cast<uint32_t>(image.width));
    put_be32(&header.data, static_cast<uint32_t>(image.height));
    header.data.push_back(static_cast<uint8_t>(kind.depth));
    header.data.push_back(static_cast<uint8_t>(kind.color_type));
    header.data.push_back(0);
    header.data.push_back(0);
    header.data.push_back(kind.interlaced ? 1 : 0);
    chunks.push_back(header);
    uint32_t key = 0;
    if (kind.color_type == 3) {
        png_chunk plte{"PLTE", {}};
        png_chunk trns{"tRNS", {}};
        bool any_clear = false;
        for (uint32_t colour : colours) {
            plte.data.push_back(static_cast<uint8_t>(channel(colour, 16)));
            plte.data.push_back(static_cast<uint8_t>(channel(colour, 8)));
            plte.data.push_back(static_cast<uint8_t>(channel(colour, 0)));
            trns.data.push_back(static_cast<uint8_t>(channel(colour, 24)));
            any_clear = any_clear || channel(colour, 24) != 0xFF;
        }
        chunks.push_back(plte);
        // The alpha list is written only if some entry is not opaque, and then covers the whole
        // palette.
        if (any_clear) {
            chunks.push_back(trns);
        }
    } else if (kind.key && kind.color_type == 0) {
        key = grey_key(image, kind.depth);
        png_chunk trns{"tRNS", {static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)}};
        chunks.push_back(trns);
    } else if (kind.key && kind.color_type == 2) {
        png_chunk trns{"tRNS", {}};
        for (int c = 0; c < 3; ++c) {
            const uint32_t value8 = channel(KEY_RGB8, 16 - 8 * c);
            const uint32_t sample = kind.depth == 16 ? value8 * 257 : value8;
            trns.data.push_back(static_cast<uint8_t>(sample >> 8));
            trns.data.push_back(static_cast<uint8_t>(sample));
        }
        chunks.push_back(trns);
    }
    bytes raw;
    struct pass {
        int x0, y0, dx, dy;
    };
    // The seven Adam7 passes: first column, first row, column step and row step. Their order is
    // fixed by PNG, and all passes share one compressed stream.
    const pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const pass whole = {0, 0, 1, 1};
    for (int p = 0; p < (kind.interlaced ? 7 : 1); ++p) {
        const pass& at = kind.interlaced ? adam7[p] : whole;
        // A pass without columns must add nothing, not even filter bytes. A picture 4 pixels wide
        // has no second pass, which starts at column 4.
        if (at.x0 >= image.width) {
            continue;
        }
        for (int y = at.y0; y < image.height; y += at.dy) {
            const bytes line = scanline(image, y, at.x0, at.dx, kind, colours, key);
            raw.insert(raw.end(), line.begin(), line.end());
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    bytes packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6);
    // The buffer was sized for the worst case; the spare bytes must go before the split, or they
    // would end up in the last IDAT.
    packed.resize(packed_size);
    const size_t pieces = static_cast<size_t>(kind.idat_chunks);
    for (size_t i = 0; i < pieces; ++i) {
        // Cuts the stream into nearly equal pieces with no gap or overlap: 10 bytes in 3 pieces
        // split at 3 and 6. With more pieces than bytes some IDATs are empty.
        const size_t from = packed.size() * i / pieces;
        const size_t to = packed.size() * (i + 1) / pieces;
        chunks.push_back(png_chunk{"IDAT", bytes(packed.begin() + static_cast<long>(from),
                                                 packed.begin() + static_cast<long>(to))});
    }
    chunks.push_back(png_chunk{"IEND", {}});
    return chunks;
}

bytes write_png(const rgba_picture& image, const png_kind& kind)
{
    return assemble_png(png_picture_chunks(image, kind));
}
