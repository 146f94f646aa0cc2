// Every refusal of the picture readers: its status, the band that met it
// (or open), and its detail text with the file's own numbers.
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Equals the value failed_band starts with, which read_picture_file leaves alone when open fails.
// A picture that reads whole leaves it too, so the status has to be checked beside it.
constexpr int AT_OPEN = -1;

// The masks stay 0 and the rows bottom-up. The cases below count on the 40-byte header: with the
// 14-byte file header before it, the palette or the pixels start at byte 54.
bmp_kind kind_of(int bits, uint32_t compression = bmp_rgb, uint32_t header = 40)
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    return kind;
}

// The seed is fixed, so the expected details can name exact pixels and byte counts. At 24 bits the
// default picture is 54 + 16 * 48 = 822 bytes.
rgba_picture small_picture(int colours = 4, int width = 16, int height = 16)
{
    return make_picture(width, height, colours, 3);
}

bytes bmp_16bit_masks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0)
{
    // A 56-byte header has room for all four masks, so an alpha mask can be tested as well.
    bmp_kind kind = kind_of(16, bmp_bitfields, 56);
    kind.masks[0] = red;
    kind.masks[1] = green;
    kind.masks[2] = blue;
    kind.masks[3] = alpha;
    // The pixel data is given ready-made, 16 rows of 32 zero bytes, so no colour has to be packed
    // through a mask that is invalid on purpose.
    return write_bmp_with_data(small_picture(), kind, bytes(16 * 2 * 16, 0));
}

std::vector<png_chunk> png_chunks_of(const rgba_picture& image, int color_type, int depth)
{
    png_kind kind;
    kind.color_type = color_type;
    kind.depth = depth;
    return png_picture_chunks(image, kind);
}

