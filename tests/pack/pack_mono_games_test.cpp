// Mono as games use it: the palette file holds each palette port's value
// from the first palette, the shade table has a file of its own in the
// ports' order, a game's own table is taken as given, transparent palettes
// chosen by the base alone, colour zero with opaque palettes. Each pack is
// drawn back by a decoder of this file's own, through the ports as the
// console reads them.
#include "pack/pack_run.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct mono_drawing {
    std::vector<int> levels;  // the LCD level each pixel shows; -1: transparent
    std::vector<int> indices; // each pixel's index in its tile
};

// The console's view of a pack: 2bpp planar tiles (a row: plane 0's byte,
// then plane 1's), screen entries (tile bits 0-8, palette 9-12, flips 14
// and 15), port words of palettes from `first` on, the shade table's
// nibbles (entry 2k low in byte k). Palettes 4-7 and 12-15 show index 0 as
// transparent.
mono_drawing draw(const bytes& graphics, const bytes& map, const bytes& palettes, int first, const bytes& shades,
                  int tiles_wide)
{
    mono_drawing drawing;
    const size_t entries = map.size() / 2;
    drawing.levels.assign(entries * 64, -2);
    drawing.indices.assign(entries * 64, -2);
    for (size_t i = 0; i < entries; ++i) {
        const int entry = map[2 * i] | map[2 * i + 1] << 8;
        const int tile = entry & 511;
        const int palette = entry >> 9 & 15;
        const size_t port_at = static_cast<size_t>(2 * (palette - first));
        EXPECT_LT(port_at + 1, palettes.size()) << "palette " << palette << " is not in the file";
        const int port = port_at + 1 < palettes.size() ? palettes[port_at] | palettes[port_at + 1] << 8 : 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = entry & 0x4000 ? 7 - x : x;
                const int sy = entry & 0x8000 ? 7 - y : y;
                const size_t row = static_cast<size_t>(tile * 16 + sy * 2);
                const int index = (graphics.at(row) >> (7 - sx) & 1) | (graphics.at(row + 1) >> (7 - sx) & 1) << 1;
                const int shade = port >> (4 * index) & 7;
                const int level = shades.at(static_cast<size_t>(shade / 2)) >> (shade % 2 * 4) & 15;
                const size_t at = static_cast<size_t>((static_cast<int>(i) / tiles_wide * 8 + y) * tiles_wide * 8 +
                                                      static_cast<int>(i) % tiles_wide * 8 + x);
                drawing.indices[at] = index;
                drawing.levels[at] = index == 0 && (palette & 4) != 0 ? -1 : level;
            }
        }
    }
    return drawing;
}

// A grey's LCD level: 15 minus its brightness over the 4-bit channels.
int level_of(uint32_t argb)
{
    const int grey = argb >> 4 & 15; // the greys here have equal channels
    return 15 - grey;
}

std::string hex_text(const bytes& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : data) {
        text += text.empty() ? "" : " ";
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

const std::vector<uint32_t> FOUR_GREYS = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000}; // levels 0, 5, 10, 15

colour_picture four_greys_picture()
{
    return random_colour_picture(4, 2, FOUR_GREYS, 61);
}

void expect_drawn_back(const colour_picture& image, const mono_drawing& drawing)
{
    for (size_t i = 0; i < image.argb.size(); ++i) {
        ASSERT_EQ(drawing.levels[i], level_of(image.argb[i])) << "pixel " << i;
    }
}

TEST(pack_mono_games, the_palette_file_holds_the_ports_and_the_shade_file_the_table)
{
    scratch_dir dir;
    // One tile of the four greys in a row each: one opaque palette 0 of the
    // shade entries 0-3 over the table 0, 5, 10, 15 (the darkest repeated).
    colour_picture image;
    image.width = 8;
    image.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            image.argb.push_back(FOUR_GREYS[static_cast<size_t>(y % 4)]);
        }
    }
    dir.write("grey.png", make_rgba_png(image));
    ASSERT_EQ(run_pack(dir, {"--mode", "ws", "grey.png"}).status, 0);
    EXPECT_EQ(hex_text(dir.read("grey.pal")), "10 32");
    EXPECT_EQ(hex_text(dir.read("grey.shade")), "50 FA FF FF");
    expect_drawn_back(image, draw(dir.read("grey.gfx"), dir.read("grey.map"), dir.read("grey.pal"), 0,
                                  dir.read("grey.shade"), 1));
    // The C output carries the same two arrays.
    ASSERT_EQ(run_pack(dir, {"--mode", "ws", "--format", "c", "grey.png"}).status, 0);
    const bytes header = dir.read("grey.h");
    const std::string text(header.begin(), header.end());
    EXPECT_NE(text.find("#define grey_palette_size (2)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#define grey_shade_size (4)\nextern const uint8_t __wf_rom grey_shade[4];\n"),
              std::string::npos)
        << text;
    const bytes c = dir.read("grey.c");
    EXPECT_NE(std::string(c.begin(), c.end()).find("grey_shade[4] __attribute__((aligned(2))) = {\n    0x50, 0xFA, "
                                                   "0xFF, 0xFF,\n};\n"),
              std::string::npos);
}

