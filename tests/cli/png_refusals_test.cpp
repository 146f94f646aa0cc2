// Every PNG that tilvex refuses: one line naming what was found, status -1,
// a detail line saying what to do on standard error, no output left and the
// files of earlier runs untouched, in every mode. A fault in the header shows
// before the size lines; one in the pixels or the last chunks only once the
// picture is decoded, after the size and progress lines.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/png_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The starting point of the indexed cases. An entry count of 0 yields a file without a PLTE chunk,
// which the no_plte case uses.
png_options indexed(int depth = 4, int entries = 16)
{
    png_options options;
    options.bit_depth = depth;
    options.palette_entries = entries;
    return options;
}

// For the colour types that carry no palette: 0, 2, 4 and 6. No PLTE is asked for, so the colour
// type is what the refusal has to rest on.
png_options of_kind(int color_type, int depth)
{
    png_options options;
    options.color_type = color_type;
    options.bit_depth = depth;
    options.palette_entries = 0;
    return options;
}

// The offset of the first chunk of `type` in an assembled file.
size_t chunk_at(const bytes& file, const std::string& type)
{
    // Chunks start after the 8-byte signature. The loop condition keeps the length and type fields
    // inside the file before they are read.
    size_t at = 8;
    while (at + 8 <= file.size()) {
        size_t length = static_cast<size_t>(file[at]) << 24 | static_cast<size_t>(file[at + 1]) << 16 |
                        static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
        if (std::string(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8) == type) {
            return at;
        }
        // Each chunk adds 12 bytes to its data: length, type and CRC, four each. IHDR at 8 with 13
        // bytes of data therefore puts the next chunk at 33.
        at += 12 + length;
    }
    // ADD_FAILURE marks the test as failed but doesn't stop it, so the caller carries on with
    // offset 0.
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

using chunk_edit = std::function<void(std::vector<png_chunk>*)>;

// Applies the edit to the chunk list before the file is put together, so an edited chunk gets a
// CRC that fits its new data. Cases that need a wrong CRC change the finished bytes instead.
bytes edited(const picture& image, const png_options& options, const chunk_edit& edit)
{
    std::vector<png_chunk> chunks = png_chunks(image, grey_palette(), options);
    edit(&chunks);
    return assemble_png(chunks);
}

// Writes the most significant byte first, as PNG stores its numbers: 4104 becomes 00 00 10 08. The
// four bytes must already exist, since nothing is appended. In IHDR the width is at offset 0 and
// the height at 4.
void set_be32(bytes* data, size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k) {
        (*data)[offset + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (24 - 8 * k));
    }
}

// A picture of indices below `colours` but for `index` at (x, y) and at the
// last pixel.
picture with_index_at(int width, int height, int x, int y, uint8_t index, int colours = 4)
{
    // The indices are reduced before the two pixels are set, or the remainder would change the
    // wanted index as well. The second one, at the last pixel, checks that the refusal names the
    // first bad pixel and not the latest.
    picture image = random_picture(width, height, 2);
    for (uint8_t& value : image.indices) {
        value = static_cast<uint8_t>(value % colours);
    }
    image.set(x, y, index);
    image.set(width - 1, height - 1, index);
    return image;
}

