// tilvex-pack --reduce as users run it: pictures that fit pack to the same
// bytes with and without it; truecolour pictures are reduced, drawn back by
// tilvex-view and measured here against the summary's figures; a copy with
// its tiles shuffled and mirrored gets the same palettes and error; several
// pictures share palettes and tiles; mono chooses its shades; dithering keeps
// repeated tiles repeated; and the refusals.
#include "picture/picture_files.h"
#include "roundtrip/native_files.h"
#include "roundtrip/rendered_bmp.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Makes pictures from seeded random numbers, writes them to a scratch directory, runs the packer
// and viewer on them as separate programs, and judges them by exit status, printed text and the
// files they leave. The inputs come mostly from photo_picture; view_back turns a pack into a
// picture again. measure then works out the error from that drawing with its own plain arithmetic,
// so it can be set against the figures that read_reduced_line takes from the packer's summary.
// Within a test the order matters: a pack must have been written before view_back can draw it.
const std::string PACK = TILVEX_PACK_BINARY;
const std::string VIEW = TILVEX_VIEW_BINARY;

// A truecolour picture like a photograph: smooth fields and noise; with
// `transparent` a corner of alpha 0; every tile of the last row a mirrored
// copy of one above it.
rgba_picture photo_picture(int tiles_wide, int tiles_high, uint32_t seed, bool transparent)
{
    // The generator's sequence is fixed by the seed, and the draws are taken in a fixed order:
    // three for each pixel, then two for each tile of the last row. An extra draw anywhere changes
    // all that follows it.
    std::mt19937 random(seed);
    rgba_picture image;
    image.width = tiles_wide * 8;
    image.height = tiles_high * 8;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                // The noise runs from -8 to 8; the cast to int comes before the subtraction, which
                // would otherwise wrap in unsigned arithmetic. The waves reach 110 either way, so
                // v stays within 10 and 246 and the clamp below only matters if these numbers
                // grow.
                const double v = 128 + 110 * std::sin(x * 0.07 * (k + 1) + seed) * std::cos(y * 0.05 + k) +
                                 static_cast<int>(random() % 17) - 8;
                c[k] = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            // Twelve pixels is a tile and a half: the first tile is wholly clear, its right and
            // lower neighbours are half clear, and the tile diagonal to it is clear in 16 of its
            // 64 pixels.
            const bool clear = transparent && x < 12 && y < 12;
            image.set(x, y, clear ? 0u : 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2]);
        }
    }
    const int last = (tiles_high - 1) * 8;
    for (int t = 0; t < tiles_wide; ++t) {
        const int from_x = static_cast<int>(random() % tiles_wide) * 8;
        // Sources come only from rows above the last, so no copied tile is overwritten before it
        // is read. The picture must be at least two tiles high, or this divides by zero.
        const int from_y = static_cast<int>(random() % (tiles_high - 1)) * 8;
        // Bit 0 mirrors left to right and bit 1 top to bottom, so four neighbouring tiles go
        // through plain, one flip, the other flip, and both.
        const int flips = t % 4;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                image.set(t * 8 + x, last + y,
                          image.at(from_x + ((flips & 1) ? 7 - x : x), from_y + ((flips & 2) ? 7 - y : y)));
            }
        }
    }
    return image;
}

// Undoes the sRGB curve: an 8-bit channel becomes linear light from 0 to 1. Channels up to 10 (10
// / 255 = 0.039) take the straight segment, those from 11 (0.043) the power curve.
double plain_linear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Goes from linear RGB through three cone-like responses and their cube roots to Oklab lightness
// and the two colour axes. Each of the first three rows of weights sums to 1, so a grey gives l =
// m = s and lands with both colour axes at almost 0; white has lightness 1. The top byte of the
// pixel is ignored.
void plain_oklab(uint32_t rgb, double out[3])
{
    const double r = plain_linear(rgb >> 16 & 0xFF);
    const double g = plain_linear(rgb >> 8 & 0xFF);
    const double b = plain_linear(rgb & 0xFF);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    out[0] = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    out[1] = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    out[2] = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
}

