// Output files at the level of the stream: every byte arrives in order
// whatever the pieces, the final name is untouched until the commit, and a
// discarded output leaves nothing but what was there before. The built
// tools' behaviour on disk is tested in hostile/atomic_outputs_test.cpp.
#include "platform/output_file.h"

#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bytes pattern(int64_t length)
{
    bytes content(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        content[static_cast<size_t>(i)] = static_cast<uint8_t>((static_cast<uint64_t>(i) * 2654435761u) >> 13);
    }
    return content;
}

write_stream stream;
unsigned char buffer[256 * 1024];

bool commit_one(write_stream* output)
{
    write_stream* const outputs[1] = {output};
    held_signals held;
    bool committed = output_commit(outputs, 1, &held) == 1;
    release_cleanup_signals(&held);
    return committed;
}

// Writes `sizes` in turn through a buffer of `capacity` bytes, alternating
// stream_write and stream_append_space, and gives back what reached the file.
bytes write_in_pieces(int32_t capacity, const std::vector<int32_t>& sizes, bytes* sent)
{
    scratch_dir dir;
    EXPECT_TRUE(output_create(&stream, dir.file("out.bin").c_str(), buffer, capacity));
    bool through_space = false;
    for (int32_t size : sizes) {
        bytes piece = pattern(static_cast<int64_t>(sent->size()) + size);
        piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(sent->size()));
        if (through_space) {
            std::copy(piece.begin(), piece.end(), stream_append_space(&stream, size));
        } else {
            stream_write(&stream, piece.data(), size);
        }
        sent->insert(sent->end(), piece.begin(), piece.end());
        through_space = !through_space;
    }
    EXPECT_TRUE(output_finish(&stream));
    EXPECT_TRUE(commit_one(&stream));
    return dir.read("out.bin");
}

TEST(output_write, every_byte_arrives_in_order_across_buffer_refills)
{
    for (int32_t full : {64, 64 * 1024, 256 * 1024}) {
        // Small pieces, a piece that fills the buffer to the byte, a piece
        // that no longer fits, the whole buffer at once, and (plain writes
        // only) more than the buffer holds.
        const std::vector<int32_t> sizes = {1, 31, full - 32, 2, full, 3, 2 * full + 17, full - 3, 5};
        bytes sent;
        bytes written = write_in_pieces(full, sizes, &sent);
        EXPECT_EQ(sent.size(), written.size()) << full;
        EXPECT_TRUE(sent == written) << full;
    }
}

