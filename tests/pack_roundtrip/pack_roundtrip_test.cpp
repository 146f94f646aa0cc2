// Proof by rendering: pictures through tilvex-pack, then every map back
// through tilvex-view with the same mode and bases; each pixel must show the
// 12-bit colour it had (a transparent one colour zero, or white in ws), in
// every mode, with tile bases across the 512-tile bank boundary, palette
// bases, several palettes and several input kinds.
#include "picture/picture_files.h"
#include "roundtrip/native_files.h"
#include "roundtrip/rendered_bmp.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string PACK = TILVEX_PACK_BINARY;
const std::string VIEW = TILVEX_VIEW_BINARY;

// A colour of 4-bit channels as an opaque 8-bit pixel: c x 17 a channel.
uint32_t opaque(uint16_t color12)
{
    const uint32_t r = (color12 >> 8 & 0xF) * 17u;
    const uint32_t g = (color12 >> 4 & 0xF) * 17u;
    const uint32_t b = (color12 & 0xF) * 17u;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint16_t color12_of(uint32_t pixel)
{
    return static_cast<uint16_t>((pixel >> 20 & 0xF) << 8 | (pixel >> 12 & 0xF) << 4 | (pixel >> 4 & 0xF));
}

// Tiles whose colours come from one group each (a group is what one palette
// holds), chosen at random; every fourth tile repeats an earlier one,
// mirrored at random, so that the pack shares tiles across flips. With
// `transparent`, about one pixel in eight is alpha 0.
rgba_picture grouped_picture(int tiles_wide, int tiles_high, const std::vector<std::vector<uint16_t>>& groups,
                             bool transparent, uint32_t seed)
{
    std::mt19937 random(seed);
    rgba_picture image;
    image.width = 8 * tiles_wide;
    image.height = 8 * tiles_high;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int t = 0; t < tiles_wide * tiles_high; ++t) {
        const int tx = t % tiles_wide * 8;
        const int ty = t / tiles_wide * 8;
        if (t >= 2 && t % 4 == 3) {
            const int from = static_cast<int>(random() % static_cast<uint32_t>(t));
            const int flips = static_cast<int>(random() % 4);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int sx = from % tiles_wide * 8 + ((flips & 1) != 0 ? 7 - x : x);
                    const int sy = from / tiles_wide * 8 + ((flips & 2) != 0 ? 7 - y : y);
                    image.set(tx + x, ty + y, image.at(sx, sy));
                }
            }
            continue;
        }
        const std::vector<uint16_t>& group = groups[random() % groups.size()];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool clear = transparent && random() % 8 == 0;
                image.set(tx + x, ty + y, clear ? 0u : opaque(group[random() % group.size()]));
            }
        }
    }
    return image;
}

// Distinct colours in groups of `size`, from a seeded shuffle of the 4,096.
std::vector<std::vector<uint16_t>> colour_groups(int groups, int size, uint32_t seed)
{
    std::vector<uint16_t> all(4096);
    for (size_t n = 0; n < all.size(); ++n) {
        all[n] = static_cast<uint16_t>(n);
    }
    std::shuffle(all.begin(), all.end(), std::mt19937(seed));
    std::vector<std::vector<uint16_t>> result;
    for (int g = 0; g < groups; ++g) {
        result.emplace_back(all.begin() + g * size, all.begin() + (g + 1) * size);
    }
    return result;
}

// Greys whose LCD level shows them back exactly: 0x111 x g has the
// brightness g, the level 15 - g, and is drawn as (15 - level) x 17.
std::vector<std::vector<uint16_t>> grey_groups(const std::vector<std::vector<int>>& levels)
{
    std::vector<std::vector<uint16_t>> result;
    for (const std::vector<int>& group : levels) {
        std::vector<uint16_t> greys;
        for (int g : group) {
            greys.push_back(static_cast<uint16_t>(0x111 * g));
        }
        result.push_back(greys);
    }
    return result;
}

enum class input_kind { bmp24, bmp8, bmp32, png_rgba, png_rgb16, png_grey, png_indexed };

