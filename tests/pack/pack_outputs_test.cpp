// What tilvex-pack writes: every mode with tile and palette bases against
// the model, tilvex's own bytes for a single indexed picture, tiles shared
// across pictures and with a --tiles start, several palettes drawn back to
// the picture's colours, and the order of --split pieces.
#include "pack/pack_run.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// wsc_packed gives no arguments, so its cases also check what the tool does when --mode is left
// out. wsc_2bpp is no mode of its own on the command line: it is wsc with --bpp 2. The return
// after the switch serves a value outside the enumerators.
std::vector<std::string> mode_args(model_mode mode)
{
    switch (mode) {
    case model_mode::wsc_packed:
        return {};
    case model_mode::wsc:
        return {"--mode", "wsc"};
    case model_mode::wsc_2bpp:
        return {"--mode", "wsc", "--bpp", "2"};
    case model_mode::ws:
        return {"--mode", "ws"};
    }
    return {};
}

// Three upper-case digits after 0x, the form the tool's own messages are compared with, so 0x12
// reads 0x012. Eight chars are enough for any uint16_t: four digits, the prefix and the end mark
// take seven.
std::string colour_text(uint16_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%03X", colour);
    return text;
}

// Only the PNG kinds can carry alpha, so the transparent pictures have no BMP counterpart here.
enum class input_kind { rgba_png, rgb_bmp, transparent_png };

// One run of pack_model. The name becomes part of the googletest name, so it must be unique in the
// list and hold only letters, digits and underscores.
struct model_case {
    const char* name;
    model_mode mode;
    int tile_base;
    int palette_base;
    input_kind input;
};

// googletest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const model_case& c)
{
    return out << c.name;
}

// Stands first in the opaque lists of the colour modes and in each family of the palette tests, so
// that tiles which otherwise share no colour still have this one in common.
const uint32_t DOMINANT = 0xFF102030;

// The picture's whole colour list, kept small enough for a single palette because the model packs
// into one: 4 colours for the 2-bit modes, 7 for the 4-bit ones. A transparent picture gets
// 0x00000000 in place of the first colour, not in addition to it, so the count stays the same and
// the 2-bit palettes don't overflow.
std::vector<uint32_t> colours_for(model_mode mode, bool transparent)
{
    std::vector<uint32_t> colours;
    if (mode == model_mode::ws) {
        colours = {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF};
        if (transparent) {
            colours = {0x00000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF};
        }
        return colours;
    }
    colours = {transparent ? 0x00000000u : DOMINANT, 0xFFF00000, 0xFF00F000, 0xFF0000F0};
    if (mode != model_mode::wsc_2bpp) {
        colours.insert(colours.end(), {0xFFFFFFFF, 0xFF808080, 0xFF884422});
    }
    return colours;
}

class pack_model : public ::testing::TestWithParam<model_case> {};

// Packs one random picture of 6 x 4 tiles and holds each output file, the summary and the
// directory listing against model_single_palette, which gets the same picture, mode and bases.
TEST_P(pack_model, bytes_of_the_model)
{
    const model_case& c = GetParam();
    const bool transparent = c.input == input_kind::transparent_png;
    // The tile base is part of the seed, so cases at different bases also differ in their pixels,
    // while every case repeats exactly from run to run.
    const colour_picture image = random_colour_picture(6, 4, colours_for(c.mode, transparent), 7 + c.tile_base);
    scratch_dir dir;
    const std::string file = c.input == input_kind::rgb_bmp ? "art.bmp" : "art.png";
    dir.write(file, c.input == input_kind::rgb_bmp ? make_rgb_bmp(image) : make_rgba_png(image));
    std::vector<std::string> args = mode_args(c.mode);
    args.insert(args.end(), {"--tile-base", std::to_string(c.tile_base), "--palette-base",
                             std::to_string(c.palette_base), file});
    const tool_result result = run_pack(dir, args);
    const model_pack expected = model_single_palette({image}, c.mode, c.tile_base, c.palette_base);
    // Fatal, and with the tool's error text: after a failed run the file comparisons below would
    // only bury the cause.
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(hex(dir.read("art.gfx")), hex(expected.graphics));
    EXPECT_EQ(hex(dir.read("art.pal")), hex(expected.palettes));
    EXPECT_EQ(hex(dir.read("art.map")), hex(expected.maps[0]));
    if (c.mode == model_mode::ws) {
        EXPECT_EQ(hex(dir.read("art.shade")), hex(expected.shades));
    }
    // The palette the summary must name. In ws mode bit 2 of the number separates opaque palettes
    // (0-3, 8-11) from transparent ones (4-7, 12-15), so the first of the right kind at or after
    // the base is taken: base 9 with transparency gives 12, base 2 without gives 2. An opaque case
    // has to start at 11 or below, or this loop would run on to 16.
    int palette = c.palette_base;
    std::string zero = colour_text(expected.colour_zero);
    if (c.mode == model_mode::ws) {
        while ((palette & 4) != (transparent ? 4 : 0)) {
            ++palette;
        }
        if (!transparent) {
            zero = "none (opaque palettes)";
        }
    }
    std::string summary = pack_summary(1, expected.stored, c.tile_base, 0, expected.reused, 1, 1, {palette}, "");
    // The text after the last "colour zero ", which is 12 characters long, is replaced up to the
    // end of the summary. This lets the opaque ws cases expect words there instead of a colour
    // number.
    summary.replace(summary.rfind("colour zero ") + 12, std::string::npos, zero + "\n");
    EXPECT_EQ(result.output, summary);
    // The listing must match exactly, so a stray output file fails as well as a missing one. The
    // input is in the list because it lies in the same directory, and .shade belongs to ws alone.
    std::vector<std::string> names = {"art.gfx", "art.map", "art.pal", file};
    if (c.mode == model_mode::ws) {
        names.push_back("art.shade");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.listing(), names);
}

