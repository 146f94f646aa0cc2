// tilvex-view in the console's formats, as its users run it: screen entries
// with their bank, palette and flips over every tile mode, tile and palette
// bases, multi-palette and ws palette files, the 8-bit bitmap and PNG it
// writes, and every refusal: one line, status 1, nothing written.
#include "roundtrip/native_files.h"
#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The program under test, a path that the build must supply as a macro. The run_tool calls below
// hand it over as their last argument.
const std::string VIEW = TILVEX_VIEW_BINARY;

// What a game would load: tiles numbered from a tile base, palettes from a
// palette base, and a map of screen entries; with the colour every pixel
// must show, worked out from the formats' rules.
struct scene {
    // The mode decides which colour fields count: `palettes` in the colour modes, `ports` and
    // `levels` in ws. The others may hold values, but neither the expected colours nor the palette
    // file draw on them.
    console_mode mode = console_mode::wsc_packed;
    // Screen entries carry the console's absolute numbers, while `tiles` and `palettes` count from
    // 0, so both bases are subtracted before a lookup. With tile base 500, tile 512 is tiles[12].
    int tile_base = 0;
    int palette_base = 0;
    std::vector<index_tile> tiles;
    std::vector<std::array<uint16_t, 16>> palettes; // colour modes: palettes P, P + 1, ...
    // Indexed by the absolute palette number, unlike `palettes`, so it has all 16 slots whatever
    // the palette base is.
    std::array<uint16_t, 16> ports{};               // ws: the palette ports
    std::array<uint8_t, 8> levels{};                // ws: the shade table
    int columns = 0;
    std::vector<uint16_t> entries;

    // Divides by `columns`, which starts at 0, so it must be set first. The entries are taken to
    // fill whole rows; a partial last row would be dropped.
    int rows() const { return static_cast<int>(entries.size()) / columns; }

    bytes graphics() const
    {
        // The encoded tiles follow one another without a header, so a tile's place in the file is
        // its number less the tile base times the tile size.
        bytes file;
        for (const index_tile& tile : tiles) {
            bytes one = encode_tile(mode, tile);
            file.insert(file.end(), one.begin(), one.end());
        }
        return file;
    }

    bytes palette_file() const
    {
        // In ws the file is made from the ports with the base passed along. In the colour modes it
        // is the palettes end to end, its first 16 words being palette `palette_base`.
        if (mode == console_mode::ws) {
            return ws_palette_file(ports, palette_base);
        }
        std::vector<uint16_t> words;
        for (const auto& palette : palettes) {
            words.insert(words.end(), palette.begin(), palette.end());
        }
        return word_bytes(words);
    }

    // The colour index pixel (x, y) of the picture shows, within its tile.
    int tile_index(int x, int y, const uint16_t** entry_out = nullptr) const
    {
        // Entries lie row by row, one for each 8 x 8 cell. In a map 12 wide, pixel (20, 9) falls
        // in cell row 1, column 2, which is entry 14.
        const uint16_t& entry = entries[static_cast<size_t>(y / 8 * columns + x / 8)];
        if (entry_out != nullptr) {
            *entry_out = &entry;
        }
        // The tile number is split: bits 0-8 and, as the 512s, bit 13. Entry 0x6658 gives 88 + 512
        // = 600, and from tile base 512 that is the file's tile 88. An entry below the base would
        // give a negative number and index outside `tiles`, so scenes must keep to the file's
        // tiles.
        int tile = (entry & 0x1FF) + ((entry & 0x2000) != 0 ? 512 : 0) - tile_base;
        // A flip mirrors within the cell and leaves the cell where it is. With bit 14 set, column
        // 2 of the picture reads column 5 of the tile; bit 15 does the same for the rows.
        int tx = (entry & 0x4000) != 0 ? 7 - x % 8 : x % 8;
        int ty = (entry & 0x8000) != 0 ? 7 - y % 8 : y % 8;
        return tiles[static_cast<size_t>(tile)][static_cast<size_t>(8 * ty + tx)];
    }

    int palette_of(int x, int y) const
    {
        // The shift binds tighter than the mask, so this takes bits 9-12. Entry 0x6658 shifted by
        // 9 is 0x33, and its low four bits are palette 3. The number is absolute, with the base
        // still in it.
        return entries[static_cast<size_t>(y / 8 * columns + x / 8)] >> 9 & 15;
    }

    uint8_t expected_index(int x, int y) const
    {
        // Each palette takes 16 places in the picture's colour table, also in ws, where a tile
        // uses four of them. Slots count from the palette base: palette 5 from base 3 with index 7
        // is 16 * 2 + 7 = 39. The largest value, 16 * 15 + 15 = 255, just fits the 8-bit pixel.
        return static_cast<uint8_t>(16 * (palette_of(x, y) - palette_base) + tile_index(x, y));
    }

