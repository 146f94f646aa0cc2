// The reader as tilvex-pack uses it: alpha that counts and alpha that does
// not, files cut short at every byte, the widest and tallest pictures, and
// the calls around the bands.
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

bmp_kind masked_kind(int bits, uint32_t compression, uint32_t header, uint32_t red, uint32_t green, uint32_t blue,
                     uint32_t alpha)
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    kind.masks[0] = red;
    kind.masks[1] = green;
    kind.masks[2] = blue;
    kind.masks[3] = alpha;
    return kind;
}

rgba_picture with_alpha(rgba_picture image, uint32_t alpha)
{
    for (uint32_t& pixel : image.pixels) {
        pixel = (pixel & 0x00FFFFFFu) | alpha << 24;
    }
    return image;
}

// A picture whose alpha is 0 everywhere was written by a tool that leaves
// the alpha bits empty: it reads as opaque, not as all colour zero.
TEST(bitmap_alpha, zero_everywhere_reads_as_opaque)
{
    const rgba_picture image = make_picture(16, 16, 20, 2);
    const rgba_picture clear = with_alpha(image, 0);
    struct {
        bmp_kind kind;
        const char* name;
    } cases[] = {
        {masked_kind(32, bmp_bitfields, 124, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), "32-bit BMP"},
        {masked_kind(32, bmp_rgb, 108, 0, 0, 0, 0xFF000000), "32-bit BMP"},
        {masked_kind(16, bmp_alphabitfields, 40, 0x7C00, 0x03E0, 0x001F, 0x8000), "16-bit BMP (5-5-5)"},
    };
    for (const auto& c : cases) {
        const read_result result = read_picture_bytes(write_bmp(clear, c.kind));
        ASSERT_EQ(result.status, picture_ok) << result.detail;
        EXPECT_STREQ(result.facts.kind, c.name);
        EXPECT_EQ(result.colors, expected_pixels(image)) << c.name;
    }
}

// One pixel with alpha, in the last row, is enough for the alpha to count.
TEST(bitmap_alpha, one_pixel_with_alpha_in_the_last_row_makes_it_count)
{
    rgba_picture image = with_alpha(make_picture(16, 16, 20, 2), 0);
    image.set(15, 15, image.at(15, 15) | 0x01000000u);
    const read_result result =
        read_picture_bytes(write_bmp(image, masked_kind(32, bmp_bitfields, 124, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                                        0xFF000000)));
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_STREQ(result.facts.kind, "32-bit BMP with alpha");
    EXPECT_EQ(result.colors, expected_pixels(image));
    EXPECT_EQ(result.colors[0], PICTURE_TRANSPARENT);
    EXPECT_NE(result.colors[255], PICTURE_TRANSPARENT);
}

// A 40-byte header has no alpha mask: the fourth byte of a 32-bit BI_RGB
// pixel is padding, whatever it holds.
TEST(bitmap_alpha, the_fourth_byte_of_a_plain_32_bit_pixel_is_padding)
{
    rgba_picture image = make_picture(16, 16, 20, 2);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | static_cast<uint32_t>(i % 3 == 0 ? 0 : 0x40) << 24;
    }
    bmp_kind kind = masked_kind(32, bmp_rgb, 40, 0, 0, 0, 0xFF000000);
    const read_result result = read_picture_bytes(write_bmp(image, kind));
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_STREQ(result.facts.kind, "32-bit BMP");
    EXPECT_EQ(result.colors, expected_pixels(with_alpha(image, 0xFF)));
}

struct cut_kind {
    const char* name;
    bytes file;
    bool found_at_open; // every cut is refused by open_picture
    size_t step; // cuts every byte (1), or every few bytes past the headers where rows are counted
    size_t whole_from = SIZE_MAX; // cuts from here on leave every pixel: an RLE stream's end-of-bitmap mark
};

