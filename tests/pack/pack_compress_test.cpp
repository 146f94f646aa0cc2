// tilvex-pack --compress: every tile and map output of the pack shapes the
// other tests make (each mode, several pictures, split maps, long runs)
// decodes, in every format, to exactly the bytes of the same run without
// --compress, by the compression tests' own decoders, sprite tiles too; the
// palettes and sprite tables stay raw;
// the summary gives both sizes; an output over 64 KiB is refused with
// nothing written; the C arrays hold the streams and build with the host's
// C compiler.
#include "compress/stream_decoders.h"
#include "pack/pack_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opaque ARGB values. sparse_level takes entries 0, 1, 2 and 4 by position, so reordering the list
// changes the picture it draws.
const std::vector<uint32_t> COLOURS = {0xFF102030, 0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFFFFFFF};
// Four levels, 0x55 apart, for the 2bpp and mono cases: two bits a pixel can tell only four values
// apart.
const std::vector<uint32_t> GREYS = {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF};

// The name does three jobs: it is the argument to --compress, the last suffix of the output file
// and the word in the summary's brackets. The decoder must be the one for that same format.
struct format_case {
    const char* name;
    decode_format decoder;
};

const format_case FORMATS[] = {{"zx0", decode_format::zx0},
                               {"zx0-classic", decode_format::zx0_classic},
                               {"lzsa1", decode_format::lzsa1},
                               {"lzsa2", decode_format::lzsa2},
                               {"aplib", decode_format::aplib}};

// A level: one colour everywhere but a few tiles, rows of it repeating.
colour_picture sparse_level(int tiles_wide, int tiles_high)
{
    // Sizes come in tiles and are turned into pixels, 8 to a tile. Both callers pass at least 96
    // tiles by 24, well over the 164 by 18 pixels that the dots below need.
    colour_picture image;
    image.width = tiles_wide * 8;
    image.height = tiles_high * 8;
    image.argb.assign(static_cast<size_t>(image.width) * image.height, COLOURS[0]);
    // The bottom row of tiles gets checks of 4 by 4 pixels. The height is a multiple of 8, so y /
    // 4 is even in the upper half of that row: there x 0-3 gives COLOURS[2] and x 4-7 gives
    // COLOURS[1], and the lower half swaps them. The pattern repeats every 8 pixels, so the whole
    // row is one tile over and over.
    for (int x = 0; x < image.width; ++x) {
        for (int y = image.height - 8; y < image.height; ++y) {
            image.set(x, y, (x / 4 + y / 4) % 2 ? COLOURS[1] : COLOURS[2]);
        }
    }
    // Single dots at x = 3, 43, 83, 123 and 163. The step of 40 is five whole tiles, so each dot
    // sits at the same place in its tile and all five tiles are alike. The picture thus has three
    // distinct tiles, however large it is.
    for (int n = 0; n < 5; ++n) {
        image.set(40 * n + 3, 17, COLOURS[4]);
    }
    return image;
}

bytes decoded(const bytes& stream, decode_format decoder)
{
    std::vector<uint8_t> out;
    // A stream that fails to decode becomes two marker bytes, so the caller's EXPECT_EQ shows a
    // mismatch and the remaining formats still run. The limit of 65536 is the same 64 KiB above
    // which the tool is expected to refuse an output.
    if (!decode_stream(decoder, stream.data(), stream.size(), 65536, out)) {
        return bytes{0xDE, 0xAD};
    }
    return bytes(out.begin(), out.end());
}

// One shape of run. The options leave out -o and --compress, which the test adds itself, and the
// first field only labels failures.
struct pack_case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> pictures;
    std::vector<std::string> maps; // the map files' names after PREFIX
};

