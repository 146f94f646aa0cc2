// The same picture written in every kind a tool writes comes back as the
// same 12-bit colours at every pixel.
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a generated picture through each row of one table of file kinds, reads the bytes back in
// memory and compares the result with the picture itself. A row carries both the writer to call
// and what the reader must report, so the two parameterised tests hold no list of kinds of their
// own. The first test checks the facts, the 12-bit colours and the palette indices; the second
// asks for 8-bit colour as well and works out from the row's name how exact that colour must be.
// Both generate the picture from the same arguments.
struct kind_case {
    const char* name;
    std::function<bytes(const rgba_picture&)> write;
    int colours;        // distinct colours the kind holds
    int grey_depth;     // > 0: greys exact at that depth
    bool transparent;   // the picture has alpha 0 (and 0x80) pixels
    const char* kind;   // the reader's name for it
    bool indexed;
};

// Fills a bmp_kind for the table below, where the defaults describe a plain uncompressed bitmap
// with a 40-byte header, stored bottom row first. The masks are in the order red, green, blue,
// alpha; 0 for the last means that the file has no alpha channel.
bytes bmp(const rgba_picture& image, int bits, uint32_t compression = bmp_rgb, uint32_t header = 40,
          bool top_down = false, std::array<uint32_t, 4> masks = {0, 0, 0, 0})
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    kind.top_down = top_down;
    for (int m = 0; m < 4; ++m) {
        kind.masks[m] = masks[static_cast<size_t>(m)];
    }
    return write_bmp(image, kind);
}

// The color_type numbers are those of the PNG standard: 0 grey, 2 RGB, 3 indexed, 4 grey with
// alpha, 6 RGB with alpha. `key` asks for one colour marked as transparent in place of an alpha
// channel, and idat_chunks above 1 splits the compressed data over several chunks.
bytes png(const rgba_picture& image, int color_type, int depth, bool interlaced = false, bool key = false,
          int idat_chunks = 1)
{
    png_kind kind;
    kind.color_type = color_type;
    kind.depth = depth;
    kind.interlaced = interlaced;
    kind.key = key;
    kind.idat_chunks = idat_chunks;
    return write_png(image, kind);
}

using picture_in = const rgba_picture&;

