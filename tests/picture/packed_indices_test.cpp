// give_packed_indices: an indexed picture of 1, 2 or 4 bits a pixel read as
// its indices two a byte gives the same index at every pixel, and the same
// refusal at the same band, as the same file read with colours; every other
// kind says no and reads as before.
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

bmp_kind bitmap(int bits, uint32_t compression = bmp_rgb, uint32_t header = 40, bool top_down = false)
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    kind.top_down = top_down;
    return kind;
}

png_kind png(int color_type, int depth, bool interlaced = false)
{
    png_kind kind;
    kind.color_type = color_type;
    kind.depth = depth;
    kind.interlaced = interlaced;
    return kind;
}

struct packed_case {
    const char* name;
    std::function<bytes()> file;
    bool packed; // give_packed_indices says yes
};

void PrintTo(const packed_case& c, std::ostream* out)
{
    *out << c.name;
}

// 40 x 24 pixels: a row of 20 bytes at 4 bits, 5 at 1 bit (stored rows
// padded), three bands.
rgba_picture picture_of(int colours)
{
    return make_picture(40, 24, colours, 31 + static_cast<uint32_t>(colours));
}

const packed_case KINDS[] = {
    {"bmp_1bit", [] { return write_bmp(picture_of(2), bitmap(1)); }, true},
    {"bmp_2bit", [] { return write_bmp(picture_of(4), bitmap(2)); }, true},
    {"bmp_4bit", [] { return write_bmp(picture_of(16), bitmap(4)); }, true},
    {"bmp_4bit_few_entries", [] { return write_bmp(picture_of(5), bitmap(4)); }, true},
    {"bmp_4bit_top_down", [] { return write_bmp(picture_of(12), bitmap(4, bmp_rgb, 40, true)); }, true},
    {"bmp_os2_4bit", [] { return write_bmp(picture_of(12), bitmap(4, bmp_rgb, 12)); }, true},
    {"bmp_rle4", [] { return write_bmp(picture_of(16), bitmap(4, bmp_rle4)); }, true},
    {"png_1bit", [] { return write_png(picture_of(2), png(3, 1)); }, true},
    {"png_2bit", [] { return write_png(picture_of(3), png(3, 2)); }, true},
    {"png_4bit", [] { return write_png(picture_of(16), png(3, 4)); }, true},
    {"png_2bit_interlaced", [] { return write_png(picture_of(4), png(3, 2, true)); }, true},
    {"png_4bit_interlaced", [] { return write_png(picture_of(11), png(3, 4, true)); }, true},
    {"bmp_8bit", [] { return write_bmp(picture_of(12), bitmap(8)); }, false},
    {"bmp_rle8", [] { return write_bmp(picture_of(12), bitmap(8, bmp_rle8)); }, false},
    {"png_8bit", [] { return write_png(picture_of(12), png(3, 8)); }, false},
    // Read through an index table of grey levels, but not indexed.
    {"png_grey_2bit", [] { return write_png(make_picture(40, 24, 4, 5, 2), png(0, 2)); }, false},
    {"bmp_24bit", [] { return write_bmp(picture_of(12), bitmap(24)); }, false},
    {"png_rgba", [] { return write_png(picture_of(12), png(6, 8)); }, false},
};

class packed_kind : public ::testing::TestWithParam<packed_case> {};

TEST_P(packed_kind, gives_the_same_indices_as_the_colour_read_or_says_no)
{
    const packed_case& c = GetParam();
    const bytes file = c.file();
    const read_result plain = read_picture_bytes(file);
    const read_result packed = read_picture_bytes(file, "picture", true);
    ASSERT_EQ(plain.status, picture_ok) << plain.detail;
    ASSERT_EQ(packed.status, picture_ok) << packed.detail;
    EXPECT_EQ(packed.packed_given, c.packed);
    EXPECT_EQ(packed.facts.width, plain.facts.width);
    EXPECT_STREQ(packed.facts.kind, plain.facts.kind);
    EXPECT_EQ(packed.indices, plain.indices);
    if (c.packed) {
        ASSERT_TRUE(plain.indices_given);
        EXPECT_EQ(packed.indices.size(), 40u * 24u);
        EXPECT_TRUE(packed.colors.empty());
    } else {
        EXPECT_EQ(packed.colors, plain.colors);
    }
}

