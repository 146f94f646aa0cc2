/*
 * Checks that reads and views through a read window give the file's own bytes or fail, and that
 * the tile passes built on it notice lost data. The window tests compare results with a generated
 * pattern, first on an intact file and then on one cut short after opening. The last test carries
 * the same loss through the bitmap reader into the colour, mono and map passes. The tests share
 * one window buffer, so only one window may be open at a time.
 */
#include "platform/output_file.h"
#include "encode/output_buffers.h"
#include "platform/read_window.h"

#include "bmp/bmp_reader.h"
#include "cli/tile_passes.h"

#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr int32_t WINDOW_BYTES = 256 * 1024;
unsigned char window_buffer[WINDOW_BYTES];

// A byte that depends on its offset, so that a byte from the wrong place
// shows.
uint8_t pattern_byte(int64_t offset)
{
    // Bits 13 to 20 of the product are kept, so the pattern does not repeat every 256 bytes as the
    // offset's low byte would. Offsets one window (262,144) apart give bytes that differ by 32, so
    // data from a neighbouring window cannot pass for the right one.
    return static_cast<uint8_t>((static_cast<uint64_t>(offset) * 2654435761u) >> 13);
}

bytes pattern(int64_t length)
{
    bytes content(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        content[static_cast<size_t>(i)] = pattern_byte(i);
    }
    return content;
}

bytes slice(const bytes& file, int64_t offset, int32_t count)
{
    return bytes(file.begin() + offset, file.begin() + offset + count);
}

// A file three windows and a bit long, opened for reading.
struct large_file {
    // Declared first and so destroyed last: the destructor's body closes the window before the
    // directory is removed.
    scratch_dir dir;
    bytes content = pattern(3 * static_cast<int64_t>(WINDOW_BYTES) + 123);
    read_window file{};

    large_file()
    {
        dir.write("in.bin", content);
        EXPECT_TRUE(window_open(&file, dir.file("in.bin").c_str(), window_buffer, WINDOW_BYTES));
    }
    ~large_file() { window_close(&file); }
    int64_t length() const { return static_cast<int64_t>(content.size()); }
};

struct read_case {
    const char* name;
    int64_t offset;
    int32_t count;
    bool read;
};

TEST(window_read_at, each_byte_and_nothing_outside)
{
    large_file file;
    const int64_t length = file.length();
    // In this order: each read after the first starts where the window the
    // one before left has just ended, or runs past it.
    const read_case cases[] = {
        {"the last bytes", length - 4, 4, true},
        {"across the lower edge of a window at the end", length - WINDOW_BYTES - 3, 8, true},
        {"the first bytes", 0, 16, true},
        {"across the upper edge of a window at the start", WINDOW_BYTES - 5, 10, true},
        {"a whole window", 1000, WINDOW_BYTES, true},
        {"one byte in the middle", length / 2, 1, true},
        {"across the start", -3, 8, false},
        {"across the end", length - 5, 10, false},
        {"right after the end", length, 4, false},
        {"more than the window", 0, WINDOW_BYTES + 1, false},
    };
    for (const read_case& c : cases) {
        // The 0xEE filling shows up in the comparison if a read claims success without filling the
        // buffer. The max keeps a negative count from turning into a huge size.
        bytes got(static_cast<size_t>(std::max(c.count, 0)), 0xEE);
        bool read = window_read_at(&file.file, c.offset, got.data(), c.count);
        EXPECT_EQ(c.read, read) << c.name;
        // Refused cases must not reach slice: their offsets would form iterators outside the
        // content.
        if (c.read && read) {
            EXPECT_EQ(slice(file.content, c.offset, c.count), got) << c.name;
        }
    }
}

struct view_case {
    const char* name;
    int64_t offset;
    int32_t count;
    window_reach reach;
    bool viewed;
};

TEST(window_view, views_bytes_of_the_file_either_way_and_nothing_outside_it)
{
    large_file file;
    const int64_t length = file.length();
    // The two bands are 28,676 bytes long but start 32,768 apart, as rows with a stride of 4,096
    // do when only 4 bytes of the last one are wanted. The second lies wholly below the first, so
    // going down the file is covered too.
    const view_case cases[] = {
        {"a whole window at the start", 0, WINDOW_BYTES, reach_forward, true},
        {"a whole window at the end", length - WINDOW_BYTES, WINDOW_BYTES, reach_backward, true},
        {"the last byte", length - 1, 1, reach_backward, true},
        {"a band in the middle", 300001, 7 * 4096 + 4, reach_backward, true},
        {"the band below it", 300001 - 8 * 4096, 7 * 4096 + 4, reach_backward, true},
        {"the first byte", 0, 1, reach_backward, true},
        {"a piece further on", 500000, 100, reach_forward, true},
        {"across the start", -1, 10, reach_backward, false},
        {"across the end", length - 9, 10, reach_forward, false},
        {"after the end", length, 1, reach_forward, false},
        {"more than a window", 0, WINDOW_BYTES + 1, reach_forward, false},
        {"nothing", 10, 0, reach_forward, false},
        {"a negative count", 10, -1, reach_forward, false},
    };
    for (const view_case& c : cases) {
        // The bytes are compared before the next call, which may load other data into the same
        // buffer.
        const unsigned char* view = window_view(&file.file, c.offset, c.count, c.reach);
        if (!c.viewed) {
            EXPECT_EQ(nullptr, view) << c.name;
            continue;
        }
        ASSERT_NE(nullptr, view) << c.name;
        EXPECT_EQ(slice(file.content, c.offset, c.count), bytes(view, view + c.count)) << c.name;
    }
}

