// RLE8 and RLE4 streams written by hand: every escape, the pixels they
// leave at index 0, and each way a stream can go wrong.
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An 8 x 8 picture of 8 palette colours; only its palette is used.
const rgba_picture& palette_picture()
{
    // Static, so the picture is built on the first call and the reference stays valid for every
    // case that shares it.
    static const rgba_picture image = make_picture(8, 8, 8, 11);
    return image;
}

// Depth and compression are set as a pair, since RLE4 belongs to 4-bit pixels and RLE8 to 8-bit
// ones. Without top_down the first row of the stream is the bottom row of the picture.
bmp_kind rle_kind(bool rle4, bool top_down = false)
{
    bmp_kind kind;
    kind.bits = rle4 ? 4 : 8;
    kind.compression = rle4 ? bmp_rle4 : bmp_rle8;
    kind.top_down = top_down;
    return kind;
}

// The picture's indices, 8 rows of 8 digits from the top down.
std::string index_rows(const read_result& result)
{
    // Adding an index to '0' gives one digit for indices 0 to 9, enough for 8 palette entries.
    // With the bars each row takes 9 characters, so x 3 of row 7 is character 7 * 9 + 3 = 66. 64
    // indices are read whatever the vector holds, so a caller checks its size first.
    std::string rows;
    for (size_t y = 0; y < 8; ++y) {
        for (size_t x = 0; x < 8; ++x) {
            rows += static_cast<char>('0' + result.indices[y * 8 + x]);
        }
        rows += y < 7 ? "|" : "";
    }
    return rows;
}

// The stream holds only the compressed commands; the headers and palette are put before it when
// the test builds the file.
struct rle_case {
    const char* name;
    bool rle4;
    bool top_down;
    bytes stream;
    const char* rows; // picture rows from the top, as index digits
};

// GoogleTest finds this through the argument's type, so it has to stand in the namespace of
// rle_case. Without it a failing case would print as raw bytes.
void PrintTo(const rle_case& c, std::ostream* out)
{
    *out << c.name;
}

