// tilvex-view as its users run it: the usage and version texts, what it draws
// from each kind of input, and every refusal: one line on standard error,
// status 1, and no bitmap written or changed.
#include "roundtrip/rendered_bmp.h"
#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Given to run_tool as the program to run; the one call without it runs tilvex itself.
const std::string VIEW = TILVEX_VIEW_BINARY;

// Compared with the tool's output character by character, so a change to the help text, spacing
// included, has to be made here as well.
const std::string USAGE = "Usage: tilvex-view GFXFILE --width TILES -o OUTFILE [options]\n"
                          "Renders the files tilvex writes back into a 16-colour bitmap or PNG.\n"
                          "\n"
                          "  --width TILES   tiles per row of the picture\n"
                          "  -o OUTFILE      the picture to write: a 4-bit BMP, or an indexed PNG\n"
                          "                  (4 bits per pixel) when OUTFILE ends in .png, any case\n"
                          "  --pal PALFILE   colours from a 32-byte palette file (default: a grey ramp)\n"
                          "  --map MAPFILE   place and mirror the tiles as the map says\n"
                          "  --mono          GFXFILE holds 16-byte mono tiles (-4col): four grey shades\n"
                          "  --scale N       show every pixel as N x N pixels\n"
                          "\n"
                          "The console's own formats, as tilvex-pack writes them; the picture is then\n"
                          "8 bits a pixel, colour i of the palette file's palette s at index 16 s + i:\n"
                          "  --native        map entries are screen entries: tile, palette, bank, flips\n"
                          "  --mode MODE     wsc_packed (default), wsc or ws tiles; implies --native\n"
                          "  --bpp 2         with --mode wsc: 2 bits a pixel, 16-byte tiles\n"
                          "  --tile-base T   tile 0 of GFXFILE is the console's tile T (default 0)\n"
                          "  --palette-base P\n"
                          "                  palette 0 of PALFILE is the console's palette P (default 0)\n"
                          "  PALFILE then holds 1 to 16 palettes of 32 bytes, or of 2 bytes in ws mode.\n"
                          "  --shade FILE    with --mode ws: the shade table (tilvex-pack's PREFIX.shade;\n"
                          "                  default libws's 0,2,4,6,9,11,13,15)\n"
                          "  --sprites PREFIX\n"
                          "                  draw every frame of PREFIX.spr from PREFIX.gfx and PREFIX.pal\n"
                          "                  (palettes from 8) into a PNG contact sheet, the pivot marked\n"
                          "\n"
                          "  -h, --help      show this text\n"
                          "  --version       show the version\n"
                          "\n"
                          "Exit status: 0 when the picture is written, 1 on any error.\n";

// Low byte first, as map files store their entries: 0x4001 becomes the bytes 01 40.
bytes map_bytes(const std::vector<uint16_t>& entries)
{
    bytes file;
    for (uint16_t entry : entries) {
        file.push_back(static_cast<uint8_t>(entry & 0xFF));
        file.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return file;
}

// Masking to two bits leaves values that a mono tile can hold, so rendered pixels can be compared
// with this picture directly.
picture values_0_to_3(int width, int height, uint32_t seed)
{
    picture image = random_picture(width, height, seed);
    for (uint8_t& index : image.indices) {
        index &= 3;
    }
    return image;
}

// The regular files every refusal case starts from; out.bmp and out.png are
// earlier renders that a refused run must leave alone.
std::map<std::string, bytes> fixture_files()
{
    // The refusal lines depend on these sizes. a.gfx is two colour tiles; b.gfx is 32 bytes, so
    // one colour tile or two mono tiles; tall.gfx is 8192 colour tiles, 65536 pixels high when
    // stacked singly. odd.gfx is one byte over a tile, and odd16.gfx is two and a half mono tiles.
    // beyond.map and flagged.map name tile 2, one past the end of a.gfx.
    return {
        {"a.gfx", expected_color_tiles(random_picture(16, 8, 1))},
        {"b.gfx", expected_color_tiles(random_picture(8, 8, 2))},
        {"empty.gfx", {}},
        {"odd.gfx", bytes(33, 0x11)},
        {"odd16.gfx", bytes(40, 0x22)},
        {"tall.gfx", bytes(8192 * 32, 0x33)},
        {"a.pal", bytes(32, 0x0F)},
        {"short.pal", bytes(31, 0)},
        {"long.pal", bytes(64, 0)},
        {"a.map", map_bytes({0, 1, 0x4001, 0x8000})},
        {"odd.map", bytes(3, 0)},
        {"three.map", map_bytes({0, 1, 0})},
        {"beyond.map", map_bytes({0, 1, 2, 0})},
        {"flagged.map", map_bytes({0, 0xC002})},
        {"out.bmp", {'o', 'l', 'd'}},
        {"out.png", {'o', 'l', 'd', 'e', 'r'}},
    };
}

struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    // The expected message without the "tilvex-view: " prefix and the line end, which the test
    // adds.
    std::string line;
};

