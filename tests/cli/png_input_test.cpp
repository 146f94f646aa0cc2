// Indexed PNG input as a user meets it: a PNG gives exactly what the same
// picture saved as a 4-bit BMP gives (console text, files, bytes, status) in
// every mode, and every refused PNG prints one line, creates nothing and
// leaves earlier files of the same names as they were.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/png_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Extra arguments for each run, put after the input name. The empty list is the plain colour run.
// Every comparison with a BMP starts the tool twice per entry, so a fourth entry would add two
// runs to each accepted case.
const std::vector<std::vector<std::string>> MODES = {{}, {"-map"}, {"-4col"}};

// The emptiness check has to come first, since mode[0] on an empty vector is undefined.
std::string mode_name(const std::vector<std::string>& mode)
{
    return mode.empty() ? "colour" : mode[0];
}

// All that a run leaves behind and that two runs can be compared by. The listing leaves out the
// input file, whose name differs between the PNG and the BMP run.
struct run_outcome {
    tool_result run;
    std::vector<std::string> listing;
    std::vector<bytes> outputs; // gfx, pal, map; empty where missing
};

// Each call works in a scratch directory of its own, so outputs of one run can't be taken for
// those of another. The outputs are looked up as title.gfx, title.pal and title.map, so input_name
// must have the stem "title".
run_outcome convert(const std::string& input_name, const bytes& input, const std::vector<std::string>& mode)
{
    scratch_dir dir;
    dir.write(input_name, input);
    std::vector<std::string> args = {input_name};
    args.insert(args.end(), mode.begin(), mode.end());
    run_outcome outcome;
    outcome.run = run_tool(dir.path(), args);
    for (const std::string& name : dir.listing()) {
        if (name != input_name) {
            outcome.listing.push_back(name);
        }
    }
    // This order fixes the indices used by the tests: 0 is gfx, 1 is pal, 2 is map. A missing file
    // and an empty one both give empty bytes here; the listing tells them apart.
    for (const char* suffix : {"gfx", "pal", "map"}) {
        std::string name = std::string("title.") + suffix;
        outcome.outputs.push_back(dir.exists(name) ? dir.read(name) : bytes());
    }
    EXPECT_EQ(input, dir.read(input_name)) << "the input is never modified";
    return outcome;
}

// The PNG against the BMP of the same picture and palette, in every mode.
void expect_same_as_bmp(const bytes& png, const picture& image, const palette& bmp_colors, const std::string& label)
{
    // The BMP run supplies every expected value, so bmp_colors must be the palette that the PNG's
    // own entries amount to in a BMP. Callers with a palette of another size than 16 get it from
    // png_palette_as_bmp.
    const bytes bmp = make_bmp(image, bmp_colors);
    for (const auto& mode : MODES) {
        run_outcome from_png = convert("title.png", png, mode);
        run_outcome from_bmp = convert("title.bmp", bmp, mode);
        const std::string where = label + ", " + mode_name(mode);
        EXPECT_EQ(from_bmp.run.status, from_png.run.status) << where;
        // Standard output is compared as it stands, so this helper suits only pictures whose
        // console text doesn't name the input. The map store test below swaps the name itself for
        // that reason.
        EXPECT_EQ(from_bmp.run.output, from_png.run.output) << where;
        std::string bmp_errors = from_bmp.run.errors;
        // The error text quotes the input name, so the BMP's is rewritten before comparing. The 11
        // characters are the nine of title.bmp and two quotes. Searching again from the start
        // ends, because the replacement never contains the text searched for.
        for (size_t at = bmp_errors.find("'title.bmp'"); at != std::string::npos; at = bmp_errors.find("'title.bmp'")) {
            bmp_errors.replace(at, 11, "'title.png'");
        }
        EXPECT_EQ(bmp_errors, from_png.run.errors) << where;
        EXPECT_EQ(from_bmp.listing, from_png.listing) << where;
        // Comparing inside EXPECT_TRUE makes a mismatch print the case and the output number
        // instead of two whole files.
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(from_bmp.outputs[k] == from_png.outputs[k]) << where << ", output " << k;
        }
    }
}

// A picture whose indices stay below `colours`, with mirrored and repeated
// tiles so that the map pass finds every flip.
picture picture_below(int width, int height, int colours, uint32_t seed)
{
    // The seed makes the picture repeatable. The remainder brings each index into range: with 5
    // colours an index of 13 becomes 3. A count of 0 would divide by zero.
    picture image = random_picture(width, height, seed);
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(index % colours);
    }
    // The copies reach tile column 3 and tile row 1, which takes 4 x 8 = 32 by 2 x 8 = 16 pixels.
    // Smaller pictures, such as the 8 x 8 and 512 x 8 cases, go without them. The four calls run
    // through all four combinations of the two flip flags.
    if (width >= 32 && height >= 16) {
        copy_tile(&image, 1, 0, 0, 1, true, false);
        copy_tile(&image, 0, 0, 1, 1, true, true);
        copy_tile(&image, 2, 0, 2, 1, false, true);
        copy_tile(&image, 0, 0, 3, 1, false, false);
    }
    return image;
}

