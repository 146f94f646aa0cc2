// Bitmaps with a colour table shorter than 16 entries, shaped as GIMP writes
// them (colours-used field = table length, pixel rows right after the
// table): the palette file holds the table's entries and 0 for the rest,
// never pixel bytes read as colours, and matches the same picture saved as a
// PNG with a PLTE of that length.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/png_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Distinct colours whose words are easy to tell apart: entry n is
// 0x(n+1)(n+2)(n+3) in the high nibbles, never 0.
palette numbered_colors()
{
    palette colors{};
    for (uint32_t n = 0; n < 16; ++n) {
        uint32_t red = ((n + 1) & 15) << 4 | 0x0F;
        uint32_t green = ((n + 2) & 15) << 4;
        uint32_t blue = ((n + 3) & 15) << 4 | 0x08;
        colors[n] = red << 16 | green << 8 | blue;
    }
    return colors;
}

// The palette file the first `entries` colours give, the rest 0 (written
// out from the format: red in bits 8-11, green 4-7, blue 0-3).
bytes expected_palette_file(const palette& colors, uint32_t entries)
{
    bytes words(32, 0);
    for (uint32_t n = 0; n < entries && n < 16; ++n) {
        uint32_t word = (colors[n] >> 20 & 15) << 8 | (colors[n] >> 12 & 15) << 4 | (colors[n] >> 4 & 15);
        words[2 * n] = static_cast<uint8_t>(word);
        words[2 * n + 1] = static_cast<uint8_t>(word >> 8);
    }
    return words;
}

// A picture that uses indices 0 to used - 1, every one of them, with pixel
// bytes that would make colours if they were read as palette entries.
picture picture_using(int width, int height, int used, uint32_t seed)
{
    picture image = random_picture(width, height, seed);
    for (size_t i = 0; i < image.indices.size(); ++i) {
        image.indices[i] = static_cast<uint8_t>(i < static_cast<size_t>(used) ? i : image.indices[i] % used);
    }
    return image;
}

struct short_table_case {
    const char* name;
    uint32_t info_header_size;
    uint32_t table_entries;
    int width;
    int height;
};

void PrintTo(const short_table_case& c, std::ostream* os)
{
    *os << c.name;
}

class short_colour_table : public testing::TestWithParam<short_table_case> {};

TEST_P(short_colour_table, entries_past_the_table_are_zero_as_in_the_png)
{
    const short_table_case& c = GetParam();
    const palette colors = numbered_colors();
    picture image = picture_using(c.width, c.height, static_cast<int>(c.table_entries), c.table_entries * 7 + 1);
    bmp_layout gimp;
    gimp.info_header_size = c.info_header_size;
    gimp.colour_table_entries = c.table_entries;
    scratch_dir dir;
    bytes bitmap = make_bmp(image, colors, gimp);
    ASSERT_EQ(14 + c.info_header_size + 4 * c.table_entries + image.width / 2 * image.height, bitmap.size());
    dir.write("gimp.bmp", bitmap);
    png_options indexed;
    indexed.palette_entries = static_cast<int>(c.table_entries);
    dir.write("same.png", make_png(image, colors, indexed));

    for (const char* input : {"gimp.bmp", "same.png"}) {
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{}, std::vector<std::string>{"-map"}}) {
            std::vector<std::string> args{input};
            args.insert(args.end(), mode.begin(), mode.end());
            tool_result run = run_tool(dir.path(), args);
            ASSERT_EQ(0, run.status) << input << run.output;
            EXPECT_EQ("", run.errors) << input;
            std::string stem = std::string(input).substr(0, 4);
            EXPECT_EQ(hex(expected_palette_file(colors, c.table_entries)), hex(dir.read(stem + ".pal"))) << input;
        }
    }
    EXPECT_EQ(expected_color_tiles(image), dir.read("gimp.gfx"));
    EXPECT_EQ(dir.read("gimp.gfx"), dir.read("same.gfx"));
    EXPECT_EQ(dir.read("gimp.map"), dir.read("same.map"));
    EXPECT_EQ(bitmap, dir.read("gimp.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    gimp, short_colour_table,
    testing::Values(short_table_case{"four_entries", 40, 4, 16, 16}, short_table_case{"eleven_entries", 40, 11, 32, 8},
                    short_table_case{"twelve_entries", 40, 12, 8, 24},
                    short_table_case{"three_entries_v5_header", 124, 3, 16, 8},
                    short_table_case{"fifteen_entries_v4_header", 108, 15, 8, 8},
                    short_table_case{"one_entry_narrow", 40, 1, 8, 8},
                    short_table_case{"all_sixteen", 40, 16, 16, 8}),
    [](const testing::TestParamInfo<short_table_case>& param) { return std::string(param.param.name); });

// Bytes before the pixel rows are converted whatever the colours-used field
// says: a 4-entry table followed by a gap of 8 bytes gives 6 entries.
TEST(short_colour_table_gap, bytes_between_table_and_rows_are_entries)
{
    const palette colors = numbered_colors();
    picture image = picture_using(16, 8, 4, 3);
    bmp_layout layout;
    layout.colour_table_entries = 4;
    layout.gap_before_pixels = 8;
    bytes bitmap = make_bmp(image, colors, layout);
    // The gap holds entries 4 and 5 of the full palette.
    for (size_t n = 4; n < 6; ++n) {
        bitmap[54 + 4 * n] = static_cast<uint8_t>(colors[n]);
        bitmap[54 + 4 * n + 1] = static_cast<uint8_t>(colors[n] >> 8);
        bitmap[54 + 4 * n + 2] = static_cast<uint8_t>(colors[n] >> 16);
    }
    scratch_dir dir;
    dir.write("gap.bmp", bitmap);
    tool_result run = run_tool(dir.path(), {"gap.bmp"});
    ASSERT_EQ(0, run.status);
    EXPECT_EQ(hex(expected_palette_file(colors, 6)), hex(dir.read("gap.pal")));
}

TEST(short_colour_table_gap, a_full_table_counts_whatever_the_colours_used_field_says)
{
    const palette colors = numbered_colors();
    picture image = picture_using(16, 8, 2, 5);
    bytes bitmap = make_bmp(image, colors);
    put_u32(&bitmap, 46, 2);
    scratch_dir dir;
    dir.write("two.bmp", bitmap);
    tool_result run = run_tool(dir.path(), {"two.bmp"});
    ASSERT_EQ(0, run.status);
    EXPECT_EQ(hex(expected_palette_file(colors, 16)), hex(dir.read("two.pal")));
}

// Unchanged: a file that ends inside its palette (no pixel rows: 0 x 0) gives
// the entries it has and 0 past its end.
TEST(short_colour_table_gap, a_palette_cut_by_the_end_of_the_file)
{
    const palette colors = numbered_colors();
    picture empty{0, 0, {}};
    bytes bitmap = make_bmp(empty, colors);
    bitmap.resize(54 + 4 * 5 + 2); // five entries and two bytes of the sixth
    scratch_dir dir;
    dir.write("cut.bmp", bitmap);
    tool_result run = run_tool(dir.path(), {"cut.bmp"});
    ASSERT_EQ(0, run.status) << run.output;
    bytes expected = expected_palette_file(colors, 5);
    uint32_t blue_green = (colors[5] >> 12 & 15) << 4 | (colors[5] >> 4 & 15);
    expected[10] = static_cast<uint8_t>(blue_green);
    EXPECT_EQ(hex(expected), hex(dir.read("cut.pal")));
}

} // namespace