TEST(pack_compress, every_output_of_every_pack_shape_decodes_to_the_uncompressed_run_in_every_format)
{
    // One directory serves all shapes and formats. The reference run writes under "raw" and the
    // compressed one under "packed", so neither overwrites the other, while later shapes replace
    // the files of earlier ones.
    scratch_dir dir;
    dir.write("hall.png", make_rgba_png(random_colour_picture(6, 5, COLOURS, 7)));
    dir.write("cave.bmp", make_rgb_bmp(random_colour_picture(3, 4, COLOURS, 8)));
    dir.write("grey.png", make_rgba_png(random_colour_picture(5, 3, GREYS, 9)));
    dir.write("level.png", make_rgba_png(sparse_level(96, 24)));
    // With one picture the map is PREFIX.map; with two, each map also carries its picture's name,
    // as in PREFIX.hall.map.
    const pack_case cases[] = {
        {"packed", {}, {"hall.png"}, {".map"}},
        {"planar", {"--mode", "wsc"}, {"hall.png"}, {".map"}},
        {"2bpp", {"--mode", "wsc", "--bpp", "2"}, {"grey.png"}, {".map"}},
        {"mono", {"--mode", "ws"}, {"grey.png"}, {".map"}},
        {"two pictures", {"--tile-base", "100"}, {"hall.png", "cave.bmp"}, {".hall.map", ".cave.map"}},
        {"split", {"--split", "2x2", "--no-flip"}, {"hall.png"}, {".map"}},
        {"long runs", {}, {"level.png"}, {".map"}},
    };
    for (const pack_case& shape : cases) {
        std::vector<std::string> raw_args = {"-o", "raw"};
        raw_args.insert(raw_args.end(), shape.options.begin(), shape.options.end());
        raw_args.insert(raw_args.end(), shape.pictures.begin(), shape.pictures.end());
        const tool_result raw = run_pack(dir, raw_args);
        // ASSERT leaves the whole test, not just this shape: without a good reference run there is
        // nothing to compare the streams with.
        ASSERT_EQ(raw.status, 0) << shape.what << ": " << raw.errors;
        for (const format_case& format : FORMATS) {
            const std::string suffix = std::string(".") + format.name;
            std::vector<std::string> args = {"-o", "packed", "--compress", format.name};
            // Options and pictures go in exactly as in the raw run, so that the prefix and
            // --compress are the only differences between the two.
            args.insert(args.end(), shape.options.begin(), shape.options.end());
            args.insert(args.end(), shape.pictures.begin(), shape.pictures.end());
            const tool_result packed = run_pack(dir, args);
            ASSERT_EQ(packed.status, 0) << shape.what << " " << format.name << ": " << packed.errors;
            const bytes graphics = dir.read("packed.gfx" + suffix);
            EXPECT_EQ(decoded(graphics, format.decoder), dir.read("raw.gfx")) << shape.what << " " << format.name;
            EXPECT_EQ(dir.read("packed.pal"), dir.read("raw.pal")) << "palettes stay raw";
            EXPECT_FALSE(dir.exists("packed.gfx")) << "no uncompressed tiles beside the stream";
            // The line is built from the sizes of the files really written, so no size is fixed
            // here. With 320 raw bytes and a stream of 200, zx0 would give "packed.gfx.zx0: 320
            // bytes, 200 compressed (zx0)".
            const std::string line = "packed.gfx" + suffix + ": " + std::to_string(dir.read("raw.gfx").size()) +
                                     " bytes, " + std::to_string(graphics.size()) + " compressed (" + format.name +
                                     ")\n";
            EXPECT_NE(packed.output.find(line), std::string::npos) << packed.output;
            for (const std::string& map : shape.maps) {
                const bytes stream = dir.read("packed" + map + suffix);
                EXPECT_EQ(decoded(stream, format.decoder), dir.read("raw" + map)) << shape.what << " " << map << " "
                                                                                  << format.name;
                EXPECT_NE(packed.output.find("packed" + map + suffix + ": "), std::string::npos) << packed.output;
            }
        }
    }
}