// The picture has 24 tile positions, so bases 500, 505 and 510 let the numbers run past 512, where
// the bank bit takes over, and base 1000 ends at 1023 at the latest, the highest number an entry
// can hold. The palette bases reach up to 15, the last palette.
INSTANTIATE_TEST_SUITE_P(
    modes, pack_model,
    ::testing::Values(model_case{"packed_at_0", model_mode::wsc_packed, 0, 0, input_kind::rgba_png},
                      model_case{"packed_across_the_bank", model_mode::wsc_packed, 500, 7, input_kind::rgb_bmp},
                      model_case{"packed_at_the_top", model_mode::wsc_packed, 1000, 15, input_kind::rgba_png},
                      model_case{"packed_transparent", model_mode::wsc_packed, 3, 1, input_kind::transparent_png},
                      model_case{"planar_at_0", model_mode::wsc, 0, 0, input_kind::rgba_png},
                      model_case{"planar_across_the_bank", model_mode::wsc, 510, 3, input_kind::rgb_bmp},
                      model_case{"two_bpp_at_0", model_mode::wsc_2bpp, 0, 0, input_kind::rgb_bmp},
                      model_case{"two_bpp_across_the_bank", model_mode::wsc_2bpp, 505, 15, input_kind::transparent_png},
                      model_case{"mono_at_0", model_mode::ws, 0, 0, input_kind::rgba_png},
                      model_case{"mono_opaque_from_2", model_mode::ws, 200, 2, input_kind::rgb_bmp},
                      model_case{"mono_transparent", model_mode::ws, 0, 0, input_kind::transparent_png},
                      model_case{"mono_transparent_high", model_mode::ws, 490, 9, input_kind::transparent_png}),
    [](const ::testing::TestParamInfo<model_case>& param) { return std::string(param.param.name); });

// tilvex's entries rewritten to the native layout: the index's bit 9 to the
// bank bit 13, the palette in bits 9-12.
bytes native_from_tilvex(const bytes& tilvex_map, int palette)
{
    std::vector<uint16_t> entries = bytes_words(tilvex_map);
    for (uint16_t& entry : entries) {
        // Both flip bits stay where they are; only the number and the palette move. Tile 600 with
        // palette 12 turns from 0x0258 into 0x3858: bank bit 0x2000, palette 0x1800, and 600 - 512
        // = 88 as 0x58.
        const int tile = entry & 0x3FFF;
        entry = static_cast<uint16_t>((entry & 0xC000) | (tile >= 512 ? 0x2000 : 0) | palette << 9 | (tile & 511));
    }
    return word_bytes(entries);
}

// One comparison with tilvex. The picture has 640 tile positions, so 600 distinct tiles push the
// numbers past 512 and bring in the bank bit, while 40 or 90 leave it clear.
struct compat_case {
    const char* name;
    bool png;
    int palette_base;
    int unique; // distinct tiles of a 40 x 16-tile picture
    uint32_t colours_used = 0; // the bitmap's colours-used field, when not the 16 it stores
};

std::ostream& operator<<(std::ostream& out, const compat_case& c)
{
    return out << c.name;
}

class pack_compat : public ::testing::TestWithParam<compat_case> {};