// Multiplying a 4-bit channel by 17 repeats its digit, so 0x3A7 becomes 0x33AA77 and 15 reaches
// the full 255.
uint32_t rgb_of(uint16_t color12)
{
    return (color12 >> 8 & 0xFu) * 17u << 16 | (color12 >> 4 & 0xFu) * 17u << 8 | (color12 & 0xFu) * 17u;
}

// Holds one pair of figures, either measured from a drawing or read from the summary: the mean
// Oklab distance times 100, and the PSNR in dB.
struct measured {
    double distance100 = 0.0;
    double psnr = 0.0;
};

// The drawing's figures against the picture, over every pixel (a
// transparent one counts as exact).
measured measure(const rgba_picture& image, const native_picture& shown)
{
    double distance = 0.0;
    double squared = 0.0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t source = image.at(x, y);
            if (source >> 24 == 0) {
                continue;
            }
            // The source keeps its full 8 bits here, so the loss from going to 12-bit colour
            // counts as error too: a channel of 0x37 drawn as 0x33 is 4 off.
            const uint32_t drawn = rgb_of(shown.color12(x, y));
            double a[3];
            double b[3];
            plain_oklab(source, a);
            plain_oklab(drawn, b);
            distance += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                  (a[2] - b[2]) * (a[2] - b[2]));
            for (int shift : {16, 8, 0}) {
                // Both sides become double before the subtraction, since an unsigned difference
                // would wrap whenever the drawing is the brighter one.
                const double d = static_cast<double>(source >> shift & 0xFF) - static_cast<double>(drawn >> shift & 0xFF);
                squared += d * d;
            }
        }
    }
    // Skipped transparent pixels still count in the divisor. In a 64 x 40 picture with 144 clear
    // pixels the sums are divided by 2560, not 2416.
    const double pixels = static_cast<double>(image.width) * image.height;
    measured m;
    m.distance100 = 100.0 * distance / pixels;
    // The squared error is averaged over the three channels as well as the pixels. If every
    // channel were 5 off, the mean would be 25 and the result about 34.15 dB.
    m.psnr = 10.0 * std::log10(255.0 * 255.0 / (squared / (3.0 * pixels)));
    return m;
}

// The summary's reduction line: "reduced: N palettes, mean Oklab distance x
// 100 D, RGB PSNR P dB".
bool read_reduced_line(const std::string& summary, int* palettes, measured* figures)
{
    const size_t at = summary.find("reduced: ");
    if (at == std::string::npos) {
        return false;
    }
    // The word after the count is read with its comma and then dropped, so its wording is not
    // tested. The width of 15 in the format leaves room for the closing zero; the two must change
    // together.
    char word[16];
    // All four conversions must succeed. The count cannot tell whether the closing \"dB\" matched,
    // and on failure some of the results may already have been written.
    return std::sscanf(summary.c_str() + at, "reduced: %d %15s mean Oklab distance x 100 %lf, RGB PSNR %lf dB",
                       palettes, word, &figures->distance100, &figures->psnr) == 4;
}

// The map is named apart from the prefix because several pictures share one graphics and palette
// file but have a map each. Every call writes the same back.png and reads it at once, so a later
// call may overwrite it. A failed run is only recorded by EXPECT, as ASSERT cannot be used in a
// function that returns a value.
native_picture view_back(const scratch_dir& dir, const std::string& prefix, const std::string& map, int tiles_wide,
                         console_mode mode)
{
    std::vector<std::string> args = {prefix + ".gfx", "--pal", prefix + ".pal", "--map", map, "--width",
                                     std::to_string(tiles_wide), "-o", "back.png"};
    const std::vector<std::string> format = mode_options(mode);
    args.insert(args.end(), format.begin(), format.end());
    if (mode == console_mode::ws) {
        args.insert(args.end(), {"--shade", prefix + ".shade"});
    }
    const tool_result run = run_tool(dir.path(), args, VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
    return read_native_png(dir.read("back.png"));
}

struct reduce_case {
    const char* name;
    console_mode mode;
    bool transparent;
    int palettes; // --palettes, 0: not given
};

// GoogleTest finds this operator when it prints a parameter, so a failure shows the case's name
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const reduce_case& c)
{
    return out << c.name;
}

