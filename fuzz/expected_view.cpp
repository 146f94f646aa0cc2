// The rendering a pixel at a time, straight from the formats: colour tiles of
// 32 bytes (4 a row, the left pixel in the high nibble), mono tiles of 16
// (two bit planes a row, the left pixel in bit 7, plane 0 the low bit), map
// entries of 16 bits (the tile in bits 0-13, bit 14 mirrored left-right, bit
// 15 top-bottom), and a 4-bit bitmap with a 118-byte header, rows bottom-up.
// The console's formats: packed, 4-plane and 2-plane tiles, screen entries
// (tile bits 0-8 and bank bit 13, palette bits 9-12, the same flips), colour
// palettes of 32 bytes each, the ws ports of 2 bytes each over libws's
// default shade table, and an 8-bit
// bitmap with a 1078-byte header whose index 16 s + i is colour i of slot s.
#include "expected_view.h"

namespace {

// Low byte first: 1078 in 4 bytes is 36 04 00 00.
void put_le(byte_vector* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

struct rgb {
    uint8_t red, green, blue;
};

// Fills the 16 colours of the non-native view. Mono repeats its four greys through n & 3, though
// tile_pixel yields only 0 to 3 there.
void colours(const view_case& c, rgb* table)
{
    static const uint8_t SHADES[4] = {0xFF, 0xAA, 0x55, 0x00};
    for (int n = 0; n < 16; ++n) {
        if (c.mono) {
            table[n] = {SHADES[n & 3], SHADES[n & 3], SHADES[n & 3]};
        } else if (c.has_palette) {
            // Multiplying by 17 spreads 0-15 evenly over 0-255: the word 0x0F81 gives red 255,
            // green 136, blue 17.
            uint32_t word = c.palette[2 * n] | c.palette[2 * n + 1] << 8;
            table[n] = {static_cast<uint8_t>((word >> 8 & 15) * 17), static_cast<uint8_t>((word >> 4 & 15) * 17),
                        static_cast<uint8_t>((word & 15) * 17)};
        } else {
            table[n] = {static_cast<uint8_t>(n * 17), static_cast<uint8_t>(n * 17), static_cast<uint8_t>(n * 17)};
        }
    }
}

// Does no range check: tile must be below the tile count and x and y below 8. expected_view checks
// the map entries before it draws.
uint8_t tile_pixel(const view_case& c, uint32_t tile, uint32_t x, uint32_t y)
{
    if (c.mono) {
        uint8_t plane0 = c.graphics[16 * tile + 2 * y];
        uint8_t plane1 = c.graphics[16 * tile + 2 * y + 1];
        return static_cast<uint8_t>((plane0 >> (7 - x) & 1) | (plane1 >> (7 - x) & 1) << 1);
    }
    uint8_t both = c.graphics[32 * tile + 4 * y + x / 2];
    return static_cast<uint8_t>(x % 2 == 0 ? both >> 4 : both & 15);
}

// Empties the bitmap and writes the 54 header bytes. The caller must then append exactly
// colour_count entries of 4 bytes and the pixel rows, or the sizes written here will not match. At
// 8 bits the pixels start at 54 + 4 x 256 = 1078.
void bitmap_headers(byte_vector* bitmap, uint32_t width, uint32_t height, int bits)
{
    const uint32_t colour_count = 1u << bits;
    const uint32_t offset = 54 + 4 * colour_count;
    // Holds without row padding because the caller's width is a multiple of 8. The caller's size
    // limit keeps the product within 32 bits.
    const uint32_t pixel_bytes = width * static_cast<uint32_t>(bits) / 8 * height;
    bitmap->clear();
    bitmap->push_back('B');
    bitmap->push_back('M');
    put_le(bitmap, offset + pixel_bytes, 4);
    put_le(bitmap, 0, 4);
    put_le(bitmap, offset, 4);
    put_le(bitmap, 40, 4);
    put_le(bitmap, width, 4);
    put_le(bitmap, height, 4);
    put_le(bitmap, 1, 2);
    put_le(bitmap, static_cast<uint32_t>(bits), 2);
    put_le(bitmap, 0, 4);
    put_le(bitmap, pixel_bytes, 4);
    put_le(bitmap, 2835, 4);
    put_le(bitmap, 2835, 4);
    put_le(bitmap, colour_count, 4);
    put_le(bitmap, 0, 4);
}

uint32_t native_tile_bytes(const view_case& c)
{
    return c.mode <= 1 ? 32 : 16;
}

// Mode 0 packs two pixels in a byte; the others keep the plane bytes of a row side by side, so in
// mode 1 row 2 occupies bytes 8 to 11. The tile number counts from the start of the graphics, with
// tile_base already taken off.
uint8_t native_pixel(const view_case& c, uint32_t tile, uint32_t x, uint32_t y)
{
    const uint8_t* bytes = c.graphics.data() + native_tile_bytes(c) * tile;
    if (c.mode == 0) {
        uint8_t both = bytes[4 * y + x / 2];
        return static_cast<uint8_t>(x % 2 == 0 ? both >> 4 : both & 15);
    }
    const uint32_t planes = c.mode == 1 ? 4 : 2;
    uint8_t value = 0;
    for (uint32_t plane = 0; plane < planes; ++plane) {
        // Plane p supplies bit p of the colour: in mode 1, a pixel set in planes 0 and 3 alone has
        // colour 9.
        value = static_cast<uint8_t>(value | (bytes[planes * y + plane] >> (7 - x) & 1) << plane);
    }
    return value;
}

rgb grey(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value), static_cast<uint8_t>(value)};
}