// Runs both tools on the same file, each in its own directory because their output names are
// equal. Graphics and palettes must match byte for byte, whatever the palette base; only the map
// is translated first, as the two entry layouts differ.
TEST_P(pack_compat, tilvex_tiles_and_native_entries)
{
    const compat_case& c = GetParam();
    for (uint32_t seed : {1u, 2u, 3u}) {
        picture image = unique_tiles(40, 16, c.unique, seed);
        // Plants a copy of one tile for each flip: horizontal, vertical and both. All four
        // orientations then surely occur in the picture, whatever the seed makes of the rest.
        copy_tile(&image, 0, 0, 5, 5, true, false);
        copy_tile(&image, 1, 0, 6, 5, false, true);
        copy_tile(&image, 2, 0, 7, 5, true, true);
        palette colours = grey_palette();
        colours[3] = colours[9]; // two entries of one colour stay two indices
        bytes file = c.png ? make_png(image, colours) : make_bmp(image, colours);
        if (c.colours_used != 0) {
            // Offset 46 is the colours-used field of a BMP: 14 bytes of file header and 32 into
            // the info header. Only BMP cases may set colours_used, since in a PNG these bytes
            // mean something else.
            put_u32(&file, 46, c.colours_used); // the 16 entries stay stored, before the pixels
        }
        const std::string name = c.png ? "level.png" : "level.bmp";
        scratch_dir reference;
        reference.write(name, file);
        const tool_result tilvex = run_tool(reference.path(), {name, "-map"});
        ASSERT_EQ(tilvex.status, 0) << tilvex.output;
        scratch_dir dir;
        dir.write(name, file);
        const tool_result result = run_pack(dir, {"--palette-base", std::to_string(c.palette_base), name});
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(dir.read("level.gfx"), reference.read("level.gfx")) << "seed " << seed;
        EXPECT_EQ(dir.read("level.pal"), reference.read("level.pal")) << "seed " << seed;
        EXPECT_EQ(hex(dir.read("level.map")), hex(native_from_tilvex(reference.read("level.map"), c.palette_base)))
            << "seed " << seed;
        // The notice comes on the error stream although the run succeeds. The alpha is filled in
        // before the conversion so that entry 0 counts as opaque, and the mask keeps the 12 colour
        // bits that colour_text prints.
        EXPECT_EQ(result.errors, "tilvex-pack: colour zero is " + colour_text(colour12(0xFF000000u | colours[0]) & 0xFFF) +
                                     " (palette entry 0 of the picture, whose indices are kept): set the backdrop to it\n");
    }
}

INSTANTIATE_TEST_SUITE_P(seeded, pack_compat,
                         ::testing::Values(compat_case{"bmp", false, 0, 40}, compat_case{"png_palette_5", true, 5, 90},
                                           compat_case{"bmp_past_tile_512", false, 0, 600},
                                           compat_case{"png_past_tile_512", true, 12, 600},
                                           compat_case{"bmp_counting_12_of_its_16_colours", false, 0, 40, 12}),
                         [](const ::testing::TestParamInfo<compat_case>& param) { return std::string(param.param.name); });

// Three pictures cut from one pool of tiles: each shows some of the others'.
std::vector<colour_picture> three_screens()
{
    const std::vector<uint32_t> colours = colours_for(model_mode::wsc_packed, false);
    colour_picture pool = random_colour_picture(8, 2, colours, 99);
    std::vector<colour_picture> screens;
    // Indices into the pool of 16 tiles, six for each screen. The 18 positions use 12 different
    // tiles, 0 to 11; tiles 0, 1, 3, 4, 5 and 7 each appear on two screens.
    const int picks[3][6] = {{0, 1, 2, 3, 4, 5}, {3, 4, 6, 7, 0, 8}, {9, 1, 7, 10, 11, 5}};
    for (const auto& pick : picks) {
        colour_picture screen;
        screen.width = 24;
        screen.height = 16;
        screen.argb.assign(24 * 16, 0);
        for (int t = 0; t < 6; ++t) {
            // Pixel corners of the tile in the pool, 8 tiles a row, and on the screen, 3 tiles a
            // row. Pick 9 at t = 3 is copied from (8, 8) to (0, 8).
            const int fx = pick[t] % 8 * 8, fy = pick[t] / 8 * 8, tx = t % 3 * 8, ty = t / 3 * 8;
            // Mirrors some of the copies so that sharing needs flips too: tile 0 is mirrored on
            // the first screen and plain on the second, tile 7 plain on the second and mirrored on
            // the third.
            const bool h = (t + pick[t]) % 3 == 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    screen.set(tx + x, ty + y, pool.at(fx + (h ? 7 - x : x), fy + y));
                }
            }
        }
        screens.push_back(screen);
    }
    return screens;
}