// Only the TEST_P below uses this fixture, and it runs under the suite name modes/pack_reduce. The
// plain TESTs that share the name derive from testing::Test and have no parameter.
class pack_reduce : public testing::TestWithParam<reduce_case> {};

// The reduced pack drawn back shows the error the summary names, in as many
// palettes as allowed, transparency kept (mono: white, else colour zero).
TEST_P(pack_reduce, draws_back_with_the_summarys_error)
{
    const reduce_case& c = GetParam();
    scratch_dir dir;
    const rgba_picture image = photo_picture(8, 5, 3, c.transparent);
    dir.write("p.png", write_png(image, png_kind{6, 8}));
    std::vector<std::string> args = {"p.png", "--reduce"};
    const std::vector<std::string> format = mode_options(c.mode);
    args.insert(args.end(), format.begin(), format.end());
    if (c.palettes > 0) {
        args.insert(args.end(), {"--palettes", std::to_string(c.palettes)});
    }
    // This run leaves out the case's mode options as well as --reduce. Its failure shows that the
    // picture is really beyond a plain pack, so the run below cannot pass by packing it unchanged.
    const tool_result without = run_tool(dir.path(), {"p.png", "-o", "plain"}, PACK);
    EXPECT_EQ(1, without.status) << "the picture must not fit as it is";
    const tool_result packed = run_tool(dir.path(), args, PACK);
    ASSERT_EQ(0, packed.status) << packed.errors;
    int palettes = 0;
    measured said;
    ASSERT_TRUE(read_reduced_line(packed.output, &palettes, &said)) << packed.output;
    // Without --palettes the bound is what the mode can hold: 8 for mono, 16 for colour.
    EXPECT_LE(palettes, c.palettes > 0 ? c.palettes : c.mode == console_mode::ws ? 8 : 16);
    const native_picture shown = view_back(dir, "p", "p.map", image.width / 8, c.mode);
    ASSERT_EQ("", shown.fault);
    std::set<uint16_t> colours;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) >> 24 == 0) {
                EXPECT_EQ(shown.color12(x, y), c.mode == console_mode::ws ? 0xFFF : 0x000) << x << ", " << y;
            } else {
                // Only opaque pixels enter the set, so the white that stands for transparency in
                // mono does not use up one of the 8 shades counted below.
                colours.insert(shown.color12(x, y));
            }
        }
    }
    if (c.mode == console_mode::ws) {
        EXPECT_LE(colours.size(), 8u) << "the shade table holds 8 levels";
        for (uint16_t colour : colours) {
            // Up to 0xFFF, the multiples of 0x111 are exactly the colours with three equal digits:
            // 0x777 leaves 0, 0x778 leaves 1.
            EXPECT_EQ(colour % 0x111, 0) << "a grey";
        }
    }
    const measured drawn = measure(image, shown);
    // The margins leave room for a printed figure rounded to three decimals here (0.0005 off at
    // most) and to two for the PSNR (0.005 off at most), and for little more.
    EXPECT_NEAR(drawn.distance100, said.distance100, 0.0006);
    EXPECT_NEAR(drawn.psnr, said.psnr, 0.006);
    // The checks above only show that the summary tells the truth about the error; this one bounds
    // the error itself. Mono gets a wider bound because greys cannot carry the picture's hues.
    EXPECT_LT(drawn.distance100, c.mode == console_mode::ws ? 12.0 : 6.0) << "a poor reduction";
    // The mirrored copies of the last row are stored once.
    EXPECT_NE(std::string::npos, packed.output.find(" tiles reused")) << packed.output;
    // The search above would also be satisfied by a count of 0, so that is ruled out here. The
    // newline before the 0 keeps a count such as 10 from matching.
    EXPECT_EQ(std::string::npos, packed.output.find("\n0 tiles reused")) << packed.output;
}

