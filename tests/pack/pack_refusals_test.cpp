// Every refusal: its lines on standard error, status 1, nothing on standard
// output, and no file created or changed.
#include "pack/pack_run.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs tilvex-pack with inputs and options it must refuse, then checks the exit status, both
// output streams and the directory. Each row of CASES pairs a setup function, which writes the
// input files, with an argument list and the expected error text. One parameterised test takes a
// row, plants old output files, records the directory, runs the tool and compares. The plain tests
// after it cover refusals whose text is checked in pieces, and limits tried from both sides. The
// helpers write fixed names, a.bmp and a.png, which the arguments and messages repeat, so these
// have to change together.
struct refusal_case {
    const char* name;
    // Runs before the test records the directory, so the files written here count as inputs and
    // have to survive the run unchanged.
    std::function<void(const scratch_dir&)> setup;
    std::vector<std::string> args;
    // The whole of standard error, compared exactly. An empty string selects a looser check
    // instead: one line that begins with "tilvex-pack: 'a.png' is ".
    std::string errors;
};

// GoogleTest prints a parameter through this operator. Without it a failure would show the raw
// bytes of the struct instead of the name of the case.
std::ostream& operator<<(std::ostream& out, const refusal_case& c)
{
    return out << c.name;
}

// The top 4 bits of each channel make the 12-bit colours 0x123, 0xF00, 0x0F0, 0x00F and 0xFFF. The
// given_palette_lacks_colours case puts the first three in its palette, which leaves 0x00F and
// 0xFFF as the two its message lists.
const std::vector<uint32_t> FIVE = {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFFFFFFF};

// The tiles lie in one row, and tiles_past_the_limit depends on that: from tile base 1022 the
// first two take tiles 1022 and 1023, so the third, at x 16, is the one refused.
void four_tiles(const scratch_dir& dir)
{
    dir.write("a.bmp", make_bmp(unique_tiles(4, 1, 4, 21)));
}

void four_mono_tiles(const scratch_dir& dir)
{
    picture image = random_picture(32, 8, 22);
    // Masking keeps each index in 0 to 3, the range of a 2bpp pixel; an index of 13 becomes 1.
    for (uint8_t& index : image.indices) {
        index &= 3;
    }
    dir.write("a.bmp", make_bmp(image));
}

// Draws one row of tiles on opaque black and gives the first pixels of each tile a colour of their
// own. With disjoint set no two tiles share a colour besides black; otherwise each tile repeats
// the same set.
void colourful_png(const scratch_dir& dir, int tiles, int colours_a_tile, bool disjoint)
{
    colour_picture image;
    image.width = 8 * tiles;
    image.height = 8;
    image.argb.assign(static_cast<size_t>(image.width) * 8, 0xFF000000);
    for (int t = 0; t < tiles; ++t) {
        for (int c = 0; c < colours_a_tile; ++c) {
            // Counting from 1 keeps clear of black, which is the background. With 10 colours a
            // tile and disjoint set, tile 2 takes the values 21 to 30.
            const uint32_t value = static_cast<uint32_t>(disjoint ? t * colours_a_tile + c + 1 : c + 1);
            // The low 4 bits of the value go to the top of blue and the next 4 to the top of
            // green, so 17 becomes 0xFF001010, which the messages write as 0x011. Values above 255
            // would repeat earlier colours. Pixels fill rows of 8, so 17 colours take two rows and
            // one pixel of a third.
            image.set(t * 8 + c % 8, c / 8, 0xFF000000u | (value & 15) << 4 | (value >> 4 & 15) << 12);
        }
    }
    dir.write("a.png", make_rgba_png(image));
}