// With -o and several pictures there is one .gfx and one .pal for all, and a map for each picture
// named after it. PNG and BMP inputs are mixed, so equal tiles must be found across file formats
// too.
TEST(pack_sharing, three_pictures_share_their_tiles_and_each_gets_its_map)
{
    const std::vector<colour_picture> screens = three_screens();
    scratch_dir dir;
    dir.write("hall.png", make_rgba_png(screens[0]));
    dir.write("cave.bmp", make_rgb_bmp(screens[1]));
    dir.write("shop.png", make_rgba_png(screens[2]));
    const tool_result result =
        run_pack(dir, {"-o", "level", "--tile-base", "508", "hall.png", "cave.bmp", "shop.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    const model_pack expected = model_single_palette(screens, model_mode::wsc_packed, 508, 0);
    // A check on the test's own input: 3 screens of 6 tiles make 18 positions, and without sharing
    // the model would store them all, leaving nothing to prove.
    EXPECT_LT(expected.stored, 18);
    EXPECT_EQ(hex(dir.read("level.gfx")), hex(expected.graphics));
    EXPECT_EQ(hex(dir.read("level.pal")), hex(expected.palettes));
    EXPECT_EQ(hex(dir.read("level.hall.map")), hex(expected.maps[0]));
    EXPECT_EQ(hex(dir.read("level.cave.map")), hex(expected.maps[1]));
    EXPECT_EQ(hex(dir.read("level.shop.map")), hex(expected.maps[2]));
    EXPECT_EQ(result.output, pack_summary(3, expected.stored, 508, 0, expected.reused, 1, 1, {0},
                                          colour_text(expected.colour_zero)));
}

TEST(pack_sharing, given_tiles_keep_numbers_and_a_second_run_renumbers_none)
{
    const std::vector<colour_picture> screens = three_screens();
    // A font of 3 tiles in the pack's own indices: one of them is a tile the
    // screens show, mirrored.
    const model_pack alone = model_single_palette(screens, model_mode::wsc_packed, 0, 0);
    // The third stored tile, bytes 64 to 95 at 32 bytes a tile. Packing the screens alone first
    // yields its pixels in the pack's own palette indices, which a file given to --tiles has to
    // use.
    bytes shown(alone.graphics.begin() + 64, alone.graphics.begin() + 96);
    bytes mirrored(32, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Left pixels sit in the high nibble. Target pixel 0 reads source pixel 7, the low
            // nibble of byte 3 in the row, and puts it in the high nibble of byte 0.
            const uint8_t b = shown[static_cast<size_t>(y * 4 + (7 - x) / 2)];
            const int index = (7 - x) % 2 == 0 ? b >> 4 : b & 15;
            mirrored[static_cast<size_t>(y * 4 + x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }
    const std::vector<bytes> font = {bytes(32, 0x12), mirrored, bytes(32, 0x77)};
    bytes font_file;
    for (const bytes& tile : font) {
        font_file.insert(font_file.end(), tile.begin(), tile.end());
    }
    scratch_dir dir;
    dir.write("hall.png", make_rgba_png(screens[0]));
    dir.write("cave.png", make_rgba_png(screens[1]));
    dir.write("shop.png", make_rgba_png(screens[2]));
    dir.write("font.gfx", font_file);
    const std::vector<std::string> pictures = {"hall.png", "cave.png", "shop.png"};
    std::vector<std::string> args = {"-o", "first", "--tile-base", "100", "--tiles", "font.gfx"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    const tool_result first = run_pack(dir, args);
    ASSERT_EQ(first.status, 0) << first.errors;
    const model_pack expected = model_single_palette(screens, model_mode::wsc_packed, 100, 0, font);
    const bytes graphics = dir.read("first.gfx");
    EXPECT_EQ(hex(graphics), hex(expected.graphics));
    // The 3 given tiles come out first, unchanged and in their order: 3 x 32 = 96 bytes. The
    // mirrored one must not be turned round to the way the screens show it.
    EXPECT_EQ(hex(bytes(graphics.begin(), graphics.begin() + 96)), hex(font_file));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(hex(dir.read("first." + std::string(n == 0 ? "hall" : n == 1 ? "cave" : "shop") + ".map")),
                  hex(expected.maps[static_cast<size_t>(n)]));
    }
    EXPECT_EQ(first.output, pack_summary(3, expected.stored, 100, 3, expected.reused, 1, 1, {0},
                                         colour_text(expected.colour_zero)));

    // Again, from the first run's whole tile set: every tile is found where it was.
    args = {"-o", "second", "--tile-base", "100", "--tiles", "first.gfx"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    const tool_result second = run_pack(dir, args);
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(dir.read("second.gfx"), dir.read("first.gfx"));
    for (const char* name : {"hall", "cave", "shop"}) {
        EXPECT_EQ(dir.read(std::string("second.") + name + ".map"), dir.read(std::string("first.") + name + ".map"));
    }
    // All 18 positions count as reused this time, and the number of tiles given equals the number
    // stored: the second run adds none.
    EXPECT_EQ(second.output, pack_summary(3, expected.stored, 100, expected.stored, 18, 1, 1, {0},
                                          colour_text(expected.colour_zero)));
}

// The 12-bit colour at every pixel, drawn from the outputs as the console
// draws them: entry -> tile (bank included) -> indices -> palette word.
std::vector<uint16_t> draw_back(const bytes& graphics, const bytes& palettes, const bytes& map, int tiles_wide,
                                int tile_base, int palette_base)
{
    // Independent of the packer's model: it decodes the files alone, in the 4-bit packed layout.
    // Graphics and palette words are read with at(), so an entry that points outside the files
    // throws and fails the test instead of reading stray memory.
    const std::vector<uint16_t> entries = bytes_words(map);
    const std::vector<uint16_t> words = bytes_words(palettes);
    const int width = tiles_wide * 8;
    const int height = static_cast<int>(entries.size()) / tiles_wide * 8;
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint16_t entry = entries[i];
        // The files start at the bases, not at number 0, so the bases are taken off again. With
        // tile base 509, an entry with the bank bit and low bits 1 is 512 + 1 - 509 = 4, the fifth
        // tile in the file.
        const int tile = (entry & 511) + ((entry & 0x2000) ? 512 : 0) - tile_base;
        const int palette = (entry >> 9 & 15) - palette_base;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // A set flip bit mirrors the place read from in the tile, not the place drawn to.
                const int sx = (entry & 0x4000) ? 7 - x : x;
                const int sy = (entry & 0x8000) ? 7 - y : y;
                // 32 bytes a tile, 4 a row and two pixels a byte, the left one in the high nibble.
                const uint8_t b = graphics.at(static_cast<size_t>(tile * 32 + sy * 4 + sx / 2));
                const int index = sx % 2 == 0 ? b >> 4 : b & 15;
                const int px = static_cast<int>(i) % tiles_wide * 8 + x;
                const int py = static_cast<int>(i) / tiles_wide * 8 + y;
                pixels[static_cast<size_t>(py) * width + px] = words.at(static_cast<size_t>(palette * 16 + index));
            }
        }
    }
    return pixels;
}

TEST(pack_palettes, many_colours_take_several_palettes_drawn_back_exactly)
{
    // Two families of 12 colours, each tile from one family: 24 colours, 2 palettes.
    std::vector<uint32_t> first = {DOMINANT}, second = {DOMINANT};
    // The two families can't meet, since blue is 0 in one and 0xF0 in the other. Each has 13
    // colours with DOMINANT and fits the 16 entries of one palette; together they have 25 and
    // don't.
    for (uint32_t n = 0; n < 12; ++n) {
        first.push_back(0xFF000000u | (n * 16 + 15) << 16 | 0x0F00u);
        second.push_back(0xFF000000u | 0x0F0000u | (n * 16 + 15) << 8 | 0xF0u);
    }
    colour_picture left = random_colour_picture(4, 4, first, 5);
    colour_picture right = random_colour_picture(4, 4, second, 6);
    colour_picture image;
    image.width = 64;
    image.height = 32;
    image.argb.assign(64 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            image.set(x, y, left.at(x, y));
            image.set(x + 32, y, right.at(x, y));
        }
    }
    scratch_dir dir;
    dir.write("two.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--palette-base", "3", "--tile-base", "509", "two.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // Palettes are numbered from the base, 3, and the count has to reach the lower bound that the
    // tool prints itself.
    EXPECT_NE(result.output.find("\n2 palettes (best possible: at least 2): 3 4\n"), std::string::npos)
        << result.output;
    // 2 palettes of 16 two-byte words. The palettes below the base are not written.
    EXPECT_EQ(dir.read("two.pal").size(), 64u);
    const std::vector<uint16_t> drawn =
        draw_back(dir.read("two.gfx"), dir.read("two.pal"), dir.read("two.map"), 8, 509, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(drawn[static_cast<size_t>(y) * 64 + x], colour12(image.at(x, y))) << x << ", " << y;
        }
    }
}

// Flipping and matching of pixels alone can't join the warm and cold shapes; they become equal
// tiles only if both palettes put corresponding colours at the same entries. The size check at the
// end catches a packer that draws correctly but doesn't arrange this.
TEST(pack_palettes, a_palette_swap_shares_the_stored_tiles)
{
    // Four shapes drawn in warm colours, then in cold ones (whose values
    // sort in another order); a fifth tile of each kind brings 12 more
    // colours, so that the two kinds take two palettes. The cold palette's
    // colours are put at the entries of their warm counterparts.
    const std::vector<uint32_t> warm = {DOMINANT, 0xFF100000, 0xFF200000, 0xFF300000};
    // Ordered by value, the cold colour at index 1 would come last and its warm counterpart first,
    // so the same shape would get different indices in the two palettes.
    const std::vector<uint32_t> cold = {DOMINANT, 0xFF000030, 0xFF000010, 0xFF000020};
    picture shapes = random_picture(40, 8, 4);
    colour_picture image;
    image.width = 80;
    image.height = 8;
    image.argb.assign(80 * 8, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int value = shapes.at(x, y) % 8;
            // Values 0 to 4 become DOMINANT and 5, 6 and 7 the three other colours, which makes
            // DOMINANT the most likely colour in each shape.
            const int index = value < 5 ? 0 : value - 4;
            image.set(x, y, warm[static_cast<size_t>(index)]);
            image.set(x + 40, y, cold[static_cast<size_t>(index)]);
        }
    }
    // Overwrites 12 pixels, 8 in the top row and 4 in the next, of the fifth tile of each half, at
    // x = 32 and x = 72. Each kind then has DOMINANT, 3 shape colours and these 12: exactly 16, a
    // full palette with no room for a colour of the other kind.
    for (uint32_t n = 0; n < 12; ++n) {
        image.set(32 + static_cast<int>(n % 8), static_cast<int>(n / 8), 0xFF000000u | (4 + n) << 20);
        image.set(72 + static_cast<int>(n % 8), static_cast<int>(n / 8), 0xFF000000u | (4 + n) << 4);
    }
    scratch_dir dir;
    dir.write("swap.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"swap.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("\n2 palettes (best possible: at least 2): 0 1\n"), std::string::npos)
        << result.output;
    const std::vector<uint16_t> drawn =
        draw_back(dir.read("swap.gfx"), dir.read("swap.pal"), dir.read("swap.map"), 10, 0, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(drawn[static_cast<size_t>(y) * 80 + x], colour12(image.at(x, y))) << x << ", " << y;
        }
    }
    // 10 positions, but at most 4 shapes and the 2 tiles of more colours.
    EXPECT_LE(dir.read("swap.gfx").size(), 6u * 32);
}