TEST(pack_mono_games, a_games_shade_table_is_taken_as_given)
{
    scratch_dir dir;
    // Levels 0, 4, 9 and 15, all in libws's default table.
    const std::vector<uint32_t> greys = {0xFFFFFFFF, 0xFFBBBBBB, 0xFF666666, 0xFF000000};
    const colour_picture image = random_colour_picture(4, 2, greys, 62);
    dir.write("g.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--shades", "0,2,4,6,9,11,13,15", "g.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(hex_text(dir.read("g.shade")), "20 64 B9 FD");
    const bytes palettes = dir.read("g.pal");
    ASSERT_EQ(palettes.size(), 2u);
    // Entries 0, 2, 4 and 7 of the table, the levels' own.
    EXPECT_EQ(hex_text(palettes), "20 74");
    expect_drawn_back(image, draw(dir.read("g.gfx"), dir.read("g.map"), palettes, 0, dir.read("g.shade"), 4));

    // A grey of a level the table lacks is named, and nothing is written.
    scratch_dir other;
    colour_picture odd = image;
    odd.set(3, 9, 0xFF777777); // level 8
    other.write("g.png", make_rgba_png(odd));
    const tool_result refused = run_pack(other, {"--mode", "ws", "--shades", "0,2,4,6,9,11,13,15", "g.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "tilvex-pack: 'g.png': the pixel at x 3, y 9 is 0x777, LCD level 8, which --shades "
                              "0,2,4,6,9,11,13,15 does not hold\n");
    EXPECT_EQ(other.listing(), std::vector<std::string>{"g.png"});
}

TEST(pack_mono_games, nearest_shade_draws_greys_the_table_lacks_at_its_nearest_level)
{
    // The toolchain's examples copy the .pal to the ports and set libws's
    // default table 0,2,4,6,9,11,13,15, which lacks levels 1, 3, 8 and 14.
    // Level 3 lies between 2 and 4 (the brighter, 2), 8 next to 9, 14
    // between 13 and 15 (13); 0 is in the table.
    scratch_dir dir;
    const std::vector<uint32_t> greys = {0xFFFFFFFF, 0xFFCCCCCC, 0xFF777777, 0xFF111111};
    const colour_picture image = random_colour_picture(4, 2, greys, 63);
    dir.write("g.png", make_rgba_png(image));
    const tool_result result =
        run_pack(dir, {"--mode", "ws", "--shades", "0,2,4,6,9,11,13,15", "--nearest-shade", "g.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(hex_text(dir.read("g.shade")), "20 64 B9 FD");
    // Entries 0 (level 0), 1 (2), 4 (9) and 6 (13), lightest first.
    EXPECT_EQ(hex_text(dir.read("g.pal")), "10 64");

    // Without it the grey is still refused, and nothing is written.
    scratch_dir other;
    other.write("g.png", make_rgba_png(image));
    const tool_result refused = run_pack(other, {"--mode", "ws", "--shades", "0,2,4,6,9,11,13,15", "g.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(other.listing(), std::vector<std::string>{"g.png"});

    // It picks among a given table only.
    const tool_result alone = run_pack(other, {"--mode", "ws", "--nearest-shade", "g.png"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.errors, "tilvex-pack: --nearest-shade goes with --shades: it picks among the given table's levels\n");
    EXPECT_EQ(other.listing(), std::vector<std::string>{"g.png"});
}

TEST(pack_mono_games, shades_are_refused_when_malformed_or_outside_ws)
{
    scratch_dir dir;
    dir.write("g.png", make_rgba_png(four_greys_picture()));
    const std::string takes = "8 LCD levels from 0 to 15, commas between them";
    for (const std::string bad : {"0,2,4,6,9,11,13", "0,2,4,6,9,11,13,16", "0,2,4,6,9,11,13,15,", "a", ""}) {
        const tool_result result = run_pack(dir, {"--mode", "ws", "--shades", bad, "g.png"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "tilvex-pack: --shades takes " + takes + ", not '" + bad + "'\n");
    }
    const tool_result colour = run_pack(dir, {"--shades", "0,2,4,6,9,11,13,15", "g.png"});
    EXPECT_EQ(colour.errors, "tilvex-pack: --shades goes with --mode ws only: the Color modes have no shade table\n");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"g.png"});
}

TEST(pack_mono_games, a_transparent_palette_base_needs_no_flag)
{
    scratch_dir dir;
    // Three greys a tile: a transparent palette holds them besides index 0.
    const colour_picture image = random_colour_picture(4, 2, {0xFFFFFFFF, 0xFF555555, 0xFF000000}, 63);
    dir.write("g.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--palette-base", "12", "g.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("1 palette (best possible: at least 1): 12\ncolour zero none (index 0 unused)\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors, "tilvex-pack: no colour zero: no pixel is transparent, so entry 0 of each transparent "
                             "palette (4-7, 12-15, from --palette-base) is left unused; --color-zero makes one\n");
    const mono_drawing drawing =
        draw(dir.read("g.gfx"), dir.read("g.map"), dir.read("g.pal"), 12, dir.read("g.shade"), 4);
    expect_drawn_back(image, drawing);
    for (int index : drawing.indices) {
        ASSERT_NE(index, 0) << "no pixel turns transparent";
    }
}

TEST(pack_mono_games, colour_zero_goes_with_opaque_palettes)
{
    scratch_dir dir;
    const colour_picture image = four_greys_picture();
    dir.write("g.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--opaque", "--color-zero", "000000", "g.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find(": 0\ncolour zero 0x000\n"), std::string::npos) << result.output;
    const mono_drawing drawing = draw(dir.read("g.gfx"), dir.read("g.map"), dir.read("g.pal"), 0, dir.read("g.shade"), 4);
    expect_drawn_back(image, drawing);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        ASSERT_EQ(drawing.indices[i] == 0, image.argb[i] == 0xFF000000) << "black, and only black, at index 0: " << i;
    }
}

// A game's own palette order: black first, white last, as its C writes
// its palette (the picture's entries 0-3).
palette game_order_palette()
{
    palette colours{};
    colours[0] = 0x000000;
    colours[1] = 0x555555;
    colours[2] = 0xAAAAAA;
    colours[3] = 0xFFFFFF;
    return colours;
}

// Indices 0-3 at random, every tile different.
picture four_index_picture(uint32_t seed)
{
    picture image = random_picture(32, 16, seed);
    for (uint8_t& index : image.indices) {
        index &= 3;
    }
    return image;
}

// Each pixel's 2bpp index in its tile, as the map places it (no flips
// kept: --no-flip).
std::vector<int> tile_indices(const bytes& graphics, const bytes& map, int tiles_wide)
{
    std::vector<int> indices(map.size() / 2 * 64);
    for (size_t i = 0; i < map.size() / 2; ++i) {
        const int tile = (map[2 * i] | map[2 * i + 1] << 8) & 511;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const size_t row = static_cast<size_t>(tile * 16 + y * 2);
                indices[static_cast<size_t>((static_cast<int>(i) / tiles_wide * 8 + y) * tiles_wide * 8 +
                                            static_cast<int>(i) % tiles_wide * 8 + x)] =
                    (graphics.at(row) >> (7 - x) & 1) | (graphics.at(row + 1) >> (7 - x) & 1) << 1;
            }
        }
    }
    return indices;
}

// --keep-indices: the tiles hold the picture's own indices, in ws and in the
// colour 2bpp mode, so that a game's palettes written in its C show them as
// drawn; without it the pack orders the shades lightest first.
TEST(pack_mono_games, kept_indices_are_the_pictures_own_in_every_mode)
{
    scratch_dir dir;
    const picture image = four_index_picture(64);
    dir.write("k.png", make_png(image, game_order_palette(), png_options{2, 3, false, 0, 1, 4}));
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--mode", "ws"},
                                                std::vector<std::string>{"--mode", "wsc", "--bpp", "2"}}) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--keep-indices", "--no-flip", "k.png"});
        const tool_result result = run_pack(dir, args);
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::vector<int> indices = tile_indices(dir.read("k.gfx"), dir.read("k.map"), 4);
        for (size_t i = 0; i < image.indices.size(); ++i) {
            ASSERT_EQ(indices[i], image.indices[i]) << mode[1] << ", pixel " << i;
        }
    }
    // In ws the port points each kept index at its own grey's shade: 0
    // black (level 15), 3 white (level 0), over the table 0, 5, 10, 15.
    ASSERT_EQ(run_pack(dir, {"--mode", "ws", "--keep-indices", "k.png"}).status, 0);
    EXPECT_EQ(hex_text(dir.read("k.pal")), "23 01");
    EXPECT_EQ(hex_text(dir.read("k.shade")), "50 FA FF FF");
    // Without it the indices are the pack's own, lightest first.
    ASSERT_EQ(run_pack(dir, {"--mode", "ws", "--no-flip", "k.png"}).status, 0);
    const std::vector<int> chosen = tile_indices(dir.read("k.gfx"), dir.read("k.map"), 4);
    EXPECT_EQ(chosen[0], 3 - image.indices[0]);
}

TEST(pack_mono_games, kept_indices_are_refused_where_they_cannot_be_kept)
{
    scratch_dir dir;
    picture wide = four_index_picture(65);
    wide.set(9, 3, 6);
    dir.write("six.png", make_png(wide, grey_palette(), png_options{4, 3, false, 0, 1, 16}));
    dir.write("k.png", make_png(four_index_picture(66), game_order_palette(), png_options{2, 3, false, 0, 1, 4}));
    dir.write("rgb.png", make_rgba_png(four_greys_picture()));
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<refusal> cases = {
        {{"--mode", "ws", "--keep-indices", "six.png"},
         "tilvex-pack: 'six.png': the tile at x 8, y 0 has index 6, but a tile of --mode ws holds the indices 0 to 3: "
         "--keep-indices keeps them as they are\n"},
        {{"--keep-indices", "rgb.png"},
         "tilvex-pack: 'rgb.png' is a RGBA PNG (8-bit) without a palette: --keep-indices takes an indexed picture\n"},
        {{"--keep-indices", "k.png", "six.png"},
         "tilvex-pack: --keep-indices takes one indexed picture: its indices are the tiles' own\n"},
        {{"--keep-indices", "--color-zero", "000000", "k.png"},
         "tilvex-pack: --keep-indices does not go with --color-zero: the picture's own palette gives the colours\n"},
    };
    for (const refusal& c : cases) {
        const tool_result result = run_pack(dir, c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, c.message);
    }
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"k.png", "rgb.png", "six.png"}));
}