    uint16_t expected_color(int x, int y) const
    {
        const int index = tile_index(x, y);
        const int palette = palette_of(x, y);
        if (mode != console_mode::ws) {
            // Bits 12-15 of a palette word are no part of the colour and are masked off.
            // random_scene fills them with noise, so a tool that let them through would not match.
            return palettes[static_cast<size_t>(palette - palette_base)][static_cast<size_t>(index)] & 0xFFF;
        }
        // Index 0 is transparent in the palettes with bit 2 set, 4-7 and 12-15. In palettes 0-3
        // and 8-11 it goes through port and shade table like the other indices. This test must
        // come before the lookup, because the port still holds a shade for the entry.
        if (index == 0 && (palette & 4) != 0) {
            return lcd_level_word(0); // transparent: white
        }
        // A port holds four shades, one in each group of four bits, lowest first, and the top bit
        // of each group is ignored. Port 0x2130 gives indices 0 to 3 the shades 0, 3, 1 and 2. The
        // port is picked by the absolute palette number, without taking off the base.
        const int shade = ports[static_cast<size_t>(palette)] >> (4 * index) & 7;
        // Two steps lead to a ws colour: the port turns the index into a shade from 0 to 7, and
        // the table turns that shade into an LCD level.
        return lcd_level_word(levels[static_cast<size_t>(shade)]);
    }

    void write(const scratch_dir& dir) const
    {
        // These file names are repeated in args(), so a change here needs the same change there.
        // The shade file is written in all modes, but args() names it in ws alone.
        dir.write("s.gfx", graphics());
        dir.write("s.pal", palette_file());
        dir.write("s.shade", ws_shade_file(levels));
        dir.write("s.map", word_bytes(entries));
    }

    std::vector<std::string> args(const std::string& output) const
    {
        // Relative names work because render() runs the tool in the directory write() has filled.
        std::vector<std::string> result = {"s.gfx", "--pal", "s.pal", "--map", "s.map", "--width",
                                           std::to_string(columns), "-o", output};
        std::vector<std::string> mode_args = mode_options(mode);
        result.insert(result.end(), mode_args.begin(), mode_args.end());
        if (mode == console_mode::ws) {
            result.insert(result.end(), {"--shade", "s.shade"});
        }
        // A base of 0 is left off the command line, so the scenes with base 0 also check that the
        // tool's defaults are 0.
        if (tile_base != 0) {
            result.insert(result.end(), {"--tile-base", std::to_string(tile_base)});
        }
        if (palette_base != 0) {
            result.insert(result.end(), {"--palette-base", std::to_string(palette_base)});
        }
        return result;
    }
};

// Random tiles, palettes and entries: every entry a tile of the file, a
// palette of the file (ws: a port from the base on), random flips.
scene random_scene(console_mode mode, int tile_base, int palette_base, int tile_count, int palette_count,
                   int columns, int rows, uint32_t seed)
{
    // Starting from a fixed seed, the generator yields the same numbers on each run, so a failing
    // scene can be looked at again. The expected picture is worked out from the stored scene, not
    // from the seed.
    std::mt19937 random(seed);
    scene s;
    s.mode = mode;
    s.tile_base = tile_base;
    s.palette_base = palette_base;
    for (int n = 0; n < tile_count; ++n) {
        // Each tile gets a seed of its own, here 41000, 41001 and so on for scene seed 41. With
        // one seed for all, the tiles would be alike and a wrong tile number would not show.
        s.tiles.push_back(random_index_tile(colours_of(mode), seed * 1000 + static_cast<uint32_t>(n)));
    }
    for (int n = 0; n < palette_count; ++n) {
        std::array<uint16_t, 16> words;
        for (uint16_t& word : words) {
            word = static_cast<uint16_t>(random()); // bits 12-15 play no part
        }
        s.palettes.push_back(words);
    }
    for (uint16_t& port : s.ports) {
        port = static_cast<uint16_t>(random());
    }
    for (uint8_t& level : s.levels) {
        // LCD levels run from 0 to 15.
        level = static_cast<uint8_t>(random() % 16);
    }
    s.columns = columns;
    const int palettes_addressed = mode == console_mode::ws ? 16 - palette_base : palette_count;
    for (int n = 0; n < columns * rows; ++n) {
        // Tiles are drawn from the file's own range. With base 500 and 24 tiles that is 500 to
        // 523, on both sides of the bank limit at 512.
        int tile = tile_base + static_cast<int>(random() % static_cast<uint32_t>(tile_count));
        int palette = palette_base + static_cast<int>(random() % static_cast<uint32_t>(palettes_addressed));
        s.entries.push_back(screen_entry(tile, palette, random() % 2 == 1, random() % 2 == 1));
    }
    return s;
}

// Runs the tool and decodes the file it wrote. A good run has status 0 and prints nothing on
// either stream. The checks are EXPECT because ASSERT needs a function returning void, so after a
// failed run the reading still goes ahead and callers must look at `fault` before using the
// picture.
native_picture render(const scratch_dir& dir, const std::vector<std::string>& args, const std::string& output)
{
    tool_result run = run_tool(dir.path(), args, VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("", run.output);
    EXPECT_EQ("", run.errors);
    bytes file = dir.read(output);
    // The ending of the output name picks the decoder. The length test comes first because size()
    // - 4 would wrap round for a shorter name.
    return output.size() > 4 && output.substr(output.size() - 4) == ".png" ? read_native_png(file)
                                                                          : read_native_bmp(file);
}

// Fault and size are checked before the pixels, since the loops take their limits from the picture
// and look up the scene's entries with them: a picture larger than the scene would read past the
// map. ASSERT leaves this function at the first wrong pixel, so a broken render gives one message
// instead of thousands, but the calling test goes on.
void expect_scene(const scene& s, const native_picture& shown)
{
    ASSERT_EQ("", shown.fault);
    ASSERT_EQ(8 * s.columns, shown.width);
    ASSERT_EQ(8 * s.rows(), shown.height);
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // Index and colour are checked apart. Two slots can hold the same colour, so a right
            // colour does not prove the right palette slot, and a right index does not prove that
            // the colour table was filled correctly.
            ASSERT_EQ(s.expected_index(x, y), shown.at(x, y)) << "pixel " << x << ", " << y;
            ASSERT_EQ(s.expected_color(x, y), shown.color12(x, y)) << "pixel " << x << ", " << y;
        }
    }
}

