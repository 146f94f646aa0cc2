// The picture readers as tilvex-pack's users meet them: the built
// tilvex-pack in a scratch directory packs one picture saved in every kind
// into the same bytes, and a faulty picture is refused with the reader's
// detail on one line, status 1 and no file left.
#include "picture/picture_files.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the built tool on generated pictures and judges it by what a user sees: exit status,
// console text and the files left in the directory. Where kinds should agree, the first one packed
// is the yardstick, and every later one must give the same three output files and the same text.
// Where a picture must be refused, the whole error line is compared and the directory must hold
// nothing but the input. Each run goes through run_pack in a scratch_dir, so the input has to be
// written there before the call.
tool_result run_pack(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_tool(dir.path(), args, TILVEX_PACK_BINARY);
}

// The writer is a function, so that one picture can be passed through every row of a list.
struct saved_kind {
    const char* file; // the name it is saved under: its extension tells the kind
    std::function<bytes(const rgba_picture&)> write;
};

// Masks are in the order red, green, blue, alpha. The list may be shorter than kind.masks, and
// channels it does not name keep the value a new bmp_kind has: three masks for 5-6-5 leave the
// alpha mask alone. Callers pass none, three or four.
bmp_kind bitmap(int bits, uint32_t compression = bmp_rgb, uint32_t header = 40, bool top_down = false,
                std::vector<uint32_t> masks = {})
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    kind.top_down = top_down;
    for (size_t m = 0; m < masks.size(); ++m) {
        kind.masks[m] = masks[m];
    }
    return kind;
}

// Color type 2 is RGB, 3 indexed and 6 RGB with alpha, as in the PNG standard. The number of data
// chunks is left as a new png_kind has it.
png_kind png(int color_type, int depth, bool interlaced = false, bool key = false)
{
    png_kind kind;
    kind.color_type = color_type;
    kind.depth = depth;
    kind.interlaced = interlaced;
    kind.key = key;
    return kind;
}

// Packs every kind of `image` and expects the same files and console text
// as the first kind gives.
void expect_same_packs(const rgba_picture& image, const std::vector<saved_kind>& kinds)
{
    // All kinds share one directory, and each run writes over the previous kind's output.
    scratch_dir dir;
    tool_result first;
    std::vector<bytes> first_files;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const saved_kind& kind = kinds[k];
        SCOPED_TRACE(kind.file);
        dir.write(kind.file, kind.write(image));
        // The output name is fixed, so that neither the files' names nor text that mentions them
        // depends on the kind being packed.
        const tool_result result = run_pack(dir, {"-o", "out", kind.file});
        // Must end the comparison on failure: the out files of the previous kind may still be
        // there, and reading them would make a failed run look like a match.
        ASSERT_EQ(result.status, 0) << result.errors;
        std::vector<bytes> files;
        for (const char* name : {"out.gfx", "out.pal", "out.map"}) {
            files.push_back(dir.read(name));
        }
        // The first kind is only recorded, so the order of a list decides which kind the others
        // are measured against. The test shows that kinds agree, not that the bytes themselves are
        // right.
        if (k == 0) {
            first = result;
            first_files = files;
            continue;
        }
        EXPECT_EQ(result.output, first.output);
        EXPECT_EQ(result.errors, first.errors);
        EXPECT_EQ(files, first_files);
    }
}

