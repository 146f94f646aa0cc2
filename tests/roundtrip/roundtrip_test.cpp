// Every mode by round trip: a seeded bitmap full of exact and mirrored repeats
// is converted by tilvex, rendered back by tilvex-view, compared pixel by
// pixel with its source, and converted again to the same bytes.
//
// The seeds are TILVEX_ROUNDTRIP_FIRST_SEED onwards, TILVEX_ROUNDTRIP_SEEDS of
// them (scripts/roundtrip-soak.sh runs many); a failure names its seed.
#include "roundtrip/rendered_bmp.h"
#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string VIEW = TILVEX_VIEW_BINARY;
// Seeds per test when TILVEX_ROUNDTRIP_SEEDS is unset or empty.
constexpr int NORMAL_SUITE_SEEDS = 4;

// The mode decides which files a conversion leaves: .gfx in every mode, .pal in the two colour
// modes, .map in color_map alone.
enum convert_mode { plain_color, color_map, mono };

struct mode_case {
    // Becomes part of a GoogleTest test name, so keep to letters, digits and underscores.
    const char* name;
    convert_mode mode;
    const char* tilvex_option; // nullptr: none
};

const mode_case MODES[] = {
    {"colour", plain_color, nullptr},
    {"map", color_map, "-map"},
    {"mono", mono, "-4col"},
};

struct size_case {
    const char* name;
    int width;
    int height;
};

// Sides are multiples of 8, as tiles are 8 x 8. map_limit is 32 x 32 = 1024 tiles, the same bound
// the random sizes keep to; no_rows takes the refusal path in round_trip.
const size_case SIZES[] = {
    {"one_tile", 8, 8}, {"sample_size", 64, 32}, {"tall", 8, 320},        {"wide", 1024, 8},
    {"square", 96, 96}, {"no_rows", 16, 0},      {"map_limit", 256, 256},
};