INSTANTIATE_TEST_SUITE_P(
    modes, pack_reduce,
    testing::Values(reduce_case{"wsc_packed", console_mode::wsc_packed, false, 0},
                    reduce_case{"wsc_packed_transparent_4_palettes", console_mode::wsc_packed, true, 4},
                    reduce_case{"wsc_2bpp", console_mode::wsc_2bpp, false, 6},
                    reduce_case{"ws_mono", console_mode::ws, false, 0},
                    reduce_case{"ws_mono_transparent", console_mode::ws, true, 3}),
    [](const testing::TestParamInfo<reduce_case>& param) { return std::string(param.param.name); });

// A copy of a picture with its tiles shuffled and mirrored reduces to the
// same palettes and the same error.
TEST(pack_reduce, a_shuffled_copy_gets_the_same_palettes_and_error)
{
    scratch_dir dir;
    const rgba_picture image = photo_picture(8, 4, 9, false);
    rgba_picture shuffled = image;
    std::vector<int> order(32);
    for (int t = 0; t < 32; ++t) {
        order[t] = t;
    }
    // Standard libraries may shuffle differently from the same seed; the checks below hold for
    // whatever order comes out.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (int t = 0; t < 32; ++t) {
        const int from = order[t];
        const int flips = t % 4;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Tile t fills its place from tile order[t]. The operators run left to right, so t
                // = 13 gives column 5 and row 1, that is pixel 40, 8.
                shuffled.set(t % 8 * 8 + x, t / 8 * 8 + y,
                             image.at(from % 8 * 8 + ((flips & 1) ? 7 - x : x), from / 8 * 8 + ((flips & 2) ? 7 - y : y)));
            }
        }
    }
    dir.write("a.bmp", write_bmp(image, bmp_kind{}));
    dir.write("b.png", write_png(shuffled, png_kind{2, 8}));
    const tool_result a = run_tool(dir.path(), {"a.bmp", "--reduce", "-o", "a"}, PACK);
    const tool_result b = run_tool(dir.path(), {"b.png", "--reduce", "-o", "b"}, PACK);
    ASSERT_EQ(0, a.status) << a.errors;
    ASSERT_EQ(0, b.status) << b.errors;
    EXPECT_EQ(dir.read("a.pal"), dir.read("b.pal"));
    const size_t at_a = a.output.find("reduced: ");
    const size_t at_b = b.output.find("reduced: ");
    ASSERT_NE(std::string::npos, at_a);
    // Compares everything from the reduction line to the end of the output; whatever is printed
    // before it may differ.
    EXPECT_EQ(a.output.substr(at_a), b.output.substr(at_b));
    // Only the sizes are compared, because the same tiles met in another order and orientation may
    // be stored differently.
    EXPECT_EQ(dir.read("a.gfx").size(), dir.read("b.gfx").size());
}

