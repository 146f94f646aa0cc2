// What the tile passes find in a picture and say on standard error: the map
// store filling up and where, a map index the console cannot address, mono
// pixels that lose the high bits of their index. Standard output and the
// files stay exactly those of a run without these lines.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string STORE_FULL_ADVICE =
    "the image has more than 1,024 unique tiles; convert it without -map, or split it into pictures of fewer unique "
    "tiles\n";

// The tile position that finds no slot: after 1,025 unique tiles, counted
// across tile rows.
TEST(pass_hints, store_full_names_the_tile_position)
{
    const struct {
        int tiles_wide;
        int tiles_high;
        int unique;
        const char* where;
    } cases[] = {
        {1026, 1, 4096, "x 1025, y 0"},
        {100, 11, 2000, "x 25, y 10"},
        {1026, 1, 1025, "x 1025, y 0"}, // the last position would only repeat tile 0
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        dir.write("big.bmp", make_bmp(unique_tiles(c.tiles_wide, c.tiles_high, c.unique, 9)));
        tool_result run = run_tool(dir.path(), {"big.bmp", "-map"});
        EXPECT_EQ(255, run.status) << c.where;
        EXPECT_EQ(banner_text() + size_lines(c.tiles_wide * 8, c.tiles_high * 8) + COLOR_LINES +
                      too_many_tiles_line("big.bmp") + "\n",
                  run.output)
            << c.where;
        EXPECT_EQ("tilvex: 'big.bmp': the map's tile store filled up at tile " + std::string(c.where) +
                      " (counted in tiles from the top left): " + STORE_FULL_ADVICE,
                  run.errors);
        EXPECT_EQ((std::vector<std::string>{"big.bmp"}), dir.listing());
    }
}

TEST(pass_hints, tile_index_1024_converts_and_says_the_console_stops_at_1023)
{
    scratch_dir dir;
    dir.write("all.bmp", make_bmp(unique_tiles(1025, 1, 4096, 8)));
    tool_result run = run_tool(dir.path(), {"all.bmp", "-map"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(8200, 8) + COLOR_LINES + map_summary_line(0) + DONE_TEXT, run.output);
    EXPECT_EQ("tilvex: 'all.bmp': the map uses tile index 1024, but the console addresses tiles 0 to 1023 only; "
              "make one tile repeat another, or split the picture\n",
              run.errors);
    EXPECT_EQ(1025u * 32, dir.read("all.gfx").size());
}

TEST(pass_hints, no_word_about_indices_up_to_1023)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(unique_tiles(32, 40, 1024, 7)));
    tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.errors);
}

// -4col counts the pixels whose index is 4 or more, wherever they are: the
// first and last pixel of a row, across bands, in a picture wider than one
// 64-bit word of a row.
TEST(pass_hints, mono_counts_the_pixels_that_lose_high_bits)
{
    picture image = blank_picture(40, 16, 3);
    const struct {
        int x;
        int y;
        uint8_t index;
    } high[] = {{0, 0, 4}, {39, 0, 8}, {17, 5, 15}, {20, 8, 12}, {39, 15, 7}};
    for (const auto& pixel : high) {
        image.set(pixel.x, pixel.y, pixel.index);
    }
    scratch_dir dir;
    dir.write("m.bmp", make_bmp(image));
    tool_result run = run_tool(dir.path(), {"m.bmp", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(40, 16) + MONO_LINES + DONE_TEXT, run.output);
    EXPECT_EQ("tilvex: 'm.bmp': 5 pixels use colour indices above 3; -4col keeps only the two low bits of an index "
              "(index AND 3), so they show as other shades: use indices 0 to 3 for mono pictures\n",
              run.errors);
    EXPECT_EQ(160u, dir.read("m.gfx").size());
}

TEST(pass_hints, mono_says_nothing_when_every_index_is_below_4)
{
    picture image = random_picture(64, 16, 4);
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(index % 4);
    }
    scratch_dir dir;
    dir.write("m.bmp", make_bmp(image));
    tool_result run = run_tool(dir.path(), {"m.bmp", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.errors);
}

// Colour mode keeps every index: nothing to say about a picture of 16 colours.
TEST(pass_hints, colour_mode_says_nothing_about_high_indices)
{
    scratch_dir dir;
    dir.write("c.bmp", make_bmp(random_picture(64, 16, 4)));
    tool_result run = run_tool(dir.path(), {"c.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.errors);
}

} // namespace