// GoogleTest uses this to print a parameter, which keeps its output to the case name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const refusal_case& c)
{
    return out << c.name;
}

// GoogleTest needs these names to be unique within a suite and made of letters, digits and
// underscores.
std::string refusal_name(const testing::TestParamInfo<refusal_case>& param)
{
    return param.param.name;
}

class refusals : public testing::TestWithParam<refusal_case> {};

// Every "out.bmp", in the arguments and in the line, made "out.png".
refusal_case as_png_output(const refusal_case& c)
{
    auto replace = [](std::string* text) {
        // The search resumes at the place just replaced. The new text does not contain the old, so
        // the loop moves on and ends; 7 is the length of both names.
        for (size_t at = text->find("out.bmp"); at != std::string::npos; at = text->find("out.bmp", at)) {
            text->replace(at, 7, "out.png");
        }
    };
    // A copy, so the case as given stays intact for its own run. The case name is kept, and the
    // arguments printed by the trace tell the two runs apart.
    refusal_case png = c;
    for (std::string& argument : png.args) {
        replace(&argument);
    }
    replace(&png.line);
    return png;
}

// Each case as given and with a PNG output: the checks do not depend on the
// format, so neither do the line and the status.
TEST_P(refusals, one_line_no_file)
{
    // A case that does not mention out.bmp simply runs twice with the same arguments. Each run
    // gets a fresh directory, so nothing left by the first can affect the second.
    for (const refusal_case& c : {GetParam(), as_png_output(GetParam())}) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        std::map<std::string, bytes> files = fixture_files();
        for (const auto& file : files) {
            dir.write(file.first, file.second);
        }
        // Serves as a graphics file and an output that are really directories, and as a step in
        // the respelled path ./sub/../a.pal.
        fs::create_directory(dir.file("sub"));
        // A second name for the same file. Comparing path texts cannot tell that link.bmp is
        // a.map, so that refusal needs a check of file identity.
        fs::create_hard_link(dir.file("a.map"), dir.file("link.bmp"));
#if !defined(_WIN32)
        // Nothing writes to this pipe, so a plain blocking open for reading would hang the run
        // instead of failing.
        ASSERT_EQ(0, mkfifo(dir.file("pipe.gfx").c_str(), 0644)); // elsewhere the name is simply missing
#endif
        // Taken after the whole fixture is in place, links and pipe included, so that any
        // difference afterwards comes from the tool.
        std::vector<std::string> before = dir.listing();

        tool_result run = run_tool(dir.path(), c.args, VIEW);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.output);
        EXPECT_EQ("tilvex-view: " + c.line + "\n", run.errors);
        // The listing catches files that were added or removed, a leftover temporary file among
        // them; the loop below catches files that were truncated or rewritten under their old
        // names.
        EXPECT_EQ(before, dir.listing());
        for (const auto& file : files) {
            EXPECT_EQ(file.second, dir.read(file.first)) << file.first;
        }
    }
}

// The fixture's named pipe exists on POSIX only.
#if defined(_WIN32)
const char* const PIPE_REASON = "No such file or directory";
#else
// The wording differs by platform because without mkfifo the file does not exist, and the tool
// then reports an ordinary failed open.
const char* const PIPE_REASON = "not a regular file (a pipe or a device)";
#endif

