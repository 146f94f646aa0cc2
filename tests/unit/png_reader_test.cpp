// The PNG reader's read failures: bytes the file had when it was opened and
// no longer gives are never made up; the reader says it could not read them.
#include "png/png_reader.h"

#include "support/png_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t WINDOW_BYTES = 256 * 1024;
// Shared by the tests here, so each one closes its window before another is opened on the buffer.
unsigned char window_buffer[WINDOW_BYTES];
png_buffers png_rows; // the reader's rows, as a driver owns them

TEST(png_reader, lost_bytes_are_unreadable)
{
    SKIP_ON_WINDOWS("a file open for reading cannot be cut short from elsewhere under every runtime");
    // Random 4-bit pixels hardly compress: the file is larger than the window.
    picture image = random_picture(1024, 1024, 4);
    png_options options;
    options.compression_level = 1;
    const bytes file = make_png(image, grey_palette(), options);
    // The file is later cut to half its length. Being larger than two windows puts that cut beyond
    // the first 256 KiB, so the lost bytes cannot all have been buffered before they go.
    ASSERT_GT(file.size(), 2u * WINDOW_BYTES);
    for (bool interlaced : {false, true}) {
        scratch_dir dir;
        options.interlaced = interlaced;
        const bytes png = make_png(image, grey_palette(), options);
        dir.write("in.png", png);
        read_window input{};
        ASSERT_TRUE(window_open(&input, dir.file("in.png").c_str(), window_buffer, WINDOW_BYTES));
        png_reader reader{};
        image_palette colors{};
        ASSERT_EQ(png_ok, open_png(&reader, &input, &colors, &png_rows));
        // The cut has to come after window_open and open_png, which have seen the whole file. A
        // file that is already short when opened is a different case, reported as png_truncated in
        // the next test.
        dir.write("in.png", bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
        pixel_band band{};
        int bands = 0;
        // A false return ends the loop both after the last band and on a failure; only
        // reader.status tells the two apart.
        while (next_png_band(&reader, &band)) {
            ++bands;
        }
        // The whole image would give 1024 / 8 = 128 bands, so fewer shows that the reader stopped
        // and did not fill the lost rows with something else.
        EXPECT_LT(bands, 1024 / 8) << "interlaced " << interlaced;
        EXPECT_EQ(png_unreadable, reader.status) << "interlaced " << interlaced;
        close_png(&reader);
        window_close(&input);
    }
}

// Every band and the rest of the file decoded, keeping nothing: the status
// the whole file gets. The reader is closed afterwards.
png_status status_after_every_band(png_reader* reader)
{
    pixel_band band;
    // The return value of next_png_band is not needed: a failure shows in the status, and
    // next_top_row reaching the height ends a good file.
    while (reader->status == png_ok && reader->next_top_row < reader->height) {
        next_png_band(reader, &band);
    }
    // Taken before close_png, so nothing the closing does to the reader can change the answer.
    png_status status = reader->status;
    close_png(reader);
    return status;
}

TEST(png_reader, short_from_the_start_is_truncated)
{
    picture image = random_picture(64, 64, 4);
    const bytes png = make_png(image);
    scratch_dir dir;
    // The closing IEND chunk takes 12 bytes, so dropping 40 also takes 28 bytes from what stands
    // before it.
    dir.write("in.png", bytes(png.begin(), png.end() - 40));
    read_window input{};
    ASSERT_TRUE(window_open(&input, dir.file("in.png").c_str(), window_buffer, WINDOW_BYTES));
    png_reader reader{};
    image_palette colors{};
    png_status status = open_png(&reader, &input, &colors, &png_rows);
    // The missing end may be noticed at opening or only while decoding; both have to give the same
    // status. Bands are asked for only from a reader that opened.
    if (status == png_ok) {
        status = status_after_every_band(&reader);
    }
    EXPECT_EQ(png_truncated, status);
    window_close(&input);
}

TEST(png_reader, hands_out_bands_of_4_bit_indices_from_the_top)
{
    picture image = random_picture(16, 24, 6);
    for (int depth : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            picture limited = image;
            // Depth 1 gives 2 colours, depth 2 gives 4, and depths 4 and 8 both give 16, because a
            // band holds 4-bit indices even when the file stores 8 bits.
            int colours = depth >= 4 ? 16 : 1 << depth;
            for (uint8_t& value : limited.indices) {
                // Brings each index into the range of the depth: at depth 2 an index of 13 becomes
                // 1.
                value = static_cast<uint8_t>(value % colours);
            }
            png_options options;
            options.bit_depth = depth;
            options.palette_entries = colours;
            options.interlaced = interlaced;
            scratch_dir dir;
            dir.write("in.png", make_png(limited, grey_palette(), options));
            read_window input{};
            ASSERT_TRUE(window_open(&input, dir.file("in.png").c_str(), window_buffer, WINDOW_BYTES));
            png_reader reader{};
            image_palette colors{};
            ASSERT_EQ(png_ok, open_png(&reader, &input, &colors, &png_rows));
            for (int top = 0; top < 24; top += 8) {
                pixel_band band{};
                ASSERT_TRUE(next_png_band(&reader, &band)) << depth << interlaced << top;
                // 16 pixels at two to a byte, whatever depth the file has.
                EXPECT_EQ(8, band.row_bytes);
                for (int r = 0; r < 8; ++r) {
                    for (int x = 0; x < 16; ++x) {
                        const unsigned char byte = band_row(&band, r)[x / 2];
                        // The left pixel of a pair is in the high half: a byte of 0x3A gives 3 at
                        // even x and 10 at odd x.
                        const int index = x % 2 == 0 ? byte >> 4 : byte & 15;
                        ASSERT_EQ(limited.at(x, top + r), index) << depth << interlaced << " x " << x << " y " << top + r;
                    }
                }
            }
            EXPECT_EQ(png_ok, reader.status);
            close_png(&reader);
            window_close(&input);
        }
    }
}

} // namespace