bytes write_input(const rgba_picture& image, input_kind kind, std::string* name)
{
    bmp_kind bmp;
    png_kind png;
    switch (kind) {
    case input_kind::bmp24:
        *name = ".bmp";
        return write_bmp(image, bmp);
    case input_kind::bmp8:
        bmp.bits = 8;
        *name = ".bmp";
        return write_bmp(image, bmp);
    case input_kind::bmp32:
        bmp.bits = 32;
        *name = ".bmp";
        return write_bmp(image, bmp);
    case input_kind::png_rgba:
        png.color_type = 6;
        break;
    case input_kind::png_rgb16:
        png.color_type = 2;
        png.depth = 16;
        break;
    case input_kind::png_grey:
        png.color_type = 0;
        break;
    case input_kind::png_indexed:
        png.color_type = 3;
        break;
    }
    *name = ".png";
    return write_png(image, png);
}

struct trip_case {
    const char* name;
    console_mode mode;
    int tile_base;
    int palette_base;
    input_kind kind;
    bool transparent;
    std::vector<std::vector<uint16_t>> groups;
};

std::ostream& operator<<(std::ostream& out, const trip_case& c)
{
    return out << c.name;
}

std::vector<std::string> format_args(const trip_case& c)
{
    std::vector<std::string> args = mode_options(c.mode);
    args.insert(args.end(), {"--tile-base", std::to_string(c.tile_base), "--palette-base",
                             std::to_string(c.palette_base)});
    return args;
}

// The colour a pixel of the picture must show once packed and rendered.
uint16_t shown_color(uint32_t pixel, console_mode mode, uint16_t colour_zero)
{
    if (pixel >> 24 == 0) {
        return mode == console_mode::ws ? 0xFFF : colour_zero;
    }
    return color12_of(pixel);
}

void expect_same_colours(const rgba_picture& image, const native_picture& shown, console_mode mode,
                         uint16_t colour_zero)
{
    ASSERT_EQ("", shown.fault);
    ASSERT_EQ(image.width, shown.width);
    ASSERT_EQ(image.height, shown.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            ASSERT_EQ(shown_color(image.at(x, y), mode, colour_zero), shown.color12(x, y))
                << "pixel " << x << ", " << y;
        }
    }
}

// Renders `map` of the pack in `dir` as a bitmap and as a PNG and compares
// both with the picture.
void expect_rendered_back(const scratch_dir& dir, const std::string& map, const rgba_picture& image,
                          const std::vector<std::string>& format, console_mode mode, uint16_t colour_zero)
{
    for (const std::string output : {"back.bmp", "back.png"}) {
        SCOPED_TRACE(map + " -> " + output);
        std::vector<std::string> args = {"p.gfx", "--pal", "p.pal", "--map", map, "--width",
                                         std::to_string(image.width / 8), "-o", output};
        args.insert(args.end(), format.begin(), format.end());
        if (mode == console_mode::ws) {
            args.insert(args.end(), {"--shade", "p.shade"});
        }
        tool_result run = run_tool(dir.path(), args, VIEW);
        ASSERT_EQ(0, run.status) << run.errors;
        ASSERT_EQ("", run.errors);
        bytes file = dir.read(output);
        native_picture shown = output == "back.png" ? read_native_png(file) : read_native_bmp(file);
        expect_same_colours(image, shown, mode, colour_zero);
    }
}

// What the map shows of the pack, so that each case is seen to reach what it
// is about: the tile bank, several palettes, mirrored tiles.
struct map_facts {
    bool low_bank = false;
    bool high_bank = false;
    bool flipped = false;
    std::vector<int> palettes; // each once, in order of first use
};

map_facts facts_of(const bytes& map)
{
    map_facts facts;
    for (size_t at = 0; at + 1 < map.size(); at += 2) {
        const uint16_t entry = static_cast<uint16_t>(map[at] | map[at + 1] << 8);
        ((entry & 0x2000) != 0 ? facts.high_bank : facts.low_bank) = true;
        facts.flipped = facts.flipped || (entry & 0xC000) != 0;
        const int palette = entry >> 9 & 15;
        if (std::find(facts.palettes.begin(), facts.palettes.end(), palette) == facts.palettes.end()) {
            facts.palettes.push_back(palette);
        }
    }
    return facts;
}

class pack_then_view : public testing::TestWithParam<trip_case> {};