TEST(pack_compress, sprite_tiles_are_compressed_and_the_sprite_table_stays_raw)
{
    scratch_dir dir;
    dir.write("hero.png", make_rgba_png(random_colour_picture(8, 4, COLOURS, 11)));
    ASSERT_EQ(run_pack(dir, {"--sprites", "16x16", "-o", "raw", "hero.png"}).status, 0);
    for (const format_case& format : FORMATS) {
        const std::string suffix = std::string(".") + format.name;
        const tool_result packed = run_pack(dir, {"--sprites", "16x16", "-o", "packed", "--compress", format.name,
                                                  "hero.png"});
        ASSERT_EQ(packed.status, 0) << format.name << ": " << packed.errors;
        EXPECT_EQ(decoded(dir.read("packed.gfx" + suffix), format.decoder), dir.read("raw.gfx")) << format.name;
        // The table is read under its plain name, with no format suffix, and must match the raw
        // run byte for byte.
        EXPECT_EQ(dir.read("packed.spr"), dir.read("raw.spr"));
        EXPECT_EQ(dir.read("packed.pal"), dir.read("raw.pal"));
        // The text stops after "bytes, ", so this checks the raw size in the summary but not the
        // compressed one.
        EXPECT_NE(packed.output.find("packed.gfx" + suffix + ": " + std::to_string(dir.read("raw.gfx").size()) +
                                     " bytes, "),
                  std::string::npos)
            << packed.output;
    }
}

TEST(pack_compress, an_output_over_64_kib_is_refused_by_name_and_size_with_nothing_written)
{
    scratch_dir dir;
    // 257 x 128 tiles: a map of 65,792 bytes.
    dir.write("wide.png", make_rgba_png(sparse_level(257, 128)));
    for (const format_case& format : FORMATS) {
        const std::string name = std::string("wide.map.") + format.name;
        const tool_result result = run_pack(dir, {"--compress", format.name, "wide.png"});
        EXPECT_EQ(result.status, 1) << format.name;
        // Matches a prefix, so lzsa1 and lzsa2 share one reason and the other three formats share
        // the second.
        const bool lzsa = std::string(format.name).find("lzsa") == 0;
        const std::string reason = lzsa ? "a raw LZSA block holds" : "the console's decompressors write one 64 KiB segment:";
        EXPECT_EQ(result.errors, "tilvex-pack: can't compress " + name + ": it holds 65792 bytes, but " + reason +
                                     " at most 65536 (" + format.name + ")\n");
        EXPECT_FALSE(dir.exists(name));
        // The tiles and palettes would fit by themselves, yet they must be missing too: the size
        // has to be checked before the first file is written.
        EXPECT_FALSE(dir.exists(std::string("wide.gfx.") + format.name));
        EXPECT_FALSE(dir.exists("wide.pal"));
    }
}

TEST(pack_compress, an_unknown_format_is_refused_with_the_formats_it_takes)
{
    scratch_dir dir;
    dir.write("hall.png", make_rgba_png(random_colour_picture(2, 2, COLOURS, 3)));
    const tool_result result = run_pack(dir, {"--compress", "lz4", "hall.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("zx0, zx0-classic, lzsa1, lzsa2 or aplib"), std::string::npos) << result.errors;
    // The palette file has the same name whatever the format, so its absence can be checked even
    // for a format that does not exist.
    EXPECT_FALSE(dir.exists("hall.pal"));
}

TEST(pack_compress, the_c_arrays_hold_the_streams_with_their_sizes_and_raw_sizes_and_build)
{
#if defined(TILVEX_HOST_CC)
    scratch_dir dir;
    dir.write("hall.png", make_rgba_png(random_colour_picture(6, 5, COLOURS, 7)));
    ASSERT_EQ(run_pack(dir, {"-o", "raw", "hall.png"}).status, 0);
    // This run writes the streams as binary files, for comparison with the arrays that the next
    // run writes as C source from the same picture and format.
    ASSERT_EQ(run_pack(dir, {"-o", "level", "--compress", "lzsa2", "hall.png"}).status, 0);
    const tool_result packed = run_pack(dir, {"-o", "level", "--compress", "lzsa2", "--format", "c", "--target",
                                              "host", "hall.png"});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    // The program dumps both arrays to files, then prints the format's name, 1 if the size
    // constant agrees with sizeof, and the two raw sizes. The raw sizes go to %d without a cast,
    // so they must have type int or the strict build below can reject them.
    const std::string program = R"(#include <stdio.h>
#include <string.h>
#include "level.h"

static void keep(const char* name, const unsigned char* data, size_t size)
{
    FILE* file = fopen(name, "wb");
    fwrite(data, 1, size, file);
    fclose(file);
}

int main(void)
{
    keep("game.gfx.lzsa2", level_tiles, level_tiles_size);
    keep("game.map.lzsa2", level_map, level_map_size);
    printf("%s %d %d %d\n", level_compression, (int)(sizeof level_tiles == level_tiles_size), level_tiles_raw_size,
           level_map_raw_size);
    return 0;
}
)";
    dir.write("game.c", bytes(program.begin(), program.end()));
    // With -Werror and -pedantic, a mere warning in the generated source or header fails the test.
    const tool_result built = run_tool(dir.path(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic", "-o", "game",
                                                    "game.c", "level.c"},
                                       TILVEX_HOST_CC, 60);
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    // Run inside the scratch directory, so that the game.* files it writes land where the
    // comparisons below read them.
    const tool_result ran = run_tool(dir.path(), {}, dir.file("game"));
    ASSERT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "lzsa2 1 " + std::to_string(dir.read("raw.gfx").size()) + " " +
                              std::to_string(dir.read("raw.map").size()) + "\n");
    EXPECT_EQ(dir.read("game.gfx.lzsa2"), dir.read("level.gfx.lzsa2"));
    EXPECT_EQ(dir.read("game.map.lzsa2"), dir.read("level.map.lzsa2"));
    EXPECT_NE(packed.output.find("level_tiles in level.c: "), std::string::npos) << packed.output;
#else
    GTEST_SKIP() << "no host C compiler";
#endif
}

