// The three modes through the built binary: the bytes of every output file.
#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test builds a small bitmap in memory, runs the built tool on it in a scratch directory and
// compares status, output text and file bytes with values worked out from the pixels or written
// out by hand. Most map tests go through one helper, which runs the tool with -map and hands back
// the run together with the graphics and map bytes. Tests of refused runs, and those of the other
// two modes, drive the directory themselves because they look at the listing or at other files.
// Map entries are 16-bit words, low byte first: the slot number in the low bits, 0x4000 for a
// left-right mirror and 0x8000 for a top-bottom one.
struct map_run {
    tool_result run;
    bytes graphics;
    bytes map;
};

// A file the run did not write leaves its member empty, just like a file of no bytes, so a test
// that expects empty results has to check the status as well.
map_run convert_with_map(const picture& image)
{
    scratch_dir dir;
    dir.write("m.bmp", make_bmp(image));
    map_run result;
    result.run = run_tool(dir.path(), {"m.bmp", "-map"});
    if (dir.exists("m.gfx")) {
        result.graphics = dir.read("m.gfx");
    }
    if (dir.exists("m.map")) {
        result.map = dir.read("m.map");
    }
    return result;
}

std::string summary_line(int removed)
{
    return map_summary_line(removed);
}

// The size test must come first: with a text shorter than the tail, the unsigned subtraction would
// wrap round and compare would throw.
bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Coordinates count tiles, not pixels: tile 1, 0 starts at pixel x 8. The tile is cut out into a
// picture of its own so that the result is just its 32 packed bytes.
bytes tile_bytes(const picture& image, int tile_x, int tile_y)
{
    picture one = blank_picture(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            one.set(x, y, image.at(tile_x * 8 + x, tile_y * 8 + y));
        }
    }
    return expected_color_tiles(one);
}

TEST(map_mode, an_8x8_image_keeps_its_one_tile)
{
    picture image = random_picture(8, 8, 1);
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    EXPECT_TRUE(ends_with(result.run.output, summary_line(0) + DONE_TEXT));
    EXPECT_EQ(expected_color_tiles(image), result.graphics);
    EXPECT_EQ("00 00", hex(result.map));
}

TEST(map_mode, a_mirrored_right_tile_is_stored_once)
{
    // The second entry is slot 0 plus flags, low byte first: "00 40" reads as 0x4000, "00 80" as
    // 0x8000 and "00 C0" as both together.
    const struct {
        bool hflip, vflip;
        const char* map;
    } cases[] = {{true, false, "00 00 00 40"}, {false, true, "00 00 00 80"}, {true, true, "00 00 00 C0"}};
    for (const auto& c : cases) {
        picture image = random_picture(16, 8, 2);
        copy_tile(&image, 0, 0, 1, 0, c.hflip, c.vflip);
        map_run result = convert_with_map(image);
        EXPECT_EQ(0, result.run.status);
        EXPECT_EQ(tile_bytes(image, 0, 0), result.graphics);
        EXPECT_EQ(c.map, hex(result.map));
        EXPECT_TRUE(ends_with(result.run.output, summary_line(1) + DONE_TEXT));
    }
}

TEST(map_mode, a_b_mirrored_b_a)
{
    picture image = random_picture(16, 16, 3);
    // Tile order is A, B, then B mirrored left-right, then A unchanged. Only A and B reach the
    // graphics, and the third entry is slot 1 with 0x4000, so 0x4001, written "01 40".
    copy_tile(&image, 1, 0, 0, 1, true, false);
    copy_tile(&image, 0, 0, 1, 1, false, false);
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    bytes expected = tile_bytes(image, 0, 0);
    bytes b = tile_bytes(image, 1, 0);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(expected, result.graphics);
    EXPECT_EQ("00 00 01 00 01 40 00 00", hex(result.map));
    EXPECT_TRUE(ends_with(result.run.output, summary_line(2) + DONE_TEXT));
}

TEST(map_mode, all_equal_tiles)
{
    picture image = blank_picture(64, 32, 6);
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    EXPECT_EQ(tile_bytes(image, 0, 0), result.graphics);
    // 64 x 32 pixels are 8 x 4 = 32 tiles, with two bytes of map each. Every entry is slot 0
    // without flags, and 31 of the 32 tiles count as removed.
    EXPECT_EQ(bytes(64, 0), result.map);
    EXPECT_EQ(banner_text() + size_lines(64, 32) + COLOR_LINES + summary_line(31) + DONE_TEXT,
              result.run.output);
}

TEST(map_mode, a_self_symmetric_tile_gets_no_flag_or_vflip_alone)
{
    picture image = random_picture(24, 8, 4);
    // Copies the left half onto the right, mirrored, so tile 0 equals its own left-right mirror
    // image.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.set(7 - x, y, image.at(x, y));
        }
    }
    copy_tile(&image, 0, 0, 1, 0, true, false);
    copy_tile(&image, 0, 0, 2, 0, false, true);
    map_run result = convert_with_map(image);
    // Tile 1 is a left-right mirror of a tile that looks the same that way, so it matches
    // unchanged and gets no flag. Tile 2 fits both the top-bottom image and the one mirrored both
    // ways; 0x8000 alone shows that top-bottom is tried first.
    EXPECT_EQ("00 00 00 00 00 80", hex(result.map));
    EXPECT_EQ(32u, result.graphics.size());
}