// A command is a count and a value, or 0 and an escape: 0 ends the line, 1 the bitmap, 2 is a
// delta of x and y, and 3 or more is an absolute run padded to an even byte count. Take
// delta_across_rows: 01 01 sets x 0 of row 7, the delta 2, 3 moves from x 1, row 7 to x 3, row 4,
// where 02 02 writes two pixels; the end of line then leads to x 0 of row 3.
const rle_case DECODED[] = {
    // The header's worked example: a run, a padded absolute run, end of
    // line, a run, end of bitmap. Row 0 of the stream is the bottom row.
    {"runs_absolute_end_of_line_end_of_bitmap", false, false,
     {0x04, 0x03, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x08, 0x02, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|00000000|22222222|33331230"},
    {"delta_within_a_row", false, false, {0x02, 0x01, 0x00, 0x02, 0x03, 0x00, 0x01, 0x02, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|00000000|00000000|11000200"},
    {"delta_across_rows_leaves_them_zero", false, false,
     {0x01, 0x01, 0x00, 0x02, 0x02, 0x03, 0x02, 0x02, 0x00, 0x00, 0x05, 0x03, 0x00, 0x01},
     "00000000|00000000|00000000|33333000|00022000|00000000|00000000|10000000"},
    {"delta_to_the_last_row", false, false, {0x00, 0x02, 0x04, 0x07, 0x04, 0x05, 0x00, 0x01},
     "00005555|00000000|00000000|00000000|00000000|00000000|00000000|00000000"},
    {"absolute_run_of_odd_length_is_padded", false, false,
     {0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x03, 0x06, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|00000000|00000000|12345666"},
    {"end_of_line_in_every_row_without_end_of_bitmap", false, false,
     {0x08, 0x01, 0x00, 0x00, 0x08, 0x02, 0x00, 0x00, 0x08, 0x03, 0x00, 0x00, 0x08, 0x04, 0x00, 0x00,
      0x08, 0x05, 0x00, 0x00, 0x08, 0x06, 0x00, 0x00, 0x08, 0x07, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00},
     "11111111|77777777|66666666|55555555|44444444|33333333|22222222|11111111"},
    {"top_down_rows", false, true, {0x08, 0x01, 0x00, 0x00, 0x03, 0x02, 0x00, 0x01},
     "11111111|22200000|00000000|00000000|00000000|00000000|00000000|00000000"},
    {"rle4_run_alternates_its_two_nibbles", true, false, {0x07, 0x12, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|00000000|00000000|12121210"},
    {"rle4_absolute_runs_even_and_padded", true, false,
     {0x00, 0x03, 0x12, 0x30, 0x00, 0x05, 0x45, 0x67, 0x10, 0x00, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|00000000|00000000|12345671"},
    {"rle4_delta_and_end_of_line", true, false, {0x02, 0x33, 0x00, 0x02, 0x02, 0x01, 0x02, 0x44, 0x00, 0x00, 0x08,
                                                 0x55, 0x00, 0x01},
     "00000000|00000000|00000000|00000000|00000000|55555555|00004400|33000000"},
};

class rle_decoding : public ::testing::TestWithParam<rle_case> {};

// Wraps the case's stream in a BMP that carries the shared palette, reads it back and checks the
// indices first, then the colours they lead to.
TEST_P(rle_decoding, gives_the_written_pixels_and_index_0_elsewhere)
{
    const rle_case& c = GetParam();
    const read_result result = read_picture_bytes(write_bmp_with_data(palette_picture(), rle_kind(c.rle4, c.top_down),
                                                                      c.stream));
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    // Fatal, because index_rows and the loop below index 64 entries without looking at the size.
    ASSERT_EQ(result.indices.size(), 64u);
    EXPECT_EQ(index_rows(result), c.rows);
    const std::vector<uint32_t> colours = distinct_colours(palette_picture());
    // Each index is turned into a colour by way of a one-pixel picture, so the reader's colour is
    // held against the same conversion the other picture tests use. This relies on
    // distinct_colours listing the colours in palette order.
    for (size_t i = 0; i < 64; ++i) {
        rgba_picture one{1, 1, {colours[result.indices[i]]}};
        ASSERT_EQ(result.colors[i], expected_pixels(one)[0]) << "pixel " << i;
    }
}

// The case's name becomes part of the test's name, so names must be unique within the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(picture_reader, rle_decoding, ::testing::ValuesIn(DECODED),
                         [](const ::testing::TestParamInfo<rle_case>& param) { return std::string(param.param.name); });

// The detail is compared as a whole, so the row, byte offset and depth in it are all pinned. The
// band is -1 where the stream itself is at fault and 0 where the stream decodes but an index has
// no palette entry.
struct rle_fault {
    const char* name;
    bool rle4;
    bytes stream;
    picture_status status;
    int band;
    const char* detail;
};

void PrintTo(const rle_fault& c, std::ostream* out)
{
    *out << c.name;
}

// The stream starts at byte 86: 14 + 40 header bytes, 8 palette entries.
const rle_fault FAULTS[] = {
    {"run_past_the_end_of_the_row", false, {0x09, 0x01, 0x00, 0x01}, picture_damaged, -1,
     "RLE8 data runs past the end of row 7 (rows counted from the top, from 0)"},
    {"run_past_the_end_of_a_later_row", false, {0x08, 0x01, 0x00, 0x00, 0x05, 0x01, 0x04, 0x01, 0x00, 0x01},
     picture_damaged, -1, "RLE8 data runs past the end of row 6 (rows counted from the top, from 0)"},
    {"absolute_run_past_the_end_of_the_row", false, {0x04, 0x01, 0x00, 0x05, 1, 2, 3, 4, 5, 0, 0x00, 0x01},
     picture_damaged, -1, "RLE8 data runs past the end of row 7 (rows counted from the top, from 0)"},
    {"rle4_run_past_the_end_of_the_row", true, {0x09, 0x11, 0x00, 0x01}, picture_damaged, -1,
     "RLE4 data runs past the end of row 7 (rows counted from the top, from 0)"},
    {"delta_past_the_right_edge", false, {0x02, 0x01, 0x00, 0x02, 0x07, 0x00, 0x00, 0x01}, picture_damaged, -1,
     "an RLE8 delta of 7 right and 0 rows in row 7 moves past the picture (rows counted from the top, from 0)"},
    {"delta_past_the_top", false, {0x00, 0x02, 0x00, 0x08, 0x00, 0x01}, picture_damaged, -1,
     "an RLE8 delta of 0 right and 8 rows in row 7 moves past the picture (rows counted from the top, from 0)"},
    {"ends_without_end_of_bitmap", false, {0x08, 0x01, 0x00, 0x00}, picture_truncated, -1,
     "the RLE8 data ends at byte 90, in row 6, before its end-of-bitmap mark (rows counted from the top, from 0)"},
    {"ends_inside_an_absolute_run", false, {0x00, 0x05, 0x01, 0x02}, picture_truncated, -1,
     "the RLE8 data ends at byte 90, in row 7, before its end-of-bitmap mark (rows counted from the top, from 0)"},
    {"ends_inside_a_delta", false, {0x00, 0x02, 0x01}, picture_truncated, -1,
     "the RLE8 data ends at byte 89, in row 7, before its end-of-bitmap mark (rows counted from the top, from 0)"},
    {"ends_inside_a_command", false, {0x08}, picture_truncated, -1,
     "the RLE8 data ends at byte 87, in row 7, before its end-of-bitmap mark (rows counted from the top, from 0)"},
    {"index_past_the_palette", false, {0x03, 0x02, 0x01, 0x09, 0x00, 0x01}, picture_damaged, 0,
     "the pixel at x 3, y 7 has index 9; the palette has 8 entries"},
};

class rle_refusal : public ::testing::TestWithParam<rle_fault> {};

// The files here are bottom-up, so a stream's first row is reported as row 7. In
// ends_without_end_of_bitmap the 4 bytes from byte 86 end at byte 90, and the end of line has
// already moved on from row 7 to row 6. The three checks don't stop at a failure, so a wrong
// status still shows its text.
TEST_P(rle_refusal, names_the_row_counted_from_the_top)
{
    const rle_fault& c = GetParam();
    const read_result result = read_picture_bytes(write_bmp_with_data(palette_picture(), rle_kind(c.rle4), c.stream));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.failed_band, c.band);
    EXPECT_EQ(result.detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(picture_reader, rle_refusal, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<rle_fault>& param) { return std::string(param.param.name); });

// A stream far larger than the read window, its rows met from the file's
// end back to its start: every band still comes out right.
TEST(rle_decoding, a_tall_stream_larger_than_the_read_window)
{
    for (bool rle4 : {false, true}) {
        // 16 colours is the most that 4-bit indices can name, so the same picture serves both
        // depths.
        const rgba_picture image = make_picture(1024, 2048, 16, 5);
        const bytes file = write_bmp(image, rle_kind(rle4));
        // Guards the premise of the test: a file that fits in one window would pass without the
        // window ever having to move.
        ASSERT_GT(file.size(), static_cast<size_t>(PICTURE_WINDOW_BYTES));
        const read_result result = read_picture_bytes(file);
        ASSERT_EQ(result.status, picture_ok) << result.detail;
        EXPECT_EQ(result.colors, expected_pixels(image)) << (rle4 ? "RLE4" : "RLE8");
    }
}

} // namespace
