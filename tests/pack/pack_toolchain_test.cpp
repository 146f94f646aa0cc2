// tilvex-pack in a WonderSwan project: the C and assembler outputs in the
// console's ROM as the Wonderful toolchain builds them, with the names its
// asset step gives, built by a game's own C; every file name giving files
// their readers take as meant, or a refusal; the depfile never one of the
// outputs.
#include "pack/pack_run.h"
#include "support/platform_skip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<uint32_t> COLOURS = {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFFFFFFF};

std::string text_of(const bytes& data)
{
    return std::string(data.begin(), data.end());
}

[[maybe_unused]] void write_text_file(const scratch_dir& dir, const std::string& name, const std::string& text)
{
    dir.write(name, bytes(text.begin(), text.end()));
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What a game's C does with a picture the toolchain's asset step made: it
// takes the arrays and their _size defines by their names and copies them
// (here into files, to compare with the binary outputs).
const char* const GAME_PROGRAM = R"(#include <stdio.h>
#include <string.h>
#include "level.h"

static unsigned char video_memory[32768];

static void keep(const char* name, const unsigned char* data, size_t size)
{
    FILE* file = fopen(name, "wb");
    fwrite(data, 1, size, file);
    fclose(file);
}

int main(void)
{
    memcpy(video_memory, level_tiles, level_tiles_size);
    keep("game.gfx", video_memory, level_tiles_size);
    keep("game.pal", level_palette, sizeof level_palette);
    keep("game.hall.map", level_hall_map, level_hall_map_size);
    keep("game.cave_2.map", level_cave_2_map, level_cave_2_map_size);
    printf("%s %d %d %d %d %d %d\n", level_mode, level_tile_base, level_tile_count, level_palette_base,
           level_palette_count, level_hall_map_width, level_cave_2_map_height);
    return 0;
}
)";

#if defined(TILVEX_HOST_CC)
const std::vector<std::string> STRICT_C = {"-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic"};

tool_result host_cc(const scratch_dir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), STRICT_C.begin(), STRICT_C.end());
    return run_tool(dir.path(), args, TILVEX_HOST_CC, 60);
}
#endif

void two_screens(const scratch_dir& dir)
{
    dir.write("hall.png", make_rgba_png(random_colour_picture(4, 3, COLOURS, 41)));
    dir.write("cave-2.bmp", make_rgb_bmp(random_colour_picture(3, 2, COLOURS, 42)));
}

void game_builds_with(const std::vector<std::string>& options, const std::string& source)
{
#if defined(TILVEX_HOST_CC)
    scratch_dir dir;
    two_screens(dir);
    std::vector<std::string> common = {"-o", "level", "--tile-base", "600", "--palette-base", "2", "hall.png",
                                       "cave-2.bmp"};
    ASSERT_EQ(run_pack(dir, common).status, 0);
    common.insert(common.end(), options.begin(), options.end());
    const tool_result packed = run_pack(dir, common);
    ASSERT_EQ(packed.status, 0) << packed.errors;
    write_text_file(dir, "game.c", GAME_PROGRAM);
    const tool_result built = host_cc(dir, {"-o", "game", "game.c", source});
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const tool_result ran = run_tool(dir.path(), {}, dir.file("game"));
    ASSERT_EQ(ran.status, 0);
    const int stored = static_cast<int>(dir.read("level.gfx").size() / 32);
    EXPECT_EQ(ran.output, "wsc_packed 600 " + std::to_string(stored) + " 2 1 4 2\n");
    EXPECT_EQ(dir.read("game.gfx"), dir.read("level.gfx"));
    EXPECT_EQ(dir.read("game.pal"), dir.read("level.pal"));
    EXPECT_EQ(dir.read("game.hall.map"), dir.read("level.hall.map"));
    EXPECT_EQ(dir.read("game.cave_2.map"), dir.read("level.cave-2.map"));
#else
    (void)options;
    (void)source;
    GTEST_SKIP() << "no host C compiler";
#endif
}

TEST(pack_toolchain, a_games_c_builds_unchanged_against_the_c_output)
{
    game_builds_with({"--format", "c"}, "level.c");
}

TEST(pack_toolchain, a_games_c_builds_unchanged_against_the_assembler_output)
{
    game_builds_with({"--format", "asm"}, "level.s");
}

TEST(pack_toolchain, a_games_c_builds_against_banked_and_host_outputs)
{
    game_builds_with({"--format", "c", "--bank", "L"}, "level.c");
    game_builds_with({"--format", "asm", "--bank", "1"}, "level.s");
    game_builds_with({"--format", "c", "--target", "host"}, "level.c");
}