// --in-palette in ws: a picture's palette gives the greys 4 a palette, in its
// order; a ws palette file gives the ports' values over --shades.
TEST(pack_mono_games, given_palettes_work_in_ws)
{
    scratch_dir dir;
    const colour_picture image = four_greys_picture();
    dir.write("g.png", make_rgba_png(image));
    picture one = blank_picture(8, 8);
    dir.write("order.png", make_png(one, game_order_palette(), png_options{2, 3, false, 0, 1, 4}));
    tool_result result = run_pack(dir, {"--mode", "ws", "--in-palette", "order.png", "g.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // The given order: black at entry 0 ... white at 3.
    EXPECT_EQ(hex_text(dir.read("g.pal")), "23 01");
    expect_drawn_back(image, draw(dir.read("g.gfx"), dir.read("g.map"), dir.read("g.pal"), 0, dir.read("g.shade"), 4));

    // The ports' values of a game over its own table.
    dir.write("ports.pal", bytes{0x20, 0x74});
    result = run_pack(dir, {"--mode", "ws", "--in-palette", "ports.pal", "--shades", "0,2,4,6,9,11,13,15", "-o", "p",
                            "g2.png"});
    EXPECT_EQ(result.status, 1) << "no such picture";
    const std::vector<uint32_t> greys = {0xFFFFFFFF, 0xFFBBBBBB, 0xFF666666, 0xFF000000}; // levels 0, 4, 9, 15
    const colour_picture levels = random_colour_picture(4, 2, greys, 67);
    dir.write("g2.png", make_rgba_png(levels));
    result = run_pack(dir, {"--mode", "ws", "--in-palette", "ports.pal", "--shades", "0,2,4,6,9,11,13,15", "-o", "p",
                            "g2.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(hex_text(dir.read("p.pal")), "20 74");
    expect_drawn_back(levels, draw(dir.read("p.gfx"), dir.read("p.map"), dir.read("p.pal"), 0, dir.read("p.shade"), 4));

    // Greys no given palette holds are named by their levels: this one holds
    // the shades 0 and 1, the levels 0 and 2.
    dir.write("two.pal", bytes{0x10, 0x00});
    result = run_pack(dir, {"--mode", "ws", "--in-palette", "two.pal", "--shades", "0,2,4,6,9,11,13,15", "-o", "q",
                            "g2.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "tilvex-pack: 'g2.png': the tile at x 0, y 0 fits no palette of 'two.pal': the nearest "
                             "lacks 3 greys (LCD levels 4 9 15)\n");
    EXPECT_FALSE(dir.exists("q.pal"));
}

} // namespace
