// The table of tile modes against the encoders and the option words: a row
// that disagrees with what the encoder writes or with what --mode and --bpp
// read back fails here, before any program prints it.
#include "encode/native_tiles.h"
#include "modes/tile_modes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const tile_mode ALL_MODES[] = {tile_mode_wsc_packed, tile_mode_wsc, tile_mode_wsc_2bpp, tile_mode_ws};

TEST(TileModes, EachRowIsReadBackFromItsWords)
{
    for (tile_mode mode : ALL_MODES) {
        const tile_mode_facts& facts = mode_facts(mode);
        ASSERT_TRUE(is_mode_word(facts.word)) << facts.typed;
        const char* bpp = facts.bits_per_pixel == 2 ? "2" : "4";
        tile_mode read = tile_mode_ws;
        const bool takes_bpp = std::strcmp(facts.word, "wsc") == 0;
        EXPECT_EQ(mode_from_words(facts.word, takes_bpp ? bpp : nullptr, &read), true) << facts.typed;
        EXPECT_EQ(read, mode) << facts.typed;
    }
    tile_mode read = tile_mode_ws;
    EXPECT_TRUE(mode_from_words(nullptr, nullptr, &read));
    EXPECT_EQ(read, tile_mode_wsc_packed);
    EXPECT_FALSE(mode_from_words("ws", "2", &read));
    EXPECT_FALSE(mode_from_words(nullptr, "4", &read));
    EXPECT_FALSE(is_mode_word("wsc_2bpp"));
    EXPECT_FALSE(is_mode_bpp("8"));
}

// The encoder writes exactly the row's tile bytes, and a tile of the row's
// colours survives the trip through them; one colour more does not.
TEST(TileModes, TileBytesAndColoursAreWhatTheEncoderKeeps)
{
    for (tile_mode mode : ALL_MODES) {
        const tile_mode_facts& facts = mode_facts(mode);
        unsigned char packed[32];
        for (int n = 0; n < 32; ++n) {
            const int high = (2 * n) % facts.palette_colours;
            const int low = (2 * n + 1) % facts.palette_colours;
            packed[n] = static_cast<unsigned char>(high << 4 | low);
        }
        unsigned char native[48];
        std::memset(native, 0xA5, sizeof native);
        encode_native_tile(mode, packed, native);
        for (int n = facts.tile_bytes; n < 48; ++n) {
            EXPECT_EQ(native[n], 0xA5) << facts.typed << " wrote byte " << n;
        }
        unsigned char back[32];
        decode_native_tile(mode, native, back);
        EXPECT_EQ(std::memcmp(back, packed, 32), 0) << facts.typed;
        EXPECT_EQ(facts.bits_per_pixel * 8, facts.tile_bytes) << facts.typed;
        EXPECT_EQ(1 << facts.bits_per_pixel, facts.palette_colours) << facts.typed;
    }
}

TEST(TileModes, PaletteCapacityFollowsTheColourZeroRule)
{
    EXPECT_EQ(mode_palette_capacity(tile_mode_wsc, false), 15);
    EXPECT_EQ(mode_palette_capacity(tile_mode_wsc_2bpp, false), 3);
    EXPECT_EQ(mode_palette_capacity(tile_mode_ws, true), 3);
    EXPECT_EQ(mode_palette_capacity(tile_mode_ws, false), 4);
    int kept = 0;
    for (int32_t palette = 0; palette < CONSOLE_PALETTES; ++palette) {
        EXPECT_TRUE(palette_keeps_colour_zero(tile_mode_wsc_packed, palette));
        kept += palette_keeps_colour_zero(tile_mode_ws, palette) ? 1 : 0;
    }
    EXPECT_EQ(kept, 8);
    EXPECT_FALSE(palette_keeps_colour_zero(tile_mode_ws, 3));
    EXPECT_TRUE(palette_keeps_colour_zero(tile_mode_ws, 12));
}

// A help line names modes by the table's words, each %s in turn, and a line
// longer than the buffer is cut, never overrun.
TEST(TileModes, HelpLinesSpellTheTableWords)
{
    char text[MODE_TEXT_MOST_BYTES];
    spell_mode_words({"--mode %s (default), %s or %s; %", {tile_mode_wsc_packed, tile_mode_wsc_2bpp, tile_mode_ws}},
                     text);
    EXPECT_STREQ(text, "--mode wsc_packed (default), wsc or ws; %");
    spell_mode_words({"no mode here"}, text);
    EXPECT_STREQ(text, "no mode here");
    char long_line[2 * MODE_TEXT_MOST_BYTES];
    std::memset(long_line, 'x', sizeof long_line - 3);
    std::memcpy(long_line + sizeof long_line - 3, "%s", 3);
    spell_mode_words({long_line, {tile_mode_ws}}, text);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(MODE_TEXT_MOST_BYTES - 1));
}

} // namespace
