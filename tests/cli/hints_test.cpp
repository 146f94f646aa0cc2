// Detail lines on standard error through the built binary: each slip or
// refusal gets its exact line, and standard output, the exit status and the
// files stay what they were without it.
#include "support/bmp_builder.h"
#include "support/console_text.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// These strings are the recurring parts of the detail lines, joined in the table below with "; "
// and ", or ". They are compared with the tool's output exactly, so a change of wording in the
// tool needs the same change here.
const std::string SAVE_AS = "save it as a 16-colour (4-bit) BMP or an indexed PNG";
const std::string RECIPES =
    "see \"Preparing pictures\" in man tilvex or in README.md (packaged: /usr/share/doc/tilvex/README.md)";
// Used where the colours are known to fit, as with an 8-bit picture of 16 colours or fewer, a
// 1-bit one, or a 4-bit one whose only trouble is its compression or row order.
const std::string PACK = "tilvex-pack reads it as it is";
// What tilvex-pack needs where the colours (or the sides) are not known to fit.
const std::string PACK_IF = "tilvex-pack reads it as it is if no 8 x 8 tile has more than 15 colours besides colour zero";
// Used when the colours fit but a side does not, as for the 10 x 5 picture.
const std::string PACK_ONCE = "tilvex-pack reads it once each side is a multiple of 8";
// The OS/2 cases get both conditions at once, because neither the sides nor the colours are
// vouched for in their message.
const std::string PACK_OS2 =
    "tilvex-pack reads it as it is if each side is a multiple of 8 and no 8 x 8 tile has more than 15 colours besides "
    "colour zero";
// Replaces SAVE_AS when the information header is too short. Advice to save as 4-bit alone would
// not help there, since a 4-bit file with a 12-byte header is refused as well.
const std::string SAVE_AS_WINDOWS =
    "save it as a 16-colour (4-bit) BMP with a Windows header of 40 bytes or more, or as an indexed PNG";

// Standard output of a run that stops at its first check: the banner and one line, with no size
// lines and no DONE_TEXT.
std::string refused(const std::string& line)
{
    return banner_text() + line + "\n";
}

// ---- refusals of the input

struct refusal_case {
    // Becomes part of the GoogleTest name through the last argument of the instantiation, so it
    // may hold only letters, digits and underscores and must be unique in the table.
    const char* name;
    // Builds the input when the test runs, not when the table is made. It is a plain function
    // pointer, so the lambdas cannot capture; values such as a patched field have to be written
    // inside them.
    bytes (*make)();
    const char* line;    // on standard output
    std::string details; // on standard error, after "tilvex: 'pic.bmp': "
};

// Prints the case name in place of the raw bytes that GoogleTest would otherwise show for the
// struct.
void PrintTo(const refusal_case& c, std::ostream* os)
{
    *os << c.name;
}

// Starts from a valid 16 x 16 bitmap and applies one change, so that whatever the tool reports
// comes from that change alone.
bytes bitmap_with(void (*change)(bytes*))
{
    bytes file = make_bmp(random_picture(16, 16, 5));
    change(&file);
    return file;
}

// A file of another kind: its signature, then zeros up to 64 bytes.
bytes signed_file(const std::string& signature)
{
    // Copies by iterators, so that a signature with zero bytes inside keeps them. For the same
    // reason such cases pass std::string("II*\0", 4) with its length, as a bare literal would end
    // at the zero.
    bytes file(signature.begin(), signature.end());
    // 64 bytes get past the length check, so these files are refused for their depth, not as
    // TOO_SHORT. For the signatures in the table byte 28 lies in the zeros, so it is not the 4
    // that the depth test wants.
    file.resize(64, 0);
    return file;
}