// 12 colours and colour zero: one palette in every mode of the packs.
TEST(pack_every_kind, an_opaque_picture_packs_the_same_from_every_truecolour_kind)
{
    // The list can mix channel depths because packing depends on 12-bit colours: a channel of 5,
    // 6, 8, 10 or 16 bits holds the 4 high bits that count.
    const rgba_picture image = make_picture(32, 24, 12, 21);
    expect_same_packs(
        image,
        {
            {"rgb8.png", [](const rgba_picture& p) { return write_png(p, png(2, 8)); }},
            {"rgb16.png", [](const rgba_picture& p) { return write_png(p, png(2, 16)); }},
            {"rgb16-interlaced.png", [](const rgba_picture& p) { return write_png(p, png(2, 16, true)); }},
            {"rgba8.png", [](const rgba_picture& p) { return write_png(p, png(6, 8)); }},
            {"bgr24.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(24)); }},
            {"bgr24-top-down.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(24, bmp_rgb, 40, true)); }},
            {"os2-24.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(24, bmp_rgb, 12)); }},
            {"v4-24.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(24, bmp_rgb, 108)); }},
            {"x555.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(16)); }},
            {"r565.bmp",
             [](const rgba_picture& p) { return write_bmp(p, bitmap(16, bmp_bitfields, 40, false, {0xF800, 0x07E0, 0x001F})); }},
            {"xrgb32.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(32)); }},
            {"r10g10b10.bmp",
             [](const rgba_picture& p) {
                 // Ten bits a channel: red from bit 20, green from bit 10, blue from bit 0. The
                 // top two bits belong to no mask.
                 return write_bmp(p, bitmap(32, bmp_bitfields, 56, false, {0x3FF00000, 0x000FFC00, 0x000003FF}));
             }},
        });
}

TEST(pack_every_kind, a_picture_with_transparent_pixels_packs_the_same_from_every_kind_with_alpha)
{
    // The 0 asks for no particular grey depth, and `true` puts transparent pixels into the
    // picture.
    const rgba_picture image = make_picture(32, 24, 12, 22, 0, true);
    // These kinds hold alpha in 16, 8, 4 or 1 bits, or only as a key colour that is either
    // transparent or not. They can agree only if the pack depends on whether a pixel is
    // transparent and not on its exact alpha.
    expect_same_packs(
        image,
        {
            {"rgba8.png", [](const rgba_picture& p) { return write_png(p, png(6, 8)); }},
            {"rgba16.png", [](const rgba_picture& p) { return write_png(p, png(6, 16)); }},
            {"rgba8-interlaced.png", [](const rgba_picture& p) { return write_png(p, png(6, 8, true)); }},
            {"rgb8-key.png", [](const rgba_picture& p) { return write_png(p, png(2, 8, false, true)); }},
            {"rgb16-key.png", [](const rgba_picture& p) { return write_png(p, png(2, 16, false, true)); }},
            {"argb32-v5.bmp",
             [](const rgba_picture& p) {
                 // The fourth mask puts alpha in the top byte; without it the picture's
                 // transparent pixels would have nowhere to be stored.
                 return write_bmp(p, bitmap(32, bmp_bitfields, 124, false,
                                            {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}));
             }},
            {"argb4444.bmp",
             [](const rgba_picture& p) {
                 return write_bmp(p, bitmap(16, bmp_bitfields, 56, false, {0x0F00, 0x00F0, 0x000F, 0xF000}));
             }},
            {"argb1555.bmp",
             [](const rgba_picture& p) {
                 // A 40-byte header has no mask fields, so the masks follow it. bmp_alphabitfields
                 // is the compression that brings four of them, where bmp_bitfields with this
                 // header brings three.
                 return write_bmp(p, bitmap(16, bmp_alphabitfields, 40, false, {0x7C00, 0x03E0, 0x001F, 0x8000}));
             }},
        });
}

// One indexed picture keeps its palette and indices: every indexed kind
// with the same palette order packs to the same bytes.
TEST(pack_every_kind, an_indexed_picture_packs_the_same_from_every_indexed_kind)
{
    // Twelve colours fit in 4 bits a pixel, so the same palette and indices can be saved at 4 and
    // at 8 bits; 2 bits would hold only four.
    const rgba_picture image = make_picture(32, 24, 12, 23);
    expect_same_packs(image, {
                                 {"i4.png", [](const rgba_picture& p) { return write_png(p, png(3, 4)); }},
                                 {"i8.png", [](const rgba_picture& p) { return write_png(p, png(3, 8)); }},
                                 {"i4-interlaced.png", [](const rgba_picture& p) { return write_png(p, png(3, 4, true)); }},
                                 {"i4.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(4)); }},
                                 {"i8.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(8)); }},
                                 {"rle4.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(4, bmp_rle4)); }},
                                 {"rle8.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(8, bmp_rle8)); }},
                                 {"os2-i8.bmp", [](const rgba_picture& p) { return write_bmp(p, bitmap(8, bmp_rgb, 12)); }},
                                 {"i8-top-down.bmp",
                                  [](const rgba_picture& p) { return write_bmp(p, bitmap(8, bmp_rgb, 40, true)); }},
                             });
}

// A picture of `colours` whose tiles repeat, mirrored every way, and one
// tile that is its own left-right image: what a lookup of packed tiles must
// find as the lookup of colour tiles does.
rgba_picture mirrored_tiles(int colours, uint32_t seed)
{
    // 64 x 32 pixels are 32 tiles: numbers 0 to 7 in the top row, 8 to 31 in the three rows below.
    rgba_picture image = make_picture(64, 32, colours, seed);
    // Tiles 0-7 of the top row stay; the rows below show them again.
    for (int t = 0; t < 8; ++t) {
        // Bit 0 of `way` mirrors left to right and bit 1 top to bottom, so way 0 is a plain copy.
        for (int way = 0; way < 4; ++way) {
            const int to = 8 + t * 3 + way; // tile number in raster order, 8 a row
            // Keeps the copies inside the picture: for tile 7 and way 3 the number is 8 + 21 + 3 =
            // 32, one past the last tile.
            if (to >= 32 || (to == 8 + 3 * 7 && way == 3)) {
                continue;
            }
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int from_x = (way & 1) ? 7 - x : x;
                    const int from_y = (way & 2) ? 7 - y : y;
                    // The tile number becomes a pixel position: tile 13 is column 5 of row 1, so
                    // its corner is x 40, y 8. Copies start at tile 8, so the top row being read
                    // from is never written to.
                    image.set(to % 8 * 8 + x, to / 8 * 8 + y, image.at(t * 8 + from_x, from_y));
                }
            }
        }
    }
    // The last tile: its left half mirrored into its right half.
    for (int y = 24; y < 32; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Works on tile 31, whose corner is x 56, y 24: column 56 is copied to 63, 57 to 62,
            // 58 to 61 and 59 to 60. Its left-right mirror is then the tile itself. This must come
            // after the copying above, which also writes to this tile.
            image.set(63 - x, y, image.at(56 + x, y));
        }
    }
    return image;
}

// `colours` decides both the picture and which depths can hold it; `options` go to the tool ahead
// of the output and input names.
struct indexed_pack_case {
    const char* name;
    int colours;
    std::vector<std::string> options;
};

void PrintTo(const indexed_pack_case& c, std::ostream* out)
{
    *out << c.name;
}

// Rows without options are also the ones in which the test looks for reused tiles. The names
// become test names, so they must be unique and use only letters, digits and underscores.
const indexed_pack_case INDEXED_PACKS[] = {
    {"two_colours", 2, {}},
    {"two_colours_wsc", 2, {"--mode", "wsc"}},
    {"two_colours_wsc_2bpp", 2, {"--mode", "wsc", "--bpp", "2"}},
    {"two_colours_ws", 2, {"--mode", "ws"}},
    {"two_colours_no_flip", 2, {"--no-flip"}},
    {"four_colours", 4, {}},
    {"four_colours_wsc", 4, {"--mode", "wsc"}},
    {"four_colours_wsc_2bpp", 4, {"--mode", "wsc", "--bpp", "2"}},
    {"four_colours_ws", 4, {"--mode", "ws"}},
    {"four_colours_no_dedup", 4, {"--no-dedup"}},
    {"four_colours_across_512", 4, {"--tile-base", "500", "--palette-base", "3"}},
    {"twelve_colours", 12, {}},
    {"twelve_colours_wsc_no_flip", 12, {"--mode", "wsc", "--no-flip"}},
    {"twelve_colours_no_dedup", 12, {"--no-dedup"}},
    {"twelve_colours_across_512", 12, {"--tile-base", "505"}},
};

class indexed_depths : public ::testing::TestWithParam<indexed_pack_case> {};

// A single picture of 1, 2 or 4 bits a pixel is read as packed indices; the
// same picture at 8 bits a pixel is not: both pack to the same bytes and
// console text in every mode.
TEST_P(indexed_depths, pack_the_same_as_an_8_bit_bitmap)
{
    const indexed_pack_case& c = GetParam();
    // The seed depends on the colour count alone (42, 44 or 52), so rows with the same number of
    // colours pack the same picture under different options.
    const rgba_picture image = mirrored_tiles(c.colours, 40 + static_cast<uint32_t>(c.colours));
    // The 8-bit bitmap has to stay first: it is the yardstick, and the kinds of fewer bits are
    // measured against its one-byte indices. i8.png at the end repeats that route from another
    // format.
    std::vector<std::pair<std::string, bytes>> kinds = {
        {"i8.bmp", write_bmp(image, bitmap(8))},
        {"i4.bmp", write_bmp(image, bitmap(4))},
        {"i4-top-down.bmp", write_bmp(image, bitmap(4, bmp_rgb, 40, true))},
        {"rle4.bmp", write_bmp(image, bitmap(4, bmp_rle4))},
        {"i4.png", write_png(image, png(3, 4))},
        {"i4-interlaced.png", write_png(image, png(3, 4, true))},
        {"i8.png", write_png(image, png(3, 8))},
    };
    // A depth is added only if its indices can number every colour. Twelve colours are packed from
    // 7 kinds, four colours from 10 and two colours from 12.
    if (c.colours <= 4) {
        kinds.push_back({"i2.bmp", write_bmp(image, bitmap(2))});
        kinds.push_back({"i2.png", write_png(image, png(3, 2))});
        kinds.push_back({"i2-interlaced.png", write_png(image, png(3, 2, true))});
    }
    if (c.colours <= 2) {
        kinds.push_back({"i1.bmp", write_bmp(image, bitmap(1))});
        kinds.push_back({"i1.png", write_png(image, png(3, 1))});
    }
    scratch_dir dir;
    tool_result first;
    std::vector<bytes> first_files;
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].first);
        dir.write(kinds[k].first, kinds[k].second);
        // Copied for each run, since the names added next must not pile up in the shared case.
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", "out", kinds[k].first});
        const tool_result result = run_pack(dir, args);
        // Ends the test before out files left by the previous kind could be read as this one's.
        ASSERT_EQ(result.status, 0) << result.errors;
        std::vector<bytes> files;
        for (const char* name : {"out.gfx", "out.pal", "out.map"}) {
            files.push_back(dir.read(name));
        }
        if (k == 0) {
            first = result;
            first_files = files;
            continue;
        }
        EXPECT_EQ(result.output, first.output);
        EXPECT_EQ(result.errors, first.errors);
        EXPECT_EQ(files, first_files);
    }
    // Mirrored tiles were found: fewer tiles stored than the 32 positions.
    if (c.options.empty()) {
        // Looking at the first run is enough, because every later output was compared with it.
        EXPECT_NE(first.output.find("tiles reused"), std::string::npos);
        // The line break in front matters: "10 tiles reused" contains "0 tiles reused", and only a
        // count of exactly 0 may fail here.
        EXPECT_EQ(first.output.find("\n0 tiles reused"), std::string::npos) << first.output;
    }
}

INSTANTIATE_TEST_SUITE_P(picture_reader, indexed_depths, ::testing::ValuesIn(INDEXED_PACKS),
                         [](const ::testing::TestParamInfo<indexed_pack_case>& param) {
                             return std::string(param.param.name);
                         });

// 129 x 128 tiles of 16 colours at random, no two alike: the 16,385th,
// at column 1 of row 127, is one more than a pack holds, whether the
// picture is read as packed indices, one-byte indices or colours.
TEST(pack_every_kind, one_distinct_tile_too_many_is_refused_at_its_place_from_every_kind)
{
    // Takes the colours from a small picture, because the big one is filled by hand below.
    const std::vector<uint32_t> colours = distinct_colours(make_picture(8, 8, 16, 9));
    // The loop below picks with random() % 16, so fewer than 16 colours would make it read past
    // the end of the list.
    ASSERT_EQ(colours.size(), 16u);
    // The pixel list starts empty and is filled row by row. The size gives 129 * 128 = 16,512
    // tiles, a little more than the limit of 1024 * 16 = 16,384, and the odd width keeps the
    // reported place off column 0.
    rgba_picture image{129 * 8, 128 * 8, {}};
    std::mt19937 random(12);
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
        image.pixels.push_back(colours[random() % 16]);
    }
    // Counted from 0 the refused tile is number 16,384 = 127 * 129 + 1, hence x 1 * 8 = 8 and y
    // 127 * 8 = 1016. The %s is replaced by hand with the extension, which is all that differs
    // between the kinds.
    const std::string line = "tilvex-pack: 'big.%s': the tile at x 8, y 1016 is the pack's different tile 16385: "
                             "more than the 1024 tiles of --mode wsc_packed can show, even each in all 16 palettes; "
                             "the pictures need fewer different tiles\n";
    const std::pair<const char*, bytes> kinds[] = {
        {"bmp", write_bmp(image, bitmap(4))},
        {"png", write_png(image, png(3, 4))},
        {"bmp", write_bmp(image, bitmap(8))},
        {"bmp", write_bmp(image, bitmap(24))},
    };
    // Three of the four kinds have the same file name, so each gets its own directory, and the
    // trace adds the size in bytes to tell them apart.
    for (const auto& kind : kinds) {
        scratch_dir dir;
        const std::string name = std::string("big.") + kind.first;
        SCOPED_TRACE(name + ", " + std::to_string(kind.second.size()) + " bytes");
        dir.write(name, kind.second);
        const tool_result result = run_pack(dir, {name});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        std::string expected = line;
        expected.replace(expected.find("%s"), 2, kind.first);
        EXPECT_EQ(result.errors, expected);
        // Only the input may remain: the refusal comes very late in the picture and still must
        // leave no output behind.
        EXPECT_EQ(dir.listing(), std::vector<std::string>{name});
    }
}

// `file` is a function, so a picture is built when its test runs and not while the table is set
// up.
struct faulty_picture {
    const char* name;
    std::function<bytes()> file;
    const char* line; // what tilvex-pack prints on standard error
};

void PrintTo(const faulty_picture& c, std::ostream* out)
{
    *out << c.name;
}

// Each row breaks one thing in an otherwise ordinary bitmap, so that the refusal can only be about
// that. The expected lines name 'a.bmp' because the test saves every picture under that name.
const faulty_picture FAULTY[] = {
    {"rle_past_the_row",
     [] {
         // The first pair is a run of nine pixels in a picture eight wide. Rows are stored from
         // the bottom up, so the first one in the data is row 7 in the message.
         bmp_kind kind = bitmap(8, bmp_rle8);
         return write_bmp_with_data(make_picture(8, 8, 4, 1), kind, {0x09, 0x01, 0x00, 0x01});
     },
     "tilvex-pack: 'a.bmp' is damaged: RLE8 data runs past the end of row 7 (rows counted from the top, from 0)\n"},
    {"mask_of_zero",
     [] {
         // Green and blue keep their 5-5-5 masks; only red has no bits to read.
         bmp_kind kind = bitmap(16, bmp_bitfields, 56, false, {0, 0x03E0, 0x001F});
         return write_bmp(make_picture(8, 8, 4, 1), kind);
     },
     "tilvex-pack: 'a.bmp' is damaged: 16 bits per pixel with a red mask of 0x0000 is not a valid bitfield\n"},
    {"not_multiples_of_8", [] { return write_bmp(make_picture(70, 46, 4, 1), bitmap(24)); },
     "tilvex-pack: 'a.bmp' has a size tilvex-pack cannot take: 70 x 46 pixels, not multiples of 8: crop to 64 x 40 "
     "or pad to 72 x 48\n"},
    {"rows_cut_short",
     [] {
         bytes file = write_bmp(make_picture(16, 16, 4, 1), bitmap(24));
         // The whole file is 54 + 16 * 48 = 822 bytes. Cutting 100 leaves 722, of which 668 are
         // pixels: 13 whole rows and part of another.
         file.resize(file.size() - 100);
         return file;
     },
     "tilvex-pack: 'a.bmp' is cut short: the 16 rows of 48 bytes need 768 bytes from byte 54; the file ends at byte "
     "722, after 13 whole rows\n"},
    {"jpeg_inside", [] {
         bytes file = write_bmp(make_picture(16, 16, 4, 1), bitmap(24));
         // Byte 30 is the compression field: 14 bytes of file header, then 16 into the info
         // header. The pixels stay plain, so the refusal rests on this field alone.
         put_u32(&file, 30, 4);
         return file;
     },
     "tilvex-pack: 'a.bmp' is a kind of picture tilvex-pack does not read: BI_JPEG (a JPEG inside the bitmap) "
     "compression is not read\n"},
};

class pack_refuses : public ::testing::TestWithParam<faulty_picture> {};

TEST_P(pack_refuses, a_faulty_picture_with_the_readers_detail_and_no_file_left)
{
    const faulty_picture& c = GetParam();
    scratch_dir dir;
    // Kept in memory, so that the input on disk can be compared with it after the run.
    const bytes file = c.file();
    dir.write("a.bmp", file);
    const tool_result result = run_pack(dir, {"a.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    // The full text is compared, line break included, so a second line or an extra warning would
    // fail too.
    EXPECT_EQ(result.errors, c.line);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"a.bmp"});
    // A refusal must not alter the user's picture either.
    EXPECT_EQ(dir.read("a.bmp"), file);
}

INSTANTIATE_TEST_SUITE_P(picture_reader, pack_refuses, ::testing::ValuesIn(FAULTY),
                         [](const ::testing::TestParamInfo<faulty_picture>& param) { return std::string(param.param.name); });

} // namespace
