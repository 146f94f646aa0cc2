// tilvex-view's PNG output: the same picture and colours as its bitmap in
// every mode, stored as a 4-bit indexed PNG that libspng reads back whole;
// the output name's extension choosing the format; and round trips that
// start from a PNG.
#include "roundtrip/png_files.h"
#include "roundtrip/rendered_bmp.h"
#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Runs the viewer as a separate program in a scratch directory and decodes what it writes.
// write_inputs fills the directory, a run leaves a picture there, and read_rendered_png or
// read_rendered_bmp turns that into size, indices and colours to compare. The bitmap is the
// yardstick for the PNG in each mode, while the other tests use fixed palettes, known sizes or the
// source picture. A decoder's fault text must be empty before its other fields are looked at.
const std::string VIEW = TILVEX_VIEW_BINARY;

// Each entry goes out low byte first, so 0x4001 becomes 01 40.
bytes map_bytes(const std::vector<uint16_t>& entries)
{
    bytes file;
    for (uint16_t entry : entries) {
        file.push_back(static_cast<uint8_t>(entry & 0xFF));
        file.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return file;
}

// Graphics, palette and map files as tilvex writes them: six colour tiles
// (and their mono form), a random palette, and a 3 x 3 map that uses every
// flip.
void write_inputs(const scratch_dir& dir)
{
    // 48 x 8 pixels make six tiles in one row. The colour and mono files both come from this
    // sheet, so one map with tile numbers 0 to 5 fits either.
    picture sheet = random_picture(48, 8, 31);
    dir.write("c.gfx", expected_color_tiles(sheet));
    // Five tiles cannot fill rows of two, which leaves a cell over for last_row_padded_blank.
    dir.write("five.gfx", expected_color_tiles(random_picture(40, 8, 32)));
    picture values = sheet;
    for (uint8_t& index : values.indices) {
        // Mono tiles hold two bits a pixel, so indices must be 0 to 3; 13 becomes 1.
        index &= 3;
    }
    dir.write("m.gfx", expected_mono_tiles(values));
    std::mt19937 random(33);
    bytes words(32);
    for (uint8_t& byte : words) {
        byte = static_cast<uint8_t>(random());
    }
    dir.write("c.pal", words);
    // The low bits number the tile and the top two bits are the flips: 0xC003 is tile 3 with both,
    // 0x8000 is tile 0 with one.
    dir.write("c.map", map_bytes({0, 0x4001, 0x8002, 0xC003, 4, 0x4005, 0x8000, 0xC005, 2}));
}

struct mode_case {
    const char* name;
    std::vector<std::string> args; // all but -o
};

// Each name becomes part of a test's name, so it must be unique and use just letters, digits and
// underscores. File names are relative to the scratch directory.
const mode_case MODES[] = {
    {"colour_with_palette", {"c.gfx", "--width", "3", "--pal", "c.pal"}},
    {"grey_ramp", {"c.gfx", "--width", "2"}},
    {"last_row_padded_blank", {"five.gfx", "--width", "2", "--pal", "c.pal"}},
    {"map", {"c.gfx", "--width", "3", "--pal", "c.pal", "--map", "c.map"}},
    {"mono", {"m.gfx", "--mono", "--width", "3"}},
    {"mono_map", {"m.gfx", "--mono", "--width", "3", "--map", "c.map"}},
    {"scaled_map", {"c.gfx", "--width", "3", "--pal", "c.pal", "--map", "c.map", "--scale", "3"}},
    {"scaled_grey", {"five.gfx", "--width", "5", "--scale", "2"}},
};

class png_modes : public testing::TestWithParam<mode_case> {};

std::string mode_name(const testing::TestParamInfo<mode_case>& param)
{
    return param.param.name;
}

TEST_P(png_modes, same_pixels_and_colours)
{
    scratch_dir dir;
    write_inputs(dir);
    for (const char* output : {"out.bmp", "out.png"}) {
        std::vector<std::string> args = GetParam().args;
        // The arguments are copied afresh for each output, so the second run does not also carry
        // the first one's -o.
        args.insert(args.end(), {"-o", output});
        tool_result run = run_tool(dir.path(), args, VIEW);
        ASSERT_EQ(0, run.status) << output << ": " << run.errors;
        EXPECT_EQ("", run.output) << output;
        EXPECT_EQ("", run.errors) << output;
    }
    rendered_bmp bitmap = read_rendered_bmp(dir.read("out.bmp"));
    ASSERT_EQ("", bitmap.fault);
    rendered_png png = read_rendered_png(dir.read("out.png"));
    ASSERT_EQ("", png.fault);
    EXPECT_EQ(4, png.bit_depth);
    EXPECT_EQ(3, png.color_type); // indexed
    EXPECT_EQ(0, png.interlace);
    EXPECT_EQ(16, png.palette_entries);
    EXPECT_EQ(bitmap.colors, png.colors);
    ASSERT_EQ(bitmap.image.width, png.image.width);
    ASSERT_EQ(bitmap.image.height, png.image.height);
    EXPECT_EQ(bitmap.image.indices, png.image.indices);
}

INSTANTIATE_TEST_SUITE_P(every_mode, png_modes, testing::ValuesIn(MODES), mode_name);

TEST(png_output, the_grey_ramp_and_the_mono_shades_are_its_palette)
{
    scratch_dir dir;
    write_inputs(dir);
    ASSERT_EQ(0, run_tool(dir.path(), {"c.gfx", "--width", "3", "-o", "grey.png"}, VIEW).status);
    ASSERT_EQ(0, run_tool(dir.path(), {"m.gfx", "--mono", "--width", "3", "-o", "mono.png"}, VIEW).status);
    rendered_png grey = read_rendered_png(dir.read("grey.png"));
    ASSERT_EQ("", grey.fault);
    EXPECT_EQ(grey_palette(), grey.colors);
    rendered_png mono = read_rendered_png(dir.read("mono.png"));
    ASSERT_EQ("", mono.fault);
    const uint32_t shades[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    for (int n = 0; n < 16; ++n) {
        // The four shades repeat through all 16 entries: entry 6 is shades[2], 0x555555.
        EXPECT_EQ(shades[n & 3], mono.colors[n]) << "entry " << n;
    }
}

TEST(png_output, the_output_names_extension_decides_in_any_letter_case)
{
    // The text after the last dot decides: a.png.b.png is a PNG and out.png.bmp a bitmap. Any
    // other ending, or none, gives a bitmap.
    const struct {
        const char* name;
        bool png;
    } cases[] = {
        {"out.png", true},      {"OUT.PNG", true},      {"out.pNg", true},   {".png", true},
        {"out.png.bmp", false}, {"out.bmp", false},     {"outpng", false},   {"out.png2", false},
        {"out", false},         {"out.png.", false},    {"out.jpg", false},  {"a.png.b.png", true},
    };
    scratch_dir dir;
    write_inputs(dir);
    for (const auto& c : cases) {
        tool_result run = run_tool(dir.path(), {"c.gfx", "--width", "3", "-o", c.name}, VIEW);
        ASSERT_EQ(0, run.status) << c.name << ": " << run.errors;
        // Read straight after its own run, since out.png and OUT.PNG are one file where the file
        // system ignores case.
        bytes file = dir.read(c.name);
        if (c.png) {
            EXPECT_EQ("", read_rendered_png(file).fault) << c.name;
        } else {
            EXPECT_EQ("", read_rendered_bmp(file).fault) << c.name;
        }
    }
}

TEST(png_output, an_earlier_file_of_the_same_name_is_replaced)
{
    scratch_dir dir;
    write_inputs(dir);
    // The old contents are no PNG, so a run that left them in place would fail to decode. They are
    // also far longer than the new picture, whose 24 x 16 pixels take 192 bytes before
    // compression.
    dir.write("out.png", bytes(100000, 0xEE));
    ASSERT_EQ(0, run_tool(dir.path(), {"c.gfx", "--width", "3", "-o", "out.png"}, VIEW).status);
    rendered_png png = read_rendered_png(dir.read("out.png"));
    ASSERT_EQ("", png.fault);
    EXPECT_EQ(24, png.image.width);
    EXPECT_EQ(16, png.image.height);
}

// Rows of 32,764 bytes, the most a picture can have: the encoder takes them
// one at a time like any other.
TEST(png_output, the_widest_picture)
{
    scratch_dir dir;
    picture tiles = random_picture(16, 8, 34);
    dir.write("t.gfx", expected_color_tiles(tiles));
    // 8191 tiles of 8 pixels are 65,528 pixels, two to a byte. The file has two tiles, so
    // everything from x = 16 on is blank, index 0.
    ASSERT_EQ(0, run_tool(dir.path(), {"t.gfx", "--width", "8191", "-o", "out.png"}, VIEW).status);
    rendered_png png = read_rendered_png(dir.read("out.png"));
    ASSERT_EQ("", png.fault);
    ASSERT_EQ(65528, png.image.width);
    ASSERT_EQ(8, png.image.height);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 65528; ++x) {
            ASSERT_EQ(x < 16 ? tiles.at(x, y) : 0, png.image.at(x, y)) << x << ", " << y;
        }
    }
}