// The iterator goes stale as soon as the list grows or shrinks, so the edits below search again
// after each change or use what insert returns. If the type is missing the test is marked failed
// and end() comes back, which must not be dereferenced.
std::vector<png_chunk>::iterator find_chunk(std::vector<png_chunk>* chunks, const std::string& type)
{
    for (auto it = chunks->begin(); it != chunks->end(); ++it) {
        if (it->type == type) {
            return it;
        }
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return chunks->end();
}

// The file is held as a function, so its bytes are built when the test runs and not while the
// table is set up at program start.
struct refusal_case {
    const char* name;
    std::function<bytes()> file;
    std::string line;
    // Decides what must come before the refusal: the size and progress lines when true, nothing
    // but the banner when false. The test has the size 32 x 16 written in, so a case of another
    // size can't set this.
    bool found_while_converting = false; // every such case is 32 x 16 pixels
};

void PrintTo(const refusal_case& c, std::ostream* os)
{
    *os << c.name;
}

class png_refusals : public testing::TestWithParam<refusal_case> {};

TEST_P(png_refusals, one_line_no_output)
{
    const refusal_case& c = GetParam();
    const bytes file = c.file();
    // The three earlier files differ in length and content, so one that is emptied, rewritten or
    // swapped with another shows up.
    const bytes earlier_gfx = {1, 2, 3};
    const bytes earlier_pal = {4, 5};
    const bytes earlier_map = {6};
    for (const std::vector<std::string>& mode :
         std::vector<std::vector<std::string>>{{}, {"-map"}, {"-4col"}}) {
        const std::string where = std::string(c.name) + ", " + (mode.empty() ? "colour" : mode[0]);
        // Without earlier files the run must leave nothing new behind. With them it must neither
        // overwrite nor delete any, which a cleanup of half-written output could do by mistake.
        for (bool earlier : {false, true}) {
            scratch_dir dir;
            dir.write("title.png", file);
            if (earlier) {
                dir.write("title.gfx", earlier_gfx);
                dir.write("title.pal", earlier_pal);
                dir.write("title.map", earlier_map);
            }
            std::vector<std::string> args = {"title.png"};
            args.insert(args.end(), mode.begin(), mode.end());
            tool_result run = run_tool(dir.path(), args);
            // The tool's -1 arrives as 255, the low eight bits of the status.
            EXPECT_EQ(255, run.status) << where;
            // The map mode prints the same progress lines as the colour mode; only -4col has its
            // own.
            const std::string progress =
                mode.empty() || mode[0] == "-map" ? COLOR_LINES : MONO_LINES;
            const std::string before_line = c.found_while_converting ? size_lines(32, 16) + progress : "";
            // Comparing the whole of standard output also proves that nothing follows the refusal
            // line.
            EXPECT_EQ(banner_text() + before_line + c.line + "\n", run.output) << where;
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the text begins with this prefix.
            EXPECT_EQ(0u, run.errors.rfind("tilvex: 'title.png': ", 0)) << where << ": " << run.errors;
            EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << where << ": " << run.errors;
            EXPECT_EQ(file, dir.read("title.png")) << where;
            if (earlier) {
                // The names are in alphabetical order, as the listing is compared element by
                // element. The extra parentheses keep the macro from splitting the braced list at
                // its commas.
                EXPECT_EQ((std::vector<std::string>{"title.gfx", "title.map", "title.pal", "title.png"}), dir.listing())
                    << where;
                EXPECT_EQ(earlier_gfx, dir.read("title.gfx")) << where;
                EXPECT_EQ(earlier_pal, dir.read("title.pal")) << where;
                EXPECT_EQ(earlier_map, dir.read("title.map")) << where;
            } else {
                EXPECT_EQ((std::vector<std::string>{"title.png"}), dir.listing()) << where;
            }
        }
    }
}

// The picture behind most cases. Its 32 x 16 pixels match the size lines that the test expects for
// faults found while converting.
const picture SMALL = random_picture(32, 16, 1);

// Each row gives a name, a way to build the file, the expected line and, for faults found only
// while converting, true. The lambdas need no capture because SMALL lives at namespace scope.
INSTANTIATE_TEST_SUITE_P(
    png_input, png_refusals,
    testing::Values(
        refusal_case{"greyscale", [] { return make_png(SMALL, grey_palette(), of_kind(0, 8)); },
                     png_not_indexed_line("greyscale")},
        refusal_case{"greyscale_4_bit", [] { return make_png(SMALL, grey_palette(), of_kind(0, 4)); },
                     png_not_indexed_line("greyscale")},
        refusal_case{"truecolour", [] { return make_png(SMALL, grey_palette(), of_kind(2, 8)); },
                     png_not_indexed_line("truecolour")},
        refusal_case{"greyscale_alpha", [] { return make_png(SMALL, grey_palette(), of_kind(4, 8)); },
                     png_not_indexed_line("greyscale with alpha")},
        refusal_case{"truecolour_alpha", [] { return make_png(SMALL, grey_palette(), of_kind(6, 8)); },
                     png_not_indexed_line("truecolour with alpha")},
        refusal_case{"greyscale_16_bit", [] { return make_png(SMALL, grey_palette(), of_kind(0, 16)); },
                     png_not_indexed_line("16-bit greyscale")},
        refusal_case{"truecolour_16_bit", [] { return make_png(SMALL, grey_palette(), of_kind(2, 16)); },
                     png_not_indexed_line("16-bit truecolour")},
        refusal_case{"truecolour_alpha_16_bit", [] { return make_png(SMALL, grey_palette(), of_kind(6, 16)); },
                     png_not_indexed_line("16-bit truecolour with alpha")},
        refusal_case{"indexed_16_bit",
                     [] {
                         // Byte 8 of the IHDR data, after width and height, is the bit depth. PNG
                         // allows no 16-bit indexed colour, so the depth is changed in a header
                         // that was built for 8 bits.
                         return edited(SMALL, indexed(8), [](std::vector<png_chunk>* chunks) {
                             (*chunks)[0].data[8] = 16;
                         });
                     },
                     png_not_indexed_line("16-bit indexed-colour")},
        refusal_case{"index_16", [] { return make_png(with_index_at(32, 16, 13, 6, 16), grey_palette(), indexed(8, 256)); },
                     png_index_line(13, 6, 16), true},
        refusal_case{"index_255", [] { return make_png(with_index_at(32, 16, 0, 15, 255), grey_palette(), indexed(8, 256)); },
                     png_index_line(0, 15, 255), true},
        refusal_case{"index_16_interlaced",
                     [] {
                         // Row 3 is odd and so belongs to the last Adam7 pass, where it is the
                         // second row. The expected line gives (21, 3), the place in the whole
                         // picture and not in the pass.
                         png_options options = indexed(8, 256);
                         options.interlaced = true;
                         return make_png(with_index_at(32, 16, 21, 3, 40), grey_palette(), options);
                     },
                     png_index_line(21, 3, 40), true},
        refusal_case{"index_beyond_palette",
                     [] { return make_png(with_index_at(32, 16, 5, 9, 8), grey_palette(), indexed(4, 8)); },
                     png_index_line(5, 9, 8, 8), true},
        refusal_case{"index_beyond_palette_1_bit",
                     [] { return make_png(with_index_at(32, 16, 31, 0, 1, 1), grey_palette(), indexed(1, 1)); },
                     png_index_line(31, 0, 1, 1), true},
        refusal_case{"index_beyond_palette_2_bit",
                     [] { return make_png(with_index_at(32, 16, 7, 2, 3, 3), grey_palette(), indexed(2, 3)); },
                     png_index_line(7, 2, 3, 3), true},
        refusal_case{"width_not_a_multiple_of_8", [] { return make_png(random_picture(12, 8, 3), grey_palette(), indexed()); },
                     PNG_BAD_SIZE},
        refusal_case{"height_not_a_multiple_of_8", [] { return make_png(random_picture(8, 20, 3), grey_palette(), indexed()); },
                     PNG_BAD_SIZE},
        refusal_case{"too_wide",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // 65536 is a multiple of 8, so the refusal can't come from the tile
                             // size rule. Only the header changes, the image data still being that
                             // of 32 x 16 pixels.
                             set_be32(&(*chunks)[0].data, 0, 65536);
                         });
                     },
                     PNG_TOO_LARGE},
        refusal_case{"too_tall",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // 70000 is 8 x 8750, so again only the limit on size applies, this
                             // time to the height.
                             set_be32(&(*chunks)[0].data, 4, 70000);
                         });
                     },
                     PNG_TOO_LARGE},
        refusal_case{"interlaced_beyond_the_bound",
                     [] {
                         png_options options = indexed();
                         options.interlaced = true;
                         return edited(SMALL, options, [](std::vector<png_chunk>* chunks) {
                             // 4104 x 4096 is 16,809,984 pixels, one column of tiles more than the
                             // 16,777,216 that are still converted. Both sides are multiples of 8
                             // and below the limits of the two cases above.
                             set_be32(&(*chunks)[0].data, 0, 4104);
                             set_be32(&(*chunks)[0].data, 4, 4096);
                         });
                     },
                     PNG_INTERLACED_TOO_LARGE},
        refusal_case{"crc_mismatch_in_idat",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         size_t at = chunk_at(file, "IDAT");
                         // The two low bytes are enough for the length, as the image is only 16
                         // rows of 17 bytes before packing.
                         size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
                         // The CRC follows the data, so this is its last byte. The image data
                         // stays intact and only the checksum disagrees.
                         file[at + 8 + length + 3] ^= 0x01;
                         return file;
                     },
                     PNG_BAD_CRC, true},
        refusal_case{"crc_mismatch_in_plte",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // The data starts 8 bytes into the chunk and byte 5 of it is the blue of
                         // the second entry. Any colour value is legal, so nothing but the CRC can
                         // reveal the change.
                         file[chunk_at(file, "PLTE") + 8 + 5] ^= 0x40; // a colour, not the CRC
                         return file;
                     },
                     PNG_BAD_CRC},
        refusal_case{"crc_mismatch_in_ihdr",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // Skips the signature, then the length and type, then 12 bytes of data.
                         // Flipping the lowest bit swaps 0 and 1, which are both legal here, so
                         // the CRC alone gives the fault away.
                         file[8 + 8 + 12] ^= 0x01; // the interlace byte
                         return file;
                     },
                     PNG_BAD_CRC},
        // libspng itself takes an IEND whose CRC is cut short or missing as
        // the end of the file.
        refusal_case{"iend_crc_cut_short",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // Leaves one of the four CRC bytes of IEND.
                         file.resize(file.size() - 3);
                         return file;
                     },
                     PNG_TRUNCATED, true},
        refusal_case{"iend_without_crc",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // IEND has no data, so without its CRC the file ends right after the
                         // chunk type.
                         file.resize(file.size() - 4);
                         return file;
                     },
                     PNG_TRUNCATED, true},
        refusal_case{"truncated_in_idat",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // Keeps the length, the type and 22 bytes of the data, so the file breaks
                         // off inside a chunk. This is noticed before the size lines are printed.
                         file.resize(chunk_at(file, "IDAT") + 30);
                         return file;
                     },
                     PNG_TRUNCATED},
        refusal_case{"truncated_after_an_idat",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // The second half of the image data and IEND are gone.
                             png_chunk first_idat = *find_chunk(chunks, "IDAT");
                             png_options split = indexed();
                             split.idat_chunks = 2;
                             std::vector<png_chunk> halves = png_chunks(SMALL, grey_palette(), split);
                             // Drops everything from the image data on, IEND included, and puts
                             // back only the first of two halves. The file then ends on a chunk
                             // boundary with every CRC right, and the lack of data shows only
                             // while the rows are decoded.
                             chunks->erase(find_chunk(chunks, "IDAT"), chunks->end());
                             chunks->push_back(*find_chunk(&halves, "IDAT"));
                             (void)first_idat;
                         });
                     },
                     PNG_TRUNCATED, true},
        refusal_case{"truncated_in_the_header",
                     [] {
                         bytes file = make_png(SMALL, grey_palette(), indexed());
                         // Ends the file inside IHDR: 8 bytes of signature, 8 of length and type,
                         // and the 4 of the width.
                         file.resize(20);
                         return file;
                     },
                     PNG_TRUNCATED},
        refusal_case{"signature_alone", [] { return bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; },
                     PNG_TRUNCATED},
        refusal_case{"missing_iend",
                     [] {
                         // Takes away IEND alone. All pixels can still be decoded, so the refusal
                         // comes after the progress lines.
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) { chunks->pop_back(); });
                     },
                     PNG_NO_IEND, true},
        refusal_case{"zlib_error",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             png_chunk& data = *find_chunk(chunks, "IDAT");
                             // The low four bits of the first byte name the compression method, 8
                             // for deflate, and here they are 15. The stream fails at its start,
                             // before the size lines.
                             data.data[0] = 0x7F; // not a zlib header
                         });
                     },
                     PNG_BAD_ZLIB},
        refusal_case{"zlib_checksum_error",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             png_chunk& data = *find_chunk(chunks, "IDAT");
                             // The checksum closes the zlib stream, so every pixel inflates before
                             // the mismatch can be seen. That is why this case counts as found
                             // while converting and the one above doesn't.
                             data.data.back() ^= 0x10; // the Adler-32 of the image data
                         });
                     },
                     PNG_BAD_ZLIB, true},
        refusal_case{"no_plte", [] { return make_png(SMALL, grey_palette(), indexed(4, 0)); },
                     PNG_NO_PALETTE},
        refusal_case{"plte_after_idat",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // The palette is copied before it is erased, then put back just ahead
                             // of IEND. The file still has a PLTE, but none has been met when the
                             // image data begins.
                             png_chunk plte = *find_chunk(chunks, "PLTE");
                             chunks->erase(find_chunk(chunks, "PLTE"));
                             chunks->insert(chunks->end() - 1, plte);
                         });
                     },
                     PNG_NO_PALETTE},
        refusal_case{"idat_interrupted",
                     [] {
                         png_options split = indexed();
                         split.idat_chunks = 3;
                         return edited(SMALL, split, [](std::vector<png_chunk>* chunks) {
                             // PNG wants its IDAT chunks in one unbroken run. With three of them,
                             // a text after the first leaves two behind the gap, so the picture
                             // ends before its last rows.
                             chunks->insert(find_chunk(chunks, "IDAT") + 1, png_chunk{"tEXt", {'a', 0, 'b'}});
                         });
                     },
                     PNG_ENDS_EARLY, true},
        refusal_case{"ihdr_after_idat",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // Inserts a second copy and leaves the first in its place. The header
                             // therefore reads normally, and the stray chunk is met only after the
                             // image data.
                             png_chunk header = chunks->front();
                             chunks->insert(chunks->end() - 1, header);
                         });
                     },
                     PNG_OUT_OF_ORDER, true},
        // libspng takes the second palette; a PNG has one.
        refusal_case{"duplicate_plte",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             png_chunk plte = *find_chunk(chunks, "PLTE");
                             // Inverts the first byte, the red of entry 0, so the two palettes
                             // differ and taking either one would be a silent choice.
                             plte.data[0] ^= 0xFF;
                             chunks->insert(find_chunk(chunks, "PLTE") + 1, plte);
                         });
                     },
                     PNG_OUT_OF_ORDER},
        refusal_case{"duplicate_plte_with_a_text_between",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             png_chunk plte = *find_chunk(chunks, "PLTE");
                             // Inserting makes older iterators stale, so the returned one, which
                             // points at the text, is used to place the second palette behind it.
                             // The repeat must be noticed even when the two palettes aren't
                             // neighbours.
                             auto after = chunks->insert(find_chunk(chunks, "PLTE") + 1, png_chunk{"tEXt", {'a', 0, 'b'}});
                             chunks->insert(after + 1, plte);
                         });
                     },
                     PNG_OUT_OF_ORDER},
        refusal_case{"ihdr_not_first",
                     [] {
                         return edited(SMALL, indexed(), [](std::vector<png_chunk>* chunks) {
                             // The gAMA chunk has the right length and may appear in a PNG, but
                             // here it pushes IHDR into second place, and IHDR must come first.
                             chunks->insert(chunks->begin(), png_chunk{"gAMA", {0, 0, 0xB1, 0x8F}});
                         });
                     },
                     PNG_OUT_OF_ORDER}),
    [](const testing::TestParamInfo<refusal_case>& param) { return std::string(param.param.name); });

} // namespace