// Builds the 13 data bytes of an IHDR by hand, so a test can state sizes and kinds that no picture
// is made for.
png_chunk header_chunk(uint32_t width, uint32_t height, int depth, int color_type, bool interlaced)
{
    png_chunk header{"IHDR", {}};
    for (uint32_t value : {width, height}) {
        // PNG numbers are big-endian: 1032 becomes 0, 0, 4, 8.
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.data.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    header.data.push_back(static_cast<uint8_t>(depth));
    header.data.push_back(static_cast<uint8_t>(color_type));
    // Compression method and filter method: 0 is the one value PNG defines for each.
    header.data.push_back(0);
    header.data.push_back(0);
    header.data.push_back(interlaced ? 1 : 0);
    return header;
}

// One broken file and the exact refusal it must get. The file is a function, so its bytes are
// built when its test runs and not while the table is set up at program start.
struct refusal_case {
    const char* name;
    std::function<bytes()> file;
    picture_status status;
    int band; // AT_OPEN, or the band whose read refuses
    const char* detail;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// refusal_case. Without it a failure would print the raw bytes of the struct.
void PrintTo(const refusal_case& c, std::ostream* out)
{
    *out << c.name;
}

// Most cases write a good file and then change one thing, so that only the intended check can
// refuse it. The BMP offsets patched are 10 for the start of the pixels, 14 for the header size,
// 18 and 22 for width and height, 28 for bits per pixel, 30 for compression and 46 for colours
// used. Each name becomes part of a test name: it must be unique and hold only letters, digits and
// underscores.
const refusal_case REFUSALS[] = {
    {"bmp_not_multiples_of_8", [] { return write_bmp(make_picture(70, 46, 8, 1), kind_of(24)); }, picture_bad_size,
     AT_OPEN, "70 x 46 pixels, not multiples of 8: crop to 64 x 40 or pad to 72 x 48"},
    {"bmp_too_narrow_to_crop", [] { return write_bmp(make_picture(4, 16, 2, 1), kind_of(24)); }, picture_bad_size,
     AT_OPEN, "4 x 16 pixels, not multiples of 8: pad to 8 x 16"},
    {"bmp_width_zero",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 18, 0);
         return file;
     },
     picture_bad_size, AT_OPEN, "0 x 16 pixels: the picture is empty"},
    {"bmp_side_past_the_largest",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // 65536 is the next multiple of 8 after 65528, so the limit refuses it and not the rule
         // about multiples.
         put_u32(&file, 22, 65536);
         return file;
     },
     picture_bad_size, AT_OPEN, "16 x 65536 pixels: a side may be 65528 pixels at most"},
    {"bmp_top_down_too_tall",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // A negative height marks a top-down bitmap; the detail must give the height without its
         // sign.
         put_u32(&file, 22, static_cast<uint32_t>(-65536));
         return file;
     },
     picture_bad_size, AT_OPEN, "16 x 65536 pixels: a side may be 65528 pixels at most"},
    {"bmp_negative_width",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // Unlike the height, the width has no meaning for a minus sign, so this is damage and not
         // a bad size.
         put_u32(&file, 18, static_cast<uint32_t>(-16));
         return file;
     },
     picture_damaged, AT_OPEN, "the header gives a negative width, -16"},
    {"bmp_header_of_20_bytes",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 14, 20);
         return file;
     },
     picture_unsupported, AT_OPEN,
     "a 20-byte information header is not one of the BMP layouts read (12, 16, 40, 52, 56, 64, 108 or 124 bytes)"},
    {"bmp_3_bits",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u16(&file, 28, 3);
         return file;
     },
     picture_unsupported, AT_OPEN, "3 bits per pixel: BMP pictures of 1, 2, 4, 8, 16, 24 or 32 bits are read"},
    {"bmp_0_bits_without_a_jpeg_or_png",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // Compression stays BI_RGB, which makes 0 bits a contradiction. With BI_PNG, two cases
         // below, 0 bits is legal and the refusal is unsupported instead.
         put_u16(&file, 28, 0);
         return file;
     },
     picture_damaged, AT_OPEN,
     "0 bits per pixel, which only a JPEG or PNG inside the bitmap has, yet its compression is BI_RGB: BMP pictures "
     "of 1, 2, 4, 8, 16, 24 or 32 bits are read"},
    {"bmp_jpeg_inside",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 30, 4);
         return file;
     },
     picture_unsupported, AT_OPEN, "BI_JPEG (a JPEG inside the bitmap) compression is not read"},
    {"bmp_png_inside_0_bits",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u16(&file, 28, 0);
         put_u32(&file, 30, 5);
         return file;
     },
     picture_unsupported, AT_OPEN, "BI_PNG (a PNG inside the bitmap) compression is not read"},
    {"bmp_compression_unknown",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 30, 9);
         return file;
     },
     picture_unsupported, AT_OPEN, "compression 9 is not a BMP compression that is read"},
    {"bmp_os2_huffman",
     [] {
         bytes file = write_bmp(small_picture(2), kind_of(1, bmp_rgb, 64));
         // Under the 64-byte OS/2 header, compression 3 means Huffman 1D, where other headers mean
         // bitfields by it. It is patched in afterwards, so the file is first written as a plain
         // 1-bit bitmap, which is why the picture has two colours.
         put_u32(&file, 30, 3);
         return file;
     },
     picture_unsupported, AT_OPEN, "OS/2 Huffman 1D compression is not read"},
    {"bmp_rle8_at_4_bits",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(4));
         // The value 1 is RLE8, which goes with 8 bits per pixel only; the bits field still says
         // 4.
         put_u32(&file, 30, 1);
         return file;
     },
     picture_damaged, AT_OPEN, "RLE8 compression with 4 bits per pixel does not exist"},
    {"bmp_bitfields_at_24_bits",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 30, 3);
         return file;
     },
     picture_damaged, AT_OPEN, "BI_BITFIELDS compression with 24 bits per pixel does not exist"},
    {"bmp_red_mask_zero", [] { return bmp_16bit_masks(0, 0x03E0, 0x001F); }, picture_damaged, AT_OPEN,
     "16 bits per pixel with a red mask of 0x0000 is not a valid bitfield"},
    {"bmp_green_mask_split", [] { return bmp_16bit_masks(0x7000, 0x0F0F, 0x0030); }, picture_damaged, AT_OPEN,
     "16 bits per pixel with a green mask of 0x0F0F is not a valid bitfield: its bits are not contiguous"},
    {"bmp_blue_mask_past_the_pixel", [] { return bmp_16bit_masks(0x7C00, 0x03E0, 0x1F0000); }, picture_damaged, AT_OPEN,
     "16 bits per pixel with a blue mask of 0x1F0000 is not a valid bitfield: it has bits past the pixel's 16"},
    {"bmp_masks_overlap", [] { return bmp_16bit_masks(0xF800, 0x0FE0, 0x001F); }, picture_damaged, AT_OPEN,
     "16 bits per pixel with a red mask of 0xF800 and a green mask of 0x0FE0 is not a valid bitfield: they share bits"},
    {"bmp_alpha_overlaps_blue", [] { return bmp_16bit_masks(0x7C00, 0x03E0, 0x001F, 0x0018); }, picture_damaged,
     AT_OPEN,
     "16 bits per pixel with a blue mask of 0x001F and an alpha mask of 0x0018 is not a valid bitfield: they share bits"},
    {"bmp_pixels_inside_the_header",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // The headers take 14 + 40 = 54 bytes, so byte 30 falls among them.
         put_u32(&file, 10, 30);
         return file;
     },
     picture_damaged, AT_OPEN, "the pixel data is said to start at byte 30, inside the headers (54 bytes)"},
    {"bmp_pixels_past_the_end",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         put_u32(&file, 10, 5000);
         return file;
     },
     picture_truncated, AT_OPEN, "the pixel data is said to start at byte 5000; the file ends at byte 822"},
    {"bmp_rows_cut_short",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // 822 - 100 leaves 722 bytes. Of those, 668 are pixel data, and 668 / 48 gives 13 whole
         // rows.
         file.resize(file.size() - 100);
         return file;
     },
     picture_truncated, AT_OPEN,
     "the 16 rows of 48 bytes need 768 bytes from byte 54; the file ends at byte 722, after 13 whole rows"},
    {"bmp_inside_the_file_header", [] { return bytes{'B', 'M', 0, 0, 0, 0}; }, picture_truncated, AT_OPEN,
     "the file ends at byte 6, inside the BMP file header"},
    {"bmp_inside_the_info_header",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(24));
         // The two 40s in the detail are different things: the file's length, and the size of a
         // header that would end at byte 54.
         file.resize(40);
         return file;
     },
     picture_truncated, AT_OPEN, "the file ends at byte 40, inside its 40-byte information header"},
    {"bmp_masks_cut_off",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(16, bmp_bitfields, 40));
         // With a 40-byte header the masks follow it, 4 bytes each from byte 54, so byte 60 is in
         // the middle of the second.
         file.resize(60);
         return file;
     },
     picture_truncated, AT_OPEN, "the file ends at byte 60, inside the channel masks"},
    {"bmp_too_many_colours_used",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(8));
         put_u32(&file, 46, 300);
         return file;
     },
     picture_damaged, AT_OPEN, "the header counts 300 palette entries; 8 bits per pixel have 256"},
    {"bmp_palette_into_the_pixels",
     [] {
         bytes file = write_bmp(small_picture(), kind_of(8));
         // The pixels start at 54 + 4 * 4 = 70, but 6 entries of 4 bytes would reach byte 77.
         put_u32(&file, 46, 6);
         return file;
     },
     picture_damaged, AT_OPEN, "the palette of 6 entries (bytes 54 to 77) runs into the pixel data at byte 70"},
    {"bmp_index_past_the_palette",
     [] {
         // 24 rows make three bands, so the bad pixel in row 17 lies in band 17 / 8 = 2 and the
         // two bands before it must read well.
         rgba_picture image = small_picture(4, 16, 24);
         bytes file = write_bmp(image, kind_of(8));
         // Picture row 17 is stored row 6 (bottom-up); pixel 3 of it.
         file[70 + 6 * 16 + 3] = 9;
         return file;
     },
     picture_damaged, 2, "the pixel at x 3, y 17 has index 9; the palette has 4 entries"},
    {"bmp_4bit_index_past_the_palette",
     [] {
         bytes file = write_bmp(small_picture(4), kind_of(4));
         // A stored row is 8 bytes, two pixels to a byte with the left one high. 0xE0 therefore
         // sets pixel 0 to 14 and pixel 1 to 0, which is a valid index.
         file[70 + 15 * 8] = 0xE0; // stored row 15 is picture row 0; pixel 0
         return file;
     },
     picture_damaged, 0, "the pixel at x 0, y 0 has index 14; the palette has 4 entries"},
    {"neither_bmp_nor_png", [] { return bytes{'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0}; }, picture_unknown_format,
     AT_OPEN, "the file starts with 47 49 46 38 39 61 10 00, not with \"BM\" (BMP) nor the PNG signature"},
    {"one_byte", [] { return bytes{'B'}; }, picture_unknown_format, AT_OPEN,
     "the file starts with 42, not with \"BM\" (BMP) nor the PNG signature"},
    {"empty_file", [] { return bytes{}; }, picture_unknown_format, AT_OPEN, "the file is empty"},
    {"png_not_multiples_of_8", [] { return write_png(make_picture(70, 46, 8, 1), {}); }, picture_bad_size, AT_OPEN,
     "70 x 46 pixels, not multiples of 8: crop to 64 x 40 or pad to 72 x 48"},
    {"png_too_wide",
     [] {
         // No image data is needed, because the header alone must be enough to refuse the file.
         return assemble_png({header_chunk(65536, 8, 8, 2, false), png_chunk{"IEND", {}}});
     },
     picture_bad_size, AT_OPEN, "65536 x 8 pixels: a side may be 65528 pixels at most"},
    {"png_interlaced_past_the_bound",
     [] {
         // A row is 1024 * 4 = 4096 bytes, so 1024 rows meet the bound of 4194304 exactly. 1032 is
         // the next height that is a multiple of 8.
         return assemble_png({header_chunk(1024, 1032, 8, 6, true), png_chunk{"IEND", {}}});
     },
     picture_unsupported, AT_OPEN,
     "1024 x 1032 pixels, RGBA PNG (8-bit), interlaced: an interlaced picture is held whole, here 4227072 bytes of "
     "rows, 4194304 at most; save it without interlacing"},
    {"png_16_bit_indexed",
     [] {
         return assemble_png({header_chunk(16, 16, 16, 3, false), png_chunk{"IEND", {}}});
     },
     picture_damaged, AT_OPEN, "a bit depth of 16 with colour type 3 (indexed) is not a PNG kind"},
    {"png_4_bit_rgb",
     [] {
         return assemble_png({header_chunk(16, 16, 4, 2, false), png_chunk{"IEND", {}}});
     },
     picture_damaged, AT_OPEN, "a bit depth of 4 with colour type 2 (RGB) is not a PNG kind"},
    {"png_indexed_without_palette",
     [] {
         std::vector<png_chunk> chunks = png_chunks_of(small_picture(), 3, 4);
         chunks.erase(chunks.begin() + 1); // PLTE
         return assemble_png(chunks);
     },
     picture_damaged, AT_OPEN, "an indexed PNG without a palette (PLTE chunk)"},
    {"png_index_past_the_palette",
     [] {
         // An 8-bit indexed picture whose palette is cut to its first 2
         // entries: the first pixel of another colour refuses.
         rgba_picture image = small_picture(4);
         std::vector<png_chunk> chunks = png_chunks_of(image, 3, 8);
         // A PLTE entry is 3 bytes, so 6 bytes keep indices 0 and 1. The resize comes before
         // assemble_png, so the shortened chunk is still well formed.
         chunks[1].data.resize(6);
         return assemble_png(chunks);
     },
     picture_damaged, 0, "the pixel at x 6, y 0 has index 2; the palette has 2 entries"},
    {"png_without_iend",
     [] {
         std::vector<png_chunk> chunks = png_chunks_of(small_picture(), 2, 8);
         // All the pixels are still there, so band 0 reads and the last band finds the end
         // missing. The 169 in the detail includes the compressed image data, so a change to the
         // picture or to how it is compressed can move it.
         chunks.pop_back();
         return assemble_png(chunks);
     },
     picture_truncated, 1, "the file ends at byte 169, before its IEND chunk"},
};

// The fixture holds nothing itself; it only ties the table's type to the test below.
class refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(refusal, names_what_is_wrong_with_the_files_numbers)
{
    const refusal_case& c = GetParam();
    const bytes file = c.file();
    // This goes through the shared reader, so when the cases run in one program each refusal must
    // also leave the reader fit for the next file.
    const read_result result = read_picture_bytes(file);
    // EXPECT and not ASSERT, so that one run shows status, band and detail together when several
    // are off.
    EXPECT_EQ(result.status, c.status) << result.detail;
    EXPECT_EQ(result.failed_band, c.band) << result.detail;
    EXPECT_EQ(result.detail, c.detail);
}

// Names each test after its case, so a single one can be picked with a filter such as *bmp_3_bits.
INSTANTIATE_TEST_SUITE_P(picture_reader, refusal, ::testing::ValuesIn(REFUSALS),
                         [](const ::testing::TestParamInfo<refusal_case>& param) { return std::string(param.param.name); });

} // namespace

