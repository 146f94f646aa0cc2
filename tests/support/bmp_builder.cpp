/*
 * Builds small pictures of colour indices, writes them as 4-bit BMP files and works out the tile
 * bytes they should convert to. The expected bytes are computed from the picture's pixels and not
 * from the BMP, so a test can compare a converter's output with a result that never passed through
 * the file layout. The put and get helpers work on a finished file in place, which lets a test
 * alter single header fields after make_bmp.
 */
#include "support/bmp_builder.h"

picture blank_picture(int width, int height, uint8_t index)
{
    picture image;
    image.width = width;
    image.height = height;
    image.indices.assign(static_cast<size_t>(width) * height, index);
    return image;
}

// The mask keeps each index in 0 to 15, what a 4-bit pixel can hold. The same seed gives the same
// picture on every platform.
picture random_picture(int width, int height, uint32_t seed)
{
    picture image = blank_picture(width, height);
    std::mt19937 random(seed);
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(random() & 15);
    }
    return image;
}

// Pixels are read and written in the same picture one by one, so a flipped copy needs a target
// other than its source: otherwise the second half would read pixels already replaced.
void copy_tile(picture* image, int from_x, int from_y, int to_x, int to_y, bool hflip, bool vflip)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int source_x = hflip ? 7 - x : x;
            int source_y = vflip ? 7 - y : y;
            image->set(to_x * 8 + x, to_y * 8 + y, image->at(from_x * 8 + source_x, from_y * 8 + source_y));
        }
    }
}

palette grey_palette()
{
    palette colors{};
    for (uint32_t i = 0; i < 16; ++i) {
        // 17 spreads 16 steps over the full byte: 1 gives 0x11 and 15 gives 255.
        uint32_t level = i * 17;
        colors[i] = level << 16 | level << 8 | level;
    }
    return colors;
}

void put_u16(bytes* file, size_t offset, uint16_t value)
{
    (*file)[offset] = static_cast<uint8_t>(value);
    (*file)[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Overwrites bytes that must already exist; the vector is not grown and the index not checked.
void put_u32(bytes* file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        (*file)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint16_t get_u16(const bytes& file, size_t offset)
{
    return static_cast<uint16_t>(file[offset] | file[offset + 1] << 8);
}

bytes make_bmp(const picture& image, const palette& colors, const bmp_layout& layout)
{
    // Rows are padded to a multiple of 4 bytes: a width of 8 needs 4 bytes, and a width of 10
    // needs 5 and takes 8.
    size_t row_stride = ((static_cast<size_t>(image.width) * 4 + 31) / 32) * 4;
    size_t palette_offset = 14 + layout.info_header_size;
    // With the default layout this is 14 + 40 + 64 = 118.
    size_t pixel_offset = palette_offset + 4 * layout.colour_table_entries + layout.gap_before_pixels;
    size_t file_size = pixel_offset + row_stride * image.height + layout.trailing_bytes;
    // The zero fill matters: it leaves the compression field at 0 (uncompressed), blanks the gap,
    // and lets the pixel loop below merge nibbles with |=.
    bytes file(file_size, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(&file, 2, static_cast<uint32_t>(file_size));
    put_u32(&file, 10, static_cast<uint32_t>(pixel_offset));
    put_u32(&file, 14, layout.info_header_size);
    put_u32(&file, 18, static_cast<uint32_t>(image.width));
    put_u32(&file, 22, static_cast<uint32_t>(image.height));
    put_u16(&file, 26, 1);
    // Changes the header field only; the rows are packed at 4 bits whatever it says.
    put_u16(&file, 28, layout.bits_per_pixel);
    put_u32(&file, 34, static_cast<uint32_t>(row_stride * image.height));
    put_u32(&file, 46, layout.colour_table_entries);
    // Bounded by both sizes: the palette has 16 colours, and a shorter table must not run into the
    // pixels. Entries are stored blue, green, red, zero.
    for (size_t n = 0; n < 16 && n < layout.colour_table_entries; ++n) {
        file[palette_offset + 4 * n + 0] = static_cast<uint8_t>(colors[n]);
        file[palette_offset + 4 * n + 1] = static_cast<uint8_t>(colors[n] >> 8);
        file[palette_offset + 4 * n + 2] = static_cast<uint8_t>(colors[n] >> 16);
    }
    for (int y = 0; y < image.height; ++y) {
        // The bottom row comes first in the file, so row 0 lands in the last stride.
        size_t row_start = pixel_offset + row_stride * static_cast<size_t>(image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            uint8_t index = image.at(x, y) & 15;
            file[row_start + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }
    return file;
}

bytes expected_color_tiles(const picture& image)
{
    bytes tiles;
    for (int ty = 0; ty < image.height / 8; ++ty) {
        for (int tx = 0; tx < image.width / 8; ++tx) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; x += 2) {
                    // Two pixels a byte with the left one in the high nibble, 32 bytes a tile.
                    // Indices must be below 16, or the right pixel would spill into the left.
                    tiles.push_back(static_cast<uint8_t>(image.at(tx * 8 + x, ty * 8 + y) << 4 |
                                                         image.at(tx * 8 + x + 1, ty * 8 + y)));
                }
            }
        }
    }
    return tiles;
}

bytes expected_mono_tiles(const picture& image)
{
    bytes tiles;
    for (int ty = 0; ty < image.height / 8; ++ty) {
        for (int tx = 0; tx < image.width / 8; ++tx) {
            for (int y = 0; y < 8; ++y) {
                uint8_t plane0 = 0;
                uint8_t plane1 = 0;
                for (int x = 0; x < 8; ++x) {
                    // Two bits are kept, so index 6 counts as 2 and sets its bit in plane 1 alone.
                    // The leftmost pixel goes to bit 7, and the planes alternate row by row, 16
                    // bytes a tile.
                    uint8_t value = image.at(tx * 8 + x, ty * 8 + y) & 3;
                    plane0 = static_cast<uint8_t>(plane0 | (value & 1) << (7 - x));
                    plane1 = static_cast<uint8_t>(plane1 | (value >> 1) << (7 - x));
                }
                tiles.push_back(plane0);
                tiles.push_back(plane1);
            }
        }
    }
    return tiles;
}

std::string hex(const bytes& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// An image whose tiles are all different and none a mirror of another: tile n
// carries n in its first two rows, in a pattern no mirror can reproduce.
picture unique_tiles(int tiles_wide, int tiles_high, int unique, uint32_t seed)
{
    picture image = random_picture(tiles_wide * 8, tiles_high * 8, seed);
    for (int n = 0; n < tiles_wide * tiles_high; ++n) {
        int id = n % unique;
        int tx = n % tiles_wide;
        int ty = n / tiles_wide;
        for (int x = 0; x < 8; ++x) {
            // Row 0 differs between its halves, which rules out a horizontal mirror, and row 7
            // differs from row 0, which rules out a vertical one.
            image.set(tx * 8 + x, ty * 8 + 0, static_cast<uint8_t>(x < 4 ? 15 : 0));
            image.set(tx * 8 + x, ty * 8 + 7, 1);
        }
        for (int y = 1; y < 7; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Rows 1 to 6 carry two bits of id each, left half then right, so ids are distinct
                // up to 4096. Id 5 sets the left halves of rows 1 and 2. The indices 9 and 2 still
                // differ when cut to two bits for mono tiles.
                image.set(tx * 8 + x, ty * 8 + y, static_cast<uint8_t>((id >> ((y - 1) * 2 + (x / 4))) & 1 ? 9 : 2));
            }
        }
    }
    return image;
}
