#include "platform/byte_stream.h"

#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/output_buffers.h"

#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A byte that depends on its offset, so that a byte from the wrong place
// shows.
uint8_t pattern_byte(int64_t offset)
{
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

// What a read of `count` bytes at `offset` must give: the file's bytes, 0
// outside it.
bytes expected_read(const bytes& file, int64_t offset, int32_t count)
{
    bytes result(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        int64_t at = offset + i;
        if (at >= 0 && at < static_cast<int64_t>(file.size())) {
            result[static_cast<size_t>(i)] = file[static_cast<size_t>(at)];
        }
    }
    return result;
}

bytes operator+(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes read_at(byte_stream* stream, int64_t offset, int32_t count)
{
    bytes result(static_cast<size_t>(count), 0xEE);
    stream_seek(stream, offset);
    stream_read(stream, result.data(), count);
    return result;
}

// A file three windows and a bit long, opened for reading.
struct large_file {
    scratch_dir dir;
    bytes content = pattern(3 * static_cast<int64_t>(STREAM_SPAN_MAX) + 123);
    byte_stream stream{};

    large_file()
    {
        dir.write("in.bin", content);
        EXPECT_TRUE(stream_open_read(&stream, dir.file("in.bin").c_str()));
    }
    ~large_file() { stream_close(&stream); }
    int64_t length() const { return static_cast<int64_t>(content.size()); }
};

struct read_case {
    const char* name;
    int64_t offset;
    int32_t count;
};

TEST(stream_read, gives_each_byte_of_a_file_larger_than_the_window)
{
    large_file file;
    const int64_t length = file.length();
    // In this order: each read after the first starts where the window the
    // one before left has just ended, or runs past it.
    const read_case cases[] = {
        {"the last bytes", length - 4, 4},
        {"across the lower edge of a window at the end", length - STREAM_SPAN_MAX - 3, 8},
        {"the first bytes", 0, 16},
        {"across the upper edge of a window at the start", STREAM_SPAN_MAX - 5, 10},
        {"more than a window holds", 1000, STREAM_SPAN_MAX + 5000},
        {"one byte in the middle", length / 2, 1},
        {"the whole file", 0, static_cast<int32_t>(length)},
    };
    for (const read_case& c : cases) {
        EXPECT_EQ(expected_read(file.content, c.offset, c.count), read_at(&file.stream, c.offset, c.count)) << c.name;
        // The position is past the bytes read: the next read goes on from there.
        bytes next(4, 0xEE);
        stream_read(&file.stream, next.data(), 4);
        EXPECT_EQ(expected_read(file.content, c.offset + c.count, 4), next) << c.name << ", then 4 more";
    }
}

TEST(stream_read, bytes_outside_the_file_read_as_zero)
{
    scratch_dir dir;
    const bytes content = pattern(100);
    dir.write("in.bin", content);
    byte_stream stream{};
    ASSERT_TRUE(stream_open_read(&stream, dir.file("in.bin").c_str()));
    const read_case cases[] = {
        {"across the start", -3, 8},
        {"across the end", 95, 10},
        {"right after the end", 100, 4},
        {"before the start", -10, 4},
        {"far past the end", int64_t{1} << 40, 4},
        {"over the whole file and both sides", -2, 104},
    };
    for (const read_case& c : cases) {
        EXPECT_EQ(expected_read(content, c.offset, c.count), read_at(&stream, c.offset, c.count)) << c.name;
        bytes next(2, 0xEE);
        stream_read(&stream, next.data(), 2);
        EXPECT_EQ(expected_read(content, c.offset + c.count, 2), next) << c.name << ", then 2 more";
    }
    stream_close(&stream);
}

struct span_case {
    const char* name;
    int64_t offset;
    int32_t count;
    bool viewed;
};

TEST(stream_span, views_bytes_of_the_file_and_nothing_outside_it)
{
    large_file file;
    const int64_t length = file.length();
    const span_case cases[] = {
        {"a whole window at the start", 0, STREAM_SPAN_MAX, true},
        {"a whole window at the end", length - STREAM_SPAN_MAX, STREAM_SPAN_MAX, true},
        {"the last byte", length - 1, 1, true},
        {"a band in the middle", 300001, 7 * 4096 + 4, true},
        {"the band below it", 300001 - 8 * 4096, 7 * 4096 + 4, true},
        {"the first byte", 0, 1, true},
        {"across the start", -1, 10, false},
        {"across the end", length - 9, 10, false},
        {"after the end", length, 1, false},
        {"more than a window", 0, STREAM_SPAN_MAX + 1, false},
        {"nothing", 10, 0, false},
        {"a negative count", 10, -1, false},
    };
    for (const span_case& c : cases) {
        const unsigned char* view = stream_span(&file.stream, c.offset, c.count);
        if (!c.viewed) {
            EXPECT_EQ(nullptr, view) << c.name;
            continue;
        }
        ASSERT_NE(nullptr, view) << c.name;
        EXPECT_EQ(expected_read(file.content, c.offset, c.count), bytes(view, view + c.count)) << c.name;
    }
}

TEST(stream_span, leaves_the_read_position_alone)
{
    large_file file;
    stream_seek(&file.stream, 500);
    ASSERT_NE(nullptr, stream_span(&file.stream, file.length() - 4096, 4096));
    bytes next(4, 0xEE);
    stream_read(&file.stream, next.data(), 4);
    EXPECT_EQ(expected_read(file.content, 500, 4), next);
}

TEST(stream_span, bytes_lost_since_the_file_was_opened_give_no_view_and_fail_the_stream)
{
    SKIP_ON_WINDOWS("a file open for reading cannot be cut short from elsewhere under every runtime");
    scratch_dir dir;
    const bytes content = pattern(2 * static_cast<int64_t>(STREAM_SPAN_MAX));
    dir.write("in.bin", content);
    byte_stream stream{};
    ASSERT_TRUE(stream_open_read(&stream, dir.file("in.bin").c_str()));
    dir.write("in.bin", bytes(content.begin(), content.begin() + 1000));
    EXPECT_FALSE(stream_read_failed(&stream));
    EXPECT_EQ(nullptr, stream_span(&stream, 900, 200));
    EXPECT_TRUE(stream_read_failed(&stream)) << "the file gave fewer bytes than it held";
    EXPECT_EQ(0, stream_read_error(&stream)) << "no I/O error: the file shrank";
    EXPECT_EQ(bytes(16, 0), read_at(&stream, 0, 16)) << "a failed stream reads no more";
    stream_close(&stream);
}

// The tile passes view a band whole; a band that runs off the start of the
// file (a height the file cannot hold, which the header checks refuse before
// any pass) falls back to row reads, its missing bytes as 0.
TEST(tile_passes, rows_before_the_start_of_the_file_read_as_zero)
{
    scratch_dir dir;
    const bytes file = make_bmp(random_picture(16, 8, 5)); // 14 + 40 + 64 + 64 bytes
    dir.write("in.bmp", file);
    bmp_info info{};
    info.width = 16;
    info.height = 48; // rows 23 and up lie before offset 0
    info.bits_per_pixel = 4;
    info.file_size = static_cast<int32_t>(file.size());
    info.row_bytes = 8;
    info.palette_offset = 54;

    bytes color_expected;
    bytes mono_expected;
    for (int top = 0; top < info.height; top += 8) {
        for (int x = 0; x < info.row_bytes; x += 4) {
            for (int r = 0; r < 8; ++r) {
                int64_t offset = info.file_size - static_cast<int64_t>(info.row_bytes) * (top + r + 1) + x;
                bytes row = expected_read(file, offset, 4);
                unsigned char planes[2];
                encode_mono_row(row.data(), planes);
                color_expected = color_expected + row;
                mono_expected = mono_expected + bytes(planes, planes + 2);
            }
        }
    }

    const struct {
        const char* name;
        void (*pass)(byte_stream*, const bmp_info*, write_stream*);
        const bytes* expected;
    } passes[] = {{"colour", write_color_tiles, &color_expected}, {"mono", write_mono_tiles, &mono_expected}};
    for (const auto& p : passes) {
        byte_stream input{};
        static write_stream output;
        static unsigned char buffer[GRAPHICS_BUFFER_BYTES];
        ASSERT_TRUE(stream_open_read(&input, dir.file("in.bmp").c_str()));
        ASSERT_TRUE(output_create(&output, dir.file("out").c_str(), buffer, GRAPHICS_BUFFER_BYTES));
        p.pass(&input, &info, &output);
        EXPECT_FALSE(stream_read_failed(&input)) << "bytes outside the file are no failed read";
        stream_close(&input);
        ASSERT_TRUE(output_finish(&output));
        write_stream* const outputs[1] = {&output};
        ASSERT_EQ(1, output_commit(outputs, 1));
        EXPECT_EQ(hex(*p.expected), hex(dir.read("out"))) << p.name;
    }
}

} // namespace
