// Inputs: the same picture as an RGBA PNG and a 24-bit BMP packs the same;
// colour zero chosen, given, or made of transparent pixels; --in-palette.
#include "pack/pack_run.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the pack tool on small random pictures and checks its files and messages against literal
// values, the model, or the picture decoded back. Each test writes its inputs to a scratch
// directory of its own, runs the tool there and reads the outputs named after the input. The
// pictures draw on these five colours, which reduce to 0x123, 0xF00, 0x0F0, 0x00F and 0xFFF; the
// first is drawn most often, and the colour zero expectations rest on that.
const std::vector<uint32_t> COLOURS = {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFFFFFFF};

// The two files can agree only because all the colours are opaque: the BMP carries no alpha.
TEST(pack_inputs, a_picture_packs_the_same_from_png_and_bmp)
{
    const colour_picture image = random_colour_picture(5, 3, COLOURS, 11);
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    dir.write("b.bmp", make_rgb_bmp(image));
    ASSERT_EQ(run_pack(dir, {"a.png"}).status, 0);
    ASSERT_EQ(run_pack(dir, {"b.bmp"}).status, 0);
    for (const char* suffix : {".gfx", ".pal", ".map"}) {
        EXPECT_EQ(dir.read(std::string("a") + suffix), dir.read(std::string("b") + suffix)) << suffix;
    }
}

TEST(pack_inputs, colour_zero_is_named_and_can_be_given)
{
    const colour_picture image = random_colour_picture(2, 2, COLOURS, 12);
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    tool_result result = run_pack(dir, {"a.png"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "tilvex-pack: colour zero is 0x123 (the most frequent colour): set the backdrop to it\n");
    // Given: white is index 0, and the most frequent colour an ordinary entry.
    result = run_pack(dir, {"--color-zero", "FFFFFF", "a.png"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "tilvex-pack: colour zero is 0xFFF (--color-zero): set the backdrop to it\n");
    const bytes words = dir.read("a.pal");
    // Entry 0 is the given white, low byte first (FF 0F); the rest ascend: 0x00F, 0x0F0, 0x123,
    // 0xF00.
    EXPECT_EQ(hex(bytes(words.begin(), words.begin() + 10)), hex({0xFF, 0x0F, 0x0F, 0x00, 0xF0, 0x00, 0x23, 0x01, 0x00, 0x0F}));
    EXPECT_NE(result.output.find("\ncolour zero 0xFFF\n"), std::string::npos);
}

TEST(pack_inputs, transparent_pixels_are_colour_zero_with_the_word_0)
{
    std::vector<uint32_t> colours = COLOURS;
    colours[0] = 0x00FFFFFF; // alpha 0, whatever its colour
    const colour_picture image = random_colour_picture(2, 2, colours, 13);
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    const tool_result result = run_pack(dir, {"a.png"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.errors,
              "tilvex-pack: colour zero is 0x000 (the transparent pixels; its word is 0x000): set the backdrop to it\n");
    // The run names no mode, and its result is held against the packed 4-bit tiles. Opaque white
    // stays an ordinary entry although the transparent pixels have white channels too.
    const model_pack expected = model_single_palette({image}, model_mode::wsc_packed, 0, 0);
    EXPECT_EQ(hex(dir.read("a.pal")), hex(expected.palettes));
    EXPECT_EQ(hex(dir.read("a.gfx")), hex(expected.graphics));
}

TEST(pack_inputs, given_palettes_fix_the_colours_and_their_entries)
{
    const colour_picture image = random_colour_picture(4, 2, COLOURS, 14);
    // Palette 0 lacks green; palette 1 holds everything, in its own order.
    std::vector<uint16_t> words(32, 0);
    words[0] = 0x123;
    words[1] = 0xF00;
    words[2] = 0x00F;
    // Sixteen words make a palette, so words[16] is entry 0 of palette 1 and words[20] its entry
    // 4.
    words[16] = 0x123;
    words[20] = 0xFFF;
    words[21] = 0x0F0;
    words[22] = 0x00F;
    words[23] = 0xF00;
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    dir.write("fixed.pal", word_bytes(words));
    const tool_result result = run_pack(dir, {"--in-palette", "fixed.pal", "--palette-base", "6", "a.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(dir.read("a.pal"), word_bytes(words));
    EXPECT_NE(result.output.find("\n2 palettes (best possible: at least 2): 6 7\n"), std::string::npos)
        << result.output;
    // Every tile with green takes palette 7; tiles without it palette 6.
    const std::vector<uint16_t> entries = bytes_words(dir.read("a.map"));
    const bytes graphics = dir.read("a.gfx");
    for (size_t i = 0; i < entries.size(); ++i) {
        const int tx = static_cast<int>(i) % 4 * 8, ty = static_cast<int>(i) / 4 * 8;
        // Eight positions need at most eight tiles, so the low nine bits hold the whole number.
        const int tile = entries[i] & 511;
        const int palette = entries[i] >> 9 & 15;
        bool green = false;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                green = green || image.at(tx + x, ty + y) == 0xFF00F000;
                // A stored tile may be mirrored against the picture, so the entry's flips are
                // applied to find which stored pixel shows at x, y.
                const int sx = (entries[i] & 0x4000) ? 7 - x : x, sy = (entries[i] & 0x8000) ? 7 - y : y;
                const uint8_t b = graphics[static_cast<size_t>(tile * 32 + sy * 4 + sx / 2)];
                const int index = sx % 2 == 0 ? b >> 4 : b & 15;
                // With --palette-base 6 the file's two palettes become 6 and 7, so 6 comes off
                // before the lookup: palette 7, index 4 reads words[20], 0xFFF.
                ASSERT_EQ(words[static_cast<size_t>((palette - 6) * 16 + index)], colour12(image.at(tx + x, ty + y)));
            }
        }
        EXPECT_EQ(palette, green ? 7 : 6) << "position " << i;
    }
}

TEST(pack_inputs, an_indexed_png_gives_its_palettes_sixteen_entries_at_a_time)
{
    const colour_picture image = random_colour_picture(2, 1, COLOURS, 15);
    picture holder = blank_picture(8, 8);
    for (int i = 0; i < 32; ++i) {
        holder.set(i % 8, i / 8, 0);
    }
    // Zeroed first, so entries 5 to 15 give the 0 words expected below.
    palette colours{};
    colours[0] = 0x102030;
    colours[1] = 0xF00000;
    colours[2] = 0x00F000;
    colours[3] = 0x0000F0;
    colours[4] = 0xFFFFFF;
    png_options options;
    options.bit_depth = 8;
    options.palette_entries = 16;
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(image));
    dir.write("fixed.png", make_png(holder, colours, options));
    const tool_result result = run_pack(dir, {"--in-palette", "fixed.png", "a.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // The words keep the PNG's own order, 0xF00 before 0x00F, where a palette chosen by the pack
    // would ascend after entry 0; that shows the given one was used.
    EXPECT_EQ(hex(dir.read("a.pal")), hex(word_bytes({0x123, 0xF00, 0x0F0, 0x00F, 0xFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
}

} // namespace