TEST_P(pack_then_view, every_pixel_keeps_its_colour)
{
    const trip_case& c = GetParam();
    scratch_dir dir;
    rgba_picture image = grouped_picture(6, 4, c.groups, c.transparent, 71);
    std::string extension;
    bytes file = write_input(image, c.kind, &extension);
    dir.write("p" + extension, file);
    std::vector<std::string> args = {"p" + extension};
    std::vector<std::string> format = format_args(c);
    args.insert(args.end(), format.begin(), format.end());
    tool_result packed = run_tool(dir.path(), args, PACK);
    ASSERT_EQ(0, packed.status) << packed.output << packed.errors;
    expect_rendered_back(dir, "p.map", image, format, c.mode, 0x000);

    // The rendering packs again to the same bytes: the same colours give the
    // same colour zero, palettes, tiles and entries. (A transparent pixel
    // comes back opaque, so a pack with some is not the same pack again.)
    if (!c.transparent) {
        std::vector<std::string> again = {"back.png", "-o", "again"};
        again.insert(again.end(), format.begin(), format.end());
        tool_result repacked = run_tool(dir.path(), again, PACK);
        ASSERT_EQ(0, repacked.status) << repacked.errors;
        for (const char* suffix : {".gfx", ".pal", ".map"}) {
            EXPECT_EQ(dir.read(std::string("p") + suffix), dir.read(std::string("again") + suffix)) << suffix;
        }
    }

    const map_facts facts = facts_of(dir.read("p.map"));
    const int64_t stored = static_cast<int64_t>(dir.read("p.gfx").size()) / tile_bytes_of(c.mode);
    // Every stored tile is shown somewhere: the banks the tiles lie in.
    EXPECT_EQ(c.tile_base + stored > 512, facts.high_bank);
    EXPECT_EQ(c.tile_base < 512, facts.low_bank);
    EXPECT_TRUE(facts.flipped) << "no tile was shared as a mirror image";
    EXPECT_GE(facts.palettes.size(), c.groups.size()) << "fewer palettes than colour groups";
    for (int palette : facts.palettes) {
        EXPECT_GE(palette, c.palette_base);
    }
}

const std::vector<std::vector<uint16_t>> WIDE = colour_groups(3, 15, 7);    // 45 colours, 3 palettes
const std::vector<std::vector<uint16_t>> NARROW = colour_groups(4, 3, 8);   // 12 colours, 4 palettes of 2bpp
const std::vector<std::vector<uint16_t>> GREYS_4 = grey_groups({{0, 3, 6, 9}, {12, 15, 1, 4}});
const std::vector<std::vector<uint16_t>> GREYS_3 = grey_groups({{0, 5, 10}, {15, 7, 2}});

INSTANTIATE_TEST_SUITE_P(
    modes, pack_then_view,
    testing::Values(
        trip_case{"wsc_packed", console_mode::wsc_packed, 0, 0, input_kind::bmp24, false, WIDE},
        trip_case{"wsc_packed_across_the_bank_transparent", console_mode::wsc_packed, 500, 3, input_kind::png_rgba,
                  true, WIDE},
        trip_case{"wsc_from_an_8_bit_bitmap", console_mode::wsc, 0, 0, input_kind::bmp8, false, WIDE},
        trip_case{"wsc_to_the_last_tiles_and_palettes", console_mode::wsc, 1000, 13, input_kind::png_indexed,
                  false, WIDE},
        trip_case{"wsc_2bpp_across_the_bank", console_mode::wsc_2bpp, 510, 0, input_kind::png_rgb16, false, NARROW},
        trip_case{"wsc_2bpp_last_palettes_transparent", console_mode::wsc_2bpp, 0, 12, input_kind::png_rgba, true,
                  NARROW},
        trip_case{"ws_from_a_grey_png", console_mode::ws, 0, 0, input_kind::png_grey, false, GREYS_4},
        trip_case{"ws_to_the_last_tiles", console_mode::ws, 480, 8, input_kind::bmp32, false, GREYS_4},
        trip_case{"ws_transparent_palettes", console_mode::ws, 100, 4, input_kind::png_rgba, true, GREYS_3}),
    [](const testing::TestParamInfo<trip_case>& param) { return std::string(param.param.name); });

