/*
 * Checks the file offsets of pixel rows in a bottom-up 4-bit BMP and the count of its 8x8 tiles.
 * The top row lies last in the file, so offsets count back from the end: file_size - (row + 1) *
 * row_bytes + byte column.
 */
#include "bmp/pixel_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two pixels share a byte and row_bytes gets no padding, so widths have to be multiples of 8 to
// match BMP rows, which fill whole groups of four bytes.
bmp_info info_for(uint16_t width, uint16_t height, int32_t file_size)
{
    bmp_info info{};
    info.width = width;
    info.height = height;
    info.bits_per_pixel = 4;
    info.file_size = file_size;
    info.row_bytes = static_cast<uint16_t>(width / 2);
    return info;
}

TEST(pixel_row_offset, visits_16x16_from_the_end)
{
    bmp_info info = info_for(16, 16, 246);
    // Tiles in raster order: (top row, byte column) and their row offsets.
    struct tile_rows {
        uint16_t top_row;
        uint16_t byte_column;
        std::vector<int32_t> offsets;
    };
    std::vector<tile_rows> tiles = {
        {0, 0, {238, 230, 222, 214, 206, 198, 190, 182}},
        {0, 4, {242, 234, 226, 218, 210, 202, 194, 186}},
        {8, 0, {174, 166, 158, 150, 142, 134, 126, 118}},
        {8, 4, {178, 170, 162, 154, 146, 138, 130, 122}},
    };
    for (const tile_rows& tile : tiles) {
        for (uint32_t r = 0; r < 8; ++r) {
            // For the second tile and r = 1: 246 - 2 * 8 + 4 = 234.
            EXPECT_EQ(tile.offsets[r], pixel_row_offset(&info, tile.top_row + r, tile.byte_column))
                << "tile at row " << tile.top_row << ", column " << tile.byte_column << ", pixel row " << r;
        }
    }
}

TEST(pixel_row_offset, an_8x8_tile_ends_the_file_with_its_top_row)
{
    bmp_info info = info_for(8, 8, 150);
    EXPECT_EQ(146, pixel_row_offset(&info, 0, 0));
    EXPECT_EQ(150 - 32, pixel_row_offset(&info, 7, 0));
}

TEST(pixel_row_offset, the_largest_image_stays_in_32_bits)
{
    // This comes to 2146959510, just under the int32_t maximum of 2147483647.
    int32_t file_size = 118 + 32764 * 65528;
    bmp_info info = info_for(65528, 65528, file_size);
    EXPECT_EQ(118, pixel_row_offset(&info, 65527, 0));
    EXPECT_EQ(file_size - 32764 + 32760, pixel_row_offset(&info, 0, 32760));
}

TEST(tile_count, counts_whole_tiles)
{
    // 64 / 8 = 8 tiles across times 32 / 8 = 4 down.
    bmp_info info = info_for(64, 32, 0);
    EXPECT_EQ(32, tile_count(&info));
    info = info_for(0, 32, 0);
    EXPECT_EQ(0, tile_count(&info));
}

} // namespace