// From a PNG through tilvex and a PNG render back to the same bytes.
TEST(round_trips_from_png, convert_render_as_png_and_convert_to_the_same_bytes)
{
    // The option goes to both conversions, the view arguments name files the first one makes from
    // art.png, and outputs lists the extensions compared at the end.
    const struct {
        const char* name;
        const char* option; // nullptr: none
        std::vector<std::string> view_args;
        std::vector<std::string> outputs;
    } modes[] = {
        {"colour", nullptr, {"--pal", "art.pal"}, {".gfx", ".pal"}},
        {"map", "-map", {"--pal", "art.pal", "--map", "art.map"}, {".gfx", ".pal", ".map"}},
        {"mono", "-4col", {"--mono"}, {".gfx"}},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        scratch_dir dir;
        picture source = random_picture(64, 32, 35);
        copy_tile(&source, 0, 0, 3, 1, true, false);
        copy_tile(&source, 1, 0, 5, 2, false, true);
        copy_tile(&source, 2, 0, 7, 3, true, true);
        if (mode.option != nullptr && std::string(mode.option) == "-4col") {
            for (uint8_t& index : source.indices) {
                index &= 3;
            }
        }
        palette colors{};
        for (int n = 0; n < 16; ++n) {
            // Entry 1 is 0x113355 before the mask and 0x103050 after. The mask clears the low four
            // bits of each channel and also whatever the product carries past 24 bits, as entry 15
            // does with 0x10201FB.
            colors[n] = static_cast<uint32_t>(0x10305 * n * 17) & 0xF0F0F0; // survives the palette file
        }
        dir.write("art.png", make_png(source, colors));
        std::vector<std::string> first_args{"art.png"};
        std::vector<std::string> second_args{"view.png"};
        if (mode.option != nullptr) {
            first_args.push_back(mode.option);
            second_args.push_back(mode.option);
        }
        tool_result first = run_tool(dir.path(), first_args);
        ASSERT_EQ(0, first.status) << first.output << first.errors;
        // The source is 8 tiles wide, so a width of 8 puts the tiles back in its own rows and the
        // render can be compared with it index by index.
        std::vector<std::string> view_args{"art.gfx", "--width", "8", "-o", "view.png"};
        view_args.insert(view_args.end(), mode.view_args.begin(), mode.view_args.end());
        tool_result view = run_tool(dir.path(), view_args, VIEW);
        ASSERT_EQ(0, view.status) << view.errors;
        rendered_png rendered = read_rendered_png(dir.read("view.png"));
        ASSERT_EQ("", rendered.fault);
        // Equal files at the end would not show that the picture between them is right, so the
        // render is held against the source too.
        EXPECT_EQ(source.indices, rendered.image.indices);
        tool_result second = run_tool(dir.path(), second_args);
        ASSERT_EQ(0, second.status) << second.output << second.errors;
        for (const std::string& extension : mode.outputs) {
            EXPECT_EQ(dir.read("art" + extension), dir.read("view" + extension)) << extension;
        }
    }
}

} // namespace