// Random tiles, then about two thirds of the positions overwritten by an
// earlier tile, unchanged or mirrored any way; positions 1 to 3 always
// repeat tile 0 mirrored left-right, top-bottom and both.
picture repeating_picture(int width, int height, uint32_t seed)
{
    picture image = random_picture(width, height, seed);
    // A second generator, seeded apart from the picture's. The standard fixes mt19937's output,
    // and plain remainders are used instead of library distributions, whose results may differ
    // between platforms, so a seed gives the same choices everywhere.
    std::mt19937 random(seed * 7919u + 17u);
    int columns = width / 8;
    int positions = columns * (height / 8);
    // Indexed by position; row 0 is a filler, since the loop starts at 1.
    const bool forced[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Starting at 1 keeps the remainder by p defined, and `from` is below p, so the copied tile
    // already has its final content. The tile and both flips are drawn even for the forced
    // positions, which then override them.
    for (int p = 1; p < positions; ++p) {
        int from = static_cast<int>(random() % static_cast<uint32_t>(p));
        bool hflip = (random() & 1) != 0;
        bool vflip = (random() & 2) != 0;
        if (p < 4) {
            from = 0;
            hflip = forced[p][0];
            vflip = forced[p][1];
        } else if (random() % 3 == 0) {
            continue;
        }
        // Positions count along the rows: with 8 columns, p = 10 is column 2 of row 1.
        copy_tile(&image, from % columns, from / columns, p % columns, p / columns, hflip, vflip);
    }
    return image;
}

palette random_palette(uint32_t seed)
{
    std::mt19937 random(seed ^ 0xA5A5A5u);
    palette colors{};
    for (uint32_t& color : colors) {
        color = random() & 0xFFFFFF;
    }
    return colors;
}

std::vector<std::string> tilvex_args(const std::string& bitmap, const mode_case& mode)
{
    std::vector<std::string> args{bitmap};
    if (mode.tilvex_option != nullptr) {
        args.push_back(mode.tilvex_option);
    }
    return args;
}

// The files tilvex wrote for `stem` in this mode, in the order it creates them.
std::vector<bytes> converted_files(const scratch_dir& dir, const std::string& stem, const mode_case& mode)
{
    // round_trip relies on this order: the map, when there is one, is the last element, and both
    // conversions are compared by position.
    std::vector<bytes> files{dir.read(stem + ".gfx")};
    if (mode.mode != mono) {
        files.push_back(dir.read(stem + ".pal"));
    }
    if (mode.mode == color_map) {
        files.push_back(dir.read(stem + ".map"));
    }
    return files;
}

// The pixel width becomes tiles per row, so 64 gives --width 8. A scale of 1 is left out, which
// leaves the tool's default in use.
std::vector<std::string> view_args(const mode_case& mode, int width, int scale)
{
    std::vector<std::string> args{"art.gfx", "--width", std::to_string(width / 8), "-o", "view.bmp"};
    if (mode.mode != mono) {
        args.insert(args.end(), {"--pal", "art.pal"});
    } else {
        args.push_back("--mono");
    }
    if (mode.mode == color_map) {
        args.insert(args.end(), {"--map", "art.map"});
    }
    if (scale != 1) {
        args.insert(args.end(), {"--scale", std::to_string(scale)});
    }
    return args;
}

uint8_t expected_index(const mode_case& mode, uint8_t source)
{
    // A mono tile keeps the low two bits of an index: 13 comes back as 1.
    return mode.mode == mono ? source & 3 : source;
}

// The shades a mono picture shows: value 0 lightest, value 3 black.
uint32_t mono_shade(int value)
{
    const uint32_t shades[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    // Sixteen entries repeat the four shades: entry 6 has value 2, so 0x555555.
    return shades[value & 3];
}

void expect_same_palette(const mode_case& mode, const palette& source, const palette& rendered)
{
    for (int n = 0; n < 16; ++n) {
        if (mode.mode == mono) {
            EXPECT_EQ(mono_shade(n), rendered[n]) << "entry " << n;
        } else {
            // Four bits a channel survive the palette file, each widened to c x 17.
            uint32_t high_nibbles = source[n] & 0xF0F0F0;
            // For example 0x12AB7F keeps 0x10A070 and becomes 0x11AA77.
            EXPECT_EQ(high_nibbles | high_nibbles >> 4, rendered[n]) << "entry " << n;
        }
    }
}

// Both flip bits must match, so an entry with 0xC000 does not count as one with 0x4000 or 0x8000.
bool map_holds_flag(const bytes& map, uint16_t flags)
{
    for (size_t at = 0; at + 1 < map.size(); at += 2) {
        if ((get_u16(map, at) & 0xC000) == flags) {
            return true;
        }
    }
    return false;
}

// Runs one picture through both tools and back. The ASSERT macros leave just this function, so
// callers look at HasFatalFailure before going on with the next seed or mode.
void round_trip(const mode_case& mode, const size_case& size, uint32_t seed)
{
    SCOPED_TRACE(std::string(mode.name) + " " + size.name + ", seed " + std::to_string(seed));
    scratch_dir dir;
    picture source = repeating_picture(size.width, size.height, seed);
    palette colors = random_palette(seed);
    dir.write("art.bmp", make_bmp(source, colors));
    ASSERT_EQ(0, run_tool(dir.path(), tilvex_args("art.bmp", mode)).status);
    std::vector<bytes> first = converted_files(dir, "art", mode);
    // Four tiles are the least that contain positions 1 to 3, the forced mirrors of tile 0, which
    // should give one map entry for each flip combination.
    if (mode.mode == color_map && size.width * size.height >= 4 * 64) {
        for (uint16_t flags : {0x4000, 0x8000, 0xC000}) {
            EXPECT_TRUE(map_holds_flag(first.back(), flags)) << "no entry with flags " << flags;
        }
    }

    tool_result view = run_tool(dir.path(), view_args(mode, size.width, 1), VIEW);
    if (size.height == 0) {
        // tilvex takes a picture without rows; tilvex-view writes none, of
        // either kind, from the empty files it gives.
        EXPECT_EQ(1, view.status);
        EXPECT_EQ("tilvex-view: the picture would be " + std::to_string(size.width) +
                      " x 0 pixels; a bitmap needs at least one row\n",
                  view.errors);
        EXPECT_FALSE(dir.exists("view.bmp"));
        return;
    }
    ASSERT_EQ(0, view.status) << view.errors;
    EXPECT_EQ("", view.output);
    EXPECT_EQ("", view.errors);
    rendered_bmp rendered = read_rendered_bmp(dir.read("view.bmp"));
    // A fault leaves the picture unfilled, so stop before its sizes and pixels are used.
    ASSERT_EQ("", rendered.fault);
    ASSERT_EQ(size.width, rendered.image.width);
    ASSERT_EQ(size.height, rendered.image.height);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The short circuit counts mismatches alone, and the first five are described; the
            // total is checked after the loops.
            if (rendered.image.at(x, y) != expected_index(mode, source.at(x, y)) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(rendered.image.at(x, y)) << ", not "
                              << int(expected_index(mode, source.at(x, y)));
            }
        }
    }
    EXPECT_EQ(0, wrong) << "pixels differ";
    expect_same_palette(mode, colors, rendered.colors);

    // The second conversion writes view.* beside art.*, so neither set overwrites the other.
    // Widened palette channels keep their high nibble, so the palette words should come out equal
    // too.
    ASSERT_EQ(0, run_tool(dir.path(), tilvex_args("view.bmp", mode)).status);
    std::vector<bytes> second = converted_files(dir, "view", mode);
    // The loop below indexes both lists by the first one's size.
    ASSERT_EQ(first.size(), second.size());
    for (size_t n = 0; n < first.size(); ++n) {
        EXPECT_EQ(first[n], second[n]) << "output file " << n << " of the second conversion";
    }
}