TEST(pack_toolchain, the_arrays_are_in_rom_two_byte_aligned_with_wonderful_h)
{
    scratch_dir dir;
    two_screens(dir);
    ASSERT_EQ(run_pack(dir, {"--format", "c", "-o", "level", "hall.png"}).status, 0);
    const std::string c = text_of(dir.read("level.c"));
    const std::string header = text_of(dir.read("level.h"));
    EXPECT_TRUE(contains(c, "#if defined(__ia16__)\n#include <wonderful.h>\n#endif\n")) << c;
    EXPECT_TRUE(contains(header, "#if defined(__ia16__)\n#include <wonderful.h>\n#endif\n")) << header;
    for (const char* name : {"level_tiles", "level_palette", "level_map"}) {
        EXPECT_TRUE(contains(c, std::string("const uint8_t __wf_rom ") + name + "[")) << name;
        EXPECT_TRUE(contains(c, std::string(name) + "[")) << name;
        EXPECT_TRUE(contains(header, std::string("extern const uint8_t __wf_rom ") + name + "[")) << name;
        EXPECT_TRUE(contains(header, std::string("#define ") + name + "_size (")) << name;
    }
    EXPECT_TRUE(contains(c, "__attribute__((aligned(2))) = {\n")) << c;
    EXPECT_FALSE(contains(c, "level.h")) << "the C names no file";

    ASSERT_EQ(run_pack(dir, {"--format", "asm", "-o", "level", "hall.png"}).status, 0);
    const std::string s = text_of(dir.read("level.s"));
    EXPECT_TRUE(contains(s, "    .section .farrodata.a.level_tiles, \"a\"\n    .balign 2\n    .global level_tiles\n"
                            "level_tiles:\n"))
        << s;
    EXPECT_TRUE(contains(s, "    .section .farrodata.a.level_map, \"a\"\n")) << s;
    EXPECT_FALSE(contains(s, ".rodata")) << s;

    ASSERT_EQ(run_pack(dir, {"--format", "asm", "--bank", "0", "-o", "level", "hall.png"}).status, 0);
    const std::string banked = text_of(dir.read("level.s"));
    EXPECT_TRUE(contains(banked, "    .section .rom0.a.level_palette, \"a\"\n")) << banked;
    const std::string banked_header = text_of(dir.read("level.h"));
    EXPECT_TRUE(contains(banked_header, "extern const void *__bank_level_tiles;\n"
                                        "#define level_tiles_bank ((size_t) &__bank_level_tiles)\n"))
        << banked_header;

    // Today's form, for the host alone.
    ASSERT_EQ(run_pack(dir, {"--format", "asm", "--target", "host", "-o", "level", "hall.png"}).status, 0);
    const std::string host = text_of(dir.read("level.s"));
    EXPECT_TRUE(contains(host, "    .section .rodata\n    .balign 2\n    .global level_tiles\n")) << host;
    ASSERT_EQ(run_pack(dir, {"--format", "c", "--target", "host", "-o", "level", "hall.png"}).status, 0);
    EXPECT_FALSE(contains(text_of(dir.read("level.c")), "__wf_rom"));
    EXPECT_FALSE(contains(text_of(dir.read("level.h")), "wonderful.h"));
}

// The toolchain's compiler, played by the host's with a <wonderful.h> of the
// test's own that gives __wf_rom a section: the arrays land in it, and a
// bank's arrays in the bank's sections.
TEST(pack_toolchain, under_the_toolchains_header_the_arrays_take_its_rom_and_bank_sections)
{
#if defined(TILVEX_HOST_CC)
    scratch_dir dir;
    two_screens(dir);
    fs::create_directory(dir.file("stub"));
    write_text_file(dir, "stub/wonderful.h", "#define __WONDERFUL__\n#define __wf_rom STUB_ROM\n");
    ASSERT_EQ(run_pack(dir, {"--format", "c", "-o", "level", "hall.png"}).status, 0);
    tool_result built = host_cc(dir, {"-D__ia16__", "-DSTUB_ROM=__attribute__((section(\".stub_far_rom\")))", "-Istub",
                                      "-S", "-o", "level.txt", "level.c"});
    ASSERT_EQ(built.status, 0) << built.errors;
    const std::string plain = text_of(dir.read("level.txt"));
    EXPECT_TRUE(contains(plain, ".stub_far_rom")) << plain;
    EXPECT_FALSE(contains(plain, ".rodata")) << plain;

    ASSERT_EQ(run_pack(dir, {"--format", "c", "--bank", "1", "-o", "level", "hall.png"}).status, 0);
    built = host_cc(dir, {"-D__ia16__", "-DSTUB_ROM=", "-Istub", "-S", "-o", "level.txt", "level.c"});
    ASSERT_EQ(built.status, 0) << built.errors;
    const std::string banked = text_of(dir.read("level.txt"));
    for (const char* section : {".rom1.a.level_tiles", ".rom1.a.level_palette", ".rom1.a.level_map"}) {
        EXPECT_TRUE(contains(banked, section)) << section << "\n" << banked;
    }
    // A host build knows no such sections: the header and C stay plain.
    built = host_cc(dir, {"-S", "-o", "level.txt", "level.c"});
    ASSERT_EQ(built.status, 0) << built.errors;
    EXPECT_FALSE(contains(text_of(dir.read("level.txt")), ".rom1.a."));
#else
    GTEST_SKIP() << "no host C compiler";
#endif
}