// A file cut at any byte is refused, as truncated, never read in part; the
// later the cut, the later (or equal) the band that finds it, and a PNG's
// cuts are found by each of its bands in turn. An RLE stream that lost only
// its end-of-bitmap mark after the last row's end of line still has every
// pixel, and reads.
TEST(truncation, a_file_cut_at_any_byte_is_refused_at_the_band_that_meets_the_cut)
{
    const rgba_picture image = make_picture(16, 64, 16, 9);
    const rgba_picture clear = make_picture(16, 64, 16, 9, 0, true);
    png_kind rgb;
    rgb.idat_chunks = 24;
    png_kind indexed;
    indexed.color_type = 3;
    indexed.depth = 4;
    indexed.idat_chunks = 16;
    png_kind grey;
    grey.color_type = 0;
    grey.depth = 16;
    grey.idat_chunks = 16;
    png_kind interlaced;
    interlaced.color_type = 6;
    interlaced.interlaced = true;
    interlaced.idat_chunks = 8;
    bmp_kind rle8;
    rle8.bits = 8;
    rle8.compression = bmp_rle8;
    bmp_kind plain24;
    bmp_kind rgba32 = masked_kind(32, bmp_bitfields, 124, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    const cut_kind kinds[] = {
        {"RGB PNG", write_png(image, rgb), false, 1},
        {"indexed PNG", write_png(image, indexed), false, 1},
        {"16-bit grey PNG", write_png(make_picture(16, 64, 16, 9, 16), grey), false, 1},
        {"interlaced RGBA PNG", write_png(clear, interlaced), true, 1},
        {"RLE8 BMP", write_bmp(image, rle8), true, 1, write_bmp(image, rle8).size() - 2},
        {"24-bit BMP", write_bmp(image, plain24), true, 5},
        {"32-bit BMP with alpha", write_bmp(clear, rgba32), true, 5},
    };
    scratch_dir dir;
    for (const cut_kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const size_t signature = kind.file[0] == 'B' ? 2 : 8;
        int last_band = -1;
        std::set<int> bands;
        for (size_t length = 0; length < kind.file.size(); length += length < 200 ? 1 : kind.step) {
            dir.write("cut", bytes(kind.file.begin(), kind.file.begin() + static_cast<long>(length)));
            const read_result result = read_picture_file(dir.file("cut"));
            if (length < signature) {
                ASSERT_EQ(result.status, picture_unknown_format) << length;
                continue;
            }
            if (length >= kind.whole_from) {
                ASSERT_EQ(result.status, picture_ok) << "cut at " << length << ": " << result.detail;
                EXPECT_EQ(result.colors, expected_pixels(image));
                continue;
            }
            ASSERT_EQ(result.status, picture_truncated) << "cut at " << length << ": " << result.detail;
            ASSERT_GE(result.failed_band, last_band) << "cut at " << length;
            last_band = result.failed_band;
            bands.insert(result.failed_band);
        }
        if (kind.found_at_open) {
            EXPECT_EQ(bands, std::set<int>{-1});
        } else {
            EXPECT_EQ(bands, (std::set<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

// The widest pictures fill the band, the sample row and the read window
// exactly; the tallest RLE picture fills the table of row starts.
TEST(extremes, the_widest_and_the_tallest_pictures_read_whole)
{
    const uint32_t side = PICTURE_LARGEST_SIDE;
    const rgba_picture wide = make_picture(static_cast<int>(side), 8, 16, 4, 0, true);
    const rgba_picture tall = make_picture(8, static_cast<int>(side), 16, 4);
    png_kind rgba16;
    rgba16.color_type = 6;
    rgba16.depth = 16;
    bmp_kind rgba32 = masked_kind(32, bmp_bitfields, 124, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    bmp_kind rle8;
    rle8.bits = 8;
    rle8.compression = bmp_rle8;
    bmp_kind top_down24;
    top_down24.top_down = true;
    struct {
        const char* name;
        bytes file;
        const rgba_picture* image;
    } cases[] = {
        {"RGBA PNG, 16 bits", write_png(wide, rgba16), &wide},
        {"32-bit BMP", write_bmp(wide, rgba32), &wide},
        {"RLE8 BMP", write_bmp(tall, rle8), &tall},
        {"24-bit BMP, top-down", write_bmp(tall, top_down24), &tall},
    };
    for (const auto& c : cases) {
        const read_result result = read_picture_bytes(c.file);
        ASSERT_EQ(result.status, picture_ok) << c.name << ": " << result.detail;
        EXPECT_EQ(result.colors, expected_pixels(*c.image)) << c.name;
    }
}

// An interlaced picture is held whole up to the bound: at the bound it
// reads, a row more is refused (refusals_test.cpp).
TEST(extremes, an_interlaced_picture_at_the_bound_reads)
{
    const int width = 1024;
    const int height = static_cast<int>(PICTURE_INTERLACED_MOST_BYTES / (4 * width));
    const rgba_picture image = make_picture(width, height, 16, 8, 0, true);
    png_kind rgba;
    rgba.color_type = 6;
    rgba.interlaced = true;
    const read_result result = read_picture_bytes(write_png(image, rgba));
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.colors, expected_pixels(image));
}

TEST(reader_calls, a_band_past_the_last_is_refused)
{
    scratch_dir dir;
    dir.write("p.bmp", write_bmp(make_picture(16, 8, 4, 1), bmp_kind{}));
    picture_reader* reader = shared_reader();
    picture_facts facts{};
    ASSERT_EQ(open_picture(reader, dir.file("p.bmp").c_str(), &facts), picture_ok);
    picture_band band{};
    ASSERT_EQ(read_picture_band(reader, &band), picture_ok);
    EXPECT_EQ(read_picture_band(reader, &band), picture_cant_read);
    EXPECT_STREQ(reader->detail, "no band left: the picture has 8 rows");
    EXPECT_EQ(band.colors, nullptr);
    close_picture(reader);
    close_picture(reader);
}

TEST(reader_calls, after_a_refused_band_no_band_follows)
{
    const rgba_picture image = make_picture(16, 24, 4, 3);
    bmp_kind kind;
    kind.bits = 8;
    bytes file = write_bmp(image, kind);
    file[70 + 16 * 16] = 200; // picture row 7: band 0
    scratch_dir dir;
    dir.write("p.bmp", file);
    picture_reader* reader = shared_reader();
    picture_facts facts{};
    ASSERT_EQ(open_picture(reader, dir.file("p.bmp").c_str(), &facts), picture_ok);
    picture_band band{};
    EXPECT_EQ(read_picture_band(reader, &band), picture_damaged);
    EXPECT_EQ(read_picture_band(reader, &band), picture_damaged);
    EXPECT_EQ(band.colors, nullptr);
    EXPECT_STREQ(reader->detail, "the pixel at x 0, y 7 has index 200; the palette has 4 entries");
    close_picture(reader);
}

// One reader serves picture after picture, whatever the last one left.
TEST(reader_calls, one_reader_reads_pictures_in_turn)
{
    const rgba_picture image = make_picture(32, 16, 16, 6);
    png_kind interlaced;
    interlaced.interlaced = true;
    bmp_kind rle4;
    rle4.bits = 4;
    rle4.compression = bmp_rle4;
    bytes damaged = write_png(image, png_kind{});
    damaged.resize(damaged.size() - 40);
    const bytes files[] = {write_png(image, interlaced), damaged, write_bmp(image, rle4), write_bmp(image, bmp_kind{}),
                           write_png(image, png_kind{})};
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
        const read_result result = read_picture_bytes(files[i]);
        if (i == 1) {
            EXPECT_EQ(result.status, picture_truncated);
            continue;
        }
        ASSERT_EQ(result.status, picture_ok) << i << ": " << result.detail;
        EXPECT_EQ(result.colors, expected_pixels(image)) << i;
    }
}

TEST(reader_calls, a_missing_file_or_a_directory_cannot_be_opened)
{
    scratch_dir dir;
    read_result result = read_picture_file(dir.file("missing.png"));
    EXPECT_EQ(result.status, picture_cant_open);
    EXPECT_EQ(result.detail, "No such file or directory");
    result = read_picture_file(dir.path());
    EXPECT_EQ(result.status, picture_cant_open);
    EXPECT_EQ(result.detail, "a directory, not a file");
}

} // namespace

namespace {

// Where a bitmap's palette ends and its pixels start, as writers leave it.
TEST(bitmap_palette, colours_used_0_takes_the_entries_stored_before_the_pixels)
{
    const rgba_picture image = make_picture(16, 16, 40, 12);
    bmp_kind kind;
    kind.bits = 8;
    bytes file = write_bmp(image, kind);
    put_u32(&file, 46, 0); // "colours used": 0, so 256 by the depth, but 40 stored
    const read_result result = read_picture_bytes(file);
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.facts.palette_size, 40);
    EXPECT_EQ(result.colors, expected_pixels(image));
    EXPECT_EQ(result.facts.palette[40], 0);
}

TEST(bitmap_palette, a_gap_between_the_palette_and_the_pixels_is_skipped)
{
    const rgba_picture image = make_picture(16, 16, 16, 12);
    bmp_kind kind;
    kind.bits = 4;
    bytes file = write_bmp(image, kind);
    const size_t pixels = 14 + 40 + 16 * 4;
    file.insert(file.begin() + static_cast<long>(pixels), 24, 0xEE);
    put_u32(&file, 10, static_cast<uint32_t>(pixels + 24));
    const read_result result = read_picture_bytes(file);
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.facts.palette_size, 16);
    EXPECT_EQ(result.colors, expected_pixels(image));
}

TEST(png_chunks, ancillary_chunks_before_and_after_the_image_data_are_passed_over)
{
    const rgba_picture image = make_picture(16, 16, 16, 13);
    png_kind kind;
    kind.color_type = 3;
    kind.depth = 4;
    std::vector<png_chunk> chunks = png_picture_chunks(image, kind);
    const png_chunk text{"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}};
    chunks.insert(chunks.begin() + 2, png_chunk{"gAMA", {0, 0, 0xB1, 0x8F}});
    chunks.insert(chunks.end() - 1, text);
    const read_result result = read_picture_bytes(assemble_png(chunks));
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.colors, expected_pixels(image));
    // A damaged chunk after the image data is found by the last band.
    bytes damaged = assemble_png(chunks);
    damaged[damaged.size() - 12 - 5] ^= 0x20; // the tEXt's last byte: its CRC no longer holds
    const read_result refused = read_picture_bytes(damaged);
    EXPECT_EQ(refused.status, picture_damaged) << refused.detail;
    EXPECT_EQ(refused.failed_band, 1);
}

} // namespace
