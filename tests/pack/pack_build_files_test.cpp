// Files for a build: the C and assembler outputs built with the host's
// compiler hold exactly the binary files' bytes; the header's text; the
// depfile's rule.
#include "pack/pack_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs tilvex-pack in scratch directories and checks the files it makes for a build. The C and
// assembler outputs are compiled with a small dump program, whose dumped arrays must equal the
// binary files of a second run with the same options. The header, the depfile and the help text
// are instead compared with their full expected text, so a change of wording in the tool needs the
// same change here. The pictures come from fixed seeds, but tile counts that depend on their
// content are taken from the run's results.
const std::vector<uint32_t> COLOURS = {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFFFFFFF};

// Sizes are in tiles: hall is 4 x 3 and cave-2 is 3 x 2, which the dump program later prints as
// map sizes. The hyphen in cave-2 is deliberate input: it stays in file names such as
// level.cave-2.map but must become an underscore in C names.
void two_screens(const scratch_dir& dir)
{
    dir.write("hall.png", make_rgba_png(random_colour_picture(4, 3, COLOURS, 31)));
    dir.write("cave-2.bmp", make_rgb_bmp(random_colour_picture(3, 2, COLOURS, 32)));
}

// Each array is written with the size its header macro gives, so a wrong size shows up as a file
// of the wrong length. The printed line covers the mode string and the number macros, which must
// all be plain int values to suit the %d formats.
const char* const DUMP_PROGRAM = R"(#include "level.h"
#include <stdio.h>

static void dump(const char* name, const uint8_t* data, size_t size)
{
    FILE* file = fopen(name, "wb");
    fwrite(data, 1, size, file);
    fclose(file);
}

int main(void)
{
    dump("built.gfx", level_tiles, level_tiles_size);
    dump("built.pal", level_palette, level_palette_size);
    dump("built.hall.map", level_hall_map, level_hall_map_size);
    dump("built.cave-2.map", level_cave_2_map, level_cave_2_map_size);
    printf("%s %d %d %d %d %d %d %d\n", level_mode, level_tile_base, level_tile_count, level_palette_base,
           level_palette_count, level_hall_map_width, level_hall_map_height, level_cave_2_map_width);
    return 0;
}
)";