// One row of the scene table. `tiles` and `palettes` are counts for random_scene, and `palettes`
// is 0 in ws, where the ports take their place.
struct scene_case {
    const char* name;
    console_mode mode;
    int tile_base;
    int palette_base;
    int tiles;
    int palettes;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const scene_case& c)
{
    return out << c.name;
}

class scenes : public testing::TestWithParam<scene_case> {};

// Every pixel shows the colour of its entry's tile, palette and flips, in a
// bitmap and in a PNG alike.
TEST_P(scenes, every_pixel_shows_its_entrys_tile_palette_and_flips)
{
    const scene_case& c = GetParam();
    // 12 x 9 cells make a picture of 96 x 72 pixels. Unequal sides bring out a mix-up of rows and
    // columns.
    scene s = random_scene(c.mode, c.tile_base, c.palette_base, c.tiles, c.palettes, 12, 9, 41);
    for (const std::string output : {"out.bmp", "out.png"}) {
        SCOPED_TRACE(output);
        // Each format starts in a fresh directory, so the picture read back can only come from
        // this run.
        scratch_dir dir;
        s.write(dir);
        expect_scene(s, render(dir, s.args(output), output));
    }
}

// The bases are chosen for the limits: 500 + 24 and 510 + 8 tiles cross from bank 0 into bank 1,
// 1000 + 24 ends at tile 1023 with palette 15, and 480 + 32 ends at tile 511, the last one ws can
// name. The names become part of the test names, so they must be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    modes, scenes,
    testing::Values(scene_case{"wsc_packed", console_mode::wsc_packed, 0, 0, 20, 1},
                    scene_case{"wsc_packed_bases_across_the_bank", console_mode::wsc_packed, 500, 3, 24, 4},
                    scene_case{"wsc_to_the_last_tile_and_palette", console_mode::wsc, 1000, 15, 24, 1},
                    scene_case{"wsc_sixteen_palettes", console_mode::wsc, 0, 0, 30, 16},
                    scene_case{"wsc_2bpp_across_the_bank", console_mode::wsc_2bpp, 510, 2, 8, 5},
                    scene_case{"ws", console_mode::ws, 0, 0, 20, 0},
                    scene_case{"ws_to_the_last_tile", console_mode::ws, 480, 4, 32, 0}),
    [](const testing::TestParamInfo<scene_case>& param) { return std::string(param.param.name); });

// The formats' worked examples, byte by byte: the planar row 5A 3C (00 00)
// is the indices 0 1 2 3 3 2 1 0, and 55 33 0F FF in wsc the indices 8 to
// 15; the entry 58 66 is tile 600 (bank 1, tile 88 of a file from tile 512),
// palette 3, mirrored left-right.
TEST(native_examples, planar_rows_and_a_banked_mirrored_entry)
{
    // Each byte is one bit plane, lowest plane first, with the leftmost pixel in bit 7. 5A is
    // 01011010 and 3C is 00111100, so the second pixel has the bits 1 and 0, index 1, and the
    // third 0 and 1, index 2. The wsc rows have four planes, the 2bpp row two.
    const struct {
        console_mode mode;
        bytes row;
        int indices[8]; // left to right
    } rows[] = {{console_mode::wsc, {0x5A, 0x3C, 0x00, 0x00}, {0, 1, 2, 3, 3, 2, 1, 0}},
                {console_mode::wsc_2bpp, {0x5A, 0x3C}, {0, 1, 2, 3, 3, 2, 1, 0}},
                {console_mode::wsc, {0x55, 0x33, 0x0F, 0xFF}, {8, 9, 10, 11, 12, 13, 14, 15}}};
    for (const auto& example : rows) {
        SCOPED_TRACE(console_mode_name(example.mode));
        scratch_dir dir;
        // Tile 600 from base 512 is tile 88 of the file, so 89 tiles is the smallest file that
        // holds it. The rest stays zero, and a wrong tile would show as a blank row.
        bytes graphics(static_cast<size_t>(89 * tile_bytes_of(example.mode)), 0);
        for (size_t n = 0; n < example.row.size(); ++n) {
            graphics[88 * static_cast<size_t>(tile_bytes_of(example.mode)) + n] = example.row[n];
        }
        dir.write("t.gfx", graphics);
        // Map words are stored low byte first: 58 66 is 0x6658.
        dir.write("t.map", {0x58, 0x66});
        std::vector<std::string> args = {"t.gfx", "--map", "t.map", "--width", "1", "--tile-base", "512",
                                         "--palette-base", "1", "-o", "out.bmp"};
        std::vector<std::string> mode_args = mode_options(example.mode);
        args.insert(args.end(), mode_args.begin(), mode_args.end());
        native_picture shown = render(dir, args, "out.bmp");
        ASSERT_EQ("", shown.fault);
        // The tile's row is read from its right end. For the last example, pixel 0 shows index 15
        // in slot 2, which is 32 + 15 = 47.
        for (int x = 0; x < 8; ++x) {
            // Mirrored left-right; palette 3 is slot 2 from base 1.
            EXPECT_EQ(16 * 2 + example.indices[7 - x], shown.at(x, 0)) << x;
        }
        // The tile's other seven rows are zero and show index 0 of slot 2, which is 32. This also
        // proves that the entry was not flipped top to bottom, as the filled row would then be the
        // last.
        EXPECT_EQ(std::vector<uint8_t>(56, 32), std::vector<uint8_t>(shown.indices.begin() + 8, shown.indices.end()));
    }
}