// Two pictures reduce together: one set of palettes, and the second, a copy
// of the first mirrored, adds no tile.
TEST(pack_reduce, several_pictures_share_palettes_and_tiles)
{
    scratch_dir dir;
    const rgba_picture image = photo_picture(6, 4, 12, false);
    rgba_picture mirror = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The width is a whole number of tiles, so each tile of the mirror is exactly one tile
            // of the original flipped: of the six tile columns, column 0 is column 5 mirrored.
            mirror.set(x, y, image.at(image.width - 1 - x, y));
        }
    }
    dir.write("one.png", write_png(image, png_kind{2, 8}));
    dir.write("two.png", write_png(mirror, png_kind{2, 8}));
    const tool_result alone = run_tool(dir.path(), {"one.png", "--reduce", "-o", "alone"}, PACK);
    const tool_result both = run_tool(dir.path(), {"one.png", "two.png", "--reduce", "-o", "both"}, PACK);
    ASSERT_EQ(0, alone.status) << alone.errors;
    ASSERT_EQ(0, both.status) << both.errors;
    // The run on one picture is the reference: equal bytes mean that the second picture added
    // neither a tile nor a colour.
    EXPECT_EQ(dir.read("alone.gfx"), dir.read("both.gfx"));
    EXPECT_EQ(dir.read("alone.pal"), dir.read("both.pal"));
    const native_picture first = view_back(dir, "both", "both.one.map", 6, console_mode::wsc_packed);
    const native_picture second = view_back(dir, "both", "both.two.map", 6, console_mode::wsc_packed);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            ASSERT_EQ(first.color12(x, y), second.color12(image.width - 1 - x, y)) << x << ", " << y;
        }
    }
}

// Pictures that fit pack to the same bytes and summary with --reduce as
// without it: 12-bit colours, and 8-bit ones whose high halves fit.
TEST(pack_reduce, pictures_that_fit_are_packed_unchanged)
{
    // One picture that fits: `groups` sets of up to `size` colours, each tile drawing on one set.
    // `low_bits` adds noise under the high half of each channel.
    struct fit_case {
        const char* name;
        std::vector<std::string> mode;
        bool low_bits;
        int groups;
        int size;
    };
    const fit_case cases[] = {
        {"colour", {}, false, 3, 15},
        {"colour, 8-bit", {}, true, 5, 12},
        {"2bpp", {"--mode", "wsc", "--bpp", "2"}, true, 4, 3},
        {"mono", {"--mode", "ws"}, false, 1, 4},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        std::mt19937 random(4);
        std::vector<std::vector<uint32_t>> groups(static_cast<size_t>(c.groups));
        for (auto& group : groups) {
            for (int n = 0; n < c.size; ++n) {
                const uint32_t grey = static_cast<uint32_t>(random() % 16) * 0x11;
                // Two mode arguments single out the mono case, as the others have none or four; a
                // new case with two would get greys as well. A grey digit such as 0xA becomes 0xAA
                // and then 0xAAAAAA. Colours keep only the high half of each channel.
                group.push_back(c.mode.size() == 2 ? grey * 0x10101u : static_cast<uint32_t>(random() & 0xF0F0F0));
            }
        }
        rgba_picture image;
        image.width = 48;
        image.height = 32;
        image.pixels.resize(48 * 32);
        for (int t = 0; t < 24; ++t) {
            const auto& group = groups[random() % groups.size()];
            for (int p = 0; p < 64; ++p) {
                // Adds 0 to 7 to each channel. A colour's low halves are zero, so the high halves
                // stay as they were: 0xA0 becomes 0xA7 at most.
                const uint32_t low = c.low_bits ? static_cast<uint32_t>(random() & 0x070707) : 0;
                image.set(t % 6 * 8 + p % 8, t / 6 * 8 + p / 8, 0xFF000000u | group[random() % group.size()] | low);
            }
        }
        dir.write("p.png", write_png(image, png_kind{2, 8}));
        std::vector<std::string> plain = {"p.png", "-o", "plain"};
        plain.insert(plain.end(), c.mode.begin(), c.mode.end());
        std::vector<std::string> reduced = {"p.png", "-o", "reduced", "--reduce"};
        reduced.insert(reduced.end(), c.mode.begin(), c.mode.end());
        const tool_result a = run_tool(dir.path(), plain, PACK);
        const tool_result b = run_tool(dir.path(), reduced, PACK);
        ASSERT_EQ(0, a.status) << a.errors;
        ASSERT_EQ(0, b.status) << b.errors;
        // The two runs write under different names, so this also relies on a summary that does not
        // mention the output name.
        EXPECT_EQ(a.output, b.output);
        EXPECT_EQ(a.errors, b.errors);
        for (const char* suffix : {".gfx", ".pal", ".map"}) {
            EXPECT_EQ(dir.read(std::string("plain") + suffix), dir.read(std::string("reduced") + suffix)) << suffix;
        }
    }
}