// Three pictures that share tiles, packed after a font given with --tiles
// from tile 500: each picture's map, drawn with the one graphics and palette
// file, shows every pixel as it was; the font's tiles keep their numbers and
// are reused where a picture shows them, and the new tiles cross into the
// second bank. Colour zero is named in both runs, so that the font's
// palette and its indices are the same in both.
TEST(pack_then_view, three_pictures_sharing_tiles_after_a_tiles_start)
{
    scratch_dir dir;
    const std::vector<std::vector<uint16_t>> groups = colour_groups(2, 15, 21);
    for (const auto& group : groups) {
        ASSERT_EQ(group.end(), std::find(group.begin(), group.end(), 0x000)) << "black is colour zero here";
    }
    rgba_picture font = grouped_picture(4, 2, {groups[0]}, false, 22);
    dir.write("font.bmp", write_bmp(font, bmp_kind{}));
    tool_result first = run_tool(dir.path(), {"font.bmp", "-o", "font", "--color-zero", "000000"}, PACK);
    ASSERT_EQ(0, first.status) << first.errors;
    const bytes font_tiles = dir.read("font.gfx");

    // The halls: b is a with its halves swapped, c a's left half mirrored.
    rgba_picture a = grouped_picture(4, 3, {groups[1]}, false, 23);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            a.set(x, y, font.at(x, 8 + y)); // the font's second row begins a's first
        }
    }
    rgba_picture b = a;
    rgba_picture c = a;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            b.set(x, y, a.at((x + 16) % 32, y));
            c.set(x, y, a.at(x < 16 ? 15 - x : x, y));
        }
    }
    dir.write("a.png", write_png(a, png_kind{}));
    dir.write("b.bmp", write_bmp(b, bmp_kind{}));
    dir.write("c.png", write_png(c, png_kind{6, 8, false, false, 1}));
    tool_result packed = run_tool(dir.path(),
                                  {"a.png", "b.bmp", "c.png", "--tiles", "font.gfx", "--tile-base", "500",
                                   "--color-zero", "000000", "-o", "p"},
                                  PACK);
    ASSERT_EQ(0, packed.status) << packed.errors;
    const bytes graphics = dir.read("p.gfx");
    ASSERT_GE(graphics.size(), font_tiles.size());
    EXPECT_TRUE(std::equal(font_tiles.begin(), font_tiles.end(), graphics.begin())) << "the font was renumbered";
    EXPECT_GT(500 + graphics.size() / 32, 512u) << "the tiles stay in the first bank";
    // b and c add no tile of their own: a's tiles moved and mirrored.
    EXPECT_LE(graphics.size(), font_tiles.size() + 32u * 12) << "b or c stored tiles that a has";

    const std::vector<std::string> format = {"--tile-base", "500"};
    expect_rendered_back(dir, "p.a.map", a, format, console_mode::wsc_packed, 0);
    expect_rendered_back(dir, "p.b.map", b, format, console_mode::wsc_packed, 0);
    expect_rendered_back(dir, "p.c.map", c, format, console_mode::wsc_packed, 0);
    // a's first row starts with the font's second: the font's own tiles,
    // 500 further on, mirrored alike.
    const bytes map = dir.read("p.a.map");
    const bytes font_map = dir.read("font.map");
    for (int n = 0; n < 2; ++n) {
        const uint16_t entry = static_cast<uint16_t>(map[2 * n] | map[2 * n + 1] << 8);
        const uint16_t font_entry = static_cast<uint16_t>(font_map[8 + 2 * n] | font_map[9 + 2 * n] << 8);
        EXPECT_EQ(500 + (font_entry & 0x1FF), entry & 0x1FF) << n;
        EXPECT_EQ(font_entry & 0xC000, entry & 0xC000) << n;
    }
}

