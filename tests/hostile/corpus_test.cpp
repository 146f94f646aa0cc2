// Malformed bitmaps through the built binary: a valid bitmap cut at every
// length, and each header field the tool reads or checks set to edge values.
// Every run must end within a second, either completed with outputs of the
// size the header implies, or refused with one line, status -1 and nothing on
// disk; the input is never changed.
#include "hostile/hostile_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 16 x 16 pixels in 246 bytes: 14 + 40 header bytes, 64 palette bytes, 128
// pixel bytes; none of its four tiles repeats another.
picture sample_picture()
{
    return random_picture(16, 16, 77);
}

bytes sample_bitmap()
{
    return make_bmp(sample_picture());
}

// The palette file of the builder's grey palette: entry n is n x 17 in each
// channel, whose high nibble n gives the word 0x0nnn.
bytes grey_palette_file()
{
    bytes words;
    for (int n = 0; n < 16; ++n) {
        words.push_back(static_cast<uint8_t>(n << 4 | n));
        words.push_back(static_cast<uint8_t>(n));
    }
    return words;
}

// Checks a completed run's files by the sizes the header implies: colour
// width x height / 2, mono width x height / 4, map 32 bytes a unique tile and
// 2 bytes a tile position.
void expect_outputs_sized(const scratch_dir& dir, run_mode mode, int width, int height, const std::string& what)
{
    size_t pixels = static_cast<size_t>(width) * height;
    size_t positions = pixels / 64;
    std::vector<std::string> expected = mode_outputs("in.", mode);
    expected.insert(expected.begin(), "in.bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, dir.listing()) << what;
    bytes graphics = dir.read("in.gfx");
    switch (mode) {
    case run_mode::color:
        EXPECT_EQ(pixels / 2, graphics.size()) << what;
        break;
    case run_mode::mono:
        EXPECT_EQ(pixels / 4, graphics.size()) << what;
        break;
    case run_mode::map: {
        EXPECT_EQ(2 * positions, dir.read("in.map").size()) << what;
        EXPECT_EQ(0u, graphics.size() % 32) << what;
        EXPECT_LE(graphics.size(), 32 * positions) << what;
        break;
    }
    }
    if (mode != run_mode::mono) {
        EXPECT_EQ(32u, dir.read("in.pal").size()) << what;
    }
}

// The console text of a completed map run names how many tiles repeated;
// everything else about it is fixed by the size.
int removed_tiles(const scratch_dir& dir, run_mode mode, int width, int height)
{
    if (mode != run_mode::map) {
        return 0;
    }
    return width / 8 * (height / 8) - static_cast<int>(dir.read("in.gfx").size() / 32);
}

class truncation : public testing::TestWithParam<run_mode> {};

TEST_P(truncation, every_length)
{
    const bytes full = sample_bitmap();
    ASSERT_EQ(246u, full.size());
    for (size_t length = 0; length <= full.size(); ++length) {
        const std::string what = "cut at " + std::to_string(length) + " bytes";
        scratch_dir dir;
        bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        dir.write("in.bmp", cut);
        tool_result run = run_hostile(dir.path(), mode_args("in.bmp", GetParam()), run_deadline_seconds());
        EXPECT_EQ(cut, dir.read("in.bmp")) << what;
        // Fewer than 29 bytes hold no depth byte; below 14 + 40 + 128 bytes the
        // rows would reach into the headers. From there on the rows are the
        // file's last 128 bytes, and the palette may be short (a bitmap may
        // store fewer than 16 entries), so the file converts.
        if (length < 29) {
            EXPECT_EQ(refusal_output(TOO_SHORT), run.output) << what;
        } else if (length < 182) {
            EXPECT_EQ(refusal_output(TRUNCATED), run.output) << what;
        } else {
            ASSERT_EQ(0, run.status) << what << "\n" << run.output;
            expect_outputs_sized(dir, GetParam(), 16, 16, what);
            EXPECT_EQ(success_output(16, 16, GetParam(), removed_tiles(dir, GetParam(), 16, 16)), run.output) << what;
            continue;
        }
        EXPECT_EQ(255, run.status) << what;
        EXPECT_EQ((std::vector<std::string>{"in.bmp"}), dir.listing()) << what;
    }
}

TEST_P(truncation, the_whole_file_converts_to_its_own_tiles)
{
    picture image = sample_picture();
    scratch_dir dir;
    dir.write("in.bmp", make_bmp(image));
    tool_result run = run_hostile(dir.path(), mode_args("in.bmp", GetParam()), run_deadline_seconds());
    ASSERT_EQ(0, run.status);
    EXPECT_EQ(GetParam() == run_mode::mono ? expected_mono_tiles(image) : expected_color_tiles(image),
              dir.read("in.gfx"));
}

INSTANTIATE_TEST_SUITE_P(modes, truncation, testing::ValuesIn(ALL_MODES), mode_test_name);

// One header field set to one value; `line` is the refusal expected, or
// nullptr for a run that completes with an image of `width` x `height`.
struct field_case {
    const char* field;
    size_t offset;
    int field_bytes; // 2 or 4
    uint32_t value;
    const char* line;
    int width;
    int height;
};

void PrintTo(const field_case& c, std::ostream* os)
{
    *os << c.field << " = 0x" << std::hex << c.value;
}

const uint32_t EDGE_VALUES[] = {0u,      1u,      7u,          8u,          0x7FFFu,    0x8000u,
                                0xFFFFu, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};

struct field_outcomes {
    const char* field;
    size_t offset;
    int field_bytes;
    // One entry per EDGE_VALUES entry: the refusal line, or nullptr.
    const char* lines[11];
    // For a completed run: the size the header then gives (0 = the value).
    int width;
    int height;
};

// Width and height as 16-bit values: 0 and 8 pass every test, an odd value
// fails the multiple-of-8 test on its low half, 0x8000 promises more rows
// than the file holds, 0x10000 and up or a set sign bit is out of range
// (the sign of the height says top-down).
const field_outcomes FIELD_OUTCOMES[] = {
    {"info_header_size", 14, 4,
     {SHORT_HEADER, SHORT_HEADER, SHORT_HEADER, SHORT_HEADER, TRUNCATED, TRUNCATED, TRUNCATED, TRUNCATED, TRUNCATED,
      TRUNCATED, TRUNCATED},
     16, 16},
    {"width", 18, 4,
     {nullptr, BAD_SIZE, BAD_SIZE, nullptr, BAD_SIZE, TRUNCATED, BAD_SIZE, TOO_LARGE, BAD_SIZE, TOO_LARGE, BAD_SIZE},
     0, 16},
    {"height", 22, 4,
     {nullptr, BAD_SIZE, BAD_SIZE, nullptr, BAD_SIZE, TRUNCATED, BAD_SIZE, TOO_LARGE, BAD_SIZE, TOP_DOWN, BAD_SIZE},
     16, 0},
    // A 16-bit field: the edge values' low halves, none of them 4.
    {"bits_per_pixel", 28, 2,
     {BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH, BAD_DEPTH,
      BAD_DEPTH},
     16, 16},
    {"compression", 30, 4,
     {nullptr, COMPRESSED, COMPRESSED, COMPRESSED, COMPRESSED, COMPRESSED, COMPRESSED, COMPRESSED, COMPRESSED,
      COMPRESSED, COMPRESSED},
     16, 16},
    // Fields the tool never reads: any value converts the same image.
    {"file_size_field", 2, 4,
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, 16, 16},
    {"pixel_data_offset", 10, 4,
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, 16, 16},
    {"colours_used", 46, 4,
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, 16, 16},
};

std::vector<field_case> field_cases()
{
    std::vector<field_case> cases;
    for (const field_outcomes& field : FIELD_OUTCOMES) {
        for (size_t v = 0; v < 11; ++v) {
            uint32_t value = EDGE_VALUES[v];
            int width = field.width == 0 ? static_cast<int>(value) : field.width;
            int height = field.height == 0 ? static_cast<int>(value) : field.height;
            cases.push_back(field_case{field.field, field.offset, field.field_bytes, value, field.lines[v], width,
                                       height});
        }
    }
    return cases;
}

std::string field_test_name(const testing::TestParamInfo<field_case>& info)
{
    char value[16];
    std::snprintf(value, sizeof value, "%X", static_cast<unsigned>(info.param.value));
    return std::string(info.param.field) + "_0x" + value;
}

class header_edges : public testing::TestWithParam<field_case> {};

TEST_P(header_edges, line_or_output)
{
    const field_case& c = GetParam();
    bytes bitmap = sample_bitmap();
    if (c.field_bytes == 2) {
        put_u16(&bitmap, c.offset, static_cast<uint16_t>(c.value));
    } else {
        put_u32(&bitmap, c.offset, c.value);
    }
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        scratch_dir dir;
        dir.write("in.bmp", bitmap);
        tool_result run = run_hostile(dir.path(), mode_args("in.bmp", mode), run_deadline_seconds());
        EXPECT_EQ(bitmap, dir.read("in.bmp"));
        if (c.line != nullptr) {
            EXPECT_EQ(255, run.status);
            EXPECT_EQ(refusal_output(c.line), run.output);
            EXPECT_EQ((std::vector<std::string>{"in.bmp"}), dir.listing());
            continue;
        }
        ASSERT_EQ(0, run.status) << run.output;
        expect_outputs_sized(dir, mode, c.width, c.height, "");
        EXPECT_EQ(success_output(c.width, c.height, mode, removed_tiles(dir, mode, c.width, c.height)), run.output);
        if (c.width == 16 && c.height == 16) {
            // A field the tool does not use changes nothing in the outputs.
            picture image = sample_picture();
            EXPECT_EQ(mode == run_mode::mono ? expected_mono_tiles(image) : expected_color_tiles(image),
                      dir.read("in.gfx"))
                << "(in map mode no tile of the sample repeats)";
            if (mode != run_mode::mono) {
                EXPECT_EQ(grey_palette_file(), dir.read("in.pal"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(fields, header_edges, testing::ValuesIn(field_cases()), field_test_name);

} // namespace