// The ws palette file's example: palette 1's word 30 21 gives its entries
// the shades 0, 3, 1, 2, and the table 50 A7 .. .. makes them the levels 0,
// 10, 5, 7; palette 5 shows the same word with entry 0 transparent (white),
// whatever its shade.
TEST(native_examples, the_ws_palette_ports_and_shade_table)
{
    scratch_dir dir;
    index_tile tile{};
    for (int x = 0; x < 8; ++x) {
        // The first row runs 0 1 2 3 0 1 2 3, so its first four pixels show each ws index once.
        tile[static_cast<size_t>(x)] = static_cast<uint8_t>(x % 4);
    }
    dir.write("t.gfx", encode_tile(console_mode::ws, tile));
    // Palettes 0 to 5, 2 bytes each, and the shade table apart.
    bytes palette(12, 0);
    // Palette P starts at byte 2 * P, low byte first, so bytes 2 and 3 are palette 1 with the word
    // 0x2130.
    palette[2] = 0x30;
    palette[3] = 0x21;
    // Shade 1 has level 5 in this table, a mid grey. If the tool missed the transparency of
    // palette 5, entry 0 would come out as AAAAAA and not white.
    palette[10] = 0x31; // palette 5: entry 0 at shade 1
    palette[11] = 0x21;
    dir.write("t.pal", palette);
    // Two levels to a byte, the low half first: 50 gives shades 0 and 1 the levels 0 and 5, A7
    // gives shades 2 and 3 the levels 7 and 10.
    dir.write("t.shade", bytes{0x50, 0xA7, 0x00, 0x00});
    dir.write("t.map", word_bytes({screen_entry(0, 1, false, false), screen_entry(0, 5, false, false)}));
    native_picture shown = render(dir, {"t.gfx", "--mode", "ws", "--pal", "t.pal", "--shade", "t.shade", "--map",
                                        "t.map", "--width", "2", "-o", "out.png"},
                                  "out.png");
    ASSERT_EQ("", shown.fault);
    // Level 0 is white and each level takes 0x11 off: level 10 leaves 0x55, level 5 0xAA and level
    // 7 0x88. The order is that of palette 1's indices 0 to 3.
    const uint32_t greys[4] = {0xFFFFFF, 0x555555, 0xAAAAAA, 0x888888};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(greys[x], shown.colors[shown.at(x, 0)]) << x;
        EXPECT_EQ(16 + x, shown.at(x, 0));
        // The second entry's tile starts at x = 8. Its pixels use slot 5, since no palette base
        // was given.
        EXPECT_EQ(5 * 16 + x, shown.at(8 + x, 0));
    }
    EXPECT_EQ(0xFFFFFFu, shown.colors[5 * 16 + 0]) << "transparent entry 0";
    EXPECT_EQ(0x555555u, shown.colors[5 * 16 + 1]);
}

// Without a palette file every palette shows the same default colours: the
// grey ramp in the colour modes, the four mono shades in ws; the console's
// palettes still address their own slots.
TEST(native_defaults, without_a_palette_file)
{
    for (console_mode mode : {console_mode::wsc_packed, console_mode::ws}) {
        SCOPED_TRACE(console_mode_name(mode));
        scratch_dir dir;
        index_tile tile{};
        for (size_t n = 0; n < 64; ++n) {
            // Counts through all the colours of the mode, so the pixel at x = 1 has index 1 in
            // both modes, which the last two checks rely on.
            tile[n] = static_cast<uint8_t>(n % static_cast<size_t>(colours_of(mode)));
        }
        dir.write("t.gfx", encode_tile(mode, tile));
        dir.write("t.map", word_bytes({screen_entry(0, 2, false, false), screen_entry(0, 15, false, false)}));
        std::vector<std::string> args = {"t.gfx", "--map", "t.map", "--width", "2", "-o", "out.bmp"};
        std::vector<std::string> mode_args = mode_options(mode);
        args.insert(args.end(), mode_args.begin(), mode_args.end());
        native_picture shown = render(dir, args, "out.bmp");
        ASSERT_EQ("", shown.fault);
        // All 16 slots are checked although the map uses palettes 2 and 15 alone: the defaults
        // fill the whole colour table. In ws the first four places of each slot are looked at.
        for (int slot = 0; slot < 16; ++slot) {
            for (int n = 0; n < colours_of(mode); ++n) {
                // The two ramps run in opposite directions: in ws index 0 is white and 3 black, in
                // the colour modes index 0 is black and 15 white.
                uint32_t grey = mode == console_mode::ws ? (3 - n) * 0x555555u : n * 0x111111u;
                EXPECT_EQ(grey, shown.colors[static_cast<size_t>(16 * slot + n)]) << slot << " " << n;
            }
        }
        EXPECT_EQ(16 * 2 + 1, shown.at(1, 0));
        EXPECT_EQ(16 * 15 + 1, shown.at(9, 0));
    }
}