// The names are more than labels: the 8-bit test searches them for "bmp", "16bit_", "10bit",
// "png_rgba" and "png_grey_alpha" to choose its checks, so a renamed or added row must keep to
// this pattern. The colour counts stay within what a kind can hold: 4 for 2 bits a pixel, but 3
// for the 2-bit grey with a key, as the key takes one of the four values.
const kind_case KINDS[] = {
    {"bmp_1bit", [](picture_in p) { return bmp(p, 1); }, 2, 0, false, "1-bit BMP", true},
    {"bmp_2bit", [](picture_in p) { return bmp(p, 2); }, 4, 0, false, "2-bit BMP", true},
    {"bmp_4bit", [](picture_in p) { return bmp(p, 4); }, 16, 0, false, "4-bit BMP", true},
    {"bmp_8bit", [](picture_in p) { return bmp(p, 8); }, 40, 0, false, "8-bit BMP", true},
    {"bmp_8bit_top_down", [](picture_in p) { return bmp(p, 8, bmp_rgb, 40, true); }, 40, 0, false, "8-bit BMP, top-down", true},
    {"bmp_rle8", [](picture_in p) { return bmp(p, 8, bmp_rle8); }, 40, 0, false, "RLE8 BMP", true},
    {"bmp_rle4", [](picture_in p) { return bmp(p, 4, bmp_rle4); }, 16, 0, false, "RLE4 BMP", true},
    {"bmp_16bit_555", [](picture_in p) { return bmp(p, 16); }, 64, 0, false, "16-bit BMP (5-5-5)", false},
    {"bmp_16bit_565_bitfields",
     [](picture_in p) { return bmp(p, 16, bmp_bitfields, 40, false, {0xF800, 0x07E0, 0x001F, 0}); }, 64, 0, false,
     "16-bit BMP (5-6-5)", false},
    {"bmp_16bit_565_v5", [](picture_in p) { return bmp(p, 16, bmp_bitfields, 124, false, {0xF800, 0x07E0, 0x001F, 0}); },
     64, 0, false, "16-bit BMP (5-6-5)", false},
    {"bmp_16bit_4444_alpha",
     [](picture_in p) { return bmp(p, 16, bmp_bitfields, 56, false, {0x0F00, 0x00F0, 0x000F, 0xF000}); }, 64, 0, true,
     "16-bit BMP (4-4-4-4)", false},
    {"bmp_16bit_1555_alpha",
     [](picture_in p) { return bmp(p, 16, bmp_alphabitfields, 40, false, {0x7C00, 0x03E0, 0x001F, 0x8000}); }, 64, 0, true,
     "16-bit BMP (1-5-5-5)", false},
    {"bmp_24bit", [](picture_in p) { return bmp(p, 24); }, 64, 0, false, "24-bit BMP", false},
    {"bmp_24bit_top_down", [](picture_in p) { return bmp(p, 24, bmp_rgb, 40, true); }, 64, 0, false, "24-bit BMP, top-down",
     false},
    {"bmp_24bit_v4", [](picture_in p) { return bmp(p, 24, bmp_rgb, 108); }, 64, 0, false, "24-bit BMP", false},
    {"bmp_32bit", [](picture_in p) { return bmp(p, 32); }, 64, 0, false, "32-bit BMP", false},
    {"bmp_32bit_v5_alpha",
     [](picture_in p) { return bmp(p, 32, bmp_bitfields, 124, false, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}); },
     64, 0, true, "32-bit BMP with alpha", false},
    {"bmp_32bit_v5_rgb_alpha",
     [](picture_in p) { return bmp(p, 32, bmp_rgb, 124, false, {0, 0, 0, 0xFF000000}); }, 64, 0, true,
     "32-bit BMP with alpha", false},
    {"bmp_32bit_rgba_masks_52",
     [](picture_in p) { return bmp(p, 32, bmp_bitfields, 52, false, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}); }, 64, 0, false,
     "32-bit BMP", false},
    {"bmp_32bit_10bit_channels",
     [](picture_in p) { return bmp(p, 32, bmp_bitfields, 56, false, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}); }, 64, 0,
     false, "32-bit BMP", false},
    {"bmp_os2_core_8bit", [](picture_in p) { return bmp(p, 8, bmp_rgb, 12); }, 40, 0, false, "OS/2 8-bit BMP", true},
    {"bmp_os2_core_24bit", [](picture_in p) { return bmp(p, 24, bmp_rgb, 12); }, 64, 0, false, "OS/2 24-bit BMP", false},
    {"bmp_os2_short_24bit", [](picture_in p) { return bmp(p, 24, bmp_rgb, 16); }, 64, 0, false, "OS/2 24-bit BMP", false},
    {"bmp_os2_full_4bit", [](picture_in p) { return bmp(p, 4, bmp_rgb, 64); }, 16, 0, false, "OS/2 4-bit BMP", true},
    {"png_indexed_1bit", [](picture_in p) { return png(p, 3, 1); }, 2, 0, false, "indexed PNG (1-bit)", true},
    {"png_indexed_2bit", [](picture_in p) { return png(p, 3, 2); }, 4, 0, false, "indexed PNG (2-bit)", true},
    {"png_indexed_4bit", [](picture_in p) { return png(p, 3, 4); }, 16, 0, false, "indexed PNG (4-bit)", true},
    {"png_indexed_8bit", [](picture_in p) { return png(p, 3, 8); }, 200, 0, false, "indexed PNG (8-bit)", true},
    {"png_indexed_8bit_trns", [](picture_in p) { return png(p, 3, 8); }, 60, 0, true, "indexed PNG (8-bit)", true},
    {"png_indexed_2bit_interlaced", [](picture_in p) { return png(p, 3, 2, true); }, 4, 0, false,
     "indexed PNG (2-bit), interlaced", true},
    {"png_grey_1bit", [](picture_in p) { return png(p, 0, 1); }, 2, 1, false, "greyscale PNG (1-bit)", false},
    {"png_grey_2bit", [](picture_in p) { return png(p, 0, 2); }, 4, 2, false, "greyscale PNG (2-bit)", false},
    {"png_grey_4bit", [](picture_in p) { return png(p, 0, 4); }, 16, 4, false, "greyscale PNG (4-bit)", false},
    {"png_grey_8bit", [](picture_in p) { return png(p, 0, 8); }, 100, 8, false, "greyscale PNG (8-bit)", false},
    {"png_grey_16bit", [](picture_in p) { return png(p, 0, 16); }, 100, 16, false, "greyscale PNG (16-bit)", false},
    {"png_grey_2bit_key", [](picture_in p) { return png(p, 0, 2, false, true); }, 3, 2, true, "greyscale PNG (2-bit)", false},
    {"png_grey_16bit_key", [](picture_in p) { return png(p, 0, 16, false, true); }, 50, 16, true, "greyscale PNG (16-bit)",
     false},
    {"png_grey_1bit_interlaced", [](picture_in p) { return png(p, 0, 1, true); }, 2, 1, false,
     "greyscale PNG (1-bit), interlaced", false},
    {"png_grey_alpha_8bit", [](picture_in p) { return png(p, 4, 8); }, 50, 8, true, "greyscale+alpha PNG (8-bit)", false},
    {"png_grey_alpha_16bit", [](picture_in p) { return png(p, 4, 16); }, 50, 8, true, "greyscale+alpha PNG (16-bit)", false},
    {"png_rgb_8bit", [](picture_in p) { return png(p, 2, 8); }, 300, 0, false, "RGB PNG (8-bit)", false},
    {"png_rgb_16bit", [](picture_in p) { return png(p, 2, 16); }, 300, 0, false, "RGB PNG (16-bit)", false},
    {"png_rgb_8bit_key", [](picture_in p) { return png(p, 2, 8, false, true); }, 100, 0, true, "RGB PNG (8-bit)", false},
    {"png_rgb_16bit_key", [](picture_in p) { return png(p, 2, 16, false, true); }, 100, 0, true, "RGB PNG (16-bit)", false},
    {"png_rgb_16bit_interlaced", [](picture_in p) { return png(p, 2, 16, true); }, 100, 0, false,
     "RGB PNG (16-bit), interlaced", false},
    {"png_rgba_8bit", [](picture_in p) { return png(p, 6, 8); }, 300, 0, true, "RGBA PNG (8-bit)", false},
    {"png_rgba_16bit", [](picture_in p) { return png(p, 6, 16); }, 300, 0, true, "RGBA PNG (16-bit)", false},
    {"png_rgba_8bit_interlaced_split", [](picture_in p) { return png(p, 6, 8, true, false, 5); }, 300, 0, true,
     "RGBA PNG (8-bit), interlaced", false},
};

