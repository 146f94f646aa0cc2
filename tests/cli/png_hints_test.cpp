// The detail lines of refused PNGs, exactly: the colours a picture's pixels
// really use when an index is 16 or more (a renumbering, a transparent entry,
// or too many colours), the crop and pad sizes, and tilvex-pack for the kinds
// it reads as they are. Standard output keeps its one refusal line.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/png_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The tests here pin down, word for word, what the tool prints when it refuses a PNG. Each table
// entry holds a function that builds a picture and the two lines expected for it; the
// parameterised test writes the file, runs the tool with -map, and checks status 255, both streams
// and that the directory still holds just the unchanged input. The longer advice is put together
// from shared constants, so a change of wording in the tool is followed here in one place. A
// separate test at the end covers pictures whose sides are not multiples of 8, without -map.
const std::string RECIPES =
    "see \"Preparing pictures\" in man tilvex or in README.md (packaged: /usr/share/doc/tilvex/README.md)";
// The unconditional wording, expected where the used colours are few enough for one palette: 1, 15
// or 16 of them below, or 3 beside a transparent entry.
const std::string PACK = "tilvex-pack reads it as it is";
// Where the colours are not known to fit a palette.
const std::string PACK_IF = "tilvex-pack reads it as it is if no 8 x 8 tile has more than 15 colours besides colour zero";

// A 32 x 16 picture whose pixels use exactly `indices`, each at least once,
// in a seeded order.
picture using_indices(const std::vector<uint8_t>& indices, uint32_t seed = 4)
{
    picture image = random_picture(32, 16, seed);
    for (size_t i = 0; i < image.indices.size(); ++i) {
        // The first pixels take the list in order, which makes each index occur and fixes where
        // the first bad one is: entry n lands at x n of the top row, as long as n is below 32. The
        // rest pick from the list by a remainder, so the list must not be empty, and one longer
        // than the 512 pixels would lose its tail.
        image.indices[i] = indices[i < indices.size() ? i : image.indices[i] % indices.size()];
    }
    return image;
}

// Values are cut to 8 bits, so first + (count - 1) * step must stay within 255. For example,
// range(0, 16, 16) runs 0, 16 and so on to 240, and range(0, 40, 3) ends at 117.
std::vector<uint8_t> range(int first, int count, int step = 1)
{
    std::vector<uint8_t> values;
    for (int n = 0; n < count; ++n) {
        values.push_back(static_cast<uint8_t>(first + n * step));
    }
    return values;
}

// Eight bits per pixel are needed to store an index above 15 at all. The number of palette entries
// is set apart from the pixels, so a case can also ask for a palette too short for its indices.
png_options eight_bits(int entries, bool interlaced = false)
{
    png_options options;
    options.bit_depth = 8;
    options.palette_entries = entries;
    options.interlaced = interlaced;
    return options;
}

// The PNG with a tRNS chunk of `alphas` before its image data.
bytes with_transparency(const picture& image, const png_options& options, const bytes& alphas)
{
    std::vector<png_chunk> chunks = png_chunks(image, grey_palette(), options);
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == "IDAT") {
            // PNG wants tRNS ahead of the first IDAT. The loop has to stop after inserting: the
            // IDAT moves up one place, so the next step would meet it again and insert without
            // end.
            chunks.insert(chunks.begin() + static_cast<long>(i), png_chunk{"tRNS", alphas});
            break;
        }
    }
    return assemble_png(chunks);
}

struct hint_case {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores only.
    const char* name;
    // A function rather than the bytes, so that each PNG is built when its test runs and not while
    // the tests are being registered.
    std::function<bytes()> file;
    std::string line;    // on standard output, after the banner (and the size and progress lines)
    // True when the fault is in a pixel, found after the size and progress lines are out; false
    // when the header alone is enough to refuse the file.
    bool while_converting;
    std::string details; // after "tilvex: 'title.png': "
};

// Without this, GoogleTest would describe a failing case by the raw bytes of the struct.
void PrintTo(const hint_case& c, std::ostream* os)
{
    *os << c.name;
}

class png_hints : public testing::TestWithParam<hint_case> {};

TEST_P(png_hints, say_what_the_pixels_use)
{
    const hint_case& c = GetParam();
    scratch_dir dir;
    // Built once and kept, so that the last check compares the file on disk with the very bytes
    // that were written.
    const bytes file = c.file();
    dir.write("title.png", file);
    tool_result run = run_tool(dir.path(), {"title.png", "-map"});
    EXPECT_EQ(255, run.status);
    // The size is fixed because using_indices makes every picture 32 x 16; a case of another size
    // that is refused while converting would not match here.
    const std::string before = c.while_converting ? size_lines(32, 16) + COLOR_LINES : "";
    EXPECT_EQ(banner_text() + before + c.line + "\n", run.output);
    EXPECT_EQ("tilvex: 'title.png': " + c.details + "\n", run.errors);
    // No graphics, map or palette file may remain, not even when the refusal comes in the middle
    // of converting.
    EXPECT_EQ(std::vector<std::string>{"title.png"}, dir.listing());
    EXPECT_EQ(file, dir.read("title.png"));
}