INSTANTIATE_TEST_SUITE_P(picture_reader, packed_kind, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<packed_case>& param) { return std::string(param.param.name); });

struct packed_fault {
    const char* name;
    std::function<bytes()> file;
    int band;           // the band refused
    const char* detail; // the same both ways
};

void PrintTo(const packed_fault& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<png_chunk> palette_cut_to(const rgba_picture& image, const png_kind& kind, size_t entries)
{
    std::vector<png_chunk> chunks = png_picture_chunks(image, kind);
    EXPECT_EQ(chunks[1].type, "PLTE");
    chunks[1].data.resize(3 * entries);
    return chunks;
}

const packed_fault FAULTS[] = {
    {"bmp_4bit_index_past_the_palette",
     [] {
         // 16 x 16 pixels of 4 colours: the palette ends at byte 70, rows of
         // 8 bytes bottom-up. Picture row 9 is stored row 6: its byte 3 holds
         // pixels 6 and 7.
         bytes file = write_bmp(make_picture(16, 16, 4, 2), bitmap(4));
         file[70 + 6 * 8 + 3] = 0x1D;
         return file;
     },
     1, "the pixel at x 7, y 9 has index 13; the palette has 4 entries"},
    {"bmp_1bit_index_past_the_palette",
     [] {
         // One colour: a palette of one entry at byte 54, rows of 4 bytes.
         // Picture row 0 is stored row 15.
         bytes file = write_bmp(make_picture(16, 16, 1, 2), bitmap(1));
         file[58 + 15 * 4 + 1] = 0x20;
         return file;
     },
     0, "the pixel at x 10, y 0 has index 1; the palette has 1 entries"},
    {"bmp_rle4_index_past_the_palette",
     [] {
         // Eight colours; the bottom row's absolute run 1 2 3 9.
         const rgba_picture image = make_picture(8, 8, 8, 3);
         return write_bmp_with_data(image, bitmap(4, bmp_rle4), {0x00, 0x04, 0x12, 0x39, 0x00, 0x01});
     },
     0, "the pixel at x 3, y 7 has index 9; the palette has 8 entries"},
    {"png_4bit_index_past_the_palette",
     [] { return assemble_png(palette_cut_to(make_picture(16, 16, 4, 4), png(3, 4), 2)); }, 0, nullptr},
    {"png_2bit_interlaced_index_past_the_palette",
     [] { return assemble_png(palette_cut_to(make_picture(16, 24, 4, 6), png(3, 2, true), 3)); }, -2, nullptr},
};

class packed_refusal : public ::testing::TestWithParam<packed_fault> {};

TEST_P(packed_refusal, is_the_colour_reads_refusal)
{
    const packed_fault& c = GetParam();
    const bytes file = c.file();
    const read_result plain = read_picture_bytes(file);
    const read_result packed = read_picture_bytes(file, "picture", true);
    EXPECT_TRUE(packed.packed_given);
    EXPECT_EQ(plain.status, picture_damaged);
    EXPECT_EQ(packed.status, picture_damaged);
    EXPECT_EQ(packed.failed_band, plain.failed_band);
    EXPECT_EQ(packed.detail, plain.detail);
    if (c.band >= 0) {
        EXPECT_EQ(packed.failed_band, c.band);
    }
    if (c.detail != nullptr) {
        EXPECT_EQ(packed.detail, c.detail);
    } else {
        EXPECT_NE(packed.detail.find(" has index "), std::string::npos) << packed.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(picture_reader, packed_refusal, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<packed_fault>& param) { return std::string(param.param.name); });

// Asked too late, after a band has come, the reader says no and goes on as
// it began.
TEST(packed_calls, asked_after_the_first_band_the_reader_goes_on_with_colours)
{
    scratch_dir dir;
    dir.write("p.bmp", write_bmp(picture_of(12), bitmap(4)));
    picture_reader* reader = shared_reader();
    picture_facts facts{};
    ASSERT_EQ(open_picture(reader, dir.file("p.bmp").c_str(), &facts), picture_ok);
    picture_band band{};
    ASSERT_EQ(read_picture_band(reader, &band), picture_ok);
    EXPECT_FALSE(give_packed_indices(reader));
    ASSERT_EQ(read_picture_band(reader, &band), picture_ok);
    EXPECT_NE(band.colors, nullptr);
    EXPECT_EQ(band.packed_indices, nullptr);
    close_picture(reader);
}

// The next picture a reader opens is read with colours unless asked again.
TEST(packed_calls, a_new_picture_is_read_with_colours_until_asked)
{
    scratch_dir dir;
    dir.write("p.bmp", write_bmp(picture_of(12), bitmap(4)));
    const read_result packed = read_picture_file(dir.file("p.bmp"), true);
    const read_result plain = read_picture_file(dir.file("p.bmp"));
    EXPECT_TRUE(packed.packed_given);
    EXPECT_FALSE(plain.packed_given);
    EXPECT_FALSE(plain.colors.empty());
    EXPECT_EQ(plain.indices, packed.indices);
}

} // namespace

// give_indices_only: an indexed picture of 8 bits a pixel (plain, RLE8, PNG,
// interlaced PNG) gives the colour read's indices, a byte a pixel, and no
// colours; every other kind says no. An index past the palette is the same
// refusal at the same band.
TEST(indices_only, gives_the_colour_reads_indices_or_says_no)
{
    const struct {
        const char* name;
        std::function<bytes()> file;
        bool given;
    } cases[] = {
        {"bmp_8bit", [] { return write_bmp(picture_of(12), bitmap(8)); }, true},
        {"bmp_rle8", [] { return write_bmp(picture_of(12), bitmap(8, bmp_rle8)); }, true},
        {"bmp_8bit_top_down", [] { return write_bmp(picture_of(12), bitmap(8, bmp_rgb, 40, true)); }, true},
        {"png_8bit", [] { return write_png(picture_of(12), png(3, 8)); }, true},
        {"png_8bit_interlaced", [] { return write_png(picture_of(12), png(3, 8, true)); }, true},
        {"png_8bit_palette_cut", [] { return assemble_png(palette_cut_to(make_picture(16, 16, 4, 4), png(3, 8), 2)); },
         true},
        {"bmp_4bit", [] { return write_bmp(picture_of(16), bitmap(4)); }, false},
        {"bmp_24bit", [] { return write_bmp(picture_of(12), bitmap(24)); }, false},
        {"png_rgba", [] { return write_png(picture_of(12), png(6, 8)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bytes file = c.file();
        const read_result plain = read_picture_bytes(file);
        scratch_dir dir;
        dir.write("p", file);
        picture_reader* reader = shared_reader();
        picture_facts facts{};
        ASSERT_EQ(open_picture(reader, dir.file("p").c_str(), &facts), picture_ok);
        EXPECT_EQ(give_indices_only(reader), c.given);
        std::vector<uint8_t> indices;
        picture_status status = picture_ok;
        int failed_band = -1;
        for (uint32_t top = 0; top < facts.height; top += PICTURE_BAND_ROWS) {
            picture_band band{};
            status = read_picture_band(reader, &band);
            if (status != picture_ok) {
                failed_band = static_cast<int>(top / PICTURE_BAND_ROWS);
                break;
            }
            EXPECT_EQ(band.colors == nullptr, c.given);
            if (band.indices != nullptr) {
                indices.insert(indices.end(), band.indices, band.indices + facts.width * PICTURE_BAND_ROWS);
            }
        }
        const std::string detail = reader->detail;
        close_picture(reader);
        EXPECT_EQ(status, plain.status);
        EXPECT_EQ(failed_band, plain.failed_band);
        if (status != picture_ok) {
            EXPECT_EQ(detail, plain.detail);
        } else {
            EXPECT_EQ(indices, plain.indices);
        }
    }
}