// Fills all 256 entries of table, 16 for each slot. Slot 0 stands for palette_base, not for
// console palette 0. Entries that no pixel can reach, or that the palette file does not supply,
// stay black.
void native_colours(const view_case& c, uint32_t palette_count, rgb* table)
{
    static const uint8_t SHADES[4] = {0xFF, 0xAA, 0x55, 0x00};
    const int reachable = c.mode <= 1 ? 16 : 4;
    for (int slot = 0; slot < 16; ++slot) {
        const int console_palette = slot + c.palette_base;
        for (int n = 0; n < 16; ++n) {
            rgb colour = {0, 0, 0};
            // Mode 3 leaves slots past console palette 15 black: with a base of 4, slots 12 to 15.
            if (n < reachable && c.mode == 3 && console_palette < 16) {
                if (!c.has_palette) {
                    colour = grey(SHADES[n]);
                } else if (n == 0 && (console_palette & 4) != 0) {
                    colour = grey(255);
                } else {
                    // The file's ports from the base; the shade table
                    // libws's default (no --shade).
                    static const uint8_t DEFAULT_SHADES[4] = {0x20, 0x64, 0xB9, 0xFD};
                    // A slot the file does not reach reads as port 0, so its colours all use shade
                    // 0.
                    uint32_t port = static_cast<uint32_t>(slot) < palette_count
                                        ? static_cast<uint32_t>(c.palette[2 * slot] | c.palette[2 * slot + 1] << 8)
                                        : 0;
                    // Each colour has a 3-bit shade number in its own nibble of the port. From
                    // port 0x7654, colour 1 takes shade 5.
                    uint32_t shade = port >> (4 * n) & 7;
                    // Two shades share a byte, the even one in the low nibble. Shade 5 is the high
                    // nibble of 0xB9, level 11, and a higher level is darker: (15 - 11) x 17 = 68.
                    uint32_t level = DEFAULT_SHADES[shade / 2] >> (4 * (shade % 2)) & 15;
                    colour = grey((15 - level) * 17);
                }
            } else if (n < reachable && c.mode != 3) {
                if (!c.has_palette) {
                    colour = grey(static_cast<uint32_t>(n) * 17);
                } else if (static_cast<uint32_t>(slot) < palette_count) {
                    uint32_t word = c.palette[32 * slot + 2 * n] | c.palette[32 * slot + 2 * n + 1] << 8;
                    colour = {static_cast<uint8_t>((word >> 8 & 15) * 17), static_cast<uint8_t>((word >> 4 & 15) * 17),
                              static_cast<uint8_t>((word & 15) * 17)};
                }
            }
            table[16 * slot + n] = colour;
        }
    }
}