// Packs the same pictures in three orders. The palette line of the summary must not change, and
// after each run all pictures must draw back correctly; the files themselves may differ between
// orders.
TEST(pack_palettes, pictures_in_another_order_need_the_same_palettes)
{
    // Three pictures whose tiles draw from 5 overlapping families of 8
    // colours: several palettes, whichever picture comes first.
    std::vector<std::vector<uint32_t>> families;
    for (uint32_t f = 0; f < 5; ++f) {
        std::vector<uint32_t> family = {DOMINANT};
        for (uint32_t c = 0; c < 8; ++c) {
            const uint32_t value = (f * 5 + c) % 32;
            // The fifth bit of value goes to red, its low four bits to green, and f to blue. For f
            // = 2 and c = 7, value is 17 and the colour 0xFF801020.
            family.push_back(0xFF000000u | (value >> 4 & 1) << 23 | (value & 15) << 12 | f << 4);
        }
        families.push_back(family);
    }
    scratch_dir dir;
    const char* names[3] = {"a.png", "b.png", "c.png"};
    std::vector<colour_picture> images;
    for (int p = 0; p < 3; ++p) {
        colour_picture image;
        image.width = 40;
        image.height = 8;
        image.argb.assign(40 * 8, 0);
        // Each picture shows all five families, one a tile, starting two families further on than
        // the picture before. The seeds 40 to 54 give every tile its own pattern.
        for (int t = 0; t < 5; ++t) {
            const colour_picture tile =
                random_colour_picture(1, 1, families[static_cast<size_t>((t + p * 2) % 5)], static_cast<uint32_t>(40 + p * 5 + t));
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    image.set(t * 8 + x, y, tile.at(x, y));
                }
            }
        }
        dir.write(names[p], make_rgba_png(image));
        images.push_back(image);
    }
    // Rotations, so that each picture comes first once.
    const std::vector<std::vector<std::string>> orders = {
        {"a.png", "b.png", "c.png"}, {"c.png", "a.png", "b.png"}, {"b.png", "c.png", "a.png"}};
    std::string palettes_line;
    for (const std::vector<std::string>& order : orders) {
        std::vector<std::string> args = {"-o", "pack"};
        args.insert(args.end(), order.begin(), order.end());
        const tool_result result = run_pack(dir, args);
        ASSERT_EQ(result.status, 0) << result.errors;
        // The palette line follows the line that ends in " tiles reused", and 14 is the length of
        // that ending with its line break.
        const size_t start = result.output.find(" tiles reused\n") + 14;
        const std::string line = result.output.substr(start, result.output.find('\n', start) - start);
        if (palettes_line.empty()) {
            palettes_line = line;
            // More than one palette is required, or the orders would agree without proving
            // anything.
            EXPECT_NE(line.rfind("1 palette ", 0), 0u) << line;
        }
        EXPECT_EQ(line, palettes_line);
        // And each picture draws back to its own colours.
        for (int p = 0; p < 3; ++p) {
            // Must run inside the loop: each order overwrites the pack.* files. The map's name
            // takes the first letter of the picture's name, which is its whole stem here.
            const std::string map = std::string("pack.") + names[p][0] + ".map";
            const std::vector<uint16_t> drawn = draw_back(dir.read("pack.gfx"), dir.read("pack.pal"), dir.read(map), 5, 0, 0);
            for (int i = 0; i < 40 * 8; ++i) {
                ASSERT_EQ(drawn[static_cast<size_t>(i)], colour12(images[static_cast<size_t>(p)].argb[static_cast<size_t>(i)]))
                    << map << " pixel " << i;
            }
        }
    }
}