class round_trips : public testing::TestWithParam<std::tuple<mode_case, size_case>> {};

TEST_P(round_trips, same_bytes_again)
{
    // The seeds run inside one test, so a longer run does not change the test names.
    for (uint32_t seed : roundtrip_seeds(NORMAL_SUITE_SEEDS)) {
        round_trip(std::get<0>(GetParam()), std::get<1>(GetParam()), seed);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Gives names such as colour_one_tile.
std::string round_trip_name(const testing::TestParamInfo<round_trips::ParamType>& param)
{
    return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

// Three modes by seven sizes make 21 tests.
INSTANTIATE_TEST_SUITE_P(modes_and_sizes, round_trips,
                         testing::Combine(testing::ValuesIn(MODES), testing::ValuesIn(SIZES)), round_trip_name);

// Sizes drawn from the seed too, within what a map can hold.
TEST(round_trips_random_sizes, every_mode)
{
    for (uint32_t seed : roundtrip_seeds(NORMAL_SUITE_SEEDS)) {
        std::mt19937 random(seed);
        int columns = 1 + static_cast<int>(random() % 40);
        // Keeps columns x rows within 1024: 40 columns allow 0 to 25 rows, at most 1000 tiles.
        // Zero rows can be drawn and then expects the refusal.
        int rows = static_cast<int>(random() % (1024 / columns + 1));
        size_case size{"random", columns * 8, rows * 8};
        for (const mode_case& mode : MODES) {
            round_trip(mode, size, seed);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// An enlarged picture: every source pixel becomes a scale x scale block.
TEST(round_trips_scaled, each_pixel_becomes_a_block)
{
    // The enlarged widths are 48, 48 and 40. They must stay multiples of 8, which
    // read_rendered_bmp demands.
    const struct {
        mode_case mode;
        int width, height, scale;
    } cases[] = {{MODES[1], 24, 16, 2}, {MODES[2], 16, 8, 3}, {MODES[0], 8, 8, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode.name) + " x" + std::to_string(c.scale));
        scratch_dir dir;
        picture source = repeating_picture(c.width, c.height, 42);
        dir.write("art.bmp", make_bmp(source, random_palette(42)));
        ASSERT_EQ(0, run_tool(dir.path(), tilvex_args("art.bmp", c.mode)).status);
        tool_result view = run_tool(dir.path(), view_args(c.mode, c.width, c.scale), VIEW);
        ASSERT_EQ(0, view.status) << view.errors;
        rendered_bmp rendered = read_rendered_bmp(dir.read("view.bmp"));
        ASSERT_EQ("", rendered.fault);
        ASSERT_EQ(c.width * c.scale, rendered.image.width);
        ASSERT_EQ(c.height * c.scale, rendered.image.height);
        picture expected = blank_picture(c.width * c.scale, c.height * c.scale);
        for (int y = 0; y < expected.height; ++y) {
            for (int x = 0; x < expected.width; ++x) {
                // Integer division maps each block to its source pixel: at scale 3, x = 3 to 5 all
                // read source column 1.
                expected.set(x, y, expected_index(c.mode, source.at(x / c.scale, y / c.scale)));
            }
        }
        EXPECT_EQ(expected.indices, rendered.image.indices);
    }
}

} // namespace