// Without a map the tiles follow one another in file order with the palette
// file's first palette, the last row filled up with blank tiles; --scale
// enlarges every pixel.
TEST(native_defaults, without_a_map_the_tile_sheet_in_the_first_palette)
{
    scratch_dir dir;
    std::vector<index_tile> tiles;
    bytes graphics;
    // Three tiles in a sheet two wide leave the fourth cell empty, which brings the filling of the
    // last row into play.
    for (uint32_t n = 0; n < 3; ++n) {
        tiles.push_back(random_index_tile(16, 50 + n));
        bytes one = encode_tile(console_mode::wsc, tiles.back());
        graphics.insert(graphics.end(), one.begin(), one.end());
    }
    dir.write("t.gfx", graphics);
    std::vector<uint16_t> words;
    for (int n = 0; n < 32; ++n) {
        // Each word differs from the others, so a palette read from the wrong place gives a wrong
        // colour. None of them reaches bits 12-15.
        words.push_back(static_cast<uint16_t>(0x0F0F - n)); // word 17 is 0x0EFE
    }
    dir.write("t.pal", word_bytes(words));
    // Palette base 7 must not move the pixels: without a map they use the file's first palette,
    // which is slot 0, so the expected values below have no slot added.
    native_picture shown = render(dir, {"t.gfx", "--mode", "wsc", "--pal", "t.pal", "--palette-base", "7", "--width",
                                        "2", "--scale", "3", "-o", "out.bmp"},
                                  "out.bmp");
    ASSERT_EQ("", shown.fault);
    // Two tiles of 8 pixels at scale 3 make 48 pixels; the height is the same because three tiles
    // need two rows.
    ASSERT_EQ(48, shown.width);
    ASSERT_EQ(48, shown.height);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // A scaled tile is 24 pixels wide. Pixel (29, 10) lies in tile 1, and its row 10 / 3 =
            // 3 and column 5 / 3 = 1 give place 25 in the tile. Cell 3 is past the last tile and
            // must show index 0.
            int tile = y / 24 * 2 + x / 24;
            int wanted = tile < 3 ? tiles[static_cast<size_t>(tile)][static_cast<size_t>(y % 24 / 3 * 8 + x % 24 / 3)]
                                  : 0;
            ASSERT_EQ(wanted, shown.at(x, y)) << x << ", " << y;
        }
    }
    // Each four-bit part of a colour word is doubled to eight bits: 0x0F0F becomes FF00FF and
    // 0x0EFE becomes EEFFEE.
    EXPECT_EQ(0xFF00FFu, shown.colors[0]);
    EXPECT_EQ(0xEEFFEEu, shown.colors[17]) << "the second palette in slot 1";
}

// Each option of the console's formats alone reads screen entries: the entry
// 00 02 is tile 0 in palette 1 (index 16 + i), where tilvex's map format
// would name tile 512. --bpp 4 is --mode wsc as it is.
TEST(native_or_not, each_option_of_the_console_formats_implies_it)
{
    // The bases are given as 0, their default, so it is the presence of the option that has to
    // switch the format, not its value.
    const std::vector<std::vector<std::string>> options = {{"--native"},
                                                           {"--mode", "wsc_packed"},
                                                           {"--tile-base", "0"},
                                                           {"--palette-base", "0"},
                                                           {"--mode", "wsc", "--bpp", "4"}};
    for (const std::vector<std::string>& option : options) {
        SCOPED_TRACE(testing::PrintToString(option));
        scratch_dir dir;
        index_tile tile = random_index_tile(16, 61);
        // The one option list with four words is the planar one. A new list of four words would be
        // taken for planar too, so this test has to change with the table.
        const bool planar = option.size() == 4;
        dir.write("t.gfx", encode_tile(planar ? console_mode::wsc : console_mode::wsc_packed, tile));
        dir.write("t.map", {0x00, 0x02});
        std::vector<std::string> args = {"t.gfx", "--map", "t.map", "--width", "1", "-o", "out.bmp"};
        args.insert(args.end(), option.begin(), option.end());
        native_picture shown = render(dir, args, "out.bmp");
        ASSERT_EQ("", shown.fault);
        for (int n = 0; n < 64; ++n) {
            // The added 16 tells the two map formats apart, as it is there only if bits 9-12 were
            // read as a palette.
            EXPECT_EQ(16 + tile[static_cast<size_t>(n)], shown.at(n % 8, n / 8)) << n;
        }
    }
}

// ---- refusals