// GoogleTest finds this overload through the parameter's namespace and prints the name when a case
// fails; without it the struct would be shown as raw bytes.
void PrintTo(const kind_case& c, std::ostream* out)
{
    *out << c.name;
}

class every_kind : public ::testing::TestWithParam<kind_case> {};

// Each check compares with the picture that was written, not with a stored file, so a failure can
// come from the writer as well as from the reader.
TEST_P(every_kind, gives_the_pictures_12_bit_colours_at_every_pixel)
{
    const kind_case& c = GetParam();
    // 40 x 24: three bands, widths that leave row padding in every depth.
    const rgba_picture image = make_picture(40, 24, c.colours, 7, c.grey_depth, c.transparent);
    const read_result result = read_picture_bytes(c.write(image));
    // Nothing below means anything after a failed read, so the test ends here and shows the
    // reader's own explanation.
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.facts.width, 40u);
    EXPECT_EQ(result.facts.height, 24u);
    EXPECT_STREQ(result.facts.kind, c.kind);
    EXPECT_EQ(result.facts.indexed, c.indexed);
    EXPECT_EQ(result.indices_given, c.indexed);
    // Transparent pixels are part of this comparison: they appear in the list as
    // PICTURE_TRANSPARENT, not as a colour.
    EXPECT_EQ(result.colors, expected_pixels(image));
    if (c.indexed) {
        // Indices are the palette's order, as written: first appearance.
        const std::vector<uint32_t> colours = distinct_colours(image);
        // The size is the number of colours in use, not the room the depth offers: the 8-bit BMP
        // rows expect 40 entries, not 256. The check also comes before the loop, which looks up
        // `colours` by the indices read.
        ASSERT_EQ(result.facts.palette_size, static_cast<int32_t>(colours.size()));
        ASSERT_EQ(result.indices.size(), image.pixels.size());
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            // Compares the full 32-bit values. Two palette entries that share a 12-bit colour
            // could be exchanged without the colour check above noticing; here they would differ.
            ASSERT_EQ(colours[result.indices[i]], image.pixels[i]) << "pixel " << i;
        }
    }
}

