// The decoders undo the encoders exactly, over every value they can meet.
#include "encode/mono_decode.h"
#include "encode/mono_tiles.h"
#include "encode/palette.h"
#include "encode/palette_decode.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(palette_decode, worked_example)
{
    // Each four-bit channel is widened by repeating its digit, so 0x8 becomes 0x88; red sits in
    // bits 8-11, green in 4-7 and blue in 0-3.
    rgb_color color = decode_color_word(0x0F81);
    EXPECT_EQ(0xFF, color.red);
    EXPECT_EQ(0x88, color.green);
    EXPECT_EQ(0x11, color.blue);
    // Words are stored low byte first, and the second argument counts words, not bytes: index 1
    // reads 0x70, 0x0F as 0x0F70.
    const unsigned char file[4] = {0x81, 0x0F, 0x70, 0x0F};
    EXPECT_EQ(0x0F81, palette_file_word(file, 0));
    EXPECT_EQ(0x0F70, palette_file_word(file, 1));
}

TEST(palette_decode, every_word_encodes_back_and_the_top_bits_play_no_part)
{
    for (uint16_t word = 0; word < 0x1000; ++word) {
        rgb_color color = decode_color_word(word);
        // color_word takes blue first and red last, so the channels are passed in reverse of the
        // word's own order.
        ASSERT_EQ(word, color_word(color.blue, color.green, color.red)) << word;
        rgb_color with_top_bits = decode_color_word(static_cast<uint16_t>(word | 0xF000));
        ASSERT_EQ(color.red, with_top_bits.red);
        ASSERT_EQ(color.green, with_top_bits.green);
        ASSERT_EQ(color.blue, with_top_bits.blue);
    }
    EXPECT_EQ(0, decode_color_word(0x000).red);
    EXPECT_EQ(255, decode_color_word(0xFFF).blue);
}

TEST(mono_decode, worked_examples)
{
    // planes[0] gives each pixel's low bit and planes[1] its high bit, leftmost pixel in bit 7. In
    // 0x5A, 0x3C the second pixel has bits 1 and 0, making 1, and the third 0 and 1, making 2.
    const struct {
        unsigned char planes[2];
        const char* row;
    } cases[] = {{{0x5A, 0x3C}, "01 23 32 10"},
                 {{0x80, 0x01}, "10 00 00 02"},
                 {{0x00, 0x00}, "00 00 00 00"},
                 {{0xFF, 0xFF}, "33 33 33 33"}};
    for (const auto& c : cases) {
        unsigned char row[4];
        decode_mono_row(c.planes, row);
        EXPECT_EQ(c.row, hex(bytes(row, row + 4)));
    }
}

TEST(mono_decode, every_plane_pair_encodes_back)
{
    // The counter is an int because a 16-bit one would wrap before reaching 0x10000 and the loop
    // would not end.
    for (int pair = 0; pair < 0x10000; ++pair) {
        const unsigned char planes[2] = {static_cast<unsigned char>(pair & 0xFF),
                                         static_cast<unsigned char>(pair >> 8)};
        unsigned char row[4];
        decode_mono_row(planes, row);
        for (unsigned char byte : row) {
            ASSERT_EQ(0, byte & 0xCC) << "values above 3 from " << pair;
        }
        unsigned char again[2];
        encode_mono_row(row, again);
        ASSERT_EQ(planes[0], again[0]) << pair;
        ASSERT_EQ(planes[1], again[1]) << pair;
    }
}

TEST(mono_decode, a_tile_decodes_row_by_row_from_the_top)
{
    picture image = random_picture(8, 8, 3);
    // Two planes hold only the values 0-3, so higher index bits could not survive the trip.
    for (uint8_t& index : image.indices) {
        index &= 3;
    }
    bytes mono = expected_mono_tiles(image);
    unsigned char tile[32];
    decode_mono_tile(mono.data(), tile);
    EXPECT_EQ(expected_color_tiles(image), bytes(tile, tile + 32));
}

} // namespace