// Takes the value for --format and the name of the source file that this format produces. A failed
// ASSERT returns from this helper only, which is enough as its callers do nothing afterwards.
void build_and_compare(const std::string& format, const std::string& source)
{
#if defined(TILVEX_HOST_CC)
    scratch_dir dir;
    two_screens(dir);
    const std::vector<std::string> common = {"-o", "level", "--tile-base", "600", "--palette-base", "2",
                                             "hall.png", "cave-2.bmp"};
    // The default binary format supplies the reference files. Both runs share the prefix level,
    // and their extensions keep them from overwriting each other.
    ASSERT_EQ(run_pack(dir, common).status, 0);
    // The format is put before the shared options, so that both runs agree in everything else,
    // bases and picture order included.
    std::vector<std::string> args = {"--format", format};
    args.insert(args.end(), common.begin(), common.end());
    const tool_result packed = run_pack(dir, args);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string program(DUMP_PROGRAM);
    dir.write("main.c", bytes(program.begin(), program.end()));
    // With -Werror a mere warning in the generated header or source fails the test. The compiler
    // driver chooses by extension: level.c is compiled, while level.s goes to the assembler
    // without being preprocessed.
    const tool_result built =
        run_tool(dir.path(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-o", "dump", "main.c", source},
                 TILVEX_HOST_CC, 60);
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    // Run in the scratch directory, since the program opens its built.* files by relative name.
    const tool_result ran = run_tool(dir.path(), {}, dir.file("dump"));
    ASSERT_EQ(ran.status, 0);
    const model_pack counts = model_single_palette({}, model_mode::wsc_packed, 0, 0);
    (void)counts;
    // A packed 4bpp tile takes 8 x 8 x 4 / 8 = 32 bytes. The two maps have 12 + 6 = 18 positions,
    // so if no tile were shared the file would hold 576 bytes and this gives 18.
    const int stored = static_cast<int>(dir.read("level.gfx").size() / 32);
    // In print order: mode, tile base 600, tile count, palette base 2, one palette, hall's width 4
    // and height 3, then cave-2's width 3. One palette is enough because the pictures draw on only
    // five colours.
    EXPECT_EQ(ran.output, "wsc_packed 600 " + std::to_string(stored) + " 2 1 4 3 3\n");
    EXPECT_EQ(dir.read("built.gfx"), dir.read("level.gfx"));
    EXPECT_EQ(dir.read("built.pal"), dir.read("level.pal"));
    EXPECT_EQ(dir.read("built.hall.map"), dir.read("level.hall.map"));
    EXPECT_EQ(dir.read("built.cave-2.map"), dir.read("level.cave-2.map"));
#else
    (void)format;
    (void)source;
    // Without a host compiler the test is reported as skipped rather than passed; the casts above
    // keep the unused parameters from causing warnings.
    GTEST_SKIP() << "no host C compiler";
#endif
}

TEST(pack_build_files, the_c_output_builds_and_holds_the_binary_bytes)
{
    build_and_compare("c", "level.c");
}

// The same main.c and level.h are used as for C, so the labels in level.s have to match the names
// the header declares as extern.
TEST(pack_build_files, the_assembler_output_builds_and_holds_the_binary_bytes)
{
    build_and_compare("asm", "level.s");
}

TEST(pack_build_files, the_header_says_what_the_arrays_hold)
{
    scratch_dir dir;
    // The name begins with a digit and contains a space, neither of which a C name allows: the
    // tool must turn it into _1st_title. Four colours are as many as a 2bpp tile can show.
    dir.write("1st title.png",
              make_rgba_png(random_colour_picture(2, 1, {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0}, 33)));
    // No -o is given, so the output names come from the picture. The split of 1 cuts the 2 x 1 map
    // into pieces of a single tile, which the piece macros must state.
    const tool_result result =
        run_pack(dir, {"--format", "c", "--mode", "wsc", "--bpp", "2", "--split", "1", "--tile-base", "7",
                       "1st title.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // Exactly two files are added: with the C format there are no separate .gfx, .pal or .map
    // files.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"1st title.c", "1st title.h", "1st title.png"}));
    const bytes header = dir.read("1st title.h");
    // The two random tiles may turn out to be stored as one, so the count is read from the tool's
    // report. The newline in the search text ties the 1 to the start of a line; a count such as 11
    // would not match.
    const int stored = result.output.find("\n1 tiles stored") != std::string::npos ? 1 : 2;
    // A 2bpp tile takes 8 x 8 x 2 / 8 = 16 bytes, so two stored tiles make an array of 32.
    const std::string tiles = std::to_string(stored * 16);
    // The tile count and array size are the only parts filled in at run time. The palette stays at
    // 32 bytes although only four colours are used, and the map's 4 bytes are two entries of two
    // bytes.
    EXPECT_EQ(std::string(header.begin(), header.end()),
              "/* Made by tilvex-pack " TILVEX_VERSION " --mode wsc --bpp 2. */\n"
              "#ifndef _1st_title_H_TILVEX\n#define _1st_title_H_TILVEX\n\n#include <stddef.h>\n#include <stdint.h>\n"
              "#if defined(__ia16__)\n#include <wonderful.h>\n#endif\n#ifndef __wf_rom\n#define __wf_rom\n#endif\n\n"
              "#define _1st_title_mode \"wsc_2bpp\"\n"
              "#define _1st_title_bits_per_pixel (2)\n"
              "#define _1st_title_tile_bytes (16)\n"
              "#define _1st_title_tile_base (7)\n"
              "#define _1st_title_tile_count (" +
                  std::to_string(stored) +
                  ")\n"
                  "#define _1st_title_palette_base (0)\n"
                  "#define _1st_title_palette_count (1)\n"
                  "#define _1st_title_map_width (2)\n"
                  "#define _1st_title_map_height (1)\n"
                  "#define _1st_title_map_piece_width (1)\n"
                  "#define _1st_title_map_piece_height (1)\n"
                  "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
                  "\n#define _1st_title_tiles_size (" + tiles + ")\n"
                  "extern const uint8_t __wf_rom _1st_title_tiles[" + tiles + "];\n"
                  "\n#define _1st_title_palette_size (32)\n"
                  "extern const uint8_t __wf_rom _1st_title_palette[32];\n"
                  "\n#define _1st_title_map_size (4)\n"
                  "extern const uint8_t __wf_rom _1st_title_map[4];\n"
                  "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
}

TEST(pack_build_files, the_depfile_lists_every_input_for_every_output)
{
    scratch_dir dir;
    two_screens(dir);
    // 64 bytes are two whole 32-byte tiles of the default mode. The space in the name is there to
    // test the escaping in the rule.
    dir.write("my font.gfx", bytes(64, 0x11));
    // The folder out does not exist, so this run has to fail; it comes first, while no depfile
    // from a good run could hide a wrongly written one.
    tool_result result = run_pack(dir, {"-o", "out/level", "--tiles", "my font.gfx", "--depfile", "level.d",
                                        "hall.png", "cave-2.bmp"});
    // The output folder must exist: nothing is made, the depfile neither.
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(dir.exists("level.d"));
    result = run_pack(dir, {"-o", "level", "--tiles", "my font.gfx", "--depfile", "level.d", "hall.png",
                            "cave-2.bmp"});
    ASSERT_EQ(result.status, 0) << result.errors;
    const bytes rule = dir.read("level.d");
    // The targets are the outputs, and the prerequisites are the pictures in command-line order
    // followed by the tile file. Each input also gets an empty rule, so that make does not stop
    // with an error when one of them has since been deleted or renamed. The doubled backslash is a
    // single one in the file.
    EXPECT_EQ(std::string(rule.begin(), rule.end()),
              "level.gfx level.pal level.hall.map level.cave-2.map: hall.png cave-2.bmp my\\ font.gfx\n"
              "\nhall.png:\n\ncave-2.bmp:\n\nmy\\ font.gfx:\n");
    // With one picture in the C format the targets are the source and the header, as the map is an
    // array inside them.
    result = run_pack(dir, {"--format", "c", "-o", "level", "--depfile", "c.d", "hall.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    const bytes c_rule = dir.read("c.d");
    EXPECT_EQ(std::string(c_rule.begin(), c_rule.end()), "level.c level.h: hall.png\n\nhall.png:\n");
}

// Adjacent literals join into one string, which is compared with the tool's output byte for byte,
// the spacing of the columns and the final newline included.
const std::string USAGE =
    "Usage: tilvex-pack [options] PICTURE...\n"
    "Packs pictures into WonderSwan tiles, palettes and maps of screen entries,\n"
    "their tiles stored once across all the pictures.\n"
    "\n"
    "  -o PREFIX            output names: PREFIX.gfx, PREFIX.pal and PREFIX.map, or\n"
    "                       PREFIX.NAME.map for several pictures (default: the first\n"
    "                       picture's path without its extension)\n"
    "  --mode MODE          wsc_packed (default), wsc (4bpp planar), ws (mono 2bpp)\n"
    "  --bpp 2              with --mode wsc: colour 2bpp planar tiles, 4 colours\n"
    "  --tile-base T        tile i of PREFIX.gfx is tile T + i on the console\n"
    "  --palette-base P     the first palette written is palette P\n"
    "  --palettes N         use at most N palettes (default: all from P to 15)\n"
    "  --effort E           1 to 10: the palette search's thoroughness (default 3)\n"
    "  --in-palette FILE    fixed palettes: a .pal file or an indexed PNG\n"
    "  --tiles FILE         start from these tiles (the mode's format): they keep\n"
    "                       their numbers from T on, new tiles follow them\n"
    "  --color-zero RRGGBB  the colour shown as colour 0 (transparent)\n"
    "  --opaque, --transparent\n"
    "                       ws: the opaque palettes (0-3, 8-11) or the transparent\n"
    "                       ones (4-7, 12-15)\n"
    "  --split N | WxH      cut each map into screens of N x N or W x H tiles\n"
    "  --no-flip            store mirror images as tiles of their own\n"
    "  --no-dedup           store every tile position's tile\n"
    "  --format F           binary (default), c (PREFIX.c, .h) or asm (PREFIX.s, .h)\n"
    "  --symbol NAME        C names NAME_tiles, NAME_palette, NAME_map (default:\n"
    "                       -o's file name made a C name)\n"
    "  --target T           wonderful (default: arrays in the console's ROM, for the\n"
    "                       Wonderful toolchain) or host (plain arrays)\n"
    "  --bank B             0, 1 or L: the arrays go to that ROM bank's sections\n"
    "  --reduce             reduce pictures that do not fit the palettes (any\n"
    "                       colours) to them, with the least visible error\n"
    "  --dither D           with --reduce: none (default), ordered or floyd\n"
    "  --dither-weight W    with --dither: its strength, 0 to 100 (default 50)\n"
    "  --shades L0,...,L7   ws: the game's own shade table, 8 LCD levels (0 brightest)\n"
    "  --nearest-shade      with --shades: a grey of a level the table lacks takes its\n"
    "                       nearest level (else it is refused)\n"
    "  --keep-indices       one indexed picture keeps its own indices (0-15, 2bpp and\n"
    "                       ws 0-3) and palette order\n"
    "  --depfile FILE       write a make rule listing every input\n"
    "  --compress F         tiles and maps compressed: zx0, zx0-classic, lzsa1, lzsa2\n"
    "                       or aplib (PREFIX.gfx.F, PREFIX.map.F; palettes stay raw)\n"
    "  --raw-maps           with --compress: the maps stay raw, for a game that reads\n"
    "                       them straight from ROM\n"
    "  --sprites WxH        sprite sheets: frames of W x H pixels, each covered by the\n"
    "                       fewest 8 x 8 sprites: PREFIX.gfx, PREFIX.pal (palettes\n"
    "                       from 8) and PREFIX.spr\n"
    "  --pivot X,Y          sprites: the frame's point the game places (default 0,0)\n"
    "  --front              sprites: in front of screen 2\n"
    "  --mirrored           sprites: also every frame mirrored left to right\n"
    "  --frames DATA.json   sprites: the frames, durations and tags of Aseprite's\n"
    "                       sheet data (one sheet); tags give PREFIX.anim\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 when every output is written, 1 on any error (nothing written).\n";

TEST(pack_build_files, help_and_version)
{
    scratch_dir dir;
    const tool_result version = run_pack(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "tilvex-pack " TILVEX_VERSION "\n");
    // Help must win although an unknown option and a picture that does not exist come before it:
    // status 0, the text on standard output and nothing on standard error.
    const tool_result help = run_pack(dir, {"a.png", "--bogus", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, USAGE);
    EXPECT_EQ(help.errors, "");
    // Neither call may leave a file behind; the directory was empty at the start.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

} // namespace