// Faults of the command line itself. With no arguments at all, the missing graphics file is
// reported ahead of the missing width and output, so the order of the tool's checks matters here.
// The number 4294967298 is 2^32 + 2, which would pass for a valid width of 2 if it were cut to 32
// bits. Repeating an option is refused even when both values agree.
INSTANTIATE_TEST_SUITE_P(
    options, refusals,
    testing::Values(
        refusal_case{"no_width", {"a.gfx", "-o", "out.bmp"}, "--width is missing: how many tiles make a row"},
        refusal_case{"no_output", {"a.gfx", "--width", "2"}, "-o is missing: the bitmap to write"},
        refusal_case{"no_file", {"--width", "2", "-o", "out.bmp"}, "no graphics file given (see --help)"},
        refusal_case{"nothing", {}, "no graphics file given (see --help)"},
        refusal_case{"two_files",
                     {"a.gfx", "b.gfx", "--width", "2", "-o", "out.bmp"},
                     "one graphics file at a time, not both 'a.gfx' and 'b.gfx'"},
        refusal_case{"width_0",
                     {"a.gfx", "--width", "0", "-o", "out.bmp"},
                     "--width takes a whole number from 1 to 65535, not '0'"},
        refusal_case{"width_negative",
                     {"a.gfx", "--width", "-2", "-o", "out.bmp"},
                     "--width takes a whole number from 1 to 65535, not '-2'"},
        refusal_case{"width_with_letters",
                     {"a.gfx", "--width", "2x", "-o", "out.bmp"},
                     "--width takes a whole number from 1 to 65535, not '2x'"},
        refusal_case{"width_beyond_any_number",
                     {"a.gfx", "--width", "4294967298", "-o", "out.bmp"},
                     "--width takes a whole number from 1 to 65535, not '4294967298'"},
        refusal_case{"width_empty",
                     {"a.gfx", "--width", "", "-o", "out.bmp"},
                     "--width takes a whole number from 1 to 65535, not ''"},
        refusal_case{"scale_0",
                     {"a.gfx", "--width", "2", "--scale", "0", "-o", "out.bmp"},
                     "--scale takes a whole number from 1 to 65535, not '0'"},
        refusal_case{"width_without_value", {"a.gfx", "-o", "out.bmp", "--width"}, "--width needs a value"},
        refusal_case{"output_without_value", {"a.gfx", "--width", "2", "-o"}, "-o needs a value"},
        refusal_case{
            "width_twice", {"a.gfx", "--width", "2", "--width", "2", "-o", "out.bmp"}, "--width is given twice"},
        refusal_case{"map_twice",
                     {"a.gfx", "--width", "2", "--map", "a.map", "--map", "a.map", "-o", "out.bmp"},
                     "--map is given twice"},
        refusal_case{
            "mono_twice", {"a.gfx", "--mono", "--width", "2", "--mono", "-o", "out.bmp"}, "--mono is given twice"},
        refusal_case{"unknown_option",
                     {"a.gfx", "--colour", "--width", "2", "-o", "out.bmp"},
                     "unknown option '--colour' (see --help)"},
        refusal_case{
            "option_with_equals", {"a.gfx", "--width=2", "-o", "out.bmp"}, "unknown option '--width=2' (see --help)"},
        refusal_case{"palette_with_mono",
                     {"a.gfx", "--mono", "--pal", "a.pal", "--width", "2", "-o", "out.bmp"},
                     "--pal does not go with --mono: mono tiles have four fixed grey shades"}),
    refusal_name);