TEST(pack_compress, raw_maps_keep_every_map_raw_beside_compressed_tiles)
{
    // A game that decompresses its tiles but draws the map straight from ROM.
    scratch_dir dir;
    dir.write("a.png", make_rgba_png(random_colour_picture(6, 5, COLOURS, 9)));
    dir.write("b.png", make_rgba_png(random_colour_picture(3, 4, COLOURS, 10)));
    ASSERT_EQ(run_pack(dir, {"-o", "raw", "a.png", "b.png"}).status, 0);
    const tool_result packed = run_pack(dir, {"-o", "lv", "--compress", "lzsa2", "--raw-maps", "a.png", "b.png"});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    EXPECT_EQ(decoded(dir.read("lv.gfx.lzsa2"), decode_format::lzsa2), dir.read("raw.gfx"));
    EXPECT_EQ(dir.read("lv.a.map"), dir.read("raw.a.map"));
    EXPECT_EQ(dir.read("lv.b.map"), dir.read("raw.b.map"));
    EXPECT_FALSE(dir.exists("lv.a.map.lzsa2"));
    // The summary must not mention a map file at all, since the maps are not compressed here.
    EXPECT_EQ(packed.output.find(".map"), std::string::npos) << packed.output;

    // In C the map arrays hold the raw entries, with no raw size beside.
    const tool_result source = run_pack(dir, {"-o", "lv", "--compress", "lzsa2", "--raw-maps", "--format", "c",
                                              "--symbol", "gfx_lv", "a.png", "b.png"});
    ASSERT_EQ(source.status, 0) << source.errors;
    const bytes header = dir.read("lv.h");
    const std::string text(header.begin(), header.end());
    // The size is that of the raw map: a raw.a.map of 60 bytes needs "#define gfx_lv_a_map_size
    // (60)".
    EXPECT_NE(text.find("#define gfx_lv_a_map_size (" + std::to_string(dir.read("raw.a.map").size()) + ")"),
              std::string::npos)
        << text;
    // Searches the whole header without a picture's name, so it covers both maps. The tiles are
    // still compressed and must keep their raw size.
    EXPECT_EQ(text.find("map_raw_size"), std::string::npos) << text;
    EXPECT_NE(text.find("gfx_lv_tiles_raw_size"), std::string::npos) << text;

    // Without --compress it is refused, and nothing is written.
    scratch_dir other;
    other.write("a.png", make_rgba_png(random_colour_picture(2, 2, COLOURS, 3)));
    const tool_result refused = run_pack(other, {"--raw-maps", "a.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "tilvex-pack: --raw-maps goes with --compress: without it every map is raw\n");
    EXPECT_EQ(other.listing(), std::vector<std::string>{"a.png"});
}

} // namespace