// Returns false, with the bitmap untouched, when the case must be refused; otherwise replaces the
// bitmap's contents. tiles_per_row and scale must be at least 1, since both are used as divisors.
bool expected_native_view(const view_case& c, byte_vector* bitmap)
{
    if (c.mono) {
        return false;
    }
    const uint32_t tile_bytes = native_tile_bytes(c);
    if (c.graphics.size() % tile_bytes != 0) {
        return false;
    }
    const uint64_t tiles = c.graphics.size() / tile_bytes;
    uint32_t palette_count = 0;
    if (c.has_palette) {
        const uint64_t palette_bytes = c.mode == 3 ? 2 : 32;
        // The file's palettes load from palette_base upwards and may not pass palette 15. A base
        // of 12 leaves room for four: 128 bytes, or 8 in mode 3.
        if (c.palette.empty() || c.palette.size() % palette_bytes != 0 ||
            c.palette.size() / palette_bytes > static_cast<uint64_t>(16 - c.palette_base)) {
            return false;
        }
        palette_count = static_cast<uint32_t>(c.palette.size() / palette_bytes);
    }
    const uint64_t per_row = static_cast<uint64_t>(c.tiles_per_row);
    // Rounds up to whole rows: 10 tiles at 4 per row make 12 positions, the last two blank.
    uint64_t positions = (tiles + per_row - 1) / per_row * per_row;
    if (c.has_map) {
        // An empty map passes this test and is refused below, through its height of 0.
        if (c.map.size() % 2 != 0 || (c.map.size() / 2) % per_row != 0) {
            return false;
        }
        positions = c.map.size() / 2;
    }
    const uint64_t side = 8 * static_cast<uint64_t>(c.scale);
    const uint64_t width = per_row * side;
    const uint64_t height = positions / per_row * side;
    // A picture of no rows is refused, as a bitmap or a PNG alike.
    if (height == 0 || width > 65535 || height > 65535 || 1078 + width * height > 0x7FFFFFFF) {
        return false;
    }
    // Checks each entry before anything is written, so the drawing loop can index the graphics
    // without checks of its own.
    if (c.has_map) {
        for (size_t e = 0; e + 1 < c.map.size(); e += 2) {
            const uint32_t entry = c.map[e] | c.map[e + 1] << 8;
            // The bank bit adds 512: entry 0x2005 names tile 517, which is the file's tile 5 when
            // tile_base is 512. Mode 3 refuses that bit.
            const int64_t tile = (entry & 0x1FF) + ((entry & 0x2000) != 0 ? 512 : 0);
            const int64_t palette = entry >> 9 & 15;
            if ((c.mode == 3 && tile >= 512) || tile < c.tile_base || tile - c.tile_base >= static_cast<int64_t>(tiles) ||
                palette < c.palette_base ||
                (c.has_palette && palette - c.palette_base >= static_cast<int64_t>(palette_count))) {
                return false;
            }
        }
    }

    rgb table[256];
    native_colours(c, palette_count, table);
    bitmap_headers(bitmap, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8);
    for (const rgb& colour : table) {
        bitmap->push_back(colour.blue);
        bitmap->push_back(colour.green);
        bitmap->push_back(colour.red);
        bitmap->push_back(0);
    }
    for (uint64_t file_row = 0; file_row < height; ++file_row) {
        // The first row in the file is the bottom row of the picture.
        const uint64_t y = height - 1 - file_row;
        for (uint64_t x = 0; x < width; ++x) {
            // With 4 tiles per row at scale 2, side is 16: pixel (37, 20) falls in position 1 x 4
            // + 2 = 6, at tile pixel (2, 2).
            const uint64_t position = y / side * per_row + x / side;
            uint32_t tx = static_cast<uint32_t>(x / static_cast<uint64_t>(c.scale) % 8);
            uint32_t ty = static_cast<uint32_t>(y / static_cast<uint64_t>(c.scale) % 8);
            uint8_t index = 0;
            if (c.has_map) {
                const uint32_t entry = c.map[2 * position] | c.map[2 * position + 1] << 8;
                // The flips act on tile pixels after the scale is divided out, so each scaled
                // block stays whole.
                tx = (entry & 0x4000) != 0 ? 7 - tx : tx;
                ty = (entry & 0x8000) != 0 ? 7 - ty : ty;
                // Neither this subtraction nor the one for slot can wrap, because entries below
                // the bases were refused above.
                const uint32_t tile = (entry & 0x1FF) + ((entry & 0x2000) != 0 ? 512 : 0) -
                                      static_cast<uint32_t>(c.tile_base);
                const uint32_t slot = (entry >> 9 & 15) - static_cast<uint32_t>(c.palette_base);
                // Colour 3 of slot 2 is index 35; the highest, colour 15 of slot 15, is 255.
                index = static_cast<uint8_t>(16 * slot + native_pixel(c, tile, tx, ty));
            } else if (position < tiles) {
                index = native_pixel(c, static_cast<uint32_t>(position), tx, ty);
            }
            bitmap->push_back(index);
        }
    }
    return true;
}

} // namespace