// The files every refusal case starts from; out.bmp and out.png are earlier
// renders that a refused run must leave alone.
std::map<std::string, bytes> fixture_files()
{
    // In most of the two-entry maps the first entry is good and the second bad, so the message has
    // to count to entry 1. based_palette.map serves twice: from base 3 with two palettes its first
    // entry, palette 5, is too high, and from base 5 its second, palette 4, is too low. ws.pal has
    // 11 palettes, exactly 5 to 15 from base 5.
    return {
        {"c.gfx", bytes(32 * 4, 0x12)},      // 4 colour tiles, or 8 tiles of 16 bytes
        {"odd.gfx", bytes(48, 0x12)},        // 1.5 tiles of 32 bytes, 3 of 16
        {"odd16.gfx", bytes(40, 0x12)},
        {"c.pal", bytes(64, 0x0F)},          // 2 palettes
        {"sixteen.pal", bytes(512, 0x0F)},
        {"seventeen.pal", bytes(544, 0x0F)},
        {"odd.pal", bytes(40, 0x0F)},
        {"empty.pal", {}},
        {"ws.pal", bytes(22, 0x21)},
        {"one.map", word_bytes({screen_entry(3, 1, true, true)})},
        {"bank.map", word_bytes({screen_entry(0, 0, false, false), screen_entry(515, 0, false, false)})},
        {"base.map", word_bytes({screen_entry(600, 3, false, false), screen_entry(599, 3, false, false)})},
        {"beyond.map", word_bytes({screen_entry(1, 0, false, false), screen_entry(4, 0, false, false)})},
        {"based_beyond.map", word_bytes({screen_entry(600, 0, false, false), screen_entry(604, 0, false, false)})},
        {"palette.map", word_bytes({screen_entry(0, 1, false, false), screen_entry(0, 2, false, false)})},
        {"based_palette.map", word_bytes({screen_entry(0, 5, false, false), screen_entry(0, 4, false, false)})},
        {"out.bmp", {'o', 'l', 'd'}},
        {"out.png", {'o', 'l', 'd', 'e', 'r'}},
    };
}

// One command line and the message it must give. `line` leaves out the program name and the line
// end, which the test adds.
struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

std::ostream& operator<<(std::ostream& out, const refusal_case& c)
{
    return out << c.name;
}

class native_refusals : public testing::TestWithParam<refusal_case> {};

TEST_P(native_refusals, one_line_no_file)
{
    const refusal_case& c = GetParam();
    scratch_dir dir;
    std::map<std::string, bytes> files = fixture_files();
    // All the files are written for each case, so a case can name any of them and only its
    // arguments decide what is wrong.
    for (const auto& file : files) {
        dir.write(file.first, file.second);
    }
    std::vector<std::string> before = dir.listing();
    tool_result run = run_tool(dir.path(), c.args, VIEW);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.output);
    // The whole error stream is compared, so a second line or a usage text after the message fails
    // the test.
    EXPECT_EQ("tilvex-view: " + c.line + "\n", run.errors);
    // The listing shows files added or removed, such as a temporary file left behind. It does not
    // stand in for the comparison of contents below, which shows whether an earlier render was
    // overwritten.
    EXPECT_EQ(before, dir.listing());
    for (const auto& file : files) {
        EXPECT_EQ(file.second, dir.read(file.first)) << file.first;
    }
}

// Shared by the three suites below. GoogleTest needs the names unique within a suite and made of
// letters, digits and underscores.
std::string refusal_name(const testing::TestParamInfo<refusal_case>& param)
{
    return param.param.name;
}