// A map cut into screens with --split WxH holds the pieces one after the
// other, rows of pieces from the top and each piece in raster order: drawn
// W tiles wide, the pieces stand one above the other. A 6 x 4-tile picture
// in pieces of 4 x 3 has edge pieces of 2 x 3, 4 x 1 and 2 x 1.
TEST(pack_then_view, split_maps_hold_the_pieces_in_order)
{
    scratch_dir dir;
    rgba_picture image = grouped_picture(6, 4, colour_groups(1, 15, 31), false, 32);
    dir.write("p.bmp", write_bmp(image, bmp_kind{}));
    tool_result packed = run_tool(dir.path(), {"p.bmp", "--split", "4x3", "--mode", "wsc"}, PACK);
    ASSERT_EQ(0, packed.status) << packed.errors;
    const bytes map = dir.read("p.map");
    ASSERT_EQ(2u * 24, map.size());
    // Each piece on its own: its entries cut out of the map and drawn.
    const struct {
        int x, y, width, height;
    } pieces[] = {{0, 0, 4, 3}, {4, 0, 2, 3}, {0, 3, 4, 1}, {4, 3, 2, 1}};
    size_t at = 0;
    for (const auto& piece : pieces) {
        SCOPED_TRACE("piece at " + std::to_string(piece.x) + ", " + std::to_string(piece.y));
        const size_t length = static_cast<size_t>(2 * piece.width * piece.height);
        dir.write("piece.map", bytes(map.begin() + static_cast<long>(at), map.begin() + static_cast<long>(at + length)));
        at += length;
        rgba_picture part;
        part.width = 8 * piece.width;
        part.height = 8 * piece.height;
        part.pixels.resize(static_cast<size_t>(part.width) * part.height);
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                part.set(x, y, image.at(8 * piece.x + x, 8 * piece.y + y));
            }
        }
        expect_rendered_back(dir, "piece.map", part, {"--mode", "wsc"}, console_mode::wsc, 0);
    }
}

// A 16-colour bitmap, the kind tilvex converts: tilvex -map drawn back by
// tilvex-view, and tilvex-pack drawn back with --native, show the same
// 12-bit colour at every pixel (the pack keeps the picture's palette and
// indices, at its palette base), and the pack's tiles are tilvex's bytes.
TEST(pack_then_view, a_16_colour_bitmap_shows_as_tilvex_shows_it)
{
    for (int palette_base : {0, 5}) {
        SCOPED_TRACE("palette base " + std::to_string(palette_base));
        scratch_dir dir;
        picture image = unique_tiles(6, 4, 9, 81);
        palette colours;
        for (size_t n = 0; n < colours.size(); ++n) {
            colours[n] = opaque(static_cast<uint16_t>(0x9E3 * (n + 1) & 0xFFF)) & 0xFFFFFF;
        }
        dir.write("p.bmp", make_bmp(image, colours));
        ASSERT_EQ(0, run_tool(dir.path(), {"p.bmp", "-map"}).status);
        ASSERT_EQ(0, run_tool(dir.path(), {"p.gfx", "--pal", "p.pal", "--map", "p.map", "--width", "6", "-o",
                                           "tilvex.bmp"},
                              VIEW)
                         .status);
        const bytes tilvex_tiles = dir.read("p.gfx");
        rendered_bmp by_tilvex = read_rendered_bmp(dir.read("tilvex.bmp"));
        ASSERT_EQ("", by_tilvex.fault);

        tool_result packed =
            run_tool(dir.path(), {"p.bmp", "--palette-base", std::to_string(palette_base), "-o", "k"}, PACK);
        ASSERT_EQ(0, packed.status) << packed.errors;
        EXPECT_EQ(tilvex_tiles, dir.read("k.gfx"));
        tool_result viewed = run_tool(dir.path(),
                                      {"k.gfx", "--pal", "k.pal", "--map", "k.map", "--width", "6", "--palette-base",
                                       std::to_string(palette_base), "-o", "pack.bmp"},
                                      VIEW);
        ASSERT_EQ(0, viewed.status) << viewed.errors;
        native_picture by_pack = read_native_bmp(dir.read("pack.bmp"));
        ASSERT_EQ("", by_pack.fault);
        ASSERT_EQ(by_tilvex.image.width, by_pack.width);
        ASSERT_EQ(by_tilvex.image.height, by_pack.height);
        for (int y = 0; y < by_pack.height; ++y) {
            for (int x = 0; x < by_pack.width; ++x) {
                ASSERT_EQ(color12_of(by_tilvex.colors[by_tilvex.image.at(x, y)]), by_pack.color12(x, y))
                    << "pixel " << x << ", " << y;
                ASSERT_EQ(image.at(x, y), by_pack.at(x, y)) << "the picture's own index, in slot 0";
            }
        }
    }
}

} // namespace