// White counts as a level of its own next to the ones drawn. Nine levels run from grey 0 to 136,
// reported as LCD levels 15 down to 7, and the white background adds level 0: the 10 levels of the
// message, 2 more than the shade table holds.
void greys(const scratch_dir& dir, int levels)
{
    colour_picture image;
    image.width = 16;
    image.height = 8;
    image.argb.assign(16 * 8, 0xFFFFFFFF);
    for (int l = 0; l < levels; ++l) {
        // Steps of 17 repeat the same 4-bit value in both halves of the byte, so level 8 is 136,
        // or 0x88. Up to 16 levels fit, as 15 * 17 is 255.
        const uint32_t v = static_cast<uint32_t>(l * 17);
        // The first four levels go on row 0 and later ones on row 1, each in its own column, so
        // nine levels reach column 8, in the second tile.
        image.set(l % 16, l / 16 + (l >= 4 ? 1 : 0), 0xFF000000u | v << 16 | v << 8 | v);
    }
    dir.write("a.png", make_rgba_png(image));
}

// Each row becomes one test, and its name is part of the test's name, so names have to be unique
// and use only letters, digits and underscores. The numbers in the messages follow from the
// arguments beside them: 5 palettes from base 12 would end at 12 + 5 - 1 = 16, past 15, so at most
// 16 - 12 = 4 fit.
const refusal_case CASES[] = {
    {"unknown_option", four_tiles, {"--colour-zero", "000000", "a.bmp"},
     "tilvex-pack: unknown option '--colour-zero' (see --help)\n"},
    {"missing_value", four_tiles, {"a.bmp", "--tile-base"}, "tilvex-pack: --tile-base needs a value\n"},
    {"repeated_option", four_tiles, {"--mode", "ws", "--mode", "ws", "a.bmp"}, "tilvex-pack: --mode is given twice\n"},
    {"bad_mode", four_tiles, {"--mode", "gba", "a.bmp"}, "tilvex-pack: --mode takes wsc_packed, wsc or ws, not 'gba'\n"},
    {"tile_base_too_large", four_tiles, {"--tile-base", "1024", "a.bmp"},
     "tilvex-pack: --tile-base takes a tile from 0 to 1023, not '1024'\n"},
    {"tile_base_past_mono", four_tiles, {"--mode", "ws", "--tile-base", "512", "a.bmp"},
     "tilvex-pack: --tile-base 512 is past tile 511, the last of --mode ws\n"},
    {"palette_base_too_large", four_tiles, {"--palette-base", "16", "a.bmp"},
     "tilvex-pack: --palette-base takes a palette from 0 to 15, not '16'\n"},
    {"palettes_past_the_base", four_tiles, {"--palette-base", "12", "--palettes", "5", "a.bmp"},
     "tilvex-pack: --palettes 5 from --palette-base 12 would pass palette 15: at most 4\n"},
    {"bpp_without_wsc", four_tiles, {"--bpp", "2", "a.bmp"},
     "tilvex-pack: --bpp goes with --mode wsc only: wsc_packed is 4bpp, ws is mono 2bpp\n"},
    {"opaque_outside_ws", four_tiles, {"--opaque", "a.bmp"},
     "tilvex-pack: --opaque goes with --mode ws only: it chooses among the mono palettes\n"},
    {"bad_colour_zero", four_tiles, {"--color-zero", "#FFFFFF", "a.bmp"},
     "tilvex-pack: --color-zero takes a colour as RRGGBB, six hexadecimal digits, not '#FFFFFF'\n"},
    {"bad_split", four_tiles, {"--split", "32x", "a.bmp"},
     "tilvex-pack: --split takes N or WxH, tiles from 1 to 8191, not '32x'\n"},
    {"no_picture", four_tiles, {"-o", "x"}, "tilvex-pack: no picture given (see --help)\n"},
    {"effort_out_of_range", four_tiles, {"--effort", "11", "a.bmp"},
     "tilvex-pack: --effort takes a whole number from 1 to 10, not '11'\n"},
    {"no_palettes", four_tiles, {"--palettes", "0", "a.bmp"},
     "tilvex-pack: --palettes takes a count from 1 to 16, not '0'\n"},
    {"bad_format", four_tiles, {"--format", "elf", "a.bmp"},
     "tilvex-pack: --format takes binary, c or asm, not 'elf'\n"},
    {"bad_bpp", four_tiles, {"--mode", "wsc", "--bpp", "8", "a.bmp"}, "tilvex-pack: --bpp takes 2 or 4, not '8'\n"},
    {"opaque_and_transparent", four_tiles, {"--mode", "ws", "--opaque", "--transparent", "a.bmp"},
     "tilvex-pack: --opaque and --transparent do not go together\n"},
    {"in_palette_with_palettes", four_tiles, {"--in-palette", "a.pal", "--palettes", "2", "a.bmp"},
     "tilvex-pack: --palettes does not go with --in-palette: the file gives the palettes\n"},
    {"in_palette_in_mono", four_tiles, {"--mode", "ws", "--in-palette", "a.pal", "a.bmp"},
     "tilvex-pack: 'a.pal' is a ws palette file, whose entries point into a shade table: give that table with --shades\n"},
    {"empty_prefix", four_tiles, {"-o", "", "a.bmp"}, "tilvex-pack: -o takes a file name, not ''\n"},
    {"switch_twice", four_tiles, {"--no-flip", "a.bmp", "--no-flip"}, "tilvex-pack: --no-flip is given twice\n"},
    {"missing_picture", four_tiles, {"a.bmp", "gone.png"},
     "tilvex-pack: can't open 'gone.png': No such file or directory\n"},
    {"tiles_past_the_limit", four_tiles, {"--tile-base", "1022", "a.bmp"},
     "tilvex-pack: 'a.bmp': the tile at x 16, y 0 would be tile 1024, past tile 1023, the last of --mode "
     "wsc_packed: the pictures need more than 2 tiles from --tile-base 1022\n"},
    {"tiles_past_the_mono_limit", four_mono_tiles, {"--mode", "ws", "--tile-base", "509", "a.bmp"},
     "tilvex-pack: 'a.bmp': the tile at x 24, y 0 would be tile 512, past tile 511, the last of --mode ws: the "
     "pictures need more than 3 tiles from --tile-base 509\n"},
    {"tile_of_too_many_colours", [](const scratch_dir& dir) { colourful_png(dir, 2, 17, false); }, {"a.png"},
     "tilvex-pack: 'a.png': the tile at x 0, y 0 has 17 colours (0x001 0x002 0x003 0x004 0x005 0x006 0x007 0x008 "
     "0x009 0x00A 0x00B 0x00C 0x00D 0x00E 0x00F 0x010 0x011), but a palette holds 15 besides colour zero: drop 2\n"},
    {"tile_of_too_many_colours_in_2bpp", [](const scratch_dir& dir) { colourful_png(dir, 2, 5, false); },
     {"--mode", "wsc", "--bpp", "2", "a.png"},
     "tilvex-pack: 'a.png': the tile at x 0, y 0 has 5 colours (0x001 0x002 0x003 0x004 0x005), but a palette holds "
     "3 besides colour zero: drop 2\n"},
    {"tiles_file_of_part_tiles", [](const scratch_dir& dir) { four_tiles(dir); dir.write("font.gfx", bytes(33, 1)); },
     {"--tiles", "font.gfx", "a.bmp"},
     "tilvex-pack: 'font.gfx' is 33 bytes, not a whole number of 32-byte wsc_packed tiles\n"},
    {"tiles_file_of_part_mono_tiles", [](const scratch_dir& dir) { four_tiles(dir); dir.write("font.gfx", bytes(40, 1)); },
     {"--mode", "ws", "--tiles", "font.gfx", "a.bmp"},
     "tilvex-pack: 'font.gfx' is 40 bytes, not a whole number of 16-byte ws tiles\n"},
    {"tiles_file_too_large",
     [](const scratch_dir& dir) { four_tiles(dir); dir.write("font.gfx", bytes(32 * 30, 1)); },
     {"--tiles", "font.gfx", "--tile-base", "1000", "a.bmp"},
     "tilvex-pack: 'font.gfx' holds 30 tiles, but from --tile-base 1000 there is room for 24 (--mode wsc_packed "
     "holds 1024)\n"},
    {"two_pictures_of_one_name",
     [](const scratch_dir& dir) { four_tiles(dir); dir.write("a.png", make_png(unique_tiles(1, 1, 1, 2))); },
     {"-o", "all", "a.bmp", "a.png"},
     "tilvex-pack: 'a.bmp' and 'a.png' would both write all.a.map: rename one\n"},
    {"output_over_an_input",
     [](const scratch_dir& dir) { four_tiles(dir); dir.write("a.gfx", bytes(64, 0)); },
     {"--tiles", "a.gfx", "a.bmp"},
     "tilvex-pack: can't create 'a.gfx': it is the --tiles file of this pack\n"},
    {"damaged_png",
     [](const scratch_dir& dir) {
         // A PNG ends with a 12-byte IEND chunk, so cutting 30 bytes takes that chunk and 18 bytes
         // before it, while the signature at the front stays whole. The file has to be longer than
         // 30 bytes, or the unsigned subtraction would wrap. The row leaves its error text empty,
         // so the exact wording for the damage is not fixed here.
         bytes file = make_png(unique_tiles(2, 2, 4, 5));
         file.resize(file.size() - 30);
         dir.write("a.png", file);
     },
     {"a.png"}, ""},
    {"size_not_a_multiple_of_8",
     [](const scratch_dir& dir) {
         // A width of 12 lies between the multiples 8 and 16, which the message offers as the crop
         // and the pad; the height of 8 already fits and stays the same in both.
         colour_picture image;
         image.width = 12;
         image.height = 8;
         image.argb.assign(12 * 8, 0xFFFF0000);
         dir.write("a.png", make_rgba_png(image));
     },
     {"a.png"},
     "tilvex-pack: 'a.png' has a size tilvex-pack cannot take: 12 x 8 pixels, not multiples of 8: crop to 8 x 8 or "
     "pad to 16 x 8\n"},
    {"not_a_picture",
     [](const scratch_dir& dir) {
         // The message quotes the first eight bytes in hexadecimal: 6a 75 73 74 20 73 6f 6d is
         // "just som". A change to the start of the text changes the message.
         const std::string text = "just some text, not a picture at all\n";
         dir.write("a.png", bytes(text.begin(), text.end()));
     },
     {"a.png"},
     "tilvex-pack: 'a.png' is neither a BMP nor a PNG: the file starts with 6a 75 73 74 20 73 6f 6d, not with \"BM\" "
     "(BMP) nor the PNG signature\n"},
    {"shade_table_overflow", [](const scratch_dir& dir) { greys(dir, 9); }, {"--mode", "ws", "a.png"},
     "tilvex-pack: the pictures use 10 grey levels (LCD levels 0 7 8 9 10 11 12 13 14 15), but the shade table holds 8: "
     "merge 2 of them\n"},
    {"transparent_in_opaque_mono",
     [](const scratch_dir& dir) {
         // The message names the tile at x 0, y 0, so the seed has to put at least one transparent
         // pixel in the first tile.
         colour_picture image = random_colour_picture(2, 1, {0xFFFFFFFF, 0x00000000}, 3);
         dir.write("a.png", make_rgba_png(image));
     },
     {"--mode", "ws", "--opaque", "a.png"},
     "tilvex-pack: 'a.png': the tile at x 0, y 0 has transparent pixels, which need the transparent palettes: "
     "leave out --opaque, or give --color-zero\n"},
    {"given_palette_lacks_colours",
     [](const scratch_dir& dir) {
         // The seed has to put both 0x00F and 0xFFF in the first tile, since the message names
         // that tile and those two colours.
         dir.write("a.png", make_rgba_png(random_colour_picture(2, 1, FIVE, 4)));
         // Sixteen words make one whole palette of 32 bytes, so the file passes the size check
         // that given_palettes_of_part_palettes fails with 48 bytes.
         dir.write("fixed.pal", word_bytes({0x123, 0xF00, 0x0F0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
     },
     {"--in-palette", "fixed.pal", "a.png"},
     "tilvex-pack: 'a.png': the tile at x 0, y 0 fits no palette of 'fixed.pal': the nearest lacks 2 colours (0x00F "
     "0xFFF)\n"},
    {"depfile_over_an_output", four_tiles, {"--depfile", "a.map", "a.bmp"},
     "tilvex-pack: --depfile 'a.map' names the output a.map: name another file\n"},
    {"no_opaque_palette_from_the_base", four_mono_tiles,
     {"--mode", "ws", "--opaque", "--palette-base", "12", "a.bmp"},
     "tilvex-pack: the pictures need 1 opaque palette, but 0 are allowed from --palette-base 12\n"
     "tilvex-pack: the opaque palettes are 0-3 and 8-11; lower --palette-base, "
     "or use fewer grey levels in the tiles named\n"},
    {"given_palettes_of_part_palettes",
     [](const scratch_dir& dir) { four_tiles(dir); dir.write("fixed.pal", bytes(48, 0)); },
     {"--in-palette", "fixed.pal", "a.bmp"},
     "tilvex-pack: 'fixed.pal' is 48 bytes: a palette file holds 1 to 16 palettes of 32 bytes\n"},
};

// The fixture adds nothing; it ties the parameter type to the suite. The plain tests below use the
// suite name pack_refusal_lines, because GoogleTest refuses to mix TEST and TEST_P in one suite.
class pack_refusal : public ::testing::TestWithParam<refusal_case> {};

// The order matters: inputs first, then the planted outputs, then the record of names and
// contents, then the run. Anything written after the record would look like a change made by the
// tool.
TEST_P(pack_refusal, lines_and_no_file_changed)
{
    const refusal_case& c = GetParam();
    scratch_dir dir;
    c.setup(dir);
    // Earlier outputs of every name the run could write stay as they were.
    const bytes earlier = {'o', 'l', 'd'};
    // The rows that pass --in-palette a.pal get this 3-byte file as their palette, as no setup
    // writes one. None of the setups writes these five names, so no input is overwritten.
    for (const char* name : {"a.pal", "a.map", "all.a.map", "all.gfx", "x.gfx"}) {
        dir.write(name, earlier);
    }
    // The output_over_an_input row has written its own a.gfx of 64 bytes, two whole tiles.
    // Replacing it with these 3 bytes would turn it into a file of part tiles, which is a
    // different refusal.
    if (!dir.exists("a.gfx")) {
        dir.write("a.gfx", earlier);
    }
    // contents[n] holds the bytes of before[n], and the loop at the end relies on this pairing.
    const std::vector<std::string> before = dir.listing();
    std::vector<bytes> contents;
    for (const std::string& name : before) {
        contents.push_back(dir.read(name));
    }
    const tool_result result = run_pack(dir, c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    if (c.errors.empty()) {
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the text begins with this prefix.
        EXPECT_EQ(result.errors.rfind("tilvex-pack: 'a.png' is ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    } else {
        EXPECT_EQ(result.errors, c.errors);
    }
    // Comparing the names catches a file created or removed; the loop after it catches one
    // overwritten under the same name.
    EXPECT_EQ(dir.listing(), before);
    for (size_t n = 0; n < before.size(); ++n) {
        EXPECT_EQ(dir.read(before[n]), contents[n]) << before[n];
    }
}

INSTANTIATE_TEST_SUITE_P(refusals, pack_refusal, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<refusal_case>& param) { return std::string(param.param.name); });

// Base 14 leaves palettes 14 and 15. Two of these tiles together have 20 colours and a palette
// holds 15, so no two can share one and three palettes are needed. The tiles are alike in this, so
// the test leaves open which one the message names and checks the text around its position.
TEST(pack_refusal_lines, too_many_palettes_names_the_count_the_bound_and_the_tiles)
{
    scratch_dir dir;
    colourful_png(dir, 3, 10, true); // 3 tiles of 10 colours each, none shared: 3 palettes
    const tool_result result = run_pack(dir, {"--palette-base", "14", "a.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors.rfind("tilvex-pack: the pictures need 3 palettes, but 2 "
                                  "are allowed from --palette-base 14\ntilvex-pack: 'a.png': the tile at x ",
                                  0),
              0u)
        << result.errors;
    EXPECT_NE(result.errors.find("(10 colours) is one that fits none of them\n"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("\ntilvex-pack: lower --palette-base, or use fewer colours in the tiles named\n"),
              std::string::npos)
        << result.errors;
    // No old outputs are planted here, so a directory with just the input shows that nothing was
    // written.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"a.png"}));
}

} // namespace

namespace {

TEST(pack_many_pictures, sixty_pictures_make_one_pack_and_a_sixty_first_is_refused)
{
    scratch_dir dir;
    std::vector<std::string> args = {"-o", "all", "--depfile", "all.d"};
    for (int n = 0; n < 61; ++n) {
        const std::string name = "p" + std::to_string(n) + ".bmp";
        // Each picture gets its own seed, n + 1, and is a single tile.
        dir.write(name, make_bmp(unique_tiles(1, 1, 1, static_cast<uint32_t>(n + 1))));
        args.push_back(name);
    }
    tool_result result = run_pack(dir, args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "tilvex-pack: at most 60 pictures a pack: 'p60.bmp' is one more\n");
    EXPECT_FALSE(dir.exists("all.gfx"));
    // Drops p60.bmp from the arguments, though the file stays in the directory. That is why the
    // listing after the good run counts 61 inputs besides the 63 outputs.
    args.pop_back();
    result = run_pack(dir, args);
    ASSERT_EQ(result.status, 0) << result.errors;
    // 63 outputs committed together: the tiles, the palettes, 60 maps and the depfile.
    EXPECT_EQ(dir.listing().size(), 61u + 63u);
    for (int n = 0; n < 60; ++n) {
        // A picture of one tile has one map entry, which takes 2 bytes.
        EXPECT_EQ(dir.read("all.p" + std::to_string(n) + ".map").size(), 2u);
    }
}

// A 12-bit colour as an opaque pixel: each channel's value in its high 4 bits.
uint32_t opaque_pixel(uint32_t colour)
{
    // For example 0x123 becomes 0xFF102030. Bits above the low 12 are dropped.
    return 0xFF000000u | (colour >> 8 & 15) << 20 | (colour >> 4 & 15) << 12 | (colour & 15) << 4;
}

// Every pair of v colours as a tile: two pixels of the pair on black (colour
// zero, the most frequent), tiles in rows of 33.
void every_pair_png(const scratch_dir& dir, int v)
{
    // The number of pairs: 45 colours give 990 tiles and 35 give 595.
    const int tiles = v * (v - 1) / 2;
    colour_picture image;
    image.width = 8 * 33;
    // Rounds up to whole rows: 990 tiles take 30 rows, and 595 take 19, the last one partly
    // filled.
    image.height = 8 * ((tiles + 32) / 33);
    image.argb.assign(static_cast<size_t>(image.width) * image.height, 0xFF000000);
    int t = 0;
    for (int a = 0; a < v; ++a) {
        // t advances with b, so it numbers the pairs without gaps and picks each pair's tile.
        for (int b = a + 1; b < v; ++b, ++t) {
            // Multiplying by 89 modulo the prime 4093 spreads the colours out without repeats, and
            // adding 1 avoids black. For the largest a here, 43, the colour is 43 * 89 + 1 = 3828,
            // still within 12 bits.
            image.set(t % 33 * 8, t / 33 * 8, opaque_pixel(static_cast<uint32_t>(a * 89 % 4093 + 1)));
            image.set(t % 33 * 8 + 1, t / 33 * 8, opaque_pixel(static_cast<uint32_t>(b * 89 % 4093 + 1)));
        }
    }
    dir.write("a.png", make_rgba_png(image));
}

// The 12 can be checked by hand: each of 45 colours has to meet 44 others, 14 at a time in a
// palette of 15, so it sits in at least 4 palettes, and 45 * 4 / 15 is 12. For 35 colours it is 3
// palettes each and 35 * 3 / 15 = 7, one more than the 6 left from base 10.
TEST(pack_refusal_lines, every_pair_of_colours_packs_in_the_covering_number_and_a_refusal_states_it)
{
    // Every pair of 45 colours (990 tiles) fits 12 palettes, and no fewer;
    // every pair of 35 fits 7.
    scratch_dir dir;
    every_pair_png(dir, 45);
    tool_result result = run_pack(dir, {"--effort", "1", "a.png"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("\n12 palettes (best possible: at least 12): 0 1 2 3 4 5 6 7 8 9 10 11\n"),
              std::string::npos)
        << result.output;
    every_pair_png(dir, 35);
    result = run_pack(dir, {"--palette-base", "10", "a.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors.rfind("tilvex-pack: the pictures need 7 palettes, but 6 are allowed from "
                                  "--palette-base 10\n",
                                  0),
              0u)
        << result.errors;
}

TEST(pack_refusal_lines, a_need_not_proven_is_stated_as_the_bound_with_the_best_found_beside_it)
{
    // 31 tiles of 2 or 3 of 14 colours in 2bpp (3 colours a palette): the
    // bound proves 20 palettes, the best packing found has 21.
    std::mt19937 random(6);
    // The C++ standard fixes the output of mt19937, so plain remainders give the same picture on
    // each platform. The numbers are drawn in a set order, and an extra or missing draw would
    // change the rest of the picture and its expected bound.
    const uint32_t colours = 12 + random() % 6;
    const uint32_t tiles = 30 + random() % 40;
    colour_picture image;
    image.width = 8 * static_cast<int>(tiles);
    image.height = 8;
    image.argb.assign(static_cast<size_t>(image.width) * 8, 0xFF000000);
    for (uint32_t t = 0; t < tiles; ++t) {
        std::set<uint32_t> chosen;
        const size_t size = 2 + random() % 2;
        // A colour drawn twice does not make the set larger, so the loop goes on until the tile
        // has 2 or 3 different colours.
        while (chosen.size() < size) {
            chosen.insert(1 + random() % colours);
        }
        int x = static_cast<int>(t) * 8;
        for (uint32_t colour : chosen) {
            image.set(x++, 0, opaque_pixel(colour * 89 % 4093 + 1));
        }
    }
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "wsc", "--bpp", "2", "a.png"});
    EXPECT_EQ(result.status, 1);
    int need = 0;
    int found = 0;
    int allowed = 0;
    // A count of 3 means that the fixed text up to the third number matched and that all three
    // numbers were read.
    EXPECT_EQ(std::sscanf(result.errors.c_str(),
                          "tilvex-pack: the pictures need at least %d palettes (the best packing found has %d), but "
                          "%d are allowed",
                          &need, &found, &allowed),
              3)
        << result.errors;
    EXPECT_EQ(need, 20);
    // The best count is not pinned to 21, so another search result above the bound still passes.
    EXPECT_GT(found, need);
    EXPECT_EQ(allowed, 16);
}

TEST(pack_refusal_lines, one_colour_over_is_one_colour)
{
    // A tile of 15 colours and one of 14 of them and a 16th: two palettes, one
    // allowed; dropping the one colour makes the pack fit.
    scratch_dir dir;
    colour_picture image;
    image.width = 16;
    image.height = 8;
    image.argb.assign(16 * 8, 0xFF000000);
    // The first tile takes 0x100 to 0x10E. The second takes 0x100 to 0x10D and then 0x200, so
    // together they have 16 colours, one more than a palette holds. Base 15 leaves only palette 15
    // for them.
    for (int c = 0; c < 15; ++c) {
        image.set(c % 8, c / 8 + 2, opaque_pixel(static_cast<uint32_t>(0x100 + c)));
        image.set(8 + c % 8, c / 8 + 2, opaque_pixel(static_cast<uint32_t>(c < 14 ? 0x100 + c : 0x200)));
    }
    dir.write("a.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--palette-base", "15", "a.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors.rfind("tilvex-pack: the pictures need 2 palettes, but 1 is allowed from "
                                  "--palette-base 15\n",
                                  0),
              0u)
        << result.errors;
    EXPECT_NE(result.errors.find("\ntilvex-pack: dropping 1 colour from those tiles would make the pack fit\n"),
              std::string::npos)
        << result.errors;
}

} // namespace