// Asked for 8-bit colour too: the same 12-bit colours, and at every pixel
// the picture's own 8-bit colour (the kinds of fewer bits a channel: one
// whose high 4 bits are the 12-bit colour), alpha 0 exactly where the pixel
// is transparent, and elsewhere the pixel's own alpha in a PNG with an alpha
// channel, 255 in every other kind.
TEST_P(every_kind, gives_the_pictures_8_bit_colours_when_asked)
{
    // The 12-bit colours are compared again below because asking for 8-bit colour must not change
    // them.
    const kind_case& c = GetParam();
    const rgba_picture image = make_picture(40, 24, c.colours, 7, c.grey_depth, c.transparent);
    const read_result result = read_picture_bytes(c.write(image), "picture", false, true);
    ASSERT_EQ(result.status, picture_ok) << result.detail;
    EXPECT_EQ(result.colors, expected_pixels(image));
    ASSERT_EQ(result.truecolour.size(), image.pixels.size());
    const std::string name = c.name;
    // Both conditions are needed. In a BMP name "16bit_" means 16 bits for the whole pixel, so
    // about 4 to 6 for a channel; names such as png_rgb_16bit_key contain it too, but there each
    // channel has 16 bits and the exact check must stay on.
    const bool fewer_bits = name.find("16bit_") != std::string::npos && name.find("bmp") == 0;
    // A 10-bit channel is checked by its high 4 bits only, as in the kinds with fewer bits.
    const bool wider = name.find("10bit") != std::string::npos;
    // The prefix "png_rgba" does not match the png_rgb rows with a key. Those, the indexed PNG
    // with transparency and the BMPs with an alpha mask all count as having no alpha channel here,
    // so their visible pixels must come back as 255.
    const bool alpha_channel =
        name.find("png_rgba") == 0 || name.find("png_grey_alpha") == 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // The reader's value has red in the lowest byte, then green, blue and alpha, while the
        // picture's pixels have blue lowest and red above green. A pixel 0xFF123456 is therefore
        // expected as 0xFF563412.
        const uint32_t got = result.truecolour[i];
        const uint16_t twelve = result.colors[i];
        // Holds in both directions: no visible pixel may have alpha 0, and no transparent one may
        // have any other alpha.
        ASSERT_EQ(got >> 24 == 0, twelve == PICTURE_TRANSPARENT) << "pixel " << i;
        if (twelve == PICTURE_TRANSPARENT) {
            // The colour beneath a transparent pixel is left unchecked.
            continue;
        }
        // A pixel of alpha 0x80 is expected as 0x80 from png_rgba_8bit but as 0xFF from
        // bmp_32bit_v5_alpha.
        ASSERT_EQ(got >> 24, alpha_channel ? image.pixels[i] >> 24 : 0xFFu) << "pixel " << i;
        const uint32_t red = got & 0xFF;
        const uint32_t green = (got >> 8) & 0xFF;
        const uint32_t blue = (got >> 16) & 0xFF;
        // Keeps the high 4 bits of each channel: red 0x12, green 0x34 and blue 0x56 give 0x135.
        ASSERT_EQ((red >> 4) << 8 | (green >> 4) << 4 | blue >> 4, twelve) << "pixel " << i;
        if (!fewer_bits && !wider) {
            const uint32_t want = image.pixels[i];
            ASSERT_EQ(red << 16 | green << 8 | blue, want & 0xFFFFFF) << "pixel " << i;
        }
    }
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(picture_reader, every_kind, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<kind_case>& param) { return std::string(param.param.name); });

} // namespace