// Faults found in the input files. Whole tiles depend on the mode: 40 bytes fail as mono because
// 16 x 2 = 32 leaves 8 over. Entry numbers in the messages count from 0. In flagged.map the entry
// 0xC002 has both flip bits set and must be reported as tile 2, not as 49154. The two cases with
// b.gfx tell the tile sizes apart: the same 32 bytes count as one colour tile or two mono tiles.
INSTANTIATE_TEST_SUITE_P(
    inputs, refusals,
    testing::Values(
        refusal_case{"missing_graphics",
                     {"no.gfx", "--width", "2", "-o", "out.bmp"},
                     "can't open 'no.gfx': No such file or directory"},
        refusal_case{"graphics_is_a_directory",
                     {"sub", "--width", "2", "-o", "out.bmp"},
                     "can't open 'sub': a directory, not a file"},
        refusal_case{"graphics_is_a_pipe",
                     {"pipe.gfx", "--width", "2", "-o", "out.bmp"},
                     std::string("can't open 'pipe.gfx': ") + PIPE_REASON},
        refusal_case{"graphics_not_whole_colour_tiles",
                     {"odd.gfx", "--width", "2", "-o", "out.bmp"},
                     "'odd.gfx' is 33 bytes, not a whole number of 32-byte colour tiles"},
        refusal_case{"graphics_not_whole_mono_tiles",
                     {"odd16.gfx", "--mono", "--width", "2", "-o", "out.bmp"},
                     "'odd16.gfx' is 40 bytes, not a whole number of 16-byte mono tiles"},
        refusal_case{"missing_palette",
                     {"a.gfx", "--pal", "no.pal", "--width", "2", "-o", "out.bmp"},
                     "can't open 'no.pal': No such file or directory"},
        refusal_case{"short_palette",
                     {"a.gfx", "--pal", "short.pal", "--width", "2", "-o", "out.bmp"},
                     "'short.pal' is 31 bytes, but a palette file is 32"},
        refusal_case{"long_palette",
                     {"a.gfx", "--pal", "long.pal", "--width", "2", "-o", "out.bmp"},
                     "'long.pal' is 64 bytes, but a palette file is 32; if it is tilvex-pack's, add --native"},
        refusal_case{"missing_map",
                     {"a.gfx", "--map", "no.map", "--width", "2", "-o", "out.bmp"},
                     "can't open 'no.map': No such file or directory"},
        refusal_case{"map_not_whole_entries",
                     {"a.gfx", "--map", "odd.map", "--width", "2", "-o", "out.bmp"},
                     "'odd.map' is 3 bytes, not a whole number of 2-byte map entries"},
        refusal_case{"map_not_whole_rows",
                     {"a.gfx", "--map", "three.map", "--width", "2", "-o", "out.bmp"},
                     "'three.map' has 3 entries, which do not make whole rows of 2 (--width)"},
        refusal_case{"map_entry_beyond_the_tiles",
                     {"a.gfx", "--map", "beyond.map", "--width", "2", "-o", "out.bmp"},
                     "entry 2 of 'beyond.map' names tile 2, but 'a.gfx' holds 2 tiles"},
        refusal_case{"flip_bits_are_not_part_of_the_index",
                     {"a.gfx", "--map", "flagged.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'flagged.map' names tile 2, but 'a.gfx' holds 2 tiles"},
        refusal_case{"map_over_an_empty_graphics_file",
                     {"empty.gfx", "--map", "a.map", "--width", "2", "-o", "out.bmp"},
                     "entry 0 of 'a.map' names tile 0, but 'empty.gfx' holds 0 tiles"},
        refusal_case{"colour_tiles_counted_as_32_bytes",
                     {"b.gfx", "--map", "a.map", "--width", "2", "-o", "out.bmp"},
                     "entry 1 of 'a.map' names tile 1, but 'b.gfx' holds 1 tile"},
        refusal_case{"mono_tiles_counted_as_16_bytes",
                     {"b.gfx", "--mono", "--map", "beyond.map", "--width", "2", "-o", "out.bmp"},
                     "entry 2 of 'beyond.map' names tile 2, but 'b.gfx' holds 2 tiles"}),
    refusal_name);

// Faults of the picture size and the output path. The sizes land one pixel past the limit: 8192 x
// 8, 4096 x 8 x 2 and 16 x 4096 all give 65536. The output may be an input under the same name,
// another spelling or a hard link, and each must be refused before it is opened for writing, or
// the input would be lost. OUT.PNG shows that the ending is matched in any case. empty.gfx doubles
// as a map without entries.
INSTANTIATE_TEST_SUITE_P(
    outputs, refusals,
    testing::Values(refusal_case{"too_wide",
                                 {"a.gfx", "--width", "8192", "-o", "out.bmp"},
                                 "the picture would be 65536 x 8 pixels; a bitmap side is 65535 at most"},
                    refusal_case{"too_wide_when_enlarged",
                                 {"a.gfx", "--width", "4096", "--scale", "2", "-o", "out.bmp"},
                                 "the picture would be 65536 x 16 pixels; a bitmap side is 65535 at most"},
                    refusal_case{"too_tall",
                                 {"tall.gfx", "--width", "1", "-o", "out.bmp"},
                                 "the picture would be 8 x 65536 pixels; a bitmap side is 65535 at most"},
                    refusal_case{"too_tall_when_enlarged",
                                 {"a.gfx", "--width", "1", "--scale", "4096", "-o", "out.bmp"},
                                 "the picture would be 32768 x 65536 pixels; a bitmap side is 65535 at most"},
                    refusal_case{"output_is_the_graphics_file",
                                 {"a.gfx", "--width", "2", "-o", "a.gfx"},
                                 "can't create 'a.gfx': it is the graphics file"},
                    refusal_case{"output_is_the_palette_respelled",
                                 {"a.gfx", "--pal", "a.pal", "--width", "2", "-o", "./sub/../a.pal"},
                                 "can't create './sub/../a.pal': it is the palette file"},
                    refusal_case{"output_is_a_link_to_the_map_file",
                                 {"a.gfx", "--map", "a.map", "--width", "2", "-o", "link.bmp"},
                                 "can't create 'link.bmp': it is the map file"},
                    refusal_case{"output_is_a_directory", {"a.gfx", "--width", "2", "-o", "sub"}, "can't create 'sub'"},
                    refusal_case{"png_without_rows",
                                 {"empty.gfx", "--width", "3", "-o", "out.png"},
                                 "the picture would be 24 x 0 pixels; a PNG needs at least one row"},
                    refusal_case{"png_without_rows_from_an_empty_map",
                                 {"a.gfx", "--map", "empty.gfx", "--width", "2", "-o", "OUT.PNG"},
                                 "the picture would be 16 x 0 pixels; a PNG needs at least one row"},
                    refusal_case{"output_directory_missing",
                                 {"a.gfx", "--width", "2", "-o", "no/out.bmp"},
                                 "can't create 'no/out.bmp'"}),
    refusal_name);

// The directory is empty, so a.gfx does not exist, and --bogus is no option: help has to be
// answered before either is complained about. It also wins over --version, even when --version
// comes first.
TEST(help, shows_the_usage_text_whatever_else_is_given)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"a.gfx", "--bogus", "--help"}, {"--version", "--help"},
          {"a.gfx", "--width", "2", "-h"}}) {
        scratch_dir dir;
        tool_result run = run_tool(dir.path(), args, VIEW);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(USAGE, run.output);
        EXPECT_EQ("", run.errors);
        EXPECT_TRUE(dir.listing().empty());
    }
}