TEST(map_mode, entries_keep_slot_numbers_above_0)
{
    picture image = random_picture(64, 8, 5);
    copy_tile(&image, 3, 0, 6, 0, true, false);
    copy_tile(&image, 5, 0, 7, 0, true, true);
    map_run result = convert_with_map(image);
    // The flags must leave the slot number alone: position 6 mirrors tile 3 left-right, giving
    // 0x4003, and position 7 mirrors tile 5 both ways, giving 0xC005.
    EXPECT_EQ("00 00 01 00 02 00 03 00 04 00 05 00 03 40 05 C0", hex(result.map));
    EXPECT_EQ(6u * 32, result.graphics.size());
}

TEST(map_mode, without_repeats_the_graphics_equal_colour_mode)
{
    picture image = random_picture(48, 40, 6);
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    EXPECT_EQ(expected_color_tiles(image), result.graphics);
    // 6 x 5 tiles make 30 entries of two bytes. With no repeats, the entry at position p is simply
    // p.
    ASSERT_EQ(60u, result.map.size());
    for (uint16_t p = 0; p < 30; ++p) {
        EXPECT_EQ(p, get_u16(result.map, 2 * p));
    }
    EXPECT_TRUE(ends_with(result.run.output, summary_line(0) + DONE_TEXT));
}

TEST(map_mode, an_empty_image_gives_empty_files)
{
    // Either side being zero leaves no tiles at all, which is a successful run with nothing
    // removed, not an error.
    for (auto size : {std::pair<int, int>{0, 16}, {16, 0}}) {
        map_run result = convert_with_map(blank_picture(size.first, size.second));
        EXPECT_EQ(0, result.run.status);
        EXPECT_TRUE(result.graphics.empty());
        EXPECT_TRUE(result.map.empty());
        EXPECT_TRUE(ends_with(result.run.output, summary_line(0) + DONE_TEXT));
    }
}

TEST(map_mode, exactly_1024_unique_tiles_then_repeats)
{
    picture image = unique_tiles(32, 40, 1024, 7); // 1,280 positions
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    EXPECT_EQ(1024u * 32, result.graphics.size());
    ASSERT_EQ(1280u * 2, result.map.size());
    // The last unique tile sits in slot 1023. The 256 positions after it start again from the
    // first tile, so position 1024 refers to slot 0 and position 1279 to slot 255.
    EXPECT_EQ(1023, get_u16(result.map, 2 * 1023));
    EXPECT_EQ(0, get_u16(result.map, 2 * 1024));
    EXPECT_EQ(255, get_u16(result.map, 2 * 1279));
    EXPECT_TRUE(ends_with(result.run.output, summary_line(256) + DONE_TEXT));
}

TEST(map_mode, 1025_positions_all_unique_still_convert)
{
    // Asking for more unique tiles than there are positions means none repeats. The last one takes
    // slot 1024, one past what ten bits of index can hold, and is still written as it is.
    picture image = unique_tiles(1025, 1, 4096, 8);
    map_run result = convert_with_map(image);
    EXPECT_EQ(0, result.run.status);
    EXPECT_EQ(expected_color_tiles(image), result.graphics);
    EXPECT_EQ(1024, get_u16(result.map, 2 * 1024));
}