// The LCD level at every pixel, drawn from ws outputs as the mono console
// draws them: entry -> 2bpp tile -> index -> palette port word -> shade
// table entry -> level.
// The .pal holds the ports from `palette_base` on, the .shade the table.
std::vector<int> draw_back_mono(const bytes& graphics, const bytes& palettes, const bytes& shades, const bytes& map,
                                int tiles_wide, int palette_base)
{
    const std::vector<uint16_t> entries = bytes_words(map);
    // Ports the file doesn't cover stay 0. The first word in the file belongs to palette_base, so
    // that base is added rather than taken off the entries as draw_back does.
    std::vector<uint16_t> ports(16, 0);
    const std::vector<uint16_t> written = bytes_words(palettes);
    for (size_t p = 0; p < written.size(); ++p) {
        ports.at(static_cast<size_t>(palette_base) + p) = written[p];
    }
    std::vector<int> levels;
    for (int n = 0; n < 8; ++n) {
        // Two levels a byte, the low nibble first: 0x30, 0x96 reads as levels 0, 3, 6, 9.
        levels.push_back(shades.at(static_cast<size_t>(n / 2)) >> (n % 2 * 4) & 15);
    }
    const int width = tiles_wide * 8;
    std::vector<int> pixels(entries.size() * 64);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint16_t entry = entries[i];
        // Not an ASSERT, because googletest's fatal checks only work in functions that return
        // void.
        EXPECT_EQ(entry & 0x2000, 0) << "no bank bit on the mono console";
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = (entry & 0x4000) ? 7 - x : x;
                const int sy = (entry & 0x8000) ? 7 - y : y;
                // 16 bytes a tile and two a row, one for each bit plane, the first holding the low
                // bit and bit 7 the leftmost pixel. No tile base is taken off, so this only suits
                // packs made at tile base 0.
                const size_t row = static_cast<size_t>((entry & 511) * 16 + sy * 2);
                const int index = (graphics.at(row) >> (7 - sx) & 1) | (graphics.at(row + 1) >> (7 - sx) & 1) << 1;
                // A port word holds four shade numbers of 3 bits, spaced 4 bits apart: index 2 is
                // in bits 8 to 10.
                const int shade = ports[static_cast<size_t>(entry >> 9 & 15)] >> (4 * index) & 7;
                const int px = static_cast<int>(i) % tiles_wide * 8 + x, py = static_cast<int>(i) / tiles_wide * 8 + y;
                pixels[static_cast<size_t>(py) * width + px] = levels[static_cast<size_t>(shade)];
            }
        }
    }
    return pixels;
}

