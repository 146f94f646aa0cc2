// Edges where tilvex-pack must do as tilvex does: an indexed PNG's
// transparent entry wherever it stands, a picture of exactly the console's
// 1,024 tiles, and the PNG rules (a second palette, big ancillary chunks).
#include "pack/pack_run.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Entries 0-3 in use, none of them grey: each stays one colour.
palette four_colours()
{
    palette colours = grey_palette();
    colours[0] = 0x102030;
    colours[1] = 0xF0E0D0;
    colours[2] = 0x40A050;
    colours[3] = 0x9030C0;
    return colours;
}

picture four_colour_picture()
{
    picture image = random_picture(32, 24, 7);
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(index & 3);
    }
    return image;
}

// An indexed PNG whose entry `clear` has alpha 0 (a tRNS chunk after PLTE).
bytes png_with_clear_entry(const picture& image, const palette& colours, int clear)
{
    std::vector<png_chunk> chunks = png_chunks(image, colours);
    png_chunk transparency{"tRNS", bytes(static_cast<size_t>(clear) + 1, 0xFF)};
    transparency.data[static_cast<size_t>(clear)] = 0;
    for (size_t n = 0; n < chunks.size(); ++n) {
        if (chunks[n].type == "PLTE") {
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(n) + 1, transparency);
            break;
        }
    }
    return assemble_png(chunks);
}

// The same picture as RGBA: the clear entry's pixels of alpha 0.
colour_picture as_rgba(const picture& image, const palette& colours, int clear)
{
    colour_picture out;
    out.width = image.width;
    out.height = image.height;
    for (uint8_t index : image.indices) {
        out.argb.push_back(index == clear ? 0x00000000u : 0xFF000000u | colours[index]);
    }
    return out;
}

// zopflipng moves the transparent entry away from index 0: its pixels are
// still colour zero, and the opaque colour at index 0 is an ordinary one.
TEST(pack_edges, a_transparent_entry_past_index_0_is_colour_zero)
{
    const picture image = four_colour_picture();
    const palette colours = four_colours();
    for (int clear : {1, 3}) {
        scratch_dir dir;
        dir.write("indexed.png", png_with_clear_entry(image, colours, clear));
        dir.write("rgba.png", make_rgba_png(as_rgba(image, colours, clear)));
        const tool_result indexed = run_pack(dir, {"indexed.png"});
        ASSERT_EQ(indexed.status, 0) << indexed.errors;
        EXPECT_EQ(indexed.errors,
                  "tilvex-pack: colour zero is 0x000 (the transparent pixels; its word is 0x000): set the backdrop to it\n");
        ASSERT_EQ(run_pack(dir, {"rgba.png"}).status, 0);
        for (const char* suffix : {".gfx", ".pal", ".map"}) {
            EXPECT_EQ(hex(dir.read(std::string("indexed") + suffix)), hex(dir.read(std::string("rgba") + suffix)))
                << suffix << ", entry " << clear << " transparent";
        }
    }
}