// Refusals that follow from the options themselves. c.gfx is a whole number of tiles at 16 and at
// 32 bytes a tile, so the graphics file gives no reason of its own to refuse.
INSTANTIATE_TEST_SUITE_P(
    options, native_refusals,
    testing::Values(
        refusal_case{"unknown_mode",
                     {"c.gfx", "--mode", "gba", "--width", "2", "-o", "out.bmp"},
                     "--mode takes wsc_packed, wsc or ws, not 'gba'"},
        refusal_case{"mode_in_capitals",
                     {"c.gfx", "--mode", "WSC", "--width", "2", "-o", "out.bmp"},
                     "--mode takes wsc_packed, wsc or ws, not 'WSC'"},
        refusal_case{"bpp_3",
                     {"c.gfx", "--mode", "wsc", "--bpp", "3", "--width", "2", "-o", "out.bmp"},
                     "--bpp takes 2 or 4, not '3'"},
        refusal_case{"bpp_without_a_mode",
                     {"c.gfx", "--bpp", "2", "--width", "2", "-o", "out.bmp"},
                     "--bpp goes with --mode wsc only"},
        refusal_case{"bpp_with_ws",
                     {"c.gfx", "--mode", "ws", "--bpp", "2", "--width", "2", "-o", "out.bmp"},
                     "--bpp goes with --mode wsc only"},
        refusal_case{"bpp_with_wsc_packed",
                     {"c.gfx", "--mode", "wsc_packed", "--bpp", "4", "--width", "2", "-o", "out.bmp"},
                     "--bpp goes with --mode wsc only"},
        refusal_case{"tile_base_1024",
                     {"c.gfx", "--tile-base", "1024", "--width", "2", "-o", "out.bmp"},
                     "--tile-base takes a whole number from 0 to 1023, not '1024'"},
        refusal_case{"tile_base_negative",
                     {"c.gfx", "--tile-base", "-1", "--width", "2", "-o", "out.bmp"},
                     "--tile-base takes a whole number from 0 to 1023, not '-1'"},
        refusal_case{"tile_base_empty",
                     {"c.gfx", "--tile-base", "", "--width", "2", "-o", "out.bmp"},
                     "--tile-base takes a whole number from 0 to 1023, not ''"},
        refusal_case{"tile_base_past_the_mono_tiles",
                     {"c.gfx", "--mode", "ws", "--tile-base", "512", "--width", "2", "-o", "out.bmp"},
                     "--tile-base 512 is past the 512 tiles of --mode ws"},
        refusal_case{"palette_base_16",
                     {"c.gfx", "--palette-base", "16", "--width", "2", "-o", "out.bmp"},
                     "--palette-base takes a whole number from 0 to 15, not '16'"},
        refusal_case{"mode_twice",
                     {"c.gfx", "--mode", "ws", "--mode", "ws", "--width", "2", "-o", "out.bmp"},
                     "--mode is given twice"},
        refusal_case{"native_twice",
                     {"c.gfx", "--native", "--native", "--width", "2", "-o", "out.bmp"},
                     "--native is given twice"},
        refusal_case{"palette_base_without_value",
                     {"c.gfx", "--width", "2", "-o", "out.bmp", "--palette-base"},
                     "--palette-base needs a value"},
        refusal_case{"mono_with_native",
                     {"c.gfx", "--mono", "--native", "--width", "2", "-o", "out.bmp"},
                     "--mono does not go with --native: for the console's mono tiles use --mode ws"},
        refusal_case{"mono_with_a_mode",
                     {"c.gfx", "--mode", "ws", "--mono", "--width", "2", "-o", "out.bmp"},
                     "--mono does not go with --mode: for the console's mono tiles use --mode ws"},
        refusal_case{"mono_with_a_tile_base",
                     {"c.gfx", "--mono", "--tile-base", "3", "--width", "2", "-o", "out.bmp"},
                     "--mono does not go with --tile-base: for the console's mono tiles use --mode ws"}),
    refusal_name);

// Refusals that follow from file sizes. 48 bytes are 1.5 tiles of 32, and 40 bytes are 2.5 tiles
// of 16. A palette file can be good by itself and still be too long for the base: 16 palettes from
// base 1 would end at 16, past the last one, 15. For ws, 64 bytes would be 32 palettes.
INSTANTIATE_TEST_SUITE_P(
    inputs, native_refusals,
    testing::Values(
        refusal_case{"not_whole_wsc_packed_tiles",
                     {"odd.gfx", "--native", "--width", "2", "-o", "out.bmp"},
                     "'odd.gfx' is 48 bytes, not a whole number of 32-byte wsc_packed tiles"},
        refusal_case{"not_whole_wsc_tiles",
                     {"odd.gfx", "--mode", "wsc", "--width", "2", "-o", "out.bmp"},
                     "'odd.gfx' is 48 bytes, not a whole number of 32-byte wsc tiles"},
        refusal_case{"not_whole_2bpp_tiles",
                     {"odd16.gfx", "--mode", "wsc", "--bpp", "2", "--width", "2", "-o", "out.bmp"},
                     "'odd16.gfx' is 40 bytes, not a whole number of 16-byte wsc 2bpp tiles"},
        refusal_case{"not_whole_ws_tiles",
                     {"odd16.gfx", "--mode", "ws", "--width", "2", "-o", "out.bmp"},
                     "'odd16.gfx' is 40 bytes, not a whole number of 16-byte ws tiles"},
        refusal_case{"palette_not_whole_palettes",
                     {"c.gfx", "--native", "--pal", "odd.pal", "--width", "2", "-o", "out.bmp"},
                     "'odd.pal' is 40 bytes, but a palette file is 1 to 16 palettes of 32 bytes"},
        refusal_case{"palette_empty",
                     {"c.gfx", "--native", "--pal", "empty.pal", "--width", "2", "-o", "out.bmp"},
                     "'empty.pal' is 0 bytes, but a palette file is 1 to 16 palettes of 32 bytes"},
        refusal_case{"seventeen_palettes",
                     {"c.gfx", "--native", "--pal", "seventeen.pal", "--width", "2", "-o", "out.bmp"},
                     "'seventeen.pal' is 544 bytes, but a palette file is 1 to 16 palettes of 32 bytes"},
        refusal_case{"palettes_past_15_from_the_base",
                     {"c.gfx", "--native", "--pal", "sixteen.pal", "--palette-base", "1", "--width", "2", "-o",
                      "out.bmp"},
                     "'sixteen.pal' holds 16 palettes, but from --palette-base 1 the console has 15"},
        refusal_case{"ws_palette_of_32_bytes",
                     {"c.gfx", "--mode", "ws", "--pal", "c.pal", "--width", "2", "-o", "out.bmp"},
                     "'c.pal' is 64 bytes, but a ws palette file is 2 bytes a palette, 1 to 16 from --palette-base 0"},
        refusal_case{"ws_palette_in_a_colour_mode",
                     {"c.gfx", "--native", "--pal", "ws.pal", "--width", "2", "-o", "out.bmp"},
                     "'ws.pal' is 22 bytes, but a palette file is 1 to 16 palettes of 32 bytes"},
        refusal_case{"multi_palette_file_without_native",
                     {"c.gfx", "--pal", "c.pal", "--width", "2", "-o", "out.bmp"},
                     "'c.pal' is 64 bytes, but a palette file is 32; if it is tilvex-pack's, add --native"}),
    refusal_name);

