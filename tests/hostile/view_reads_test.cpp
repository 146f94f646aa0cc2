// tilvex-view's reads of the graphics file do not depend on the map's order:
// the tiles a map addresses are read once, a window at a time, however the
// entries jump between them (a map alternating between the first and the
// last tile once reloaded the window for every entry). Counted through the
// read-fault library's log, never timed.
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string VIEW = TILVEX_VIEW_BINARY;

bytes entry_bytes(const std::vector<uint16_t>& pattern, size_t count)
{
    bytes file;
    for (size_t n = 0; n < count; ++n) {
        uint16_t entry = pattern[n % pattern.size()];
        file.push_back(static_cast<uint8_t>(entry & 0xFF));
        file.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return file;
}

long long logged_reads(const std::string& log)
{
    std::ifstream in(log);
    std::string word;
    long long reads = -1;
    in >> word >> reads;
    return reads;
}

struct jumping_map {
    const char* name;
    std::vector<std::string> format_args;
    int32_t tiles;           // in the graphics file, 32 bytes each
    uint16_t first_entry;    // the entry that shows tile 0
    uint16_t last_entry;     // the entry that shows the last tile
    int columns;             // entries a row; the map is square
    int bits;                // bits a pixel of the bitmap
    uint8_t first_pixel;     // the index tile 0 shows
    uint8_t last_pixel;      // the index the last tile shows
};

class map_order : public testing::TestWithParam<jumping_map> {};

// Tile 0 holds index 1, the last tile index 2 and every other tile index 3;
// the map alternates between the first and the last. The bitmap is exactly
// that pattern, and the graphics file is read a few times in all, not once
// an entry.
TEST_P(map_order, costs_no_reads_of_its_own)
{
    const jumping_map& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    bytes graphics(static_cast<size_t>(c.tiles) * 32, 0x33);
    std::fill(graphics.begin(), graphics.begin() + 32, 0x11);
    std::fill(graphics.end() - 32, graphics.end(), 0x22);
    dir.write("t.gfx", graphics);
    const size_t entries = static_cast<size_t>(c.columns) * static_cast<size_t>(c.columns);
    dir.write("t.map", entry_bytes({c.first_entry, c.last_entry}, entries));
    std::vector<std::string> args = {"t.gfx", "--map", "t.map", "--width", std::to_string(c.columns), "-o", "out.bmp"};
    args.insert(args.end(), c.format_args.begin(), c.format_args.end());
    started_tool tool = start_tool(dir.path(), args,
                                   read_faults(dir.file("t.gfx"), {{"TILVEX_FAULT_LOG", logs.file("reads")}}),
                                   logs.path(), "view", VIEW);
    ended_tool run = wait_for_tool(tool, 60);
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("", run.errors);

    // The 512 KiB of colour tiles come in two window loads.
    const long long reads = logged_reads(logs.file("reads"));
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 4) << "the graphics file is read again for the map's jumps";

    bytes picture = dir.read("out.bmp");
    const size_t pixel_offset = c.bits == 8 ? 1078 : 118;
    const size_t pixels_a_tile_row = c.bits == 8 ? 8 : 4;
    ASSERT_EQ(pixel_offset + entries * 8 * 8 * static_cast<size_t>(c.bits) / 8, picture.size());
    bytes pattern;
    for (uint8_t index : {c.first_pixel, c.last_pixel}) {
        uint8_t byte = c.bits == 8 ? index : static_cast<uint8_t>(index << 4 | index);
        pattern.insert(pattern.end(), pixels_a_tile_row, byte);
    }
    for (size_t at = pixel_offset; at < picture.size(); at += pattern.size()) {
        ASSERT_TRUE(std::equal(pattern.begin(), pattern.end(), picture.begin() + static_cast<long>(at)))
            << "byte " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    maps, map_order,
    testing::Values(jumping_map{"tilvex_map_tiles_0_and_16383", {}, 16384, 0, 16383, 512, 4, 1, 2},
                    jumping_map{"screen_entries_tiles_0_and_1023", {"--native"}, 1024, 0, 0x2000 | 511, 512, 8, 1, 2},
                    jumping_map{"screen_entries_from_tile_base_512",
                                {"--native", "--tile-base", "512"},
                                512,
                                0x2000,
                                0x2000 | 511 | 1 << 9, // palette 1: slot 1
                                256,
                                8,
                                1,
                                16 + 2}),
    [](const testing::TestParamInfo<jumping_map>& param) { return std::string(param.param.name); });

// The map is read twice, a 64 KiB window at a time: once for its check, once
// for the render, whether the picture is written from the bottom row up (a
// bitmap) or from the top down (a PNG).
TEST(map_reads, a_window_at_a_time_in_either_order)
{
    for (const std::string output : {"out.bmp", "out.png"}) {
        SCOPED_TRACE(output);
        scratch_dir dir;
        scratch_dir logs;
        dir.write("t.gfx", bytes(32 * 2, 0x12));
        dir.write("t.map", entry_bytes({0, 1}, 512 * 512)); // 512 KiB: 8 windows
        started_tool tool = start_tool(dir.path(), {"t.gfx", "--map", "t.map", "--width", "512", "-o", output},
                                       read_faults(dir.file("t.map"), {{"TILVEX_FAULT_LOG", logs.file("reads")}}),
                                       logs.path(), "view", VIEW);
        ended_tool run = wait_for_tool(tool, 60);
        ASSERT_EQ(0, run.status) << run.errors;
        const long long reads = logged_reads(logs.file("reads"));
        EXPECT_GE(reads, 8) << "the map was not read through";
        EXPECT_LE(reads, 18) << "the map window reloads for single bands";
    }
}

// Without a map the tiles are read a 256 KiB window at a time too, not once a
// band, in either order: 16,384 tiles (512 KiB) in bands of 64.
TEST(sheet_reads, a_window_at_a_time_in_either_order)
{
    for (const std::string output : {"out.bmp", "out.png"}) {
        SCOPED_TRACE(output);
        scratch_dir dir;
        scratch_dir logs;
        dir.write("t.gfx", bytes(32 * 16384, 0x12));
        started_tool tool = start_tool(dir.path(), {"t.gfx", "--width", "64", "-o", output},
                                       read_faults(dir.file("t.gfx"), {{"TILVEX_FAULT_LOG", logs.file("reads")}}),
                                       logs.path(), "view", VIEW);
        ended_tool run = wait_for_tool(tool, 60);
        ASSERT_EQ(0, run.status) << run.errors;
        const long long reads = logged_reads(logs.file("reads"));
        EXPECT_GE(reads, 2) << "the tiles were not read through";
        EXPECT_LE(reads, 3) << "the graphics window reloads for single bands";
    }
}

// A read of the graphics file that fails while the map's tiles are read in:
// "can't read", status 1, before the picture exists, and the earlier picture
// left as it was.
TEST(map_tiles, a_failed_read_keeps_the_earlier_picture)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.gfx", bytes(32 * 16384, 0x12));
    dir.write("t.map", entry_bytes({16383, 0}, 64));
    const bytes earlier(3000, 0x5A);
    dir.write("out.bmp", earlier);
    started_tool tool =
        start_tool(dir.path(), {"t.gfx", "--map", "t.map", "--width", "8", "-o", "out.bmp"},
                   read_faults(dir.file("t.gfx"), {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "1"},
                                                   {"TILVEX_FAULT_LOG", logs.file("reads")}}),
                   logs.path(), "view", VIEW);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_EQ("tilvex-view: can't read 't.gfx'\n", run.errors);
    EXPECT_EQ(earlier, dir.read("out.bmp"));
    EXPECT_EQ((std::vector<std::string>{"out.bmp", "t.gfx", "t.map"}), dir.listing());
    EXPECT_EQ(2, logged_reads(logs.file("reads"))) << "reads go on after the failed one";
}