// At index 0 the indices are kept, and the .pal is tilvex's: word 0 the
// entry's colour, whatever its alpha.
TEST(pack_edges, a_transparent_entry_0_keeps_tilvex_palette_words)
{
    const picture image = four_colour_picture();
    const bytes file = png_with_clear_entry(image, four_colours(), 0);
    scratch_dir reference;
    reference.write("level.png", file);
    ASSERT_EQ(run_tool(reference.path(), {"level.png", "-map"}).status, 0);
    scratch_dir dir;
    dir.write("level.png", file);
    const tool_result result = run_pack(dir, {"level.png"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(hex(dir.read("level.pal")), hex(reference.read("level.pal")));
    EXPECT_EQ(hex(dir.read("level.gfx")), hex(reference.read("level.gfx")));
    EXPECT_EQ(result.errors, "tilvex-pack: colour zero is 0x123 (palette entry 0 of the picture, whose indices are kept): "
                             "set the backdrop to it\n");
}



struct edge_case {
    int tile_base;
    int unique; // distinct tiles: exactly the room from the base
};

// A picture of exactly the tiles there is room for, then a row of their
// mirror images: the mirrored ones are found, not counted as more.
TEST(pack_edges, exactly_the_room_of_tiles_and_mirrored_repeats_are_stored)
{
    for (const edge_case c : {edge_case{0, 1024}, edge_case{24, 1000}}) {
        const int wide = 40;
        const int rows = (c.unique + wide - 1) / wide;
        picture image = unique_tiles(wide, rows + 1, c.unique, 5);
        for (int x = 0; x < wide; ++x) {
            copy_tile(&image, x, 0, x, rows, x % 2 == 0, x % 3 == 0 || x % 2 != 0);
        }
        scratch_dir reference;
        reference.write("edge.bmp", make_bmp(image));
        ASSERT_EQ(run_tool(reference.path(), {"edge.bmp", "-map"}).status, 0);
        scratch_dir dir;
        dir.write("edge.bmp", make_bmp(image));
        const tool_result result = run_pack(dir, {"--tile-base", std::to_string(c.tile_base), "edge.bmp"});
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(dir.read("edge.gfx").size(), static_cast<size_t>(c.unique) * 32) << c.unique;
        EXPECT_EQ(dir.read("edge.gfx"), reference.read("edge.gfx")) << c.unique;
    }
}
// The chunks of an indexed PNG with `extra` put in front of its IDAT.
bytes png_with_chunks_before_data(const picture& image, const std::vector<png_chunk>& extra)
{
    std::vector<png_chunk> chunks = png_chunks(image, four_colours());
    for (size_t n = 0; n < chunks.size(); ++n) {
        if (chunks[n].type == "IDAT") {
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(n), extra.begin(), extra.end());
            break;
        }
    }
    return assemble_png(chunks);
}

struct chunk_case {
    const char* name;
    const char* type;
    size_t bytes; // of each chunk
    int count;
};

// Text, profiles and Exif of any size and number change nothing: tilvex
// reads such files, and so does tilvex-pack, to the same bytes.
TEST(pack_edges, big_and_many_ancillary_chunks_are_read_past)
{
    const picture image = four_colour_picture();
    scratch_dir plain;
    plain.write("art.png", png_with_chunks_before_data(image, {}));
    ASSERT_EQ(run_pack(plain, {"art.png"}).status, 0);
    const chunk_case cases[] = {{"1,001 tEXt", "tEXt", 12, 1001},
                                {"a 4 MiB tEXt", "tEXt", 4u << 20, 1},
                                {"a 5 MiB eXIf", "eXIf", 5u << 20, 1},
                                {"a 10 MiB iCCP", "iCCP", 10u << 20, 1}};
    for (const chunk_case& c : cases) {
        bytes data(c.bytes, 'a');
        data[4] = 0; // a keyword of "aaaa", then text
        const std::vector<png_chunk> extra(static_cast<size_t>(c.count), png_chunk{c.type, data});
        const bytes file = png_with_chunks_before_data(image, extra);
        scratch_dir reference;
        reference.write("art.png", file);
        EXPECT_EQ(run_tool(reference.path(), {"art.png"}).status, 0) << c.name;
        scratch_dir dir;
        dir.write("art.png", file);
        const tool_result result = run_pack(dir, {"art.png"});
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.errors;
        for (const char* suffix : {".gfx", ".pal", ".map"}) {
            EXPECT_EQ(dir.read(std::string("art") + suffix), plain.read(std::string("art") + suffix)) << c.name;
        }
    }
}

// A second PLTE is refused, as tilvex refuses it, with nothing written.
TEST(pack_edges, a_second_palette_is_refused)
{
    const picture image = four_colour_picture();
    std::vector<png_chunk> chunks = png_chunks(image, four_colours());
    for (size_t n = 0; n < chunks.size(); ++n) {
        if (chunks[n].type == "PLTE") {
            png_chunk second = chunks[n];
            second.data[0] = 0xFF;
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(n) + 1, second);
            break;
        }
    }
    scratch_dir dir;
    dir.write("art.png", assemble_png(chunks));
    EXPECT_NE(run_tool(dir.path(), {"art.png"}).status, 0);
    const tool_result result = run_pack(dir, {"art.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "tilvex-pack: 'art.png' is damaged: a second palette (PLTE chunk): its chunks are out of "
                             "order\n");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"art.png"});
}

// -o names the start of the output files: a directory alone would give
// hidden files (out/.gfx), and is refused before anything is written.
TEST(pack_edges, an_output_prefix_that_names_a_directory_is_refused)
{
    const struct {
        const char* prefix;
        const char* hint;
    } cases[] = {{"out/", "out/NAME"}, {".", "./NAME"}, {"..", "../NAME"}, {"out/..", "out/../NAME"}};
    for (const auto& c : cases) {
        scratch_dir dir;
        dir.write("art.png", make_png(four_colour_picture(), four_colours()));
        std::filesystem::create_directory(dir.file("out"));
        const tool_result result = run_pack(dir, {"-o", c.prefix, "art.png"});
        EXPECT_EQ(result.status, 1) << c.prefix;
        EXPECT_EQ(result.errors, std::string("tilvex-pack: -o '") + c.prefix +
                                     "' names a directory, not the start of a file name: add a name, such as -o '" +
                                     c.hint + "'\n");
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"art.png", "out"})) << c.prefix;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("out"))) << c.prefix;
    }
}