TEST(pack_toolchain, the_symbol_is_given_or_made_of_the_output_name)
{
    scratch_dir dir;
    two_screens(dir);
    fs::create_directory(dir.file("gfx"));
    struct symbol_case {
        std::vector<std::string> args;
        std::string header;
        std::string expected;
    };
    const std::vector<symbol_case> cases = {
        {{"-o", "gfx/title-1"}, "gfx/title-1.h", "title_1_tiles"},
        {{"-o", "gfx/2nd screen"}, "gfx/2nd screen.h", "_2nd_screen_tiles"},
        {{"-o", "gfx/level.v2"}, "gfx/level.v2.h", "level_v2_tiles"},
        {{"-o", "gfx/x", "--symbol", "bg_forest"}, "gfx/x.h", "bg_forest_tiles"},
        {{}, "hall.h", "hall_tiles"},
    };
    for (const symbol_case& c : cases) {
        std::vector<std::string> args = {"--format", "c", "hall.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const tool_result result = run_pack(dir, args);
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::string header = text_of(dir.read(c.header));
        EXPECT_TRUE(contains(header, "extern const uint8_t __wf_rom " + c.expected + "[")) << header;
    }
    // Several pictures: SYMBOL_PICTURE_map.
    ASSERT_EQ(run_pack(dir, {"--format", "c", "--symbol", "stage", "-o", "gfx/s", "hall.png", "cave-2.bmp"}).status, 0);
    const std::string header = text_of(dir.read("gfx/s.h"));
    EXPECT_TRUE(contains(header, "#define stage_hall_map_size (24)\n")) << header;
    EXPECT_TRUE(contains(header, "#define stage_cave_2_map_width (3)\n")) << header;
}

TEST(pack_toolchain, options_of_the_c_output_are_refused_with_nothing_written)
{
    scratch_dir dir;
    two_screens(dir);
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<refusal> cases = {
        {{"--format", "c", "--symbol", "2nd"},
         "tilvex-pack: --symbol '2nd' is no C name: it starts with '2' (0x32); a name is ASCII letters, digits and "
         "'_', not starting with a digit\n"},
        {{"--format", "c", "--symbol", "a-b"},
         "tilvex-pack: --symbol 'a-b' is no C name: it holds '-' (0x2D); a name is ASCII letters, digits and '_', "
         "not starting with a digit\n"},
        {{"--format", "c", "--symbol", ""}, "tilvex-pack: --symbol takes a C name, not ''\n"},
        {{"--format", "c", "--symbol", std::string(256, 'a')},
         "tilvex-pack: --symbol '" + std::string(256, 'a') + "' is longer than 255 bytes\n"},
        {{"--symbol", "a"}, "tilvex-pack: --symbol goes with --format c or asm\n"},
        {{"--bank", "0"}, "tilvex-pack: --bank goes with --format c or asm\n"},
        {{"--format", "c", "--bank", "2"}, "tilvex-pack: --bank takes 0, 1 or L, not '2'\n"},
        {{"--format", "c", "--target", "gba"}, "tilvex-pack: --target takes wonderful or host, not 'gba'\n"},
        {{"--format", "c", "--target", "host", "--bank", "1"},
         "tilvex-pack: --bank does not go with --target host: banks are the console's ROM\n"},
    };
    for (const refusal& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("hall.png");
        const tool_result result = run_pack(dir, args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.errors, c.message);
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"cave-2.bmp", "hall.png"}));
    }
}