// Ordered dithering looks only at the tile: the picture's mirrored copies
// still show one stored tile each.
TEST(pack_reduce, ordered_dithering_keeps_repeated_tiles_repeated)
{
    scratch_dir dir;
    const rgba_picture image = photo_picture(8, 4, 17, false);
    dir.write("p.png", write_png(image, png_kind{2, 8}));
    const tool_result none = run_tool(dir.path(), {"p.png", "--reduce", "-o", "none"}, PACK);
    const tool_result ordered =
        run_tool(dir.path(), {"p.png", "--reduce", "--dither", "ordered", "--dither-weight", "80", "-o", "ordered"}, PACK);
    const tool_result floyd = run_tool(dir.path(), {"p.png", "--reduce", "--dither", "floyd", "-o", "floyd"}, PACK);
    ASSERT_EQ(0, none.status) << none.errors;
    ASSERT_EQ(0, ordered.status) << ordered.errors;
    ASSERT_EQ(0, floyd.status) << floyd.errors;
    // Shows that the dithering options took effect; otherwise the count below could pass on an
    // undithered pack.
    EXPECT_NE(dir.read("none.gfx"), dir.read("ordered.gfx"));
    for (const tool_result* run : {&none, &ordered, &floyd}) {
        const size_t at = run->output.find(" tiles reused");
        ASSERT_NE(std::string::npos, at);
        const size_t start = run->output.rfind('\n', at) + 1;
        // The number starts the line that holds the phrase. If no newline comes before it, rfind
        // gives npos and adding 1 wraps to 0, the start of the text. The 8 is the last row of the
        // picture, one copied tile for each column; the floyd run must reach it too.
        EXPECT_GE(std::atoi(run->output.c_str() + start), 8) << run->output;
    }
}

TEST(pack_reduce, refuses_what_does_not_go_together)
{
    scratch_dir dir;
    dir.write("p.png", write_png(photo_picture(2, 2, 1, false), png_kind{2, 8}));
    // The palette file exists, so a refusal cannot be put down to a missing file.
    dir.write("q.pal", bytes(32, 0));
    struct refusal {
        std::vector<std::string> args;
        // The exact error text expected, or null where it is enough that the error names the last
        // argument, such as \"random\" or \"101\".
        const char* line;
    };
    const refusal cases[] = {
        {{"p.png", "--reduce", "--in-palette", "q.pal"},
         "tilvex-pack: --reduce does not go with --in-palette: the file gives the palettes, and a picture that does "
         "not fit them cannot be reduced to them\n"},
        {{"p.png", "--dither", "floyd"}, "tilvex-pack: --dither goes with --reduce\n"},
        {{"p.png", "--dither-weight", "10"}, "tilvex-pack: --dither-weight goes with --reduce\n"},
        {{"p.png", "--reduce", "--dither", "random"}, nullptr},
        {{"p.png", "--reduce", "--dither-weight", "101"}, nullptr},
    };
    for (const refusal& c : cases) {
        const tool_result run = run_tool(dir.path(), c.args, PACK);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.output);
        if (c.line != nullptr) {
            EXPECT_EQ(c.line, run.errors);
        } else {
            EXPECT_NE(std::string::npos, run.errors.find(c.args.back())) << run.errors;
        }
    }
    // The refused runs must leave nothing behind: the directory still holds just the two inputs.
    EXPECT_EQ((std::vector<std::string>{"p.png", "q.pal"}), dir.listing());
}

} // namespace
