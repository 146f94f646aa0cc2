// Images at the extremes of what the header tests pass, as real files through
// the built binary: a side of 65,528 pixels (the largest multiple of 8 below
// 65,536) with the other side small, in every mode; files large enough that
// the reader's window must move (2 MB, wider than the window); and headers
// claiming the largest image on a small or a sparse file, which must be
// refused at once.
#include "hostile/hostile_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int LARGEST_SIDE = 65528;

struct extent {
    int width;
    int height;
};

void PrintTo(const extent& e, std::ostream* os)
{
    *os << e.width << "x" << e.height;
}

// An image built from a few random tiles, each placed unchanged or mirrored,
// with the map that must come of it: tiles are stored in the order their
// first placement appears, as first placed, and a later placement names that
// stored tile with the flips that turn it into this one.
struct tiled_image {
    picture image;
    bytes map;
    int unique = 0;
};

tiled_image tiled(int width, int height, int tile_kinds, uint32_t seed)
{
    picture kinds = random_picture(8 * tile_kinds, 8, seed);
    std::mt19937 random(seed + 1);
    tiled_image result;
    result.image = blank_picture(width, height);
    std::vector<int> stored_as(static_cast<size_t>(tile_kinds), -1); // slot of each kind
    std::vector<int> first_flips(static_cast<size_t>(tile_kinds), 0);
    for (int ty = 0; ty < height / 8; ++ty) {
        for (int tx = 0; tx < width / 8; ++tx) {
            int kind = static_cast<int>(random() % static_cast<uint32_t>(tile_kinds));
            int flips = static_cast<int>(random() % 4); // bit 0 left-right, bit 1 top-bottom
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int from_x = flips & 1 ? 7 - x : x;
                    int from_y = flips & 2 ? 7 - y : y;
                    result.image.set(tx * 8 + x, ty * 8 + y, kinds.at(kind * 8 + from_x, from_y));
                }
            }
            if (stored_as[kind] < 0) {
                stored_as[kind] = result.unique++;
                first_flips[kind] = flips;
            }
            int relative = flips ^ first_flips[kind];
            int entry = stored_as[kind] | (relative & 1 ? 0x4000 : 0) | (relative & 2 ? 0x8000 : 0);
            result.map.push_back(static_cast<uint8_t>(entry));
            result.map.push_back(static_cast<uint8_t>(entry >> 8));
        }
    }
    return result;
}

class extreme_sides : public testing::TestWithParam<extent> {};

TEST_P(extreme_sides, convert_every_tile_in_colour_and_mono)
{
    const extent e = GetParam();
    picture image = random_picture(e.width, e.height, 31);
    scratch_dir dir;
    bytes bitmap = make_bmp(image);
    dir.write("big.bmp", bitmap);
    for (run_mode mode : {run_mode::color, run_mode::mono}) {
        SCOPED_TRACE(mode_name(mode));
        tool_result run = run_hostile(dir.path(), mode_args("big.bmp", mode));
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(success_output(e.width, e.height, mode), run.output);
        bytes graphics = dir.read("big.gfx");
        size_t pixels = static_cast<size_t>(e.width) * e.height;
        ASSERT_EQ(mode == run_mode::mono ? pixels / 4 : pixels / 2, graphics.size());
        EXPECT_TRUE(graphics == (mode == run_mode::mono ? expected_mono_tiles(image) : expected_color_tiles(image)));
        EXPECT_EQ(bitmap, dir.read("big.bmp"));
    }
}

TEST_P(extreme_sides, a_map_of_few_tiles_names_each_position)
{
    const extent e = GetParam();
    tiled_image expected = tiled(e.width, e.height, 40, 32);
    scratch_dir dir;
    dir.write("big.bmp", make_bmp(expected.image));
    tool_result run = run_hostile(dir.path(), {"big.bmp", "-map"});
    int positions = e.width / 8 * (e.height / 8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_output(e.width, e.height, run_mode::map, positions - expected.unique), run.output);
    EXPECT_EQ(static_cast<size_t>(expected.unique) * 32, dir.read("big.gfx").size());
    EXPECT_TRUE(expected.map == dir.read("big.map")) << "the map differs";
}

TEST_P(extreme_sides, map_limit_cleans_up)
{
    const extent e = GetParam();
    scratch_dir dir;
    dir.write("big.bmp", make_bmp(random_picture(e.width, e.height, 33)));
    tool_result run = run_hostile(dir.path(), {"big.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + size_lines(e.width, e.height) + COLOR_LINES + too_many_tiles_line("big.bmp") + "\n",
              run.output);
    EXPECT_EQ(std::vector<std::string>{"big.bmp"}, dir.listing()) << "nothing of the failed run is left";
}

// 8 rows at the largest width, 8 columns at the largest height, and the same
// with 2 MB of pixels: 64 rows of the widest image, or 65,528 rows of 32 bytes.
INSTANTIATE_TEST_SUITE_P(sizes, extreme_sides,
                         testing::Values(extent{LARGEST_SIDE, 8}, extent{8, LARGEST_SIDE}, extent{LARGEST_SIDE, 64},
                                         extent{64, LARGEST_SIDE}),
                         [](const testing::TestParamInfo<extent>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

bytes largest_claim_header()
{
    bytes header = make_bmp(blank_picture(8, 8));
    put_u32(&header, 18, LARGEST_SIDE);
    put_u32(&header, 22, LARGEST_SIDE);
    return header;
}

TEST(largest_claims, on_a_small_file_are_refused_at_once)
{
    scratch_dir dir;
    dir.write("claim.bmp", largest_claim_header());
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        tool_result run = run_hostile(dir.path(), mode_args("claim.bmp", mode), run_deadline_seconds());
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(refusal_output(TRUNCATED), run.output);
        EXPECT_EQ((std::vector<std::string>{"claim.bmp"}), dir.listing());
    }
}

// A file of 2 GiB whose header claims the largest image: long enough for its
// pixel rows, too long for 32-bit offsets. Sparse, so it costs no disk.
TEST(largest_claims, on_a_2_gib_file_are_refused_at_once)
{
    scratch_dir dir;
    dir.write("huge.bmp", largest_claim_header());
    std::error_code error;
    std::filesystem::resize_file(dir.file("huge.bmp"), uint64_t{1} << 31, error);
    if (error) {
        GTEST_SKIP() << "cannot make a 2 GiB sparse file here: " << error.message();
    }
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        tool_result run = run_hostile(dir.path(), mode_args("huge.bmp", mode), run_deadline_seconds());
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(refusal_output(FILE_TOO_LARGE), run.output);
        EXPECT_EQ((std::vector<std::string>{"huge.bmp"}), dir.listing());
    }
    EXPECT_EQ(uint64_t{1} << 31, std::filesystem::file_size(dir.file("huge.bmp")));
}

} // namespace