// Hands native cases over before any other test. Both paths share one contract: false leaves the
// bitmap untouched, true replaces its contents, and tiles_per_row and scale must be at least 1.
bool expected_view(const view_case& c, byte_vector* bitmap)
{
    if (c.native) {
        return expected_native_view(c, bitmap);
    }
    const uint32_t tile_bytes = c.mono ? 16 : 32;
    if (c.mono && c.has_palette) {
        return false;
    }
    if (c.graphics.size() % tile_bytes != 0) {
        return false;
    }
    const uint64_t tiles = c.graphics.size() / tile_bytes;
    if (c.has_palette && c.palette.size() != 32) {
        return false;
    }
    const uint64_t per_row = static_cast<uint64_t>(c.tiles_per_row);
    uint64_t positions = (tiles + per_row - 1) / per_row * per_row;
    if (c.has_map) {
        if (c.map.size() % 2 != 0 || (c.map.size() / 2) % per_row != 0) {
            return false;
        }
        positions = c.map.size() / 2;
    }
    const uint64_t side = 8 * static_cast<uint64_t>(c.scale);
    const uint64_t width = per_row * side;
    const uint64_t height = positions / per_row * side;
    // Height is 0 for an empty map, or for empty graphics without a map. No size limit is needed
    // as in the native view: at half a byte a pixel, the largest picture, 65528 x 65528, still
    // stays below 2 GiB.
    if (height == 0 || width > 65535 || height > 65535) {
        return false;
    }
    if (c.has_map) {
        for (size_t e = 0; e + 1 < c.map.size(); e += 2) {
            // The mask drops the flip bits, so entry 0xC003 is checked as tile 3.
            if (static_cast<uint64_t>(c.map[e] | (c.map[e + 1] & 0x3F) << 8) >= tiles) {
                return false;
            }
        }
    }

    rgb table[16];
    colours(c, table);
    // The width is a multiple of 8, so each row is a multiple of 4 bytes and needs no padding.
    const uint32_t row_bytes = static_cast<uint32_t>(width / 2);
    const uint32_t pixel_bytes = row_bytes * static_cast<uint32_t>(height);
    bitmap->clear();
    bitmap->push_back('B');
    bitmap->push_back('M');
    // 118 is the 54 header bytes plus 16 colours of 4 bytes.
    put_le(bitmap, 118 + pixel_bytes, 4);
    put_le(bitmap, 0, 4);
    put_le(bitmap, 118, 4);
    put_le(bitmap, 40, 4);
    put_le(bitmap, static_cast<uint32_t>(width), 4);
    put_le(bitmap, static_cast<uint32_t>(height), 4);
    put_le(bitmap, 1, 2);
    put_le(bitmap, 4, 2);
    put_le(bitmap, 0, 4);
    put_le(bitmap, pixel_bytes, 4);
    put_le(bitmap, 2835, 4);
    put_le(bitmap, 2835, 4);
    put_le(bitmap, 16, 4);
    put_le(bitmap, 0, 4);
    for (const rgb& colour : table) {
        bitmap->push_back(colour.blue);
        bitmap->push_back(colour.green);
        bitmap->push_back(colour.red);
        bitmap->push_back(0);
    }
    for (uint64_t file_row = 0; file_row < height; ++file_row) {
        const uint64_t y = height - 1 - file_row; // rows from the top down
        for (uint64_t x = 0; x < width; x += 2) {
            uint8_t pair[2];
            for (int k = 0; k < 2; ++k) {
                const uint64_t px = x + static_cast<uint64_t>(k);
                const uint64_t position = y / side * per_row + px / side;
                // Worked out afresh for each pixel of the pair, since the flips below change tx
                // and ty.
                uint32_t tx = static_cast<uint32_t>(px / static_cast<uint64_t>(c.scale) % 8);
                uint32_t ty = static_cast<uint32_t>(y / static_cast<uint64_t>(c.scale) % 8);
                uint8_t value = 0;
                if (c.has_map) {
                    uint32_t entry = c.map[2 * position] | c.map[2 * position + 1] << 8;
                    if ((entry & 0x4000) != 0) {
                        tx = 7 - tx;
                    }
                    if ((entry & 0x8000) != 0) {
                        ty = 7 - ty;
                    }
                    value = tile_pixel(c, entry & 0x3FFF, tx, ty);
                } else if (position < tiles) {
                    value = tile_pixel(c, static_cast<uint32_t>(position), tx, ty);
                }
                pair[k] = value;
            }
            // The left pixel goes in the high nibble, the same order as in the packed tiles.
            bitmap->push_back(static_cast<uint8_t>(pair[0] << 4 | pair[1]));
        }
    }
    return true;
}