// A temporary file of the picture has appeared: the checks are over.
bool picture_started(const scratch_dir& dir)
{
    for (const std::string& name : dir.listing()) {
        if (name.rfind(".out.bmp.tilvex-", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The map rewritten in place after it was checked, with entries below the
// tile base: the render reads it again band by band and must not take the
// new entries as tiles of memory it never read; it stops with "can't read"
// and leaves no picture.
TEST(map_tiles, a_map_changed_after_its_check_is_not_trusted)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.gfx", bytes(32 * 4, 0x12));
    // 128 x 512 entries of tile 512, 128 KiB: two of the map window's loads.
    const size_t entries = 128 * 512;
    dir.write("t.map", entry_bytes({0x2000}, entries));
    started_tool tool = start_tool(dir.path(),
                                   {"t.gfx", "--map", "t.map", "--width", "128", "--tile-base", "512", "-o", "out.bmp"},
                                   read_faults(dir.file("t.map"), {{"TILVEX_FAULT_DELAY_MS", "200"}}), logs.path(),
                                   "view", VIEW);
    ASSERT_TRUE(wait_until([&] { return picture_started(dir); }, 20)) << "the render never started";
    {
        // In place: the same file, as the run holds it open.
        std::fstream map(dir.file("t.map"), std::ios::in | std::ios::out | std::ios::binary);
        const bytes below(entries * 2, 0x00); // tile 0, below --tile-base 512
        map.write(reinterpret_cast<const char*>(below.data()), static_cast<std::streamsize>(below.size()));
    }
    ended_tool run = wait_for_tool(tool, 60);
    EXPECT_EQ(1, run.status) << run.errors;
    EXPECT_EQ("tilvex-view: can't read 't.map'\n", run.errors);
    EXPECT_EQ((std::vector<std::string>{"t.gfx", "t.map"}), dir.listing());
}

} // namespace