// ffmpeg's pal8: a 256-entry palette, 15 colours at indices up to 127.
const std::vector<uint8_t> PAL8_INDICES = [] {
    std::vector<uint8_t> values = range(0, 14);
    // The fifteenth value, after 0 to 13, so it lands at x 14, the place the refusal line names.
    values.push_back(127);
    return values;
}();

// Which advice is expected depends on the pixels, not on the palette's size. An index the palette
// lacks makes the PNG invalid, whatever else is true of it; a used entry with alpha 0 gets the
// transparency text; otherwise up to 16 used colours can be renumbered, and more have to be
// reduced. So 16 colours spread up to index 240 still fit, while 17 colours at indices 0 to 16 do
// not.
INSTANTIATE_TEST_SUITE_P(
    refused, png_hints,
    testing::Values(
        hint_case{"pal8_fifteen_colours", [] { return make_png(using_indices(PAL8_INDICES), grey_palette(),
                                                               eight_bits(256)); },
                  "PNG pixel at x 14, y 0 has colour index 127: 16 colours at most !", true,
                  "its pixels use 15 colours, with indices up to 127 of a 256-colour palette; its colours fit: " +
                      PACK + ", or renumber the palette so that they are indices 0 to 15, in the order you want (" +
                      RECIPES + ")"},
        hint_case{"sixteen_colours_spread", [] { return make_png(using_indices(range(0, 16, 16)), grey_palette(),
                                                                 eight_bits(256)); },
                  "PNG pixel at x 1, y 0 has colour index 16: 16 colours at most !", true,
                  "its pixels use 16 colours, with indices up to 240 of a 256-colour palette; its colours fit: " +
                      PACK + ", or renumber the palette so that they are indices 0 to 15, in the order you want (" +
                      RECIPES + ")"},
        hint_case{"interlaced_one_colour_at_200",
                  [] { return make_png(using_indices({200}), grey_palette(), eight_bits(201, true)); },
                  "PNG pixel at x 0, y 0 has colour index 200: 16 colours at most !", true,
                  "its pixels use 1 colour, with indices up to 200 of a 201-colour palette; its colours fit: " + PACK +
                      ", or renumber the palette so that they are indices 0 to 15, in the order you want (" + RECIPES +
                      ")"},
        hint_case{"seventeen_colours", [] { return make_png(using_indices(range(0, 17)), grey_palette(),
                                                            eight_bits(17)); },
                  "PNG pixel at x 16, y 0 has colour index 16: 16 colours at most !", true,
                  "its pixels use 17 colours of a 17-colour palette; " + PACK_IF +
                      ", or reduce the picture to 16 colours, keeping their order (" + RECIPES + ")"},
        hint_case{"interlaced_forty_colours",
                  [] { return make_png(using_indices(range(0, 40, 3)), grey_palette(), eight_bits(120, true)); },
                  "PNG pixel at x 6, y 0 has colour index 18: 16 colours at most !", true,
                  "its pixels use 40 colours of a 120-colour palette; " + PACK_IF +
                      ", or reduce the picture to 16 colours, keeping their order (" + RECIPES + ")"},
        // GIMP: the 16 colours, then entry 16 with alpha 0 for the transparent pixels.
        hint_case{"gimp_transparent_entry_16",
                  [] {
                      // Seventeen alphas for seventeen entries: 0 to 15 opaque, 16 fully
                      // transparent. Index 16 is thus both the first one too high and the
                      // transparent one, and the other 16 are counted without it.
                      bytes alphas(16, 255);
                      alphas.push_back(0);
                      return with_transparency(using_indices(range(0, 17)), eight_bits(17), alphas);
                  },
                  "PNG pixel at x 16, y 0 has colour index 16: 16 colours at most !", true,
                  "colour index 16 is the palette's transparent entry (alpha 0 in tRNS), used by pixels beside 16 "
                  "other colours; tilvex has no transparency: " + PACK_IF + " (transparent pixels become colour zero), "
                  "or give those pixels one of the other colours (" + RECIPES + ")"},
        // Transparent entry 200 of a picture of 3 other colours, interlaced.
        hint_case{"interlaced_transparent_entry_200",
                  [] {
                      bytes alphas(201, 255);
                      // Only the last of the 201 entries is transparent. Index 200 is third in the
                      // list, hence x 2, and the 3 others leave room in one palette, so the advice
                      // carries no condition.
                      alphas[200] = 0;
                      return with_transparency(using_indices({0, 1, 200, 2}), eight_bits(201, true), alphas);
                  },
                  "PNG pixel at x 2, y 0 has colour index 200: 16 colours at most !", true,
                  "colour index 200 is the palette's transparent entry (alpha 0 in tRNS), used by pixels beside 3 "
                  "other colours; tilvex has no transparency: " + PACK + " (transparent pixels become colour zero), "
                  "or give those pixels one of the other colours (" + RECIPES + ")"},
        // A half-transparent entry is no transparent one: the count applies.
        hint_case{"half_transparent_entry_16",
                  [] {
                      bytes alphas(16, 255);
                      // The picture and palette are those of the GIMP case; this one alpha, 128
                      // instead of 0, is enough to get the plain count of 17 colours.
                      alphas.push_back(128);
                      return with_transparency(using_indices(range(0, 17)), eight_bits(17), alphas);
                  },
                  "PNG pixel at x 16, y 0 has colour index 16: 16 colours at most !", true,
                  "its pixels use 17 colours of a 17-colour palette; " + PACK_IF +
                      ", or reduce the picture to 16 colours, keeping their order (" + RECIPES + ")"},
        hint_case{"index_beyond_the_palette",
                  [] { return make_png(using_indices(range(0, 9)), grey_palette(), eight_bits(8)); },
                  "PNG pixel at x 8, y 0 has colour index 8, beyond its 8-colour palette !", true,
                  "a pixel uses colour index 8, but the palette has 8 entries: the PNG is invalid; save it again "
                  "from its source"},
        // An index of 16 or more that the palette lacks as well: invalid, whatever the count.
        hint_case{"index_20_beyond_an_8_colour_palette",
                  [] {
                      std::vector<uint8_t> indices = range(0, 4);
                      // Index 20 breaks both limits at once. Standard output reports the 16-colour
                      // limit, while the detail line goes by the 8-entry palette; index 8 in the
                      // case before breaks only the palette's limit, and there both lines speak of
                      // the palette.
                      indices.push_back(20);
                      return make_png(using_indices(indices), grey_palette(), eight_bits(8));
                  },
                  "PNG pixel at x 4, y 0 has colour index 20: 16 colours at most !", true,
                  "a pixel uses colour index 20, but the palette has 8 entries: the PNG is invalid; save it again "
                  "from its source"},
        hint_case{"truecolour",
                  [] {
                      png_options options;
                      // Colour type 2 is truecolour in the PNG format, which needs no palette,
                      // hence the 0 entries. The type stands in the header, so the refusal comes
                      // before any size or progress line.
                      options.color_type = 2;
                      options.bit_depth = 8;
                      options.palette_entries = 0;
                      return make_png(using_indices(range(0, 4)), grey_palette(), options);
                  },
                  "PNG must be indexed-colour, not truecolour !", false,
                  "a truecolour PNG; " + PACK_IF + ", or save it as indexed colour with 16 colours at most (" + RECIPES +
                      ")"},
        hint_case{"greyscale",
                  [] {
                      png_options options;
                      // Colour type 0 is greyscale; its samples are grey levels and not palette
                      // indices, so it is refused by type even though this picture has just four
                      // values.
                      options.color_type = 0;
                      options.bit_depth = 8;
                      options.palette_entries = 0;
                      return make_png(using_indices(range(0, 4)), grey_palette(), options);
                  },
                  "PNG must be indexed-colour, not greyscale !", false,
                  "a greyscale PNG; " + PACK_IF + ", or save it as indexed colour with 16 colours at most (" + RECIPES +
                      ")"}),
    [](const testing::TestParamInfo<hint_case>& param) { return std::string(param.param.name); });

