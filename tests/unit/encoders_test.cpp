/*
 * Builds small bitmaps in memory, sends them through the palette, color tile and mono tile passes,
 * and compares the bytes that come out. Most tests go through one helper, which opens the bitmap
 * in a read window, reads its header, hands its rows to a pass as bands and reads back the
 * committed output. The others call the color word, row and band encoders directly. Expected
 * values are either literals worked out by hand or come from the support code's own encoding of
 * the same picture.
 */
#include "bmp/bmp_reader.h"
#include "cli/tile_passes.h"
#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/output_buffers.h"
#include "encode/palette.h"

#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

namespace {

enum pass_function { convert_palette_pass, write_color_tiles_pass, write_mono_tiles_pass };

// Shared by successive calls of run_pass, so a call must finish and commit its output before the
// next one starts.
unsigned char output_buffer[GRAPHICS_BUFFER_BYTES];

// Runs one pass on a bitmap through the bitmap reader and gives back what it
// wrote.
bytes run_pass(pass_function pass, const bytes& bitmap)
{
    scratch_dir dir;
    dir.write("in.bmp", bitmap);
    static unsigned char window[256 * 1024];
    read_window input{};
    static write_stream output;
    // The checks here are EXPECT, since gtest's ASSERT needs a function returning void. A failed
    // step is therefore reported and the run goes on with whatever state it left.
    EXPECT_TRUE(window_open(&input, dir.file("in.bmp").c_str(), window, sizeof window));
    bmp_info info{};
    EXPECT_EQ(bmp_ok, read_bmp_info(&input, &info));
    EXPECT_TRUE(output_create(&output, dir.file("out").c_str(), output_buffer, GRAPHICS_BUFFER_BYTES));
    bmp_reader reader{};
    start_bmp_bands(&reader, &input, &info);
    // The source holds a pointer to the local reader, which itself was started on the window and
    // header above, so all three must live until the pass returns.
    band_source bands{next_bmp_band, &reader, info.width, info.height};
    switch (pass) {
    case convert_palette_pass: {
        image_palette colors{};
        EXPECT_TRUE(read_bmp_palette(&input, &info, &colors));
        unsigned char words[PALETTE_FILE_BYTES];
        convert_palette(&colors, words);
        stream_write(&output, words, PALETTE_FILE_BYTES);
        break;
    }
    case write_color_tiles_pass:
        EXPECT_TRUE(write_color_tiles(&bands, &output));
        break;
    case write_mono_tiles_pass:
        // This declaration needs no braces only because its label is the last: a case added below
        // would jump past the initialisation and fail to compile.
        int64_t high_index_pixels = 0;
        EXPECT_TRUE(write_mono_tiles(&bands, &output, &high_index_pixels));
        break;
    }
    window_close(&input);
    EXPECT_TRUE(output_finish(&output));
    // The stream is finished before it is committed, and the result is read under its final name
    // only after the commit.
    write_stream* const outputs[1] = {&output};
    held_signals held;
    EXPECT_EQ(1, output_commit(outputs, 1, &held));
    release_cleanup_signals(&held);
    return dir.read("out");
}

struct word_case {
    uint8_t blue, green, red;
    uint16_t word;
};

TEST(color_word, keeps_the_high_nibble_of_each_channel)
{
    // The word is red, green, blue from bit 11 down, so 10 80 FF gives F, 8, 1: 0x0F81. Low
    // nibbles are dropped without rounding: 0x0F becomes 0 and 0x7F becomes 7.
    const word_case cases[] = {
        {0x10, 0x80, 0xFF, 0x0F81}, {0x0F, 0x7F, 0xF0, 0x0F70}, {0xFF, 0xFF, 0xFF, 0x0FFF},
        {0x00, 0x00, 0x00, 0x0000}, {0x33, 0x66, 0x99, 0x0963}, {0xEF, 0x1F, 0x20, 0x021E},
    };
    for (const word_case& c : cases) {
        EXPECT_EQ(c.word, color_word(c.blue, c.green, c.red));
    }
}

TEST(convert_palette, writes_sixteen_little_endian_words)
{
    palette colors = grey_palette();
    colors[0] = 0xFF8010; // bytes 10 80 FF
    colors[1] = 0xF07F0F; // bytes 0F 7F F0
    colors[2] = 0xFFFFFF;
    colors[3] = 0x000000;
    bytes bitmap = make_bmp(blank_picture(8, 8), colors);
    // The palette starts after 14 bytes of file header and 40 of info header. Entries take 4
    // bytes, so entry 4 lies at offset 70.
    bitmap[54 + 4 * 4 + 0] = 0x33; // entry 4: 33 66 99 AB, reserved byte set
    bitmap[54 + 4 * 4 + 1] = 0x66;
    bitmap[54 + 4 * 4 + 2] = 0x99;
    bitmap[54 + 4 * 4 + 3] = 0xAB;
    bytes words = run_pass(convert_palette_pass, bitmap);
    ASSERT_EQ(32u, words.size());
    EXPECT_EQ("81 0F 70 0F FF 0F 00 00 63 09", hex(bytes(words.begin(), words.begin() + 10)));
    for (int n = 5; n < 16; ++n) {
        // A grey entry holds n * 17 in each channel: entry 5 is 0x55, whose high nibble 5 gives
        // the word 0x0555.
        uint16_t level = static_cast<uint16_t>(n * 17 >> 4);
        EXPECT_EQ(level << 8 | level << 4 | level, get_u16(words, 2 * n)) << "entry " << n;
    }
}

TEST(convert_palette, reads_a_v5_palette_where_its_header_ends)
{
    bmp_layout layout;
    // The palette now starts at 14 + 124 = 138. Checking the first and the last word catches a
    // start that is off at either end.
    layout.info_header_size = 124;
    palette colors = grey_palette();
    colors[0] = 0xFF8010;
    bytes words = run_pass(convert_palette_pass, make_bmp(blank_picture(8, 8), colors, layout));
    ASSERT_EQ(32u, words.size());
    EXPECT_EQ(0x0F81, get_u16(words, 0));
    EXPECT_EQ(0x0FFF, get_u16(words, 30));
}

TEST(convert_palette, cut_short_reads_as_black)
{
    // A zero-sized image leaves nothing behind the header but what the file holds.
    bytes bitmap = make_bmp(blank_picture(0, 0));
    bitmap.resize(54 + 8 + 2); // two entries and half of the third
    bitmap[54 + 8] = 0xF0;     // blue of entry 2
    bitmap[54 + 9] = 0xF0;     // green of entry 2
    bytes words = run_pass(convert_palette_pass, bitmap);
    ASSERT_EQ(32u, words.size());
    EXPECT_EQ(0x0000, get_u16(words, 0));
    EXPECT_EQ(0x0111, get_u16(words, 2));
    // Blue and green of entry 2 survive the cut and its red is missing, so red counts as 0 and the
    // word is 0x00FF.
    EXPECT_EQ(0x00FF, get_u16(words, 4));
    for (int n = 3; n < 16; ++n) {
        EXPECT_EQ(0, get_u16(words, 2 * n));
    }
}

struct mono_case {
    uint8_t row[4];
    uint8_t plane0, plane1;
};

TEST(encode_mono_row, takes_the_two_low_bits_of_each_index_leftmost_in_bit_7)
{
    // Row 01 23 45 67 holds indices 0 to 7: their bits 0 run 01010101, or 0x55, and their bits 1
    // run 00110011, or 0x33. Indices 8 to 15 give the same planes because bits 2 and 3 are
    // ignored.
    const mono_case cases[] = {
        {{0x01, 0x23, 0x45, 0x67}, 0x55, 0x33}, {{0x89, 0xAB, 0xCD, 0xEF}, 0x55, 0x33},
        {{0x33, 0x33, 0x00, 0x00}, 0xF0, 0xF0}, {{0x10, 0x00, 0x00, 0x02}, 0x80, 0x01},
        {{0x01, 0x23, 0x32, 0x10}, 0x5A, 0x3C}, {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFF, 0xFF},
        {{0xCC, 0xCC, 0xCC, 0xCC}, 0x00, 0x00},
    };
    for (const mono_case& c : cases) {
        unsigned char planes[2];
        encode_mono_row(c.row, planes);
        EXPECT_EQ(c.plane0, planes[0]) << hex(bytes(c.row, c.row + 4));
        EXPECT_EQ(c.plane1, planes[1]) << hex(bytes(c.row, c.row + 4));
    }
}

TEST(write_color_tiles, an_8x8_tile_is_the_files_last_32_bytes_top_row_first)
{
    bytes bitmap = make_bmp(random_picture(8, 8, 7));
    bytes tile = run_pass(write_color_tiles_pass, bitmap);
    ASSERT_EQ(32u, tile.size());
    for (size_t r = 0; r < 8; ++r) {
        // Bitmap rows are stored bottom-up, so the top row is the last 4 bytes of the file and row
        // r ends 4 * r bytes before the end.
        bytes expected(bitmap.end() - 4 * static_cast<long>(r + 1), bitmap.end() - 4 * static_cast<long>(r));
        EXPECT_EQ(expected, bytes(tile.begin() + 4 * static_cast<long>(r), tile.begin() + 4 * static_cast<long>(r + 1)));
    }
}

TEST(write_color_tiles, a_row_of_indices_keeps_its_bytes)
{
    picture image = blank_picture(16, 8);
    for (int x = 0; x < 16; ++x) {
        image.set(x, 0, static_cast<uint8_t>(x));
    }
    bytes tiles = run_pass(write_color_tiles_pass, make_bmp(image));
    ASSERT_EQ(64u, tiles.size());
    EXPECT_EQ("01 23 45 67", hex(bytes(tiles.begin(), tiles.begin() + 4)));
    // The second tile starts at byte 32, so pixels 8 to 15 of the top row land there and not right
    // after the first four bytes.
    EXPECT_EQ("89 AB CD EF", hex(bytes(tiles.begin() + 32, tiles.begin() + 36)));
}

TEST(tile_passes, match_the_pixels_for_seeded_random_images)
{
    // The last two sizes have no pixels at all; the passes must still succeed and agree with the
    // expected tiles.
    const int sizes[][2] = {{8, 8}, {16, 16}, {24, 8}, {8, 40}, {64, 32}, {256, 8}, {8, 0}, {0, 8}};
    uint32_t seed = 1;
    for (const auto& size : sizes) {
        picture image = random_picture(size[0], size[1], seed++);
        bytes bitmap = make_bmp(image);
        EXPECT_EQ(expected_color_tiles(image), run_pass(write_color_tiles_pass, bitmap)) << size[0] << "x" << size[1];
        EXPECT_EQ(expected_mono_tiles(image), run_pass(write_mono_tiles_pass, bitmap)) << size[0] << "x" << size[1];
    }
}

TEST(write_mono_tiles, two_palettes_same_pixels_same_tiles)
{
    picture image = random_picture(16, 16, 99);
    palette other{};
    for (uint32_t n = 0; n < 16; ++n) {
        other[n] = 0x123456u * (n + 1);
    }
    EXPECT_EQ(run_pass(write_mono_tiles_pass, make_bmp(image)), run_pass(write_mono_tiles_pass, make_bmp(image, other)));
}

TEST(tile_passes, rows_found_from_the_end)
{
    picture image = random_picture(16, 16, 5);
    bmp_layout gap;
    gap.gap_before_pixels = 37;
    EXPECT_EQ(run_pass(write_color_tiles_pass, make_bmp(image)), run_pass(write_color_tiles_pass, make_bmp(image, grey_palette(), gap)));
}

// The encoders read a band through its stride alone: rows that lie top-down
// (a PNG's band buffer) or bottom-up (a bitmap's rows in its read window)
// give the same tiles.
TEST(band_encoders, give_the_same_tiles_whichever_way_the_rows_lie_in_memory)
{
    picture image = random_picture(24, 8, 17);
    const int32_t row_bytes = 12;
    bytes top_down(8 * row_bytes);
    bytes bottom_up(8 * row_bytes);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; x += 2) {
            uint8_t byte = static_cast<uint8_t>(image.at(x, y) << 4 | image.at(x + 1, y));
            top_down[static_cast<size_t>(y * row_bytes + x / 2)] = byte;
            // Row 0 goes to the last 12 bytes and row 7 to the first.
            bottom_up[static_cast<size_t>((7 - y) * row_bytes + x / 2)] = byte;
        }
    }
    const pixel_band bands[] = {
        {top_down.data(), row_bytes, row_bytes},
        {bottom_up.data() + 7 * row_bytes, -row_bytes, row_bytes},
    };
    for (const pixel_band& band : bands) {
        bytes color(8 * row_bytes);
        bytes mono(4 * row_bytes);
        encode_color_band(&band, color.data());
        encode_mono_band(&band, mono.data());
        EXPECT_EQ(hex(expected_color_tiles(image)), hex(color)) << "stride " << band.stride;
        EXPECT_EQ(hex(expected_mono_tiles(image)), hex(mono)) << "stride " << band.stride;
        unsigned char tile[COLOR_TILE_BYTES];
        // The 8 is a byte offset into the row: at 4 bytes a tile row it selects the third tile,
        // which the color band holds at bytes 64 to 95.
        read_color_tile(&band, 8, tile);
        EXPECT_EQ(hex(bytes(color.begin() + 64, color.begin() + 96)), hex(bytes(tile, tile + 32)));
    }
}

} // namespace