TEST(map_mode, more_unique_tiles_than_the_store_holds_is_refused)
{
    scratch_dir dir;
    picture image = unique_tiles(1026, 1, 4096, 9);
    dir.write("big.bmp", make_bmp(image));
    // An older map file is put there first, with contents no run on this picture could give: 1,026
    // entries would take 2,052 bytes.
    dir.write("big.map", {1, 2});
    tool_result run = run_tool(dir.path(), {"big.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    // The size and progress lines come before the refusal, since the store only overflows once the
    // tiles are being worked through.
    EXPECT_EQ(banner_text() + size_lines(8208, 8) + COLOR_LINES + too_many_tiles_line("big.bmp") + "\n",
              run.output);
    // Nothing of the failed run is left; the earlier map file stays as it was.
    EXPECT_EQ((std::vector<std::string>{"big.bmp", "big.map"}), dir.listing());
    EXPECT_EQ((bytes{1, 2}), dir.read("big.map"));
}

// The store is full once 1,025 unique tiles are in it: a position after
// them is refused even when it would only repeat one of them.
TEST(map_mode, a_repeat_after_1025_unique_tiles_is_refused)
{
    scratch_dir dir;
    picture image = unique_tiles(1026, 1, 1025, 9); // the last position repeats the first tile
    dir.write("big.bmp", make_bmp(image));
    tool_result run = run_tool(dir.path(), {"big.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + size_lines(8208, 8) + COLOR_LINES + too_many_tiles_line("big.bmp") + "\n",
              run.output);
    EXPECT_EQ((std::vector<std::string>{"big.bmp"}), dir.listing()) << "nothing of the failed run is left";
}

TEST(mono_mode, writes_16_byte_planar_tiles_and_no_palette)
{
    scratch_dir dir;
    picture image = random_picture(16, 16, 10);
    dir.write("m.bmp", make_bmp(image));
    tool_result run = run_tool(dir.path(), {"m.bmp", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(16, 16) + MONO_LINES + DONE_TEXT,
              run.output);
    bytes graphics = dir.read("m.gfx");
    // Four tiles of 16 bytes: two bit planes, one byte of each per row.
    EXPECT_EQ(64u, graphics.size());
    EXPECT_EQ(expected_mono_tiles(image), graphics);
}

TEST(mono_mode, the_first_row_of_an_8x8_image)
{
    scratch_dir dir;
    picture image = blank_picture(8, 8);
    // The low bits of these indices are 01011010, or 5A, and the high bits 00111100, or 3C. The
    // byte of low bits comes first in each row.
    const uint8_t row[] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int x = 0; x < 8; ++x) {
        image.set(x, 0, row[x]);
    }
    dir.write("m.bmp", make_bmp(image));
    ASSERT_EQ(0, run_tool(dir.path(), {"m.bmp", "-4col"}).status);
    bytes graphics = dir.read("m.gfx");
    ASSERT_EQ(16u, graphics.size());
    EXPECT_EQ("5A 3C", hex(bytes(graphics.begin(), graphics.begin() + 2)));
}

TEST(color_mode, writes_palette_words_from_the_bitmap)
{
    scratch_dir dir;
    palette colors = grey_palette();
    colors[0] = 0xFF8010;
    colors[15] = 0xF07F0F;
    dir.write("c.bmp", make_bmp(random_picture(8, 8, 11), colors));
    ASSERT_EQ(0, run_tool(dir.path(), {"c.bmp"}).status);
    bytes words = dir.read("c.pal");
    ASSERT_EQ(32u, words.size());
    // Each word keeps the top four bits of red, green and blue: FF, 80, 10 become F, 8, 1. The low
    // four bits are cut off, not rounded, so 7F in entry 15 gives 7 and 0F gives 0. Entry 15
    // starts at byte 30.
    EXPECT_EQ(0x0F81, get_u16(words, 0));
    EXPECT_EQ(0x0F70, get_u16(words, 30));
}

TEST(color_mode, a_v5_header_palette_converts_from_where_the_header_ends)
{
    scratch_dir dir;
    palette colors = grey_palette();
    colors[0] = 0xFF8010;
    colors[1] = 0xFFFFFF;
    bmp_layout v5;
    // The palette follows the 14-byte file header and these 124 bytes, at offset 138. A reader
    // that assumed the common 40-byte header would take header fields for colours, and the first
    // two palette words below would come out wrong.
    v5.info_header_size = 124;
    picture image = random_picture(16, 8, 13);
    dir.write("v5.bmp", make_bmp(image, colors, v5));
    ASSERT_EQ(0, run_tool(dir.path(), {"v5.bmp"}).status);
    bytes words = dir.read("v5.pal");
    ASSERT_EQ(32u, words.size());
    EXPECT_EQ("81 0F FF 0F", hex(bytes(words.begin(), words.begin() + 4)));
    EXPECT_EQ(expected_color_tiles(image), dir.read("v5.gfx"));
}

TEST(mono_mode, two_palettes_same_pixels_same_graphics)
{
    scratch_dir dir;
    picture image = random_picture(24, 16, 14);
    palette reds{};
    // With all sixteen entries the same red, anything that went by the shade of a pixel instead of
    // its index would turn the whole picture into one flat colour.
    reds.fill(0xFF0000);
    dir.write("grey.bmp", make_bmp(image));
    dir.write("red.bmp", make_bmp(image, reds));
    ASSERT_EQ(0, run_tool(dir.path(), {"grey.bmp", "-4col"}).status);
    ASSERT_EQ(0, run_tool(dir.path(), {"red.bmp", "-4col"}).status);
    EXPECT_EQ(dir.read("grey.gfx"), dir.read("red.gfx"));
    EXPECT_EQ(expected_mono_tiles(image), dir.read("red.gfx"));
}

TEST(color_mode, a_512x512_image_has_4096_tiles)
{
    scratch_dir dir;
    // 64 x 64 tiles are far more than the map store takes; colour mode writes them all, in order
    // and with repeats kept.
    picture image = random_picture(512, 512, 12);
    dir.write("c.bmp", make_bmp(image));
    ASSERT_EQ(0, run_tool(dir.path(), {"c.bmp"}).status);
    EXPECT_EQ(expected_color_tiles(image), dir.read("c.gfx"));
}

} // namespace