// Refusals that need the map's entries or the picture's size. Tile 515 has 3 in its low nine bits,
// so a reader that dropped the bank bit would find tile 3 in the file and accept it. Scale 8191 is
// the largest that keeps 8 pixels within 65535: 65528. Four tiles in one column are then 262112
// high, too tall, while the single entry of one.map fits both sides but needs nearly 4 GiB at a
// byte a pixel.
INSTANTIATE_TEST_SUITE_P(
    entries, native_refusals,
    testing::Values(
        refusal_case{"tile_beyond_the_file",
                     {"c.gfx", "--native", "--map", "beyond.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'beyond.map' names tile 4, but 'c.gfx' holds 4 tiles"},
        refusal_case{"bank_bit_counts_in_the_tile",
                     {"c.gfx", "--native", "--map", "bank.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'bank.map' names tile 515, but 'c.gfx' holds 4 tiles"},
        refusal_case{"bank_bit_in_ws",
                     {"c.gfx", "--mode", "ws", "--map", "bank.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'bank.map' names tile 515, past the 512 tiles of --mode ws"},
        refusal_case{"tile_below_the_base",
                     {"c.gfx", "--native", "--tile-base", "600", "--map", "base.map", "--width", "2", "-o",
                      "out.bmp"},
                     "entry 1 of 'base.map' names tile 599, below --tile-base 600"},
        refusal_case{"tile_beyond_the_file_from_the_base",
                     {"c.gfx", "--native", "--tile-base", "600", "--map", "based_beyond.map", "--width", "2", "-o",
                      "out.bmp"},
                     "entry 1 of 'based_beyond.map' names tile 604, but 'c.gfx' holds 4 tiles from tile 600 "
                     "(--tile-base)"},
        refusal_case{"palette_beyond_the_file",
                     {"c.gfx", "--native", "--pal", "c.pal", "--map", "palette.map", "--width", "2", "-o",
                      "out.bmp"},
                     "entry 1 of 'palette.map' names palette 2, but 'c.pal' holds 2 palettes"},
        refusal_case{"palette_beyond_the_file_from_the_base",
                     {"c.gfx", "--native", "--pal", "c.pal", "--palette-base", "3", "--map", "based_palette.map",
                      "--width", "2", "-o", "out.bmp"},
                     "entry 0 of 'based_palette.map' names palette 5, but 'c.pal' holds 2 palettes from palette 3 "
                     "(--palette-base)"},
        refusal_case{"palette_below_the_base",
                     {"c.gfx", "--native", "--palette-base", "5", "--map", "based_palette.map", "--width", "2", "-o",
                      "out.bmp"},
                     "entry 1 of 'based_palette.map' names palette 4, below --palette-base 5"},
        refusal_case{"palette_below_the_base_in_ws",
                     {"c.gfx", "--mode", "ws", "--pal", "ws.pal", "--palette-base", "5", "--map",
                      "based_palette.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'based_palette.map' names palette 4, below --palette-base 5"},
        refusal_case{"an_8_bit_picture_too_tall",
                     {"c.gfx", "--native", "--width", "1", "--scale", "8191", "-o", "out.bmp"},
                     "the picture would be 65528 x 262112 pixels; a bitmap side is 65535 at most"},
        refusal_case{"an_8_bit_bitmap_of_4_gib",
                     {"c.gfx", "--native", "--map", "one.map", "--width", "1", "--scale", "8191", "-o", "out.bmp"},
                     "the picture would be 65528 x 65528 pixels: as an 8-bit bitmap more than 2 GiB; write a PNG"}),
    refusal_name);

// The same graphics file without --native keeps tilvex's reading: a map
// entry's bits 0-13 are the index, so the banked entry 58 66 (tile 600 of
// the console) is the file's tile 0x2658 & 0x3FFF.
TEST(native_or_not, the_map_format_follows_the_option)
{
    // 0x6658 & 0x3FFF is 0x2658, or 9816, far beyond the 89 tiles. Read as a screen entry with
    // tile base 512, the same bytes name the file's tile 88, its last, so the second run succeeds
    // on unchanged files.
    scratch_dir dir;
    dir.write("t.gfx", bytes(32 * 89, 0x11));
    dir.write("t.map", {0x58, 0x66});
    tool_result run = run_tool(dir.path(), {"t.gfx", "--map", "t.map", "--width", "1", "-o", "out.bmp"}, VIEW);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("tilvex-view: entry 0 of 't.map' names tile 9816, but 't.gfx' holds 89 tiles; if the map is "
              "tilvex-pack's, add --native\n",
              run.errors);
    run = run_tool(dir.path(), {"t.gfx", "--map", "t.map", "--native", "--tile-base", "512", "--width", "1", "-o",
                                "out.bmp"},
                   VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
}

} // namespace