// The level runs against brightness: white is 0 and black 15. The weights add up to 1000 and the
// 500 rounds to nearest, so grey 0x66, 6 in each channel, gives 15 - 6500 / 1000 = 9.
int lcd_level_of(uint32_t argb)
{
    const uint16_t c = colour12(argb);
    return 15 - ((c >> 8 & 15) * 299 + (c >> 4 & 15) * 587 + (c & 15) * 114 + 500) / 1000;
}

TEST(pack_mono, grey_levels_take_several_opaque_palettes_over_one_shade_table)
{
    // Four greys each, one full 2-bit palette. The lists share 0x66 and 0x99, so together they
    // make 6 levels: too many for one palette but within the 8 places of the shade table both must
    // use.
    const std::vector<uint32_t> dark = {0xFF000000, 0xFF333333, 0xFF666666, 0xFF999999};
    const std::vector<uint32_t> light = {0xFF666666, 0xFF999999, 0xFFCCCCCC, 0xFFFFFFFF};
    colour_picture image;
    image.width = 32;
    image.height = 8;
    image.argb.assign(32 * 8, 0);
    for (int t = 0; t < 4; ++t) {
        const colour_picture tile = random_colour_picture(1, 1, t % 2 ? light : dark, static_cast<uint32_t>(70 + t));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                image.set(t * 8 + x, y, tile.at(x, y));
            }
        }
    }
    scratch_dir dir;
    dir.write("grey.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--palette-base", "2", "grey.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // Opaque palettes from 2: 2 and 3. The shade table: the 6 levels, the darkest repeated.
    EXPECT_NE(result.output.find("\n2 palettes (best possible: at least 2): 2 3\ncolour zero none (opaque palettes)\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors,
              "tilvex-pack: no colour zero: the tiles use the opaque palettes (0-3, 8-11); --transparent makes one\n");
    // The ports of palettes 2 and 3; the shade table apart, in the ports' order.
    const bytes palettes = dir.read("grey.pal");
    ASSERT_EQ(palettes.size(), 4u);
    const bytes shades = dir.read("grey.shade");
    // Low nibble first these are levels 0, 3, 6, 9, 12, 15, 15, 15: lightest to darkest, with the
    // two spare places filled by the darkest.
    EXPECT_EQ(hex(shades), hex({0x30, 0x96, 0xFC, 0xFF}));
    for (uint16_t port : bytes_words(palettes)) {
        EXPECT_NE(port, 0);
    }
    const std::vector<int> drawn = draw_back_mono(dir.read("grey.gfx"), palettes, shades, dir.read("grey.map"), 4, 2);
    for (int i = 0; i < 32 * 8; ++i) {
        ASSERT_EQ(drawn[static_cast<size_t>(i)], lcd_level_of(image.argb[static_cast<size_t>(i)])) << "pixel " << i;
    }
}

// Base 5 is already the number of a transparent palette, so it is used as it stands. Transparent
// pixels in the picture are enough to choose this kind; no option is given.
TEST(pack_mono, transparent_pixels_take_the_transparent_palettes_and_say_so)
{
    const colour_picture image = random_colour_picture(2, 1, {0x00000000, 0xFF000000, 0xFF777777}, 81);
    scratch_dir dir;
    dir.write("grey.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--palette-base", "5", "grey.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("\n1 palette (best possible: at least 1): 5\ncolour zero 0x000\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors,
              "tilvex-pack: colour zero is 0x000 (the transparent pixels; its word is 0x000): set the backdrop to it\n"
              "tilvex-pack: the tiles use the transparent palettes (4-7, 12-15): entry 0 of each shows the backdrop, "
              "3 shades a palette\n");
}

// The picture has no transparent pixel, so only the option can bring about palette 4 and a colour
// zero, which is then one of the picture's own colours.
TEST(pack_mono, transparent_asks_for_the_transparent_palettes_and_a_colour_zero)
{
    const colour_picture image = random_colour_picture(2, 1, {0xFFFFFFFF, 0xFF000000, 0xFF777777}, 80);
    scratch_dir dir;
    dir.write("grey.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"--mode", "ws", "--transparent", "grey.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("\n1 palette (best possible: at least 1): 4\ncolour zero 0xFFF\n"), std::string::npos)
        << result.output;
    // The ports from the base, 0, to palette 4, the one used.
    const std::vector<uint16_t> ports = bytes_words(dir.read("grey.pal"));
    // The words run without a gap from the base to the last palette used, so that each one's place
    // in the file gives its number: here 0 to 4, five words.
    ASSERT_EQ(ports.size(), 5u);
    EXPECT_EQ(ports[0], 0) << "palette 0 is not used";
    EXPECT_EQ(ports[4] & 0xF, 0) << "entry 0 of a transparent palette is colour zero";
}

// Takes the order from the map of an unsplit run instead of fixed numbers, so it tests only how
// --split arranges entries. The graphics must be the same in both runs: cutting may not change
// which tiles are stored.
TEST(pack_split, pieces_follow_one_another_in_raster_order_and_edge_pieces_are_smaller)
{
    // 5 x 3 tiles of distinct colours... as distinct tiles: tile n filled with index pattern n.
    picture image = unique_tiles(5, 3, 15, 8);
    scratch_dir dir;
    dir.write("grid.bmp", make_bmp(image));
    ASSERT_EQ(run_pack(dir, {"-o", "whole", "grid.bmp"}).status, 0);
    const tool_result result = run_pack(dir, {"-o", "cut", "--split", "2x2", "grid.bmp"});
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::vector<uint16_t> whole = bytes_words(dir.read("whole.map"));
    std::vector<uint16_t> expected;
    // Pieces go left to right, then down, and so do the entries inside each. The limits clip the
    // edge pieces of the 5 x 3 map, which gives positions 0 1 5 6, 2 3 7 8, 4 9, 10 11, 12 13, 14.
    for (int top = 0; top < 3; top += 2) {
        for (int left = 0; left < 5; left += 2) {
            for (int y = top; y < std::min(top + 2, 3); ++y) {
                for (int x = left; x < std::min(left + 2, 5); ++x) {
                    expected.push_back(whole[static_cast<size_t>(y * 5 + x)]);
                }
            }
        }
    }
    EXPECT_EQ(bytes_words(dir.read("cut.map")), expected);
    EXPECT_EQ(dir.read("cut.gfx"), dir.read("whole.gfx"));
    ASSERT_EQ(run_pack(dir, {"-o", "square", "--split", "3", "grid.bmp"}).status, 0);
    // --split also takes a single number. All 15 entries must still be there, with none added to
    // fill up a narrower piece.
    EXPECT_EQ(bytes_words(dir.read("square.map")).size(), whole.size());
}

// One row of four tiles packed three ways. It relies on tile 0 of this seed not being its own
// mirror image; otherwise the run without flips would find it again and store only two tiles.
TEST(pack_tiles, no_flip_and_no_dedup_store_what_they_say)
{
    picture image = unique_tiles(4, 1, 2, 3); // tiles 0 1 0 1
    copy_tile(&image, 0, 0, 3, 0, true, false); // ... 0 1 0 0'
    scratch_dir dir;
    dir.write("row.bmp", make_bmp(image));
    ASSERT_EQ(run_pack(dir, {"-o", "plain", "row.bmp"}).status, 0);
    ASSERT_EQ(run_pack(dir, {"-o", "noflip", "--no-flip", "row.bmp"}).status, 0);
    ASSERT_EQ(run_pack(dir, {"-o", "nodedup", "--no-dedup", "row.bmp"}).status, 0);
    // The last position reuses tile 0 with the horizontal flip bit.
    EXPECT_EQ(bytes_words(dir.read("plain.map")), (std::vector<uint16_t>{0, 1, 0, 0x4000}));
    // Plain repeats are still shared, but the mirrored tile is now stored as a third one, number
    // 2.
    EXPECT_EQ(bytes_words(dir.read("noflip.map")), (std::vector<uint16_t>{0, 1, 0, 2}));
    // Every position gets its own tile, equal or not, so the sizes below are 2, 3 and 4 tiles of
    // 32 bytes.
    EXPECT_EQ(bytes_words(dir.read("nodedup.map")), (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(dir.read("plain.gfx").size(), 64u);
    EXPECT_EQ(dir.read("noflip.gfx").size(), 96u);
    EXPECT_EQ(dir.read("nodedup.gfx").size(), 128u);
}

} // namespace