// x.gfx does not exist and no width or output is given, yet the version is printed with status 0.
TEST(help, the_version_line)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"x.gfx", "--version"}, VIEW);
    EXPECT_EQ(0, run.status);
    // The literals are joined at compile time, so TILVEX_VERSION must itself be a string literal.
    EXPECT_EQ("tilvex-view " TILVEX_VERSION "\n", run.output);
    EXPECT_EQ("", run.errors);
}

// The failed open in the message proves that --help was taken as the graphics file; the usage text
// would have come with status 0.
TEST(help, after_a_double_dash_it_is_a_file_name)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"--width", "1", "-o", "out.bmp", "--", "--help"}, VIEW);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("tilvex-view: can't open '--help': No such file or directory\n", run.errors);
}

// Runs the tool and reads the result back. The arguments must name out.bmp as the output, since
// that is the file read. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value, so callers assert on `fault` before they use the picture.
rendered_bmp render(const scratch_dir& dir, const std::vector<std::string>& args)
{
    tool_result run = run_tool(dir.path(), args, VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("", run.errors);
    return read_rendered_bmp(dir.read("out.bmp"));
}

// The palette stored in the bitmap is what is checked here; the pixels themselves are left to
// other tests.
TEST(rendering, without_a_palette_the_indices_show_a_grey_ramp)
{
    scratch_dir dir;
    dir.write("t.gfx", expected_color_tiles(random_picture(8, 8, 5)));
    rendered_bmp bitmap = render(dir, {"t.gfx", "--width", "1", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    EXPECT_EQ(grey_palette(), bitmap.colors);
}

TEST(rendering, a_palette_file_gives_each_channel_times_17)
{
    scratch_dir dir;
    dir.write("t.gfx", bytes(32, 0));
    bytes words(32, 0);
    // The offset is twice the entry number. The word holds red, green and blue from the high
    // nibble down: F, 8 and 1 become FF, 88 and 11.
    put_u16(&words, 0, 0x0F81);
    put_u16(&words, 2, 0xF123); // bits 12-15 play no part
    put_u16(&words, 30, 0x0FFF);
    dir.write("t.pal", words);
    rendered_bmp bitmap = render(dir, {"t.gfx", "--pal", "t.pal", "--width", "1", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    EXPECT_EQ(0xFF8811u, bitmap.colors[0]);
    EXPECT_EQ(0x112233u, bitmap.colors[1]);
    // Entry 2 was left as a zero word, so it must come out black.
    EXPECT_EQ(0x000000u, bitmap.colors[2]);
    EXPECT_EQ(0xFFFFFFu, bitmap.colors[15]);
}

// Five tiles at two per row need three rows, so the picture is 24 pixels high and its sixth cell
// has no tile.
TEST(rendering, no_map_pads_the_last_row)
{
    scratch_dir dir;
    picture sheet = random_picture(40, 8, 6); // five tiles in a row
    dir.write("t.gfx", expected_color_tiles(sheet));
    rendered_bmp bitmap = render(dir, {"t.gfx", "--width", "2", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    ASSERT_EQ(16, bitmap.image.width);
    ASSERT_EQ(24, bitmap.image.height);
    for (int tile = 0; tile < 6; ++tile) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Cell 5 is the padding and must hold index 0 throughout.
                uint8_t wanted = tile < 5 ? sheet.at(tile * 8 + x, y) : 0;
                // A cell's place follows from its number: tile 3 is column 1 of row 1, so its
                // first pixel is (8, 8).
                ASSERT_EQ(wanted, bitmap.image.at(tile % 2 * 8 + x, tile / 2 * 8 + y)) << "tile " << tile;
            }
        }
    }
}

// The four entries cover each flip combination once, and each tile appears twice, so a mistaken
// tile number shows up as well as a mistaken flip.
TEST(rendering, mono_tiles_through_a_map_with_every_flip)
{
    scratch_dir dir;
    picture tiles = values_0_to_3(16, 8, 7); // tile 0 left, tile 1 right
    dir.write("m.gfx", expected_mono_tiles(tiles));
    // The low bits name the tile, 0x4000 mirrors left-right and 0x8000 top-bottom.
    dir.write("m.map", map_bytes({0x4001, 0x8000, 0xC000, 0x0001}));
    rendered_bmp bitmap = render(dir, {"m.gfx", "--mono", "--map", "m.map", "--width", "2", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    ASSERT_EQ(16, bitmap.image.width);
    ASSERT_EQ(16, bitmap.image.height);
    // The same four entries decoded by hand, in map order, so that the expected picture does not
    // depend on any decoding code.
    const struct {
        int tile;
        bool hflip, vflip;
    } shown[4] = {{1, true, false}, {0, false, true}, {0, true, true}, {1, false, false}};
    for (int p = 0; p < 4; ++p) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Mirroring stays inside the tile: for tile 1 flipped left-right, x = 2 reads
                // column 8 + 5 = 13 of the sheet.
                int source_x = shown[p].tile * 8 + (shown[p].hflip ? 7 - x : x);
                int source_y = shown[p].vflip ? 7 - y : y;
                ASSERT_EQ(tiles.at(source_x, source_y), bitmap.image.at(p % 2 * 8 + x, p / 2 * 8 + y))
                    << "position " << p;
            }
        }
    }
    const uint32_t shades[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    for (int n = 0; n < 16; ++n) {
        // All 16 palette entries are checked, although the pixels use the first four: the shades
        // repeat through the rest.
        EXPECT_EQ(shades[n & 3], bitmap.colors[n]) << n;
    }
}

TEST(rendering, an_earlier_bitmap_of_the_same_name_is_replaced)
{
    scratch_dir dir;
    dir.write("t.gfx", bytes(64, 0x12));
    // Longer than the new bitmap, which takes 118 + 64 = 182 bytes. If the old tail were kept, the
    // file size check in read_rendered_bmp would report it.
    dir.write("out.bmp", bytes(5000, 0xEE));
    rendered_bmp bitmap = render(dir, {"t.gfx", "--width", "2", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    EXPECT_EQ(16, bitmap.image.width);
    EXPECT_EQ(8, bitmap.image.height);
}

// 8191 tiles are 65528 pixels, the widest whole number of tiles that fits within 65535.
TEST(rendering, the_widest_picture_is_written_and_converts_again)
{
    scratch_dir dir;
    bytes tiles = expected_color_tiles(random_picture(16, 8, 8));
    dir.write("t.gfx", tiles);
    rendered_bmp bitmap = render(dir, {"t.gfx", "--width", "8191", "-o", "out.bmp"});
    ASSERT_EQ("", bitmap.fault);
    EXPECT_EQ(65528, bitmap.image.width);
    // tilvex names its output after the bitmap, so this run writes out.gfx.
    ASSERT_EQ(0, run_tool(dir.path(), {"out.bmp"}).status);
    // The two drawn tiles come first, and the padding cells convert back to 8189 tiles of zero
    // bytes. Without -map, repeated tiles are kept, so the whole row is there.
    tiles.resize(8191 * 32, 0);
    EXPECT_EQ(tiles, dir.read("out.gfx"));
}

// A bitmap without rows is refused as a PNG is: an empty map or graphics
// file most often means a run that went wrong.
TEST(rendering, an_empty_graphics_file_or_map_is_refused_for_a_bitmap_too)
{
    // Two ways to end up without rows: t.map is empty along with its graphics file, while a.map is
    // empty although a.gfx holds two tiles.
    for (const char* map : {"t.map", "a.map"}) {
        scratch_dir dir;
        dir.write("t.gfx", {});
        dir.write("a.gfx", bytes(64, 0x11));
        dir.write("t.map", {});
        dir.write("a.map", {});
        // Both choices are string literals, so the pointer stays valid after the temporary string
        // used for the comparison is gone.
        const char* graphics = std::string(map) == "t.map" ? "t.gfx" : "a.gfx";
        const tool_result result =
            run_tool(dir.path(), {graphics, "--map", map, "--width", "3", "-o", "out.bmp"}, VIEW);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("tilvex-view: the picture would be 24 x 0 pixels; a bitmap needs at least one row\n", result.errors);
        EXPECT_FALSE(dir.exists("out.bmp"));
    }
}

TEST(rendering, to_a_device_such_as_standard_output)
{
    SKIP_ON_WINDOWS("no /dev/stdout: a device is not a file name there");
    struct stat info;
    // Some systems lack the device, and there the test is skipped instead of failing.
    if (stat("/dev/stdout", &info) != 0) {
        GTEST_SKIP() << "no /dev/stdout on this system";
    }
    scratch_dir dir;
    dir.write("t.gfx", expected_color_tiles(random_picture(16, 16, 9)));
    tool_result piped = run_tool(dir.path(), {"t.gfx", "--width", "2", "-o", "/dev/stdout"}, VIEW);
    ASSERT_EQ(0, piped.status) << piped.errors;
    // Renders the same tiles to an ordinary file for comparison. The returned bitmap is not
    // needed, but the helper still checks the status and the error text.
    render(dir, {"t.gfx", "--width", "2", "-o", "out.bmp"});
    // The captured output must equal the file byte for byte, so a message or a translated line end
    // mixed into it would fail the test.
    EXPECT_EQ(dir.read("out.bmp"), bytes(piped.output.begin(), piped.output.end()));
}

TEST(write_failures, a_full_disk_is_reported_and_a_device_left_in_place)
{
    SKIP_ON_WINDOWS("no /dev/full, and no link to a device, to stand for a full disk");
    struct stat info;
    // On Linux, /dev/full can be opened for writing, but each write to it fails as if no space
    // were left.
    if (stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    // Each format is tried, since a failed write has to be noticed for a BMP and a PNG alike.
    for (const std::string output : {"full.bmp", "full.png"}) {
        scratch_dir dir;
        // 64 tiles at eight per row make a 64 x 64 picture, about 2 KB as a BMP. Output that small
        // may sit in a buffer, so the failure may show up only when the file is flushed or closed.
        dir.write("t.gfx", bytes(32 * 64, 0x45));
        // The link gives the device an ordinary file name with the ending that selects the format.
        fs::create_symlink("/dev/full", dir.file(output));
        tool_result run = run_tool(dir.path(), {"t.gfx", "--width", "8", "-o", output}, VIEW);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.output);
        EXPECT_EQ("tilvex-view: can't write '" + output + "'\n", run.errors);
        // The link must still be there: clearing away a half-written picture is right for a
        // regular file but must not remove a name that leads to a device.
        EXPECT_EQ((std::vector<std::string>{output, "t.gfx"}), dir.listing());
        // The device itself must have survived too, not just the link to it.
        EXPECT_EQ(0, stat("/dev/full", &info));
    }
}

} // namespace