// A map too large for one far array (a 64 KiB segment) cannot be the
// console's; the host takes it.
TEST(pack_toolchain, a_map_past_a_rom_segment_is_refused_for_the_console)
{
    scratch_dir dir;
    colour_picture wide;
    wide.width = 2048;
    wide.height = 1024;
    wide.argb.assign(static_cast<size_t>(wide.width) * wide.height, 0xFF204060);
    dir.write("wide.png", make_rgba_png(wide));
    const tool_result refused = run_pack(dir, {"--format", "c", "wide.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "tilvex-pack: 'wide.png': its map is 65536 bytes, but an array in the console's ROM "
                              "holds at most 65535: use --format binary, or --target host\n");
}

// Every name the file system takes gives C and a header that build: no file
// name is written into them, and the C names are made of letters.
TEST(pack_toolchain, any_output_name_gives_c_that_builds)
{
    SKIP_ON_WINDOWS("'\"', '*' and '\\\\' are not in its file names");
#if defined(TILVEX_HOST_CC)
    scratch_dir dir;
    two_screens(dir);
    struct name_case {
        std::string folder;
        std::string prefix;
        std::string symbol;
    };
    const std::vector<name_case> cases = {
        {"q\"uote", "q\"uote/a\"b", "a_b"},
        {"back\\slash", "back\\slash/c\\d", "c_d"},
        {"two words", "two words/e f", "e_f"},
        {"comment*/*", "comment*/*/g", "g"},
        {"new\nline", "new\nline/h\ni", "h_i"},
    };
    for (const name_case& c : cases) {
        fs::create_directories(dir.file(c.folder));
        for (const char* format : {"c", "asm"}) {
            const tool_result result = run_pack(dir, {"--format", format, "-o", c.prefix, "hall.png", "cave-2.bmp"});
            ASSERT_EQ(result.status, 0) << c.prefix << result.errors;
            const std::string game = "#include <string.h>\nint main(void)\n{\n    static unsigned char copy[" +
                                     c.symbol + "_tiles_size];\n    memcpy(copy, " + c.symbol + "_tiles, sizeof copy);\n" +
                                     "    return copy[0] == " + c.symbol + "_hall_map[0] ? 0 : 1;\n}\n";
            write_text_file(dir, "game.c", game);
            const std::string source = c.prefix + (std::string(format) == "c" ? ".c" : ".s");
            const tool_result built =
                host_cc(dir, {"-include", c.prefix + ".h", "-o", "game", "game.c", source});
            EXPECT_EQ(built.status, 0) << c.prefix << "\n" << built.errors;
        }
    }
#else
    GTEST_SKIP() << "no host C compiler";
#endif
}

#if defined(TILVEX_HOST_MAKE)
// GNU make reads the depfile: the rule of the output lists the input by its
// own name.
std::string make_reads(const scratch_dir& dir, const std::string& target)
{
    write_text_file(dir, "read.mk", "include level.d\nlevel.d read.mk: ;\n%:: ; $(info [$@] [$^])@:\n");
    const tool_result made = run_tool(dir.path(), {"-s", "-B", "-f", "read.mk", target}, TILVEX_HOST_MAKE, 30);
    EXPECT_EQ(made.errors, "");
    const size_t start = made.output.find("[" + target + "] [");
    if (start == std::string::npos) {
        return "(no rule for " + target + ": " + made.output + ")";
    }
    const size_t end = made.output.find("]\n", start + target.size() + 3);
    return made.output.substr(start + target.size() + 4, end - start - target.size() - 4);
}
#endif

TEST(pack_toolchain, make_reads_each_depfile_name_as_that_name)
{
    SKIP_ON_WINDOWS("':', '\\\\' and others are not in its file names");
#if defined(TILVEX_HOST_MAKE)
    for (const std::string name : {"a:b.png", "50%.png", "two words.png", "#1.png", "$x.png", "back\\ slash.png",
                                   "a\\#b.png", "a\\%b.png", "q\"uote.png", "it's.png", "(1).png", "x(2).png"}) {
        scratch_dir dir;
        dir.write(name, make_rgba_png(random_colour_picture(2, 1, COLOURS, 43)));
        const tool_result result = run_pack(dir, {"-o", "level", "--depfile", "level.d", name});
        ASSERT_EQ(result.status, 0) << name << ": " << result.errors;
        EXPECT_EQ(make_reads(dir, "level.gfx"), name);
        EXPECT_EQ(make_reads(dir, "level.map"), name);
    }
    // Outputs with such names are read as themselves too.
    for (const std::string prefix : {"o%ut", "o:ut", "o ut", "o#ut", "o\\ ut"}) {
        scratch_dir dir;
        dir.write("in.png", make_rgba_png(random_colour_picture(2, 1, COLOURS, 44)));
        const tool_result result = run_pack(dir, {"-o", prefix, "--depfile", "level.d", "in.png"});
        ASSERT_EQ(result.status, 0) << prefix << ": " << result.errors;
        EXPECT_EQ(make_reads(dir, prefix + ".pal"), "in.png") << prefix;
    }
#else
    GTEST_SKIP() << "no make";
#endif
}

TEST(pack_toolchain, names_make_cannot_read_are_refused_with_nothing_written)
{
    SKIP_ON_WINDOWS("these bytes are not in its file names");
    struct refusal {
        std::string name;
        std::string why;
    };
    const std::vector<refusal> cases = {
        {"a=b.png", "'=', which makes a make line a variable's assignment (byte 2, 0x3D)"},
        {"a;b.png", "';', which starts a recipe in a make rule (byte 2, 0x3B)"},
        {"a\tb.png", "a control character, which ends or splits a make line (byte 2, 0x09)"},
        {"a\nb.png", "a control character, which ends or splits a make line (byte 2, 0x0A)"},
        {"a|b.png", "'|', which starts make's order-only prerequisites (byte 2, 0x7C)"},
        {"a*b.png", "a wildcard of make's (byte 2, 0x2A)"},
        {"~b.png", "'~' first, which make reads as a home directory (byte 1, 0x7E)"},
        {"lib(b.png)", "'(' and a last ')', which make reads as a member of an archive (byte 4, 0x28)"},
    };
    for (const refusal& c : cases) {
        scratch_dir dir;
        dir.write(c.name, make_rgba_png(random_colour_picture(2, 1, COLOURS, 45)));
        const tool_result result = run_pack(dir, {"-o", "level", "--depfile", "level.d", c.name});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "tilvex-pack: --depfile: the input '" + c.name + "' holds " + c.why +
                                     ": rename it, or leave out --depfile\n");
        EXPECT_EQ(dir.listing(), std::vector<std::string>{c.name});
        // Without --depfile the name is no fault.
        EXPECT_EQ(run_pack(dir, {"-o", "level", c.name}).status, 0) << c.name;
    }
    scratch_dir dir;
    dir.write("in.png", make_rgba_png(random_colour_picture(2, 1, COLOURS, 46)));
    const tool_result result = run_pack(dir, {"-o", "a=b", "--depfile", "level.d", "in.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "tilvex-pack: --depfile: the output 'a=b.gfx' holds '=', which makes a make line a "
                             "variable's assignment (byte 2, 0x3D): rename it, or leave out --depfile\n");
}

// A depfile that is an output under another spelling would take the
// output's place: refused on a first build as on a later one.
TEST(pack_toolchain, a_depfile_that_is_an_output_by_any_spelling_is_refused)
{
    struct alias {
        std::string depfile;
        bool needs_links;
    };
    const std::vector<alias> cases = {
        {"./s.gfx", false}, {"../d/s.pal", false}, {"sub/../s.map", false}, {"linked/s.gfx", true},
        {"to-gfx", true},   {"to-missing", true},
    };
    for (const bool existing : {false, true}) {
        for (const alias& c : cases) {
            if (c.needs_links && running_on_windows()) {
                continue;
            }
            scratch_dir top;
            fs::create_directories(top.file("d/sub"));
            const std::string d = top.file("d");
            if (c.needs_links) {
                fs::create_directory_symlink(".", top.file("d/linked"));
                fs::create_symlink("s.gfx", top.file("d/to-gfx"));
                fs::create_symlink("s.map", top.file("d/to-missing"));
            }
            top.write("d/s.png", make_rgba_png(random_colour_picture(2, 1, COLOURS, 47)));
            if (existing) {
                ASSERT_EQ(run_tool(d, {"s.png"}, TILVEX_PACK_BINARY).status, 0);
            }
            const bytes graphics = existing ? top.read("d/s.gfx") : bytes{};
            const tool_result result = run_tool(d, {"--depfile", c.depfile, "s.png"}, TILVEX_PACK_BINARY);
            EXPECT_EQ(result.status, 1) << c.depfile;
            EXPECT_TRUE(contains(result.errors, "tilvex-pack: --depfile '" + c.depfile + "' names the output s.")) << result.errors;
            EXPECT_EQ(top.exists("d/s.gfx"), existing) << c.depfile;
            if (existing) {
                EXPECT_EQ(top.read("d/s.gfx"), graphics) << c.depfile;
            } else {
                EXPECT_FALSE(top.exists("d/s.map")) << c.depfile;
            }
        }
    }
}

} // namespace