// The standard fixes the sequence of mt19937, so a seed gives the same colours on every platform.
// The mask keeps 24 bits of colour and leaves the top byte 0.
palette random_colors(uint32_t seed)
{
    std::mt19937 random(seed);
    palette colors{};
    for (uint32_t& color : colors) {
        color = random() & 0xFFFFFFu;
    }
    return colors;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. Colours must not exceed the palette entries, 16 or
// what the depth can hold, or the PNG would be refused instead of converted.
struct accepted_case {
    const char* name;
    int width;
    int height;
    int colours; // indices used: 0 to colours - 1
    png_options options;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of accepted_case. Without it the raw bytes of the struct would be printed.
void PrintTo(const accepted_case& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps the table rows short. Filters 0 to 4 are the PNG filter types and -1 takes them in turn.
// Since bool and int convert silently into each other, arguments in the wrong order still compile.
png_options with(int depth, int entries, bool interlaced = false, int filter = 0, int idat_chunks = 1,
                 bool ancillary = false)
{
    png_options options;
    options.bit_depth = depth;
    options.palette_entries = entries;
    options.interlaced = interlaced;
    options.filter = filter;
    options.idat_chunks = idat_chunks;
    options.ancillary = ancillary;
    return options;
}

class accepted_kinds : public testing::TestWithParam<accepted_case> {};

// The fixed seeds give every case the same source of indices and colours, so cases of one size and
// colour count differ only in how the PNG is encoded.
TEST_P(accepted_kinds, same_as_bmp)
{
    const accepted_case& c = GetParam();
    picture image = picture_below(c.width, c.height, c.colours, 7);
    palette colors = random_colors(11);
    bytes png = make_png(image, colors, c.options);
    expect_same_as_bmp(png, image, png_palette_as_bmp(colors, c.options.palette_entries), c.name);
}

// The cases vary one trait at a time: depth, interlacing, filter, chunking, palette size and
// shape. The one_byte_idat_chunks case asks for far more chunks than there are bytes to share out,
// as 16 rows of 17 bytes make only 272 before packing.
INSTANTIATE_TEST_SUITE_P(
    png_input, accepted_kinds,
    testing::Values(accepted_case{"depth_1", 64, 32, 2, with(1, 2)},
                    accepted_case{"depth_2", 64, 32, 4, with(2, 4)},
                    accepted_case{"depth_4", 64, 32, 16, with(4, 16)},
                    accepted_case{"depth_8", 64, 32, 16, with(8, 16)},
                    accepted_case{"depth_1_adam7", 64, 32, 2, with(1, 2, true)},
                    accepted_case{"depth_2_adam7", 64, 32, 4, with(2, 4, true)},
                    accepted_case{"depth_4_adam7", 64, 32, 16, with(4, 16, true)},
                    accepted_case{"depth_8_adam7", 64, 32, 16, with(8, 16, true)},
                    accepted_case{"adam7_one_tile", 8, 8, 16, with(4, 16, true)},
                    accepted_case{"filter_sub", 64, 32, 16, with(4, 16, false, 1)},
                    accepted_case{"filter_up", 64, 32, 16, with(8, 16, false, 2)},
                    accepted_case{"filter_average", 64, 32, 16, with(4, 16, false, 3)},
                    accepted_case{"filter_paeth", 64, 32, 16, with(8, 16, false, 4)},
                    accepted_case{"every_filter_in_turn", 64, 48, 16, with(4, 16, false, -1)},
                    accepted_case{"every_filter_in_turn_adam7", 64, 48, 4, with(2, 4, true, -1)},
                    accepted_case{"many_idat_chunks", 64, 32, 16, with(4, 16, false, 0, 97)},
                    accepted_case{"one_byte_idat_chunks", 16, 16, 16, with(8, 16, false, 0, 100000)},
                    accepted_case{"ancillary_chunks", 64, 32, 16, with(4, 16, false, 0, 3, true)},
                    accepted_case{"palette_of_1", 32, 16, 1, with(1, 1)},
                    accepted_case{"palette_of_5", 64, 32, 5, with(4, 5)},
                    accepted_case{"palette_of_17", 64, 32, 16, with(8, 17)},
                    accepted_case{"palette_of_256", 64, 32, 16, with(8, 256)},
                    accepted_case{"wide", 512, 8, 16, with(4, 16, false, -1)},
                    accepted_case{"tall", 8, 512, 16, with(8, 16, true)}),
    [](const testing::TestParamInfo<accepted_case>& param) { return std::string(param.param.name); });

TEST(png_input, a_wide_band_through_every_depth_keeps_its_bytes)
{
    // 4,096 pixels: rows longer than any chunk libspng reads at once.
    for (int depth : {1, 2, 4, 8}) {
        // The shift gives 2 colours for depth 1 and 4 for depth 2. Depth 8 would give 256, but an
        // index of 16 or more is refused, so both larger depths stop at 16.
        int colours = depth >= 4 ? 16 : 1 << depth;
        picture image = picture_below(4096, 16, colours, 3);
        palette colors = random_colors(5);
        bytes png = make_png(image, colors, with(depth, colours, false, -1, 4));
        expect_same_as_bmp(png, image, png_palette_as_bmp(colors, colours), "depth " + std::to_string(depth));
    }
}

TEST(png_input, the_map_store_full_behaviour_is_the_bmps)
{
    // 1,026 unique tiles: one past the store.
    picture image = random_picture(8, 8208, 8);
    palette colors = random_colors(9);
    bytes png = make_png(image, colors, with(4, 16));
    const bytes bmp = make_bmp(image, colors);
    // Calls convert directly because the message about the full store names the input on standard
    // output, which expect_same_as_bmp would report as a difference.
    run_outcome from_png = convert("title.png", png, {"-map"});
    run_outcome from_bmp = convert("title.bmp", bmp, {"-map"});
    // A status of -1 reaches the parent process as its low eight bits, 255.
    EXPECT_EQ(255, from_png.run.status);
    EXPECT_NE(std::string::npos, from_png.run.output.find(too_many_tiles_line("title.png")));
    EXPECT_EQ(from_bmp.run.status, from_png.run.status);
    std::string bmp_text = from_bmp.run.output;
    // Only the first mention is swapped, so the text must name the input exactly once for the
    // comparison to hold. With no mention at all, replace would throw.
    bmp_text.replace(bmp_text.find("title.bmp"), 9, "title.png");
    EXPECT_EQ(bmp_text, from_png.run.output);
    EXPECT_EQ(from_bmp.listing, from_png.listing);
    EXPECT_EQ(from_bmp.outputs[1], from_png.outputs[1]);
}

// The interlace bound: an interlaced picture of exactly 16,777,216 pixels is
// converted; one tile row more is refused before anything is written.
TEST(png_input, an_interlaced_picture_at_the_bound_is_converted)
{
    picture image = blank_picture(4096, 4096);
    for (int y = 0; y < 4096; y += 8) {
        for (int x = 0; x < 4096; x += 8) {
            // Marks one pixel in each tile, with a place and an index that depend on the tile, so
            // misplaced tiles or rows show. Tile column 9, row 2 starts at (72, 16) and gets index
            // 1 + 11 % 15 = 12 at (74, 17). The index stays within 1 to 15, never the blank 0.
            image.set(x + (y / 8) % 8, y + (x / 8) % 8, static_cast<uint8_t>(1 + (x / 8 + y / 8) % 15));
        }
    }
    palette colors = random_colors(13);
    bytes png = make_png(image, colors, with(4, 16, true));
    run_outcome from_png = convert("title.png", png, {});
    EXPECT_EQ(0, from_png.run.status) << from_png.run.output;
    // The expected tiles are computed from the picture here, with no BMP run to compare against.
    EXPECT_TRUE(expected_color_tiles(image) == from_png.outputs[0]);
    EXPECT_EQ(32u, from_png.outputs[1].size());
}

// ---- ancillary chunks of any number and size

// A zlib stream of 64 MiB of zero bytes: 64 KiB that inflate 1,000-fold.
const bytes& deflated_zeros()
{
    // Built on the first call and then shared by the three cases that need it, so the 64 MiB are
    // packed once. That call comes from inside a running test, which is where a failed EXPECT_EQ
    // gets reported.
    static const bytes packed = [] {
        const size_t length = size_t{64} << 20;
        bytes zeros(length, 0);
        // compressBound gives room for the worst case. compress2 then overwrites room with the
        // length really used, and the resize cuts the buffer down to it.
        uLongf room = compressBound(static_cast<uLong>(length));
        bytes stream(room);
        EXPECT_EQ(Z_OK, compress2(stream.data(), &room, zeros.data(), static_cast<uLong>(length), 9));
        stream.resize(room);
        return stream;
    }();
    return packed;
}

// Hands add the chunk list and the index of the first IDAT, so inserting at that index lands after
// the palette and before the image. The search has no end check and relies on the builder always
// making an IDAT.
bytes with_chunks_before_image(const picture& image, const palette& colors,
                               const std::function<void(std::vector<png_chunk>*, size_t at)>& add)
{
    std::vector<png_chunk> chunks = png_chunks(image, colors, with(4, 16));
    size_t at = 0;
    while (chunks[at].type != "IDAT") {
        ++at;
    }
    add(&chunks, at);
    return assemble_png(chunks);
}

struct ancillary_case {
    const char* name;
    std::function<void(std::vector<png_chunk>*, size_t at)> add;
};

class ancillary_chunks : public testing::TestWithParam<ancillary_case> {};

// Ancillary chunks are left unread, however many and however large (they were
// refused past libspng's limits of 1,000 chunks and 4 MiB a chunk), and a
// compressed one that inflates to 64 MiB costs nothing: the PNG converts
// exactly as the BMP of its picture.
TEST_P(ancillary_chunks, are_ignored_whatever_their_number_and_size)
{
    picture image = picture_below(64, 32, 16, 5);
    palette colors = random_colors(6);
    bytes png = with_chunks_before_image(image, colors, GetParam().add);
    expect_same_as_bmp(png, image, png_palette_as_bmp(colors, 16), GetParam().name);
}

// Lays out a keyword of one letter, its zero terminator and then the text. The length counts all
// three, so it must be at least 2: a length of 12 leaves ten characters of text.
png_chunk text_chunk(const std::string& type, size_t length, uint8_t fill)
{
    png_chunk chunk{type, bytes(length, fill)};
    chunk.data[0] = 'k';
    chunk.data[1] = 0;
    return chunk;
}

INSTANTIATE_TEST_SUITE_P(
    kinds, ancillary_chunks,
    testing::Values(
        ancillary_case{"texts_1001",
                       [](std::vector<png_chunk>* chunks, size_t at) {
                           chunks->insert(chunks->begin() + static_cast<long>(at), 1001, text_chunk("tEXt", 12, 'v'));
                       }},
        ancillary_case{"text_of_4_mib",
                       [](std::vector<png_chunk>* chunks, size_t at) {
                           chunks->insert(chunks->begin() + static_cast<long>(at), text_chunk("tEXt", 4u << 20, 'v'));
                       }},
        ancillary_case{"exif_of_4_mib",
                       [](std::vector<png_chunk>* chunks, size_t at) {
                           // The data opens like a big-endian TIFF header, "MM" followed by 0 and
                           // 42, and the rest stays zero.
                           png_chunk exif{"eXIf", bytes(4u << 20, 0)};
                           exif.data[0] = 'M';
                           exif.data[1] = 'M';
                           exif.data[3] = 42;
                           chunks->insert(chunks->begin() + static_cast<long>(at), exif);
                       }},
        ancillary_case{"texts_after_the_image_1001",
                       [](std::vector<png_chunk>* chunks, size_t) {
                           // The last chunk is IEND, so inserting before it puts the texts between
                           // the image data and the end.
                           chunks->insert(chunks->end() - 1, 1001, text_chunk("tEXt", 12, 'w'));
                       }},
        ancillary_case{"compressed_text_bomb",
                       [](std::vector<png_chunk>* chunks, size_t at) {
                           // Keyword "k", its terminator and compression method 0, after which the
                           // zlib stream follows directly.
                           png_chunk ztxt{"zTXt", {'k', 0, 0}};
                           const bytes& packed = deflated_zeros();
                           ztxt.data.insert(ztxt.data.end(), packed.begin(), packed.end());
                           chunks->insert(chunks->begin() + static_cast<long>(at), ztxt);
                       }},
        ancillary_case{"profile_bomb_before_the_palette",
                       [](std::vector<png_chunk>* chunks, size_t) {
                           // An iCCP chunk has to come before PLTE, so this one goes right behind
                           // IHDR and the IDAT index is ignored.
                           png_chunk iccp{"iCCP", {'p', 0, 0}};
                           const bytes& packed = deflated_zeros();
                           iccp.data.insert(iccp.data.end(), packed.begin(), packed.end());
                           chunks->insert(chunks->begin() + 1, iccp);
                       }},
        ancillary_case{"international_text_bomb",
                       [](std::vector<png_chunk>* chunks, size_t at) {
                           // After the keyword and its terminator come compression flag 1, method
                           // 0, and the terminators of an empty language tag and an empty
                           // translated keyword. With flag 0 the stream would count as plain text
                           // and nothing would have to inflate.
                           png_chunk itxt{"iTXt", {'k', 0, 1, 0, 0, 0}};
                           const bytes& packed = deflated_zeros();
                           itxt.data.insert(itxt.data.end(), packed.begin(), packed.end());
                           chunks->insert(chunks->begin() + static_cast<long>(at), itxt);
                       }}),
    [](const testing::TestParamInfo<ancillary_case>& param) { return std::string(param.param.name); });

} // namespace