TEST(output_write, a_write_the_device_refuses_is_reported_at_finish)
{
    SKIP_ON_WINDOWS("no /dev/full to stand for a full disk");
    struct stat info;
    if (stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const struct {
        const char* name;
        int32_t size;
        bool through_space;
    } cases[] = {
        {"buffered", 10, false},
        {"more than the buffer", 256 * 1024 + 1, false},
        {"appended in place", 64, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(output_create(&stream, "/dev/full", buffer, sizeof buffer)) << c.name;
        EXPECT_EQ(placed_on_device, stream.placement) << c.name;
        bytes piece = pattern(c.size);
        if (c.through_space) {
            std::copy(piece.begin(), piece.end(), stream_append_space(&stream, c.size));
        } else {
            stream_write(&stream, piece.data(), c.size);
        }
        EXPECT_FALSE(output_finish(&stream)) << c.name;
        EXPECT_STREQ("No space left on device", output_error_text(stream.error)) << c.name;
        output_discard(&stream);
        EXPECT_EQ(0, stat("/dev/full", &info)) << "a device is never removed";
    }
}

// The final name holds the earlier file until the commit; in the meantime the
// output is a hidden file beside it, named after it.
TEST(output_commit, replaces_the_earlier_file_only_at_the_end)
{
    scratch_dir dir;
    dir.write("art.gfx", {1, 2, 3});
    ASSERT_TRUE(output_create(&stream, dir.file("art.gfx").c_str(), buffer, 64));
    stream_write(&stream, pattern(100).data(), 100);
    ASSERT_TRUE(output_finish(&stream));
    std::vector<std::string> names = dir.listing();
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(0u, names[0].find(".art.gfx.tilvex-")) << names[0];
    EXPECT_EQ(std::string(".art.gfx.tilvex-").size() + 6, names[0].size()) << names[0];
    EXPECT_EQ((bytes{1, 2, 3}), dir.read("art.gfx"));
    EXPECT_TRUE(commit_one(&stream));
    EXPECT_EQ(std::vector<std::string>{"art.gfx"}, dir.listing());
    EXPECT_EQ(pattern(100), dir.read("art.gfx"));
}

TEST(output_commit, discard_keeps_the_earlier_file)
{
    scratch_dir dir;
    dir.write("art.gfx", {1, 2, 3});
    ASSERT_TRUE(output_create(&stream, dir.file("art.gfx").c_str(), buffer, 64));
    stream_write(&stream, pattern(100).data(), 100);
    output_discard(&stream);
    EXPECT_EQ(std::vector<std::string>{"art.gfx"}, dir.listing());
    EXPECT_EQ((bytes{1, 2, 3}), dir.read("art.gfx"));

    ASSERT_TRUE(output_create(&stream, dir.file("new.gfx").c_str(), buffer, 64));
    ASSERT_TRUE(output_finish(&stream));
    output_discard(&stream);
    EXPECT_EQ(std::vector<std::string>{"art.gfx"}, dir.listing());
}

TEST(output_commit, several_outputs_go_in_place_together)
{
    scratch_dir dir;
    static write_stream second;
    static unsigned char second_buffer[64];
    ASSERT_TRUE(output_create(&stream, dir.file("a.gfx").c_str(), buffer, 64));
    ASSERT_TRUE(output_create(&second, dir.file("a.pal").c_str(), second_buffer, 64));
    stream_write(&stream, pattern(10).data(), 10);
    stream_write(&second, pattern(20).data(), 20);
    ASSERT_TRUE(output_finish(&stream));
    ASSERT_TRUE(output_finish(&second));
    write_stream* const outputs[2] = {&stream, &second};
    held_signals held;
    EXPECT_EQ(2, output_commit(outputs, 2, &held));
    release_cleanup_signals(&held);
    EXPECT_EQ((std::vector<std::string>{"a.gfx", "a.pal"}), dir.listing());
    EXPECT_EQ(pattern(10), dir.read("a.gfx"));
    EXPECT_EQ(pattern(20), dir.read("a.pal"));
}

// The most outputs a run may have (tilvex-pack writes up to 64), over two
// directories: every one is listed for clean-up, and the commit puts them all
// in place; when one rename fails (a directory with a file in it put at the
// 41st final name meanwhile), every earlier file is back, the first 40 new
// ones gone, and no hidden file is left in either directory.
TEST(output_commit, sixty_four_outputs_in_two_directories_go_in_place_together_or_not_at_all)
{
    static write_stream streams[OUTPUT_MAX_OPEN];
    static unsigned char buffers[OUTPUT_MAX_OPEN][64];
    write_stream* all[OUTPUT_MAX_OPEN];
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a rename fails" : "every rename succeeds");
        scratch_dir dir;
        std::filesystem::create_directory(dir.file("sub"));
        std::vector<std::string> names;
        for (int i = 0; i < OUTPUT_MAX_OPEN; ++i) {
            names.push_back((i % 2 == 0 ? "" : "sub/") + std::string("out") + std::to_string(i) + ".map");
            dir.write(names.back(), {static_cast<uint8_t>(i), 0xEE});
        }
        for (int i = 0; i < OUTPUT_MAX_OPEN; ++i) {
            ASSERT_TRUE(output_create(&streams[i], dir.file(names[i]).c_str(), buffers[i], 64)) << names[i];
            EXPECT_GE(streams[i].slot, 0) << names[i] << " is not listed for clean-up";
            const unsigned char content[3] = {static_cast<unsigned char>(i), 1, 2};
            stream_write(&streams[i], content, 3);
            ASSERT_TRUE(output_finish(&streams[i]));
            all[i] = &streams[i];
        }
        const int failing_at = 40;
        if (failing) {
            std::filesystem::remove(dir.file(names[failing_at]));
            std::filesystem::create_directory(dir.file(names[failing_at]));
            dir.write(names[failing_at] + "/inside", {1});
        }
        held_signals held;
        const int placed = output_commit(all, OUTPUT_MAX_OPEN, &held);
        release_cleanup_signals(&held);
        EXPECT_EQ(failing ? failing_at : OUTPUT_MAX_OPEN, placed);
        for (int i = 0; i < OUTPUT_MAX_OPEN; ++i) {
            if (failing && i == failing_at) {
                EXPECT_TRUE(std::filesystem::is_directory(dir.file(names[i])));
                continue;
            }
            const bytes wanted = failing ? bytes{static_cast<uint8_t>(i), 0xEE} : bytes{static_cast<uint8_t>(i), 1, 2};
            EXPECT_EQ(wanted, dir.read(names[i])) << names[i];
        }
        size_t top = 0;
        for (const std::string& name : dir.listing()) {
            EXPECT_EQ(std::string::npos, name.find(".tilvex-")) << name << " was left";
            ++top;
        }
        EXPECT_EQ(1u + OUTPUT_MAX_OPEN / 2, top);
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("sub"))) {
            EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tilvex-")) << entry.path();
        }
    }
}

} // namespace