// The size line gives the crop and pad sizes, as the bitmap's does.
TEST(png_size_hints, give_crop_and_pad_sizes)
{
    struct size_case {
        int width;
        int height;
        std::string details;
    };
    // Each side is rounded down for the crop and up for the pad: 70 gives 64 and 72, 46 gives 40
    // and 48. A side that is already a multiple of 8 stays the same in both. Width 5 would crop to
    // 0, so only the pad size is offered there.
    const size_case cases[] = {
        {70, 46, "70 x 46 pixels, not multiples of 8: crop to 64 x 40 or pad to 72 x 48"},
        {8, 12, "8 x 12 pixels, not multiples of 8: crop to 8 x 8 or pad to 8 x 16"},
        {5, 16, "5 x 16 pixels, not multiples of 8: pad to 8 x 16"},
    };
    for (const size_case& c : cases) {
        scratch_dir dir;
        dir.write("title.png", make_png(blank_picture(c.width, c.height)));
        tool_result run = run_tool(dir.path(), {"title.png"});
        EXPECT_EQ(255, run.status);
        // The sides are checked before anything is announced, so the refusal follows the banner
        // directly.
        EXPECT_EQ(banner_text() + "PNG X and Y size must be a multiple of 8 !\n", run.output);
        EXPECT_EQ("tilvex: 'title.png': " + c.details + "\n", run.errors);
        EXPECT_EQ(std::vector<std::string>{"title.png"}, dir.listing());
    }
}

} // namespace
