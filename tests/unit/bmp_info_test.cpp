/*
 * Checks what read_bmp_info reports about a bitmap and which status it gives a faulty one.
 * status_of writes the bytes to a scratch file, opens a read window on it and returns the status;
 * the shorter overload drops the facts. The parameterised cases each change a fresh 16 x 16 bitmap
 * and compare statuses, while the other tests look at the fields or vary the layout.
 */
#include "bmp/bmp_info.h"

#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

bmp_status status_of(const bytes& file, bmp_info* info)
{
    scratch_dir dir;
    dir.write("in.bmp", file);
    static unsigned char buffer[4096];
    read_window input{};
    // Only EXPECT works here: ASSERT returns without a value, which a function returning a status
    // cannot do.
    EXPECT_TRUE(window_open(&input, dir.file("in.bmp").c_str(), buffer, sizeof buffer));
    bmp_status status = read_bmp_info(&input, info);
    window_close(&input);
    return status;
}

bmp_status status_of(const bytes& file)
{
    bmp_info info{};
    return status_of(file, &info);
}

TEST(read_bmp_info, takes_the_facts_of_a_usual_bitmap)
{
    bmp_info info{};
    ASSERT_EQ(bmp_ok, status_of(make_bmp(blank_picture(16, 16)), &info));
    EXPECT_EQ(16, info.width);
    EXPECT_EQ(16, info.height);
    EXPECT_EQ(4, info.bits_per_pixel);
    // 14 + 40 header bytes, 64 of palette and 16 rows of 8 bytes make 246.
    EXPECT_EQ(246, info.file_size);
    EXPECT_EQ(8, info.row_bytes);
    EXPECT_EQ(54, info.palette_offset);
}

TEST(read_bmp_info, records_where_a_v4_or_v5_palette_starts)
{
    for (uint32_t header_size : {108u, 124u}) {
        bmp_layout layout;
        layout.info_header_size = header_size;
        bmp_info info{};
        ASSERT_EQ(bmp_ok, status_of(make_bmp(blank_picture(8, 8), grey_palette(), layout), &info));
        // The palette follows the info header: 14 + 108 = 122 and 14 + 124 = 138.
        EXPECT_EQ(static_cast<int32_t>(14 + header_size), info.palette_offset);
    }
}

struct header_case {
    const char* what;
    std::function<void(bytes*)> change;
    bmp_status expected;
};

// GoogleTest finds this by argument type and prints the label in place of the struct's raw bytes.
void PrintTo(const header_case& c, std::ostream* os)
{
    *os << c.what;
}

class header_cases : public testing::TestWithParam<header_case> {};

TEST_P(header_cases, gives_the_status_of_the_first_fault)
{
    bytes file = make_bmp(blank_picture(16, 16));
    GetParam().change(&file);
    EXPECT_EQ(GetParam().expected, status_of(file)) << GetParam().what;
}

// The row cases fit a limit at the palette's start, 54: 24 rows need 54 + 192 = 246 bytes, just
// what the file has, while 32 rows need 310. The cut to 150 fails because 16 rows need 182.
INSTANTIATE_TEST_SUITE_P(
    faults, header_cases,
    testing::Values(
        header_case{"28 bytes", [](bytes* f) { f->resize(28); }, bmp_too_short},
        header_case{"29 bytes of a good header", [](bytes* f) { f->resize(29); }, bmp_truncated},
        header_case{"8 bits", [](bytes* f) { put_u16(f, 28, 8); }, bmp_bad_depth},
        header_case{"1 bit", [](bytes* f) { put_u16(f, 28, 1); }, bmp_bad_depth},
        header_case{"24 bits", [](bytes* f) { put_u16(f, 28, 24); }, bmp_bad_depth},
        header_case{"only the low byte of the depth counts", [](bytes* f) { put_u16(f, 28, 0x0104); }, bmp_ok},
        header_case{"8 bits and width 10: the depth first",
                    [](bytes* f) {
                        // Width 10 is no multiple of 8 and would be a fault by itself, so this
                        // pins the order of the two checks.
                        put_u16(f, 28, 8);
                        put_u32(f, 18, 10);
                    },
                    bmp_bad_depth},
        header_case{"width 12", [](bytes* f) { put_u32(f, 18, 12); }, bmp_bad_size},
        header_case{"height 12", [](bytes* f) { put_u32(f, 22, 12); }, bmp_bad_size},
        header_case{"width 0", [](bytes* f) { put_u32(f, 18, 0); }, bmp_ok},
        header_case{"height 0", [](bytes* f) { put_u32(f, 22, 0); }, bmp_ok},
        header_case{"RLE4 compression", [](bytes* f) { put_u32(f, 30, 2); }, bmp_compressed},
        header_case{"top-down rows", [](bytes* f) { put_u32(f, 22, static_cast<uint32_t>(-16)); }, bmp_top_down},
        header_case{"negative width", [](bytes* f) { put_u32(f, 18, static_cast<uint32_t>(-16)); }, bmp_too_large},
        header_case{"width 65,536 + 16", [](bytes* f) { put_u32(f, 18, 0x10010); }, bmp_too_large},
        header_case{"height 65,536", [](bytes* f) { put_u32(f, 22, 0x10000); }, bmp_too_large},
        header_case{"OS/2 12-byte header", [](bytes* f) { put_u32(f, 14, 12); }, bmp_bad_header_size},
        header_case{"39-byte header", [](bytes* f) { put_u32(f, 14, 39); }, bmp_bad_header_size},
        header_case{"header size too big for the file", [](bytes* f) { put_u32(f, 14, 0xFFFFFFF0u); }, bmp_truncated},
        header_case{"cut inside the pixel rows", [](bytes* f) { f->resize(150); }, bmp_truncated},
        header_case{"height larger than the rows stored", [](bytes* f) { put_u32(f, 22, 32); }, bmp_truncated},
        header_case{"rows reaching into the palette only", [](bytes* f) { put_u32(f, 22, 24); }, bmp_ok},
        header_case{"a huge image claimed by a small file",
                    [](bytes* f) {
                        // Both sides are multiples of 8 below 65,536, so only the file's length
                        // can refuse them; the rows would take 32,764 x 65,528 = 2,146,959,392
                        // bytes, just under the signed 32-bit limit.
                        put_u32(f, 18, 65528);
                        put_u32(f, 22, 65528);
                    },
                    bmp_truncated}));

TEST(read_bmp_info, gap_or_short_colour_count_ok)
{
    bmp_layout layout;
    layout.gap_before_pixels = 100;
    bytes file = make_bmp(blank_picture(8, 8), grey_palette(), layout);
    // The palette still holds 16 entries; the smaller count must not fail the header.
    put_u32(&file, 46, 2); // colours used
    put_u32(&file, 10, 0xDEADBEEF); // pixel-data offset: never read
    EXPECT_EQ(bmp_ok, status_of(file));
}

} // namespace
