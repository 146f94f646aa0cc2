// Test fixtures: 4-bit bitmaps built in code, with any header field
// overridable afterwards, and seeded random images.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// A picture as colour indices, one byte a pixel, rows from the top down.
struct picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;

    uint8_t at(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint8_t index) { indices[static_cast<size_t>(y) * width + x] = index; }
};

picture blank_picture(int width, int height, uint8_t index = 0);
picture random_picture(int width, int height, uint32_t seed);

// A picture of tiles_wide x tiles_high tiles in which tile n repeats tile
// n mod `unique`, and no two of the first `unique` are equal or mirror
// images of each other.
picture unique_tiles(int tiles_wide, int tiles_high, int unique, uint32_t seed);

// Copies the 8x8 tile at tile column `from_x`, row `from_y` over the one at
// (`to_x`, `to_y`), mirrored as asked.
void copy_tile(picture* image, int from_x, int from_y, int to_x, int to_y, bool hflip, bool vflip);

// Palette entries as 0xRRGGBB.
using palette = std::array<uint32_t, 16>;
palette grey_palette();

struct bmp_layout {
    uint32_t info_header_size = 40;
    uint16_t bits_per_pixel = 4;
    uint32_t gap_before_pixels = 0; // bytes between palette and pixel rows
    uint32_t trailing_bytes = 0;    // bytes after the pixel rows
    // Entries of the colour table, also the colours-used field: GIMP writes
    // as many as the picture uses, fewer than 16.
    uint32_t colour_table_entries = 16;
};

// A complete 4-bit bitmap: file header, information header, colour table (16
// entries unless the layout says otherwise), rows bottom-up.
bytes make_bmp(const picture& image, const palette& colors = grey_palette(), const bmp_layout& layout = {});

// Header patching, little-endian.
void put_u16(bytes* file, size_t offset, uint16_t value);
void put_u32(bytes* file, size_t offset, uint32_t value);
uint16_t get_u16(const bytes& file, size_t offset);

// The colour tile / mono tile bytes an image's tiles must give, computed
// from the pixels directly, in raster order.
bytes expected_color_tiles(const picture& image);
bytes expected_mono_tiles(const picture& image);

std::string hex(const bytes& data);