// A band walk from the end of the file loads the window once for as many
// bands as it holds: the view of the next band down is served from the same
// load, whatever the file's bytes are meanwhile.
TEST(window_view, a_backward_load_serves_the_bands_below)
{
    large_file file;
    // A band is 32,768 bytes, so a window holds eight. The file has 786,555 bytes: the two bands
    // start at 753,787 and 721,019, and a window ending with the file would start at 524,411,
    // below both.
    const int64_t band = 8 * 4096;
    const unsigned char* top = window_view(&file.file, file.length() - band, static_cast<int32_t>(band), reach_backward);
    ASSERT_NE(nullptr, top);
    const int64_t start = file.file.window_start;
    const unsigned char* below =
        window_view(&file.file, file.length() - 2 * band, static_cast<int32_t>(band), reach_backward);
    ASSERT_NE(nullptr, below);
    // An unchanged window start shows that the second view did not move the window.
    EXPECT_EQ(start, file.file.window_start);
    EXPECT_EQ(slice(file.content, file.length() - 2 * band, static_cast<int32_t>(band)),
              bytes(below, below + band));
}

TEST(window_view, lost_bytes_fail_view_and_read)
{
    SKIP_ON_WINDOWS("a file open for reading cannot be cut short from elsewhere under every runtime");
    scratch_dir dir;
    const bytes content = pattern(2 * static_cast<int64_t>(WINDOW_BYTES));
    dir.write("in.bin", content);
    read_window file{};
    ASSERT_TRUE(window_open(&file, dir.file("in.bin").c_str(), window_buffer, WINDOW_BYTES));
    // Rewriting truncates the same file in place, so the open window now stands on 1,000 bytes
    // although it was opened on 524,288.
    dir.write("in.bin", bytes(content.begin(), content.begin() + 1000));
    // 900 + 200 = 1,100 lies past the new end but well inside the old length.
    EXPECT_EQ(nullptr, window_view(&file, 900, 200, reach_backward));
    bytes got(16, 0xEE);
    EXPECT_FALSE(window_read_at(&file, 990, got.data(), 16)) << "10 bytes left of 16: no read, no zeros";
    // The failed read before this one must not spoil the window: bytes 990 to 999 still exist.
    EXPECT_TRUE(window_read_at(&file, 990, got.data(), 10));
    EXPECT_EQ(slice(content, 990, 10), bytes(got.begin(), got.begin() + 10));
    window_close(&file);
}

// A bitmap whose pixel rows go missing after its header was read: the tile
// passes stop with a read failure instead of converting made-up bytes.
TEST(tile_passes, pixel_rows_lost_since_the_header_was_read_fail_the_pass)
{
    SKIP_ON_WINDOWS("a file open for reading cannot be cut short from elsewhere under every runtime");
    // 54 header bytes, 64 of palette and 64 rows of 32 bytes make 2,166. The later cut to 200
    // keeps the header and palette but only 82 of the 2,048 pixel bytes.
    const bytes file = make_bmp(random_picture(64, 64, 5));
    const struct {
        const char* name;
        int pass;
    } passes[] = {{"colour", 0}, {"mono", 1}, {"map", 2}};
    for (const auto& p : passes) {
        scratch_dir dir;
        dir.write("in.bmp", file);
        read_window input{};
        ASSERT_TRUE(window_open(&input, dir.file("in.bmp").c_str(), window_buffer, WINDOW_BYTES));
        bmp_info info{};
        ASSERT_EQ(bmp_ok, read_bmp_info(&input, &info));
        dir.write("in.bmp", bytes(file.begin(), file.begin() + 200));
        // The whole bitmap fits in the window, so without this the passes could be served from
        // memory and never meet the cut.
        input.window_fill = 0; // forget what the header read loaded
        bmp_reader reader{};
        start_bmp_bands(&reader, &input, &info);
        // The band source holds a pointer to the reader, which was started on the input and info,
        // so all three must outlive the pass.
        band_source bands{next_bmp_band, &reader, info.width, info.height};
        static unsigned char graphics_buffer[GRAPHICS_BUFFER_BYTES];
        static unsigned char map_buffer[MAP_BUFFER_BYTES];
        write_stream output{};
        write_stream map{};
        ASSERT_TRUE(output_create(&output, dir.file("out").c_str(), graphics_buffer, GRAPHICS_BUFFER_BYTES));
        ASSERT_TRUE(output_create(&map, dir.file("map").c_str(), map_buffer, MAP_BUFFER_BYTES));
        static map_pass_memory map_memory;
        int64_t high_index_pixels = 0;
        tile_map_facts facts{};
        switch (p.pass) {
        case 0:
            EXPECT_FALSE(write_color_tiles(&bands, &output)) << p.name;
            break;
        case 1:
            EXPECT_FALSE(write_mono_tiles(&bands, &output, &high_index_pixels)) << p.name;
            break;
        default:
            // This pass returns a status rather than a bool, so the test can demand the
            // unreadable-input result and not just some failure.
            EXPECT_EQ(TILE_MAP_UNREADABLE, build_tile_map(&bands, &map_memory, &output, &map, &facts)) << p.name;
            break;
        }
        window_close(&input);
        output_discard(&output);
        output_discard(&map);
    }
}

} // namespace