namespace {

// Gives the offset just past the first chunk of this type in the file assemble_png makes, or 0 if
// there is none. Callers subtract from the result, so they must ask for a type the list holds.
size_t chunk_end(const std::vector<png_chunk>& chunks, const std::string& type)
{
    size_t offset = 8;
    for (const png_chunk& chunk : chunks) {
        // After the 8-byte signature, each chunk spends 4 bytes on length, 4 on type and 4 on CRC
        // around its data. An IHDR with 13 data bytes thus ends at 8 + 25 = 33.
        offset += 12 + chunk.data.size();
        if (chunk.type == type) {
            return offset;
        }
    }
    return 0;
}

// Colour type 2 and depth 8 come from the defaults of png_kind. Without a palette chunk, the first
// IDAT is chunks[1], which the tests below rely on.
png_kind rgb_in_chunks(int idat_chunks, bool interlaced = false)
{
    png_kind kind;
    kind.idat_chunks = idat_chunks;
    kind.interlaced = interlaced;
    return kind;
}

TEST(png_damage, a_chunk_whose_crc_does_not_match_is_refused_where_it_ends)
{
    const std::vector<png_chunk> chunks = png_picture_chunks(make_picture(16, 16, 8, 2), rgb_in_chunks(1));
    bytes file = assemble_png(chunks);
    const size_t idat_end = chunk_end(chunks, "IDAT");
    // Only the stored CRC changes; the image data still inflates, so nothing but the CRC check can
    // refuse the file.
    file[idat_end - 1] ^= 0x01; // the CRC's last byte
    const read_result result = read_picture_bytes(file);
    EXPECT_EQ(result.status, picture_damaged);
    EXPECT_EQ(result.detail, "a chunk's CRC does not match its bytes (found by byte " + std::to_string(idat_end) + ")");
}

TEST(png_damage, image_data_that_does_not_inflate_is_refused)
{
    std::vector<png_chunk> chunks = png_picture_chunks(make_picture(16, 16, 8, 2), rgb_in_chunks(1));
    // 0x78 0x9C is a valid zlib header, but the 0xFF after it announces a deflate block of the
    // reserved type 3. The data is replaced before the file is assembled, so the chunk around it
    // is intact.
    chunks[1].data = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const read_result result = read_picture_bytes(assemble_png(chunks));
    EXPECT_EQ(result.status, picture_damaged);
    // rfind from position 0 tests for a prefix. What follows it is the reason the decoder gives,
    // which the test leaves open.
    EXPECT_EQ(result.detail.rfind("the image data does not decompress: ", 0), 0u) << result.detail;
}

TEST(png_damage, image_data_that_ends_before_the_picture_does_is_refused)
{
    const rgba_picture image = make_picture(16, 64, 8, 2);
    std::vector<png_chunk> chunks = png_picture_chunks(image, rgb_in_chunks(1));
    // The zlib stream of the first 16 rows only, complete and well formed.
    rgba_picture top = image;
    // Height and pixel count must shrink together for the smaller picture to be consistent. Its
    // IDAT then goes under the IHDR that still promises 64 rows, and the IEND is present, so the
    // file is damaged and not truncated.
    top.height = 16;
    top.pixels.resize(16 * 16);
    chunks[1] = png_picture_chunks(top, rgb_in_chunks(1))[1];
    const read_result result = read_picture_bytes(assemble_png(chunks));
    EXPECT_EQ(result.status, picture_damaged);
    // libspng reads a row ahead: it stops at the 16th row, in band 1.
    EXPECT_EQ(result.failed_band, 1);
    // Rows count from 0 here, so the 16th row is row 15, and 15 / 8 puts it in band 1.
    EXPECT_EQ(result.detail, "the image data ends early: decoding stopped at row 15 of 64");
}

TEST(png_truncation, the_detail_says_how_far_the_file_got)
{
    const rgba_picture image = make_picture(16, 64, 40, 2);
    const bytes plain = write_png(image, rgb_in_chunks(8));
    const bytes interlaced = write_png(image, rgb_in_chunks(8, true));
    // Byte 20 lies inside the IHDR, which runs to byte 33, so not even the height is complete.
    read_result result = read_picture_bytes(bytes(plain.begin(), plain.begin() + 20));
    EXPECT_EQ(result.detail, "the file ends at byte 20, before the picture's first row");

    const size_t middle = plain.size() / 2;
    result = read_picture_bytes(bytes(plain.begin(), plain.begin() + static_cast<long>(middle)));
    EXPECT_EQ(result.status, picture_truncated);
    // The checks below read a row count out of the detail, which is there only if some rows were
    // decoded. A failure at open would make them meaningless, so the test stops here.
    ASSERT_GE(result.failed_band, 1);
    const std::string prefix = "the file ends at byte " + std::to_string(middle) + ", with ";
    EXPECT_EQ(result.detail.rfind(prefix, 0), 0u) << result.detail;
    // stoul stops at the first character that is not a digit, so it takes just the row count from
    // the rest of the sentence.
    const unsigned rows = static_cast<unsigned>(std::stoul(result.detail.substr(prefix.size())));
    // The band that fails is the first one not complete: with 23 rows decoded, bands 0 and 1 are
    // whole and 23 / 8 = 2 fails.
    EXPECT_EQ(rows / 8, static_cast<unsigned>(result.failed_band)) << result.detail;
    // 33 is the length of the expected ending and has to change with its wording or with the
    // number of digits in the height.
    EXPECT_EQ(result.detail.substr(result.detail.size() - 33), " of the picture's 64 rows decoded");

    result = read_picture_bytes(bytes(interlaced.begin(), interlaced.begin() + static_cast<long>(interlaced.size() / 2)));
    EXPECT_EQ(result.status, picture_truncated);
    // An interlaced picture gets its last rows filled in only by the final pass, so it is decoded
    // whole at open and a cut shows there, before any band.
    EXPECT_EQ(result.failed_band, -1);
    EXPECT_EQ(result.detail, "the file ends at byte " + std::to_string(interlaced.size() / 2) +
                                 ", inside its interlaced image data");
}

} // namespace