TEST(pack_edges, dash_h_is_help)
{
    scratch_dir dir;
    const tool_result help = run_pack(dir, {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, run_pack(dir, {"--help"}).output);
    EXPECT_NE(help.output.find("-h, --help"), std::string::npos);
    EXPECT_EQ(help.errors, "");
}

// Indexed pictures packed together are read by their tiles of indices: the
// same bytes as the same pictures given as colours, flipped or not, 4 and 8
// bits a pixel, palettes of their own.
TEST(pack_edges, several_indexed_pictures_pack_as_their_colours_do)
{
    std::vector<picture> images;
    std::vector<palette> palettes;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        picture image = unique_tiles(12, 6, 30, seed);
        copy_tile(&image, 0, 0, 3, 4, true, false);
        copy_tile(&image, 1, 0, 5, 5, true, true);
        images.push_back(image);
        palette colours = grey_palette();
        for (int n = 0; n < 16; ++n) {
            colours[static_cast<size_t>(n)] = (seed * 0x305070u + static_cast<uint32_t>(n) * 0x110F13u) & 0xF0F0F0u;
        }
        colours[4] = colours[5]; // one colour at two entries
        palettes.push_back(colours);
    }
    png_options eight_bits;
    eight_bits.bit_depth = 8;
    for (const std::vector<std::string>& flags : {std::vector<std::string>{}, {"--no-flip"}}) {
        scratch_dir dir;
        std::vector<std::string> indexed = flags;
        std::vector<std::string> coloured = flags;
        indexed.insert(indexed.end(), {"-o", "indexed", "a.bmp", "b.png", "c.png"});
        coloured.insert(coloured.end(), {"-o", "coloured", "a.png", "b.bmp", "c.bmp"});
        dir.write("a.bmp", make_bmp(images[0], palettes[0]));
        dir.write("b.png", make_png(images[1], palettes[1]));
        dir.write("c.png", make_png(images[2], palettes[2], eight_bits));
        for (size_t n = 0; n < 3; ++n) {
            colour_picture as_colours;
            as_colours.width = images[n].width;
            as_colours.height = images[n].height;
            for (uint8_t index : images[n].indices) {
                as_colours.argb.push_back(0xFF000000u | palettes[n][index]);
            }
            const std::string stem(1, static_cast<char>('a' + n));
            if (n == 0) {
                dir.write(stem + ".png", make_rgba_png(as_colours));
            } else {
                dir.write(stem + ".bmp", make_rgb_bmp(as_colours));
            }
        }
        const tool_result first = run_pack(dir, indexed);
        ASSERT_EQ(first.status, 0) << first.errors;
        const tool_result second = run_pack(dir, coloured);
        ASSERT_EQ(second.status, 0) << second.errors;
        EXPECT_EQ(first.output, second.output);
        for (const char* suffix : {".gfx", ".pal", ".a.map", ".b.map", ".c.map"}) {
            EXPECT_EQ(hex(dir.read(std::string("indexed") + suffix)), hex(dir.read(std::string("coloured") + suffix)))
                << suffix;
        }
    }
}

// Each hint says what can be done at the options given: a --palettes that
// can be raised (to the palettes from the base), a base that can be lowered,
// or neither.
TEST(pack_edges, palette_hints_name_only_what_can_be_done)
{
    const struct {
        std::vector<std::string> options;
        const char* hint;
    } cases[] = {
        {{}, "tilvex-pack: use fewer colours in the tiles named: every palette from 0 is allowed already\n"},
        {{"--palettes", "2"}, "tilvex-pack: raise --palettes (up to 16), or use fewer colours in the tiles named\n"},
        {{"--palette-base", "13", "--palettes", "2"},
         "tilvex-pack: raise --palettes (up to 3) or lower --palette-base, or use fewer colours in the tiles named\n"},
        {{"--palette-base", "14"}, "tilvex-pack: lower --palette-base, or use fewer colours in the tiles named\n"},
    };
    // 17 tiles of 15 colours each, none shared: 17 palettes at the least.
    colour_picture image;
    image.width = 17 * 8;
    image.height = 8;
    image.argb.resize(static_cast<size_t>(image.width) * 8);
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < 8; ++y) {
            const uint32_t colour = static_cast<uint32_t>((x / 8) * 15 + (x + 8 * y) % 15 + 1);
            image.set(x, y, 0xFF000000u | (colour & 0xF) << 4 | (colour >> 4 & 0xF) << 12 | (colour >> 8) << 20);
        }
    }
    for (const auto& c : cases) {
        scratch_dir dir;
        dir.write("a.png", make_rgba_png(image));
        std::vector<std::string> args = c.options;
        args.push_back("a.png");
        const tool_result result = run_pack(dir, args);
        EXPECT_EQ(result.status, 1);
        const size_t last_line = result.errors.rfind("tilvex-pack: ");
        ASSERT_NE(last_line, std::string::npos);
        EXPECT_EQ(result.errors.substr(last_line), c.hint) << result.errors;
    }
}

// A --tiles file that cannot be opened: the system's reason.
TEST(pack_edges, a_tiles_file_that_cannot_be_opened_says_why)
{
    scratch_dir dir;
    dir.write("a.png", make_png(four_colour_picture(), four_colours()));
    const tool_result result = run_pack(dir, {"--tiles", "font.gfx", "a.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "tilvex-pack: can't open 'font.gfx' (--tiles): No such file or directory\n");
}

} // namespace