// An uncompressed 8-bit bitmap as Pillow and ffmpeg write it: a 256-entry
// colour table, `colours` distinct indices (0, step, 2 step, ...) over the
// pixels, rows padded to 4 bytes with 0xEE, bottom-up unless the height is
// negative; the colours-used field as given (0: all 256).
bytes bitmap_8(int colours, int width, int height, uint32_t colours_used, int step = 1)
{
    const int rows = height < 0 ? -height : height;
    // Rounds the row up to a multiple of 4 bytes: width 10 gives (10 + 3) / 4 * 4 = 12, and width
    // 16 stays 16.
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    // 14 bytes of file header, 40 of information header and 256 table entries of 4 bytes each, so
    // the pixels start at 1078.
    const size_t pixels_at = 54 + 4 * 256;
    // The whole file is first filled with 0xEE and the part before the pixels is then cleared.
    // What the pixel loop does not overwrite is row padding, and it keeps 0xEE, which is index
    // 238. A tool that counted padding as pixels would report one colour too many and a highest
    // index of 238.
    bytes file(pixels_at + stride * static_cast<size_t>(rows), 0xEE);
    std::fill(file.begin(), file.begin() + static_cast<long>(pixels_at), 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(&file, 2, static_cast<uint32_t>(file.size()));
    put_u32(&file, 10, static_cast<uint32_t>(pixels_at));
    put_u32(&file, 14, 40);
    put_u32(&file, 18, static_cast<uint32_t>(width));
    // A negative height is stored as its two's complement bits, which is how a BMP marks rows kept
    // top-down. The loops use the positive count in rows.
    put_u32(&file, 22, static_cast<uint32_t>(height));
    put_u16(&file, 26, 1);
    put_u16(&file, 28, 8);
    put_u32(&file, 46, colours_used);
    // Writing n into the first byte of entry n makes all 256 table colours different, so no two
    // indices share a colour.
    for (size_t n = 0; n < 256; ++n) {
        file[54 + 4 * n] = static_cast<uint8_t>(n);
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // The remainder is taken before the multiplication. With 6 colours and step 40 the
            // pixels run 0, 40, 80, 120, 160, 200 and start again. All colours appear only if
            // there are at least as many pixels as colours, and (colours - 1) * step must stay
            // within 255 to fit the byte.
            file[pixels_at + stride * static_cast<size_t>(y) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((y * width + x) % colours * step);
        }
    }
    return file;
}

class refusal_hints : public testing::TestWithParam<refusal_case> {};

// Checks the two streams separately: standard output holds only the fixed refusal line, and the
// detail goes to standard error with the file's name in front. The run uses "-map", the mode with
// the most outputs, and still must leave pic.bmp as the only file, with its bytes unchanged.
TEST_P(refusal_hints, explain_on_stderr)
{
    const refusal_case& c = GetParam();
    scratch_dir dir;
    bytes input = c.make();
    dir.write("pic.bmp", input);
    tool_result run = run_tool(dir.path(), {"pic.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refused(c.line), run.output);
    EXPECT_EQ("tilvex: 'pic.bmp': " + c.details + "\n", run.errors);
    EXPECT_EQ(std::vector<std::string>{"pic.bmp"}, dir.listing());
    EXPECT_EQ(input, dir.read("pic.bmp"));
}

// The cases come in groups: 8-bit pictures, other depths, short headers, files that are not
// bitmaps, compression, row order and sides. In the 8-bit group the message depends on the indices
// the pixels really use, not on the colours-used field: a field of 12 with 16 colours in the
// pixels must report 16, and a field of 256 with one colour must report 1.
INSTANTIATE_TEST_SUITE_P(
    input, refusal_hints,
    testing::Values(
        refusal_case{"bits_8_pillow_four_colours", [] { return bitmap_8(4, 16, 16, 0); }, BAD_DEPTH,
                     "8 bits per pixel, 4 colours used, every index below 16; its colours fit: " + PACK + ", or " +
                         SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_sixteen_colours_field_says_12", [] { return bitmap_8(16, 16, 16, 12); }, BAD_DEPTH,
                     "8 bits per pixel, 16 colours used, every index below 16; its colours fit: " + PACK + ", or " +
                         SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_one_colour", [] { return bitmap_8(1, 8, 8, 256); }, BAD_DEPTH,
                     "8 bits per pixel, 1 colour used, every index below 16; its colours fit: " + PACK + ", or " +
                         SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_seventeen_colours", [] { return bitmap_8(17, 16, 16, 0); }, BAD_DEPTH,
                     "8 bits per pixel, 17 colours used; " + PACK_IF + ", or reduce it to 16 colours and " + SAVE_AS +
                         ", " + RECIPES},
        // Indices 0, 40, 80, ... 200: six colours spread over the palette.
        refusal_case{"bits_8_spread_indices", [] { return bitmap_8(6, 16, 8, 0, 40); }, BAD_DEPTH,
                     "8 bits per pixel, 6 colours used, the highest index 200; its colours fit once renumbered to "
                     "indices 0 to 15: " + PACK + ", or renumber its palette and " + SAVE_AS + ", " + RECIPES},
        // Rows of 10 pixels are stored in 12 bytes; the padding (0xEE) is no pixel.
        refusal_case{"bits_8_padded_rows", [] { return bitmap_8(3, 10, 5, 0); }, BAD_DEPTH,
                     "8 bits per pixel, 3 colours used, every index below 16; its colours fit: " + PACK_ONCE + ", or " +
                         SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_top_down", [] { return bitmap_8(5, 16, -16, 0); }, BAD_DEPTH,
                     "8 bits per pixel, 5 colours used, every index below 16; its colours fit: " + PACK + ", or " +
                         SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_rows_cut_short",
                     [] {
                         bytes file = bitmap_8(4, 16, 16, 0);
                         // At 16 pixels a row there is no padding, so the byte cut off is a real
                         // pixel. The colours can then no longer be counted in full, and the
                         // message leaves out the count and falls back to the conditional advice.
                         file.resize(file.size() - 1);
                         return file;
                     },
                     BAD_DEPTH, "8 bits per pixel; " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_rows_said_to_start_in_the_header",
                     [] {
                         bytes file = bitmap_8(4, 16, 16, 0);
                         // Moves the start of the pixels to byte 20, inside the headers. Counting
                         // from there would take header bytes for indices, so the expected message
                         // gives no count.
                         put_u32(&file, 10, 20);
                         return file;
                     },
                     BAD_DEPTH, "8 bits per pixel; " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_8_rle8",
                     [] {
                         bytes file = bitmap_8(4, 16, 16, 0);
                         // Compression type 1 means the bytes are run lengths and not one index a
                         // pixel, so again no count is expected. The depth is still tested before
                         // the compression, hence BAD_DEPTH and not COMPRESSED.
                         put_u32(&file, 30, 1);
                         return file;
                     },
                     BAD_DEPTH, "8 bits per pixel; " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_1", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 1); }); }, BAD_DEPTH,
                     "1 bit per pixel (2 colours); " + PACK + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_24", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 24); }); }, BAD_DEPTH,
                     "24 bits per pixel (true colour); " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_2", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 2); }); }, BAD_DEPTH,
                     "2 bits per pixel (4 colours); " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_3", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 3); }); }, BAD_DEPTH,
                     "3 bits per pixel; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_16", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 16); }); }, BAD_DEPTH,
                     "16 bits per pixel (true colour); " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        refusal_case{"bits_32", [] { return bitmap_with([](bytes* f) { put_u16(f, 28, 32); }); }, BAD_DEPTH,
                     "32 bits per pixel (true colour); " + PACK_IF + ", or " + SAVE_AS + ", " + RECIPES},
        // OS/2: byte 28 lies in the palette, so the depth test refuses it,
        // unless that byte happens to be 4.
        refusal_case{"os2_palette_byte",
                     [] {
                         return bitmap_with([](bytes* f) {
                             // Two changes together: a header size of 12 and a byte 28 other than
                             // 4. Standard output then blames the depth, while the detail line
                             // must still recognise the OS/2 header, exactly as in the next case,
                             // where byte 28 is left at 4.
                             put_u32(f, 14, 12);
                             (*f)[28] = 0x80;
                         });
                     },
                     BAD_DEPTH,
                     "an OS/2 bitmap (12-byte header); " + PACK_OS2 + ", or " + SAVE_AS_WINDOWS + ", " +
                         RECIPES},
        refusal_case{"os2_byte_28_is_4", [] { return bitmap_with([](bytes* f) { put_u32(f, 14, 12); }); },
                     SHORT_HEADER,
                     "an OS/2 bitmap (12-byte header); " + PACK_OS2 + ", or " + SAVE_AS_WINDOWS + ", " +
                         RECIPES},
        refusal_case{"header_16", [] { return bitmap_with([](bytes* f) { put_u32(f, 14, 16); }); }, SHORT_HEADER,
                     "a 16-byte information header; " + SAVE_AS_WINDOWS + ", " +
                         RECIPES},
        refusal_case{"jpeg", [] { return signed_file("\xFF\xD8\xFF\xE0"); }, BAD_DEPTH,
                     "a JPEG image, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"gif", [] { return signed_file("GIF89a"); }, BAD_DEPTH,
                     "a GIF image, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"tiff", [] { return signed_file(std::string("II*\0", 4)); }, BAD_DEPTH,
                     "a TIFF image, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"webp", [] { return signed_file("RIFF\x10\x20\x30\x40WEBPVP8 "); }, BAD_DEPTH,
                     "a WebP image, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"qoi", [] { return signed_file("qoif"); }, BAD_DEPTH,
                     "a QOI image, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"text",
                     [] {
                         // At 60 bytes this text passes the length check and fails the depth test.
                         // The three-byte text below is refused as TOO_SHORT, yet both must be
                         // recognised as text in the detail line.
                         std::string text = "P1\n# a portable bitmap, which is text\n16 16\n0 1 0 1 0 1 0 1\n";
                         return bytes(text.begin(), text.end());
                     },
                     BAD_DEPTH, "a text file, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"no_bm", [] { return signed_file(std::string("\0\1\2\3", 4)); }, BAD_DEPTH,
                     "does not start with \"BM\", so it is not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"short_text", [] { return bytes{'h', 'i', '\n'}; }, TOO_SHORT,
                     "a text file, not a BMP; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"empty", [] { return bytes{}; }, TOO_SHORT, "the file is empty; " + SAVE_AS + ", " + RECIPES},
        refusal_case{"rle4", [] { return bitmap_with([](bytes* f) { put_u32(f, 30, 2); }); }, COMPRESSED,
                     "RLE4 compression (type 2); " + PACK +
                         ", or save it again uncompressed (GIMP: untick \"Run-Length Encoded\"; "
                     "ImageMagick: -compress none)"},
        refusal_case{"rle8", [] { return bitmap_with([](bytes* f) { put_u32(f, 30, 1); }); }, COMPRESSED,
                     "RLE8 compression (type 1); save it again uncompressed (GIMP: untick \"Run-Length Encoded\"; "
                     "ImageMagick: -compress none)"},
        refusal_case{"bit_fields", [] { return bitmap_with([](bytes* f) { put_u32(f, 30, 3); }); }, COMPRESSED,
                     "bit fields compression (type 3); save it again uncompressed (GIMP: untick \"Run-Length "
                     "Encoded\"; ImageMagick: -compress none)"},
        refusal_case{"other_compression", [] { return bitmap_with([](bytes* f) { put_u32(f, 30, 9); }); }, COMPRESSED,
                     "an unknown kind of compression (type 9); save it again uncompressed (GIMP: untick "
                     "\"Run-Length Encoded\"; ImageMagick: -compress none)"},
        refusal_case{"top_down",
                     [] { return bitmap_with([](bytes* f) { put_u32(f, 22, static_cast<uint32_t>(-16)); }); },
                     TOP_DOWN, "rows stored top-down (height -16); " + PACK + ", or save it again with rows bottom-up, "
                               "the usual BMP order"},
        refusal_case{"size_100x133",
                     [] {
                         return bitmap_with([](bytes* f) {
                             // 100 lies between 96 and 104, and 133 between 128 and 136, which
                             // gives the two suggestions. The file still has pixels for 16 x 16
                             // only, so BAD_SIZE also shows that the sides are tested before the
                             // length of the pixel data.
                             put_u32(f, 18, 100);
                             put_u32(f, 22, 133);
                         });
                     },
                     BAD_SIZE, "100 x 133 pixels, not multiples of 8: crop to 96 x 128 or pad to 104 x 136"},
        refusal_case{"size_12x16", [] { return bitmap_with([](bytes* f) { put_u32(f, 18, 12); }); }, BAD_SIZE,
                     "12 x 16 pixels, not multiples of 8: crop to 8 x 16 or pad to 16 x 16"},
        refusal_case{"size_4x16", [] { return bitmap_with([](bytes* f) { put_u32(f, 18, 4); }); }, BAD_SIZE,
                     "4 x 16 pixels, not multiples of 8: pad to 8 x 16"},
        // The height as stored: negative for rows stored top-down, refused too.
        refusal_case{"size_70x46_top_down",
                     [] {
                         return bitmap_with([](bytes* f) {
                             // Both sides and the row order are wrong. The size line comes first,
                             // the detail names all of it, and the suggestions use the height
                             // without its sign: 46 lies between 40 and 48, and 70 between 64 and
                             // 72.
                             put_u32(f, 18, 70);
                             put_u32(f, 22, static_cast<uint32_t>(-46));
                         });
                     },
                     BAD_SIZE,
                     "70 x -46 pixels, rows stored top-down and sides not multiples of 8: crop to 64 x 40 or pad to "
                     "72 x 48, and save it with rows bottom-up"},
        refusal_case{"size_12x16_top_down",
                     [] {
                         return bitmap_with([](bytes* f) {
                             // Only the width is off. The height of 16 already fits, so it stays
                             // 16 in both the crop and the pad suggestion.
                             put_u32(f, 18, 12);
                             put_u32(f, 22, static_cast<uint32_t>(-16));
                         });
                     },
                     BAD_SIZE,
                     "12 x -16 pixels, rows stored top-down and sides not multiples of 8: crop to 8 x 16 or pad to "
                     "16 x 16, and save it with rows bottom-up"},
        // 65,540 is 4 in the low 16 bits that the size test reads.
        refusal_case{"size_65540x16", [] { return bitmap_with([](bytes* f) { put_u32(f, 18, 65540); }); }, BAD_SIZE,
                     "65540 x 16 pixels; make each side a multiple of 8, 65528 at most"}),
    [](const testing::TestParamInfo<refusal_case>& param) { return std::string(param.param.name); });

// Refusals with nothing to add keep standard error empty.
TEST(refusal_hints, truncated_pixels_add_nothing)
{
    scratch_dir dir;
    bytes input = make_bmp(random_picture(16, 16, 5));
    // A 16 x 16 picture at 4 bits needs 128 bytes for its pixels alone, so 120 bytes for the whole
    // file cannot hold them, although the headers are intact.
    input.resize(120);
    dir.write("pic.bmp", input);
    tool_result run = run_tool(dir.path(), {"pic.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refused(TRUNCATED), run.output);
    EXPECT_EQ("", run.errors);
}

// With both streams in one file, as in a terminal or a build log, the detail
// line follows the line it explains.
TEST(refusal_hints, follow_their_line_in_a_shared_log)
{
    SKIP_ON_WINDOWS("no POSIX shell to join the streams");
    scratch_dir dir;
    dir.write("pic.bmp", bitmap_with([](bytes* f) { put_u16(f, 28, 24); }));
    // The shell takes the argument after the command string as $0, which hands over the tool's
    // path without any quoting trouble. "2>&1" sends both streams to one place. Output to a file
    // or pipe is normally buffered, so the refusal line must be flushed before the detail is
    // written, or the two would arrive in the wrong order.
    tool_result run = run_tool(dir.path(), {"-c", std::string("\"$0\" pic.bmp 2>&1"), TILVEX_BINARY}, "/bin/sh");
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refused(BAD_DEPTH) + "tilvex: 'pic.bmp': 24 bits per pixel (true colour); " + PACK_IF + ", or " +
                  SAVE_AS + ", " + RECIPES + "\n",
              run.output);
}

// ---- files that cannot be opened

TEST(open_hints, a_leading_dash_shows_the_argument_order)
{
    // --help, -h and --version answer instead (cli_test).
    for (const char* first : {"-map", "-4col", "--map"}) {
        // A first argument that begins with a dash and names no file gets advice on the argument
        // order in place of the system's reason. a.bmp is there in second place, so the listing
        // also proves that it was not converted.
        scratch_dir dir;
        dir.write("a.bmp", make_bmp(blank_picture(8, 8)));
        tool_result run = run_tool(dir.path(), {first, "a.bmp"});
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(refused(cant_open_line(first)), run.output);
        EXPECT_EQ("tilvex: '" + std::string(first) +
                      "': no such file; the bitmap comes first and the option second (tilvex title.bmp -map), and "
                      "tilvex --help shows the usage\n",
                  run.errors);
        EXPECT_EQ(std::vector<std::string>{"a.bmp"}, dir.listing());
    }
}

// A missing file gets the system's own message, while a directory gets the tool's wording. The
// name "art" has no leading dash, so neither run may print the advice on argument order.
TEST(open_hints, give_the_system_reason)
{
    scratch_dir dir;
    ASSERT_TRUE(fs::create_directory(dir.file("art")));
    tool_result missing = run_tool(dir.path(), {"missing.bmp"});
    EXPECT_EQ(refused(cant_open_line("missing.bmp")), missing.output);
    EXPECT_EQ("tilvex: 'missing.bmp': No such file or directory\n", missing.errors);
    tool_result directory = run_tool(dir.path(), {"art", "-map"});
    EXPECT_EQ(refused(cant_open_line("art")), directory.output);
    EXPECT_EQ("tilvex: 'art': a directory, not a file\n", directory.errors);
}

TEST(open_hints, an_unreadable_file_gives_permission_denied)
{
    SKIP_ON_WINDOWS("no read permission bits to take away");
#if !defined(_WIN32)
    // Root may read a file whatever its mode bits, so the open would succeed and the test would
    // prove nothing. geteuid and chmod are POSIX calls, which is why the body is compiled only
    // outside Windows.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    scratch_dir dir;
    dir.write("locked.bmp", make_bmp(blank_picture(8, 8)));
    // Mode 0 takes away every permission on the file. The folder stays writable, so the file can
    // still be removed with it.
    ASSERT_EQ(0, chmod(dir.file("locked.bmp").c_str(), 0));
    tool_result run = run_tool(dir.path(), {"locked.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refused(cant_open_line("locked.bmp")), run.output);
    EXPECT_EQ("tilvex: 'locked.bmp': Permission denied\n", run.errors);
#endif
}

TEST(open_hints, a_named_pipe_is_not_a_regular_file)
{
    SKIP_ON_WINDOWS("no named pipes in the file system");
    scratch_dir dir;
    ASSERT_TRUE(make_fifo(dir.file("pipe.bmp")));
    // No process ever writes to the pipe, so the kind of file has to be found out without waiting
    // on it. The detail line then gives the reason that standard output leaves out.
    tool_result run = run_tool(dir.path(), {"pipe.bmp"}, TILVEX_BINARY, 5);
    EXPECT_EQ(refused(cant_open_line("pipe.bmp")), run.output);
    EXPECT_EQ("tilvex: 'pipe.bmp': not a regular file (a pipe or a device)\n", run.errors);
}

// ---- arguments after the bitmap: the run converts as before

struct argument_case {
    const char* name;
    std::vector<std::string> after; // the arguments after a.bmp
    // Points to one of the namespace constants, which outlive every test, and is read only when
    // the test runs.
    const std::string* mode_lines;
    // The files expected besides a.bmp, in sorted order, because they are appended to it and
    // compared with the listing as a whole.
    std::vector<std::string> outputs;
    // Everything expected on standard error, so an empty string asserts that the run prints no
    // hint at all.
    std::string errors;
};

void PrintTo(const argument_case& c, std::ostream* os)
{
    *os << c.name;
}

class argument_hints : public testing::TestWithParam<argument_case> {};

// A slip in the later arguments must not stop the run: status, console text and files are those of
// the mode that was chosen, and only standard error differs. The exact comparison of c.errors also
// catches hints that are printed twice or not wanted.
TEST_P(argument_hints, explain_and_convert_as_before)
{
    const argument_case& c = GetParam();
    scratch_dir dir;
    picture image = random_picture(16, 8, 3);
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(index % 4); // nothing for -4col to say about the picture
    }
    dir.write("a.bmp", make_bmp(image));
    std::vector<std::string> args = {"a.bmp"};
    args.insert(args.end(), c.after.begin(), c.after.end());
    tool_result run = run_tool(dir.path(), args);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(16, 8) + *c.mode_lines + DONE_TEXT, run.output);
    EXPECT_EQ(c.errors, run.errors);
    std::vector<std::string> listing = {"a.bmp"};
    listing.insert(listing.end(), c.outputs.begin(), c.outputs.end());
    EXPECT_EQ(listing, dir.listing());
}

const std::string MAP_LINES = COLOR_LINES + map_summary_line(0);
const std::vector<std::string> COLOR_OUTPUTS = {"a.gfx", "a.pal"};

// The hint for a spelling close to a real option. It repeats what was typed and what was probably
// meant, and says that colour mode is used, since the suggestion is not acted on.
std::string meant(const std::string& typed, const std::string& option)
{
    return "tilvex: '" + typed + "': not an option (did you mean " + option +
           "? options are case-sensitive); converting in colour mode\n";
}

// The hint for an argument that resembles neither option. "--help" falls here too when it stands
// in second place, because it is an answer only as the first argument.
std::string not_an_option(const std::string& typed)
{
    return "tilvex: '" + typed + "': not an option (the options are -map and -4col); converting in colour mode\n";
}

// first is the earliest argument that is not used, and option is the second argument as it was
// typed, even when that was itself a slip, as in "-Map" followed by "-map".
std::string ignored(const std::string& first, const std::string& option)
{
    return "tilvex: '" + first + "': ignored, as is every argument after the second ('" + option +
           "'); give one option at most\n";
}

// The first three cases are correct calls and must print no hint. In "three_after" two arguments
// are surplus but only "-4col" is named, so there is one line however many follow. "typo_and_more"
// gives two lines, and their order is fixed: first the slip in the second argument, then the one
// that was ignored.
INSTANTIATE_TEST_SUITE_P(
    arguments, argument_hints,
    testing::Values(argument_case{"none", {}, &COLOR_LINES, COLOR_OUTPUTS, ""},
                    argument_case{"map", {"-map"}, &MAP_LINES, {"a.gfx", "a.map", "a.pal"}, ""},
                    argument_case{"mono", {"-4col"}, &MONO_LINES, {"a.gfx"}, ""},
                    argument_case{"upper_map", {"-MAP"}, &COLOR_LINES, COLOR_OUTPUTS, meant("-MAP", "-map")},
                    argument_case{"double_dash", {"--map"}, &COLOR_LINES, COLOR_OUTPUTS, meant("--map", "-map")},
                    argument_case{"no_dash", {"map"}, &COLOR_LINES, COLOR_OUTPUTS, meant("map", "-map")},
                    argument_case{"upper_4col", {"-4COL"}, &COLOR_LINES, COLOR_OUTPUTS, meant("-4COL", "-4col")},
                    argument_case{"bare_4col", {"4col"}, &COLOR_LINES, COLOR_OUTPUTS, meant("4col", "-4col")},
                    argument_case{"help", {"--help"}, &COLOR_LINES, COLOR_OUTPUTS, not_an_option("--help")},
                    argument_case{"typo", {"-mpa"}, &COLOR_LINES, COLOR_OUTPUTS, not_an_option("-mpa")},
                    argument_case{"word", {"x"}, &COLOR_LINES, COLOR_OUTPUTS, not_an_option("x")},
                    argument_case{"empty", {""}, &COLOR_LINES, COLOR_OUTPUTS, not_an_option("")},
                    argument_case{"two_options", {"-4col", "-map"}, &MONO_LINES, {"a.gfx"}, ignored("-map", "-4col")},
                    argument_case{"three_after",
                                  {"-map", "-4col", "b"},
                                  &MAP_LINES,
                                  {"a.gfx", "a.map", "a.pal"},
                                  ignored("-4col", "-map")},
                    argument_case{"typo_and_more",
                                  {"-Map", "-map"},
                                  &COLOR_LINES,
                                  COLOR_OUTPUTS,
                                  meant("-Map", "-map") + ignored("-map", "-Map")}),
    [](const testing::TestParamInfo<argument_case>& param) { return std::string(param.param.name); });

// The pattern turns into a.bmp and b.bmp, so b.bmp lands where an option belongs. Since it names a
// file, the hint speaks of a second file and shows a loop, not the text for an unknown option.
TEST(argument_hints, a_quoted_pattern_converts_the_first_file_only)
{
    scratch_dir dir;
    dir.write("b.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("a.bmp", make_bmp(blank_picture(16, 8)));
    tool_result run = run_tool(dir.path(), {"*.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(16, 8) + COLOR_LINES + DONE_TEXT, run.output);
    EXPECT_EQ("tilvex: 'b.bmp': a second file (from a pattern?); only 'a.bmp' is converted, in colour mode: convert "
              "one file a run, for example: for f in *.bmp; do tilvex \"$f\"; done\n",
              run.errors);
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "a.gfx", "a.pal", "b.bmp"}), dir.listing());
}

// c.bmp is a surplus third argument here, yet the line about ignored arguments must not be added:
// the hint about the second file already covers it. Neither b.gfx nor c.gfx may exist.
TEST(argument_hints, a_pattern_of_three_files_gives_one_line)
{
    scratch_dir dir;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        dir.write(name, make_bmp(blank_picture(8, 8)));
    }
    tool_result run = run_tool(dir.path(), {"?.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(8, 8) + COLOR_LINES + DONE_TEXT, run.output);
    EXPECT_EQ("tilvex: 'b.bmp': a second file (from a pattern?); only 'a.bmp' is converted, in colour mode: convert "
              "one file a run, for example: for f in *.bmp; do tilvex \"$f\"; done\n",
              run.errors);
    EXPECT_FALSE(dir.exists("b.gfx"));
    EXPECT_FALSE(dir.exists("c.gfx"));
}

// Here the percent signs arrive in the option's place and are repeated on standard error. They
// have to come out unchanged, and the run still converts a.bmp with status 0.
TEST(argument_hints, a_path_is_data_never_a_format)
{
    scratch_dir dir;
    dir.write("a.bmp", make_bmp(blank_picture(8, 8)));
    tool_result run = run_tool(dir.path(), {"a.bmp", "-%s%n"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(not_an_option("-%s%n"), run.errors);
}

} // namespace
